#include "KorvalenFreeFormatMap.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenPolygonValues.h"
#include "NumberFormat.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

constexpr int KeyColumn = 1;
constexpr int TypeColumn = 2;
constexpr int CoverColumn = 3;
constexpr int DateColumn = 8;

bool IsNumeric(TVectorFieldType type)
{
    return type == TVectorFieldType::Integer || type == TVectorFieldType::Integer64 || type == TVectorFieldType::Real;
}

bool IsDate(TVectorFieldType type)
{
    return type == TVectorFieldType::Date || type == TVectorFieldType::DateTime;
}

// The folder's real path and the file's name: a workbook that does not exist yet compares
// equal to a link or a differently written path to the same place.
QString CanonicalTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

// The text a spreadsheet shows for a cell. A number is a date only when its number format says
// so: then it is a day count from 30 December 1899, shown as yyyy/mm/dd. Any other number (a year
// such as 2019 typed in the date column) stays the number it is, for the checks downstream to
// judge.
QString DisplayedText(const TSheet &sheet, int row, int col)
{
    if (sheet.Kind(row, col) == TCellKind::Number && sheet.Format(row, col).Date) {
        const double days = sheet.Number(row, col);
        if (std::isfinite(days) && days >= 1 && days < 2958466) // 1900-01-01 .. 9999-12-31
            return NumberFormat::FormatDate(QDate(1899, 12, 30).addDays(qint64(std::floor(days))));
    }
    return sheet.CellText(row, col);
}

bool WhollyEmpty(const TSheet &sheet, int row, int lastCol)
{
    for (int col = 1; col <= lastCol; ++col)
        if (!sheet.CellText(row, col).trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

QString TFreeFormatMap::WorkbookBeside(const QString &shapefile)
{
    const QFileInfo shp(shapefile);
    return QDir(shp.path()).filePath(shp.completeBaseName() + QStringLiteral(".xlsx"));
}

void TFreeFormatMap::ImportShapefile(IVectorReader &reader, TSheet &sheet)
{
    sheet = TSheet(sheet.Name());
    sheet.SetText(1, KeyColumn, QStringLiteral("elmid"));
    sheet.SetText(1, TypeColumn, QStringLiteral("vegetatietype"));
    sheet.SetText(1, CoverColumn, QStringLiteral("Bedekking_num"));
    sheet.SetText(1, DateColumn, QStringLiteral("VeldSituatieDatum"));

    const QVector<TVectorField> &fields = reader.Fields();
    QString keyName = QStringLiteral("elmid");
    int key = reader.FieldIndex(keyName);
    if (key < 0) {
        keyName = QStringLiteral("vlaknr");
        key = reader.FieldIndex(keyName);
        if (key < 0)
            throw EKorvalenError(QStringLiteral("Veld 'ElmdID' noch veld 'VlakNr' is aanwezig in de attribuuttabel"));
        sheet.SetText(1, KeyColumn, keyName);
    }

    QStringList names;
    for (const TVectorField &field : fields)
        names << field.Name;
    const QString chosen = InputComboQuery(QStringLiteral("Selecteer eerste lokale type"),
                                           QStringLiteral("Selecteer het eerste lokale vegetatietype in de lijst"),
                                           names, QString());
    const int first = chosen.isEmpty() ? -1 : reader.FieldIndex(chosen);
    if (first < 0)
        throw EKorvalenError(QStringLiteral("Er is geen type geselecteerd"));

    const int currentYear = YearOfDateTime(QDateTime::currentDateTime());
    int row = 1;
    int keyless = 0;
    TVectorFeature feature;
    // A project is not made on a damaged map: the reader refuses it, naming the record, and a
    // value this import uses (the key, a cover, a date, "jaar") that is not whole in the file,
    // naming the record, the field and the text, so that no row goes missing without a word.
    // Fields it does not use are no reason to refuse.
    QVector<int> used{key};
    for (int i = 0; i < fields.size(); ++i)
        if (IsDate(fields[i].Type)
            || (IsNumeric(fields[i].Type) && (i >= first || fields[i].Name.toLower() == QLatin1String("jaar"))))
            used << i;
    reader.SetKeyField(key);
    reader.SetCheckedFields(used);
    reader.Rewind();
    while (reader.Next(feature)) {
        // The date: the last date field before a valid "jaar", which ends the search.
        QString date;
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant &value = feature.Attributes.at(i);
            if (IsDate(fields[i].Type)) {
                if (value.isValid() && !value.isNull())
                    date = NumberFormat::FormatDate(value.type() == QVariant::Date ? value.toDate()
                                                                                    : value.toDateTime().date());
            } else if (IsNumeric(fields[i].Type) && fields[i].Name.toLower() == QLatin1String("jaar")) {
                const double number = value.isNull() ? 0 : value.toDouble();
                const int year = number > 1950 && number < 10000 ? NumberFormat::RoundHalfUp(number) : 0;
                if (year > 1950 && year <= currentYear) {
                    date = QStringLiteral("%1/01/01").arg(year);
                    break;
                }
            }
        }

        const QVariant &keyValue = feature.Attributes.at(key);
        if (!keyValue.isValid() || keyValue.isNull()) {
            ++keyless;
            continue;
        }
        // A text of spaces is a value, and no key.
        const std::optional<int> id = keyValue.toString().trimmed().isEmpty() ? std::nullopt : PolygonKey(keyValue);
        if (!id)
            throw EKorvalenError(QStringLiteral("Veld '%1' van de shapefile bevat '%2'; dat is %3.")
                                     .arg(fields[key].Name, keyValue.toString(), NoPolygonKeyText()));

        for (int i = first; i < fields.size(); ++i) {
            const QVariant &value = feature.Attributes.at(i);
            if (!IsNumeric(fields[i].Type) || fields[i].Name.toLower() == keyName || value.isNull())
                continue;
            // Rounded half up, only what can come out as 1 .. 100 is a cover.
            const double cover = value.toDouble();
            if (!(cover >= 0.5 && cover < 100.5))
                continue;
            const int rounded = NumberFormat::RoundHalfUp(cover);
            if (rounded < 1 || rounded > 100)
                continue;
            ++row;
            sheet.SetNumber(row, KeyColumn, *id);
            sheet.SetText(row, TypeColumn, fields[i].Name.toUpper());
            sheet.SetNumber(row, CoverColumn, rounded);
            sheet.SetText(row, DateColumn, date);
        }
    }
    if (keyless > 0)
        ShowWarning(QStringLiteral("%1 vlak(ken) van '%2' zonder waarde in veld '%3' zijn overgeslagen.")
                        .arg(keyless)
                        .arg(QFileInfo(reader.Path()).fileName(), fields[key].Name));
}

void TFreeFormatMap::RefuseProjectWorkbook(const QString &shapefile, const QString &projectWorkbook)
{
    const QString beside = WorkbookBeside(shapefile);
    if (!projectWorkbook.isEmpty() && CanonicalTarget(beside) == CanonicalTarget(projectWorkbook))
        throw EKorvalenError(QStringLiteral("De werkmap '%1' naast de shapefile is de werkmap van het project zelf. "
                                            "Geef het project of de shapefile een andere naam.")
                                 .arg(QDir::toNativeSeparators(beside)));
}

void TFreeFormatMap::ImportWorkbook(const QString &path, TSheet &sheet)
{
    const TWorkbook workbook = LoadWorkbook(path, WorkbookPassword());
    if (workbook.SheetCount() == 0)
        throw EKorvalenError(QStringLiteral("Werkmap '%1' bevat geen werkblad").arg(QDir::toNativeSeparators(path)));
    const TSheet &source = workbook.ActiveSheet();
    const int lastCol = source.ColCount();

    sheet = TSheet(sheet.Name());
    for (int col = 1; col <= lastCol; ++col)
        sheet.SetText(1, col, DisplayedText(source, 1, col));

    int row = 1;
    int withoutDate = 0;
    QStringList notDates; // "rij <row>: '<text>'"
    for (int r = 2; r <= source.RowCount(); ++r) {
        // A row a spreadsheet still counts but that holds nothing is no map element.
        if (WhollyEmpty(source, r, lastCol))
            continue;
        // The checks look at the texts as they will be copied.
        int id = 0;
        if (!NumberFormat::ParseInt(DisplayedText(source, r, KeyColumn), id))
            throw EKorvalenError(QStringLiteral("%1 moet een getal zijn en niet groter dan %2")
                                     .arg(DisplayedText(source, 1, KeyColumn))
                                     .arg(std::numeric_limits<int>::max()));
        // Opening the project would stop at this row.
        const QString coverText = DisplayedText(source, r, CoverColumn);
        double cover = 0;
        if (!NumberFormat::ParseDouble(coverText, cover) || !std::isfinite(cover))
            throw EKorvalenError(QStringLiteral("Rij %1 van '%2': de bedekking '%3' in kolom C is geen getal.")
                                     .arg(r)
                                     .arg(QFileInfo(path).fileName(), coverText));
        ++row;
        for (int col = 1; col <= lastCol; ++col)
            sheet.SetText(row, col, DisplayedText(source, r, col));
        const QString date = sheet.CellText(row, DateColumn);
        if (date.trimmed().isEmpty())
            ++withoutDate;
        else if (!NumberFormat::ParseDate(date).isValid())
            notDates << QStringLiteral("rij %1: '%2'").arg(r).arg(date);
    }
    if (withoutDate > 0)
        ShowWarning(QStringLiteral("In kolom H in '%1' zijn %2 record(s) aangetroffen zonder datum. Voor uitvoer naar de "
                                   "QVX-tool moeten deze eerst worden aangevuld!")
                        .arg(QFileInfo(path).fileName())
                        .arg(withoutDate));
    // The project opens without the dates; only the QVX export reads them, and would stop at the
    // first. Said now, while the file to mend is the one the user just chose.
    if (!notDates.isEmpty())
        ShowWarning(QStringLiteral("In kolom H in '%1' staan %2 datum(s) die geen datum in de vorm jjjj/mm/dd zijn (%3). "
                                   "Voor uitvoer naar de QVX-tool moeten deze eerst worden verbeterd!")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(notDates.size())
                        .arg(ListedFirstTen(notDates, QStringLiteral("; "))));
}

int TFreeFormatMap::WorkbookRow(const QString &path, const QString &key, const QString &date)
{
    const TWorkbook workbook = LoadWorkbook(path, WorkbookPassword());
    if (workbook.SheetCount() == 0)
        return 0;
    const TSheet &source = workbook.ActiveSheet();
    for (int r = 2; r <= source.RowCount(); ++r)
        if (DisplayedText(source, r, KeyColumn).trimmed() == key.trimmed() && DisplayedText(source, r, DateColumn) == date)
            return r;
    return 0;
}
