#include "KorvalenRekentoolExport.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenFreeFormatMap.h"
#include "KorvalenMaps.h"
#include "KorvalenPolygonValues.h"
#include "KorvalenQvxTemplate.h"
#include "KorvalenSettings.h"
#include "NumberFormat.h"
#include "ReplaceFile.h"
#include "UserInteraction.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "WorkbookPassword.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

const QString SaveCaption = QStringLiteral("Opslaan als");
const QString Unknown = QStringLiteral("??");
const QString NationalSeparator = QStringLiteral(" - ");
constexpr int SurveyDateColumn = 8;

// Widths of the shapefile's text fields.
constexpr int CodeWidth = 50;
constexpr int NameWidth = ShapefileTextWidth;
constexpr int RemarkWidth = 100;
constexpr int ImmIdWidth = 40;

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// Where the map elements of a free-format project came from: the workbook beside its shapefile,
// copied into sheet 2 when the project was made. A date is mended there, and the project made
// again; " De rij komt uit ..." naming that workbook and its row, or empty when the row is not
// found there (no such workbook, or the project's map elements came from elsewhere).
QString MapWorkbookOrigin(const QString &shapefile, const TSheet &sheet, int row)
{
    if (shapefile.isEmpty())
        return QString();
    const QString beside = TFreeFormatMap::WorkbookBeside(shapefile);
    if (!QFileInfo(beside).isFile())
        return QString();
    int besideRow = 0;
    try {
        besideRow = TFreeFormatMap::WorkbookRow(beside, sheet.CellText(row, 1), sheet.CellText(row, SurveyDateColumn));
    } catch (const EKorvalenError &) {
        return QString(); // the export's own message stands
    }
    if (besideRow == 0)
        return QString();
    return QStringLiteral(" De rij komt uit de werkmap naast de vlakkenkaart, '%1' (rij %2): verbeter de datum daar "
                          "en maak het project opnieuw.")
        .arg(Native(beside))
        .arg(besideRow);
}

// The survey date of a cell of sheet 2: a date cell holds its day number counted from
// 30 December 1899, a text cell the date as yyyy/mm/dd.
QDate SurveyDate(const TSheet &sheet, int row, const QString &workbook, const QString &shapefile)
{
    if (sheet.Kind(row, SurveyDateColumn) == TCellKind::Number) {
        const double days = sheet.Number(row, SurveyDateColumn);
        if (std::isfinite(days) && days >= 1 && days < 2958466) // 1900/01/01 .. 9999/12/31
            return QDate(1899, 12, 30).addDays(qint64(std::floor(days)));
    } else {
        const QDate date = NumberFormat::ParseDate(sheet.CellText(row, SurveyDateColumn));
        if (date.isValid())
            return date;
    }
    throw EKorvalenError(QStringLiteral("Blad 2 van '%1', rij %2: '%3' is geen datum in de vorm jjjj/mm/dd.%4")
                             .arg(Native(workbook))
                             .arg(row)
                             .arg(sheet.CellText(row, SurveyDateColumn), MapWorkbookOrigin(shapefile, sheet, row)));
}

// The key of a polygon: its key field as a whole number, 0 when that is empty or no number.
int PolygonKey(const TVectorFeature &feature, int keyField)
{
    return VariantToIntDef(feature.Attributes.value(keyField), 0);
}

// Removes a GeoPackage together with the side files SQLite may leave beside it.
void RemoveGeoPackage(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

// Progress display and hourglass for as long as the GeoPackage is filled, however that ends.
class TProgressScope
{
public:
    TProgressScope()
    {
        UI().setBusyCursor(true);
        UI().setProgressVisible(true);
        UI().setProgress(0);
    }
    ~TProgressScope()
    {
        UI().setProgress(0);
        UI().setProgressVisible(false);
        UI().setBusyCursor(false);
    }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;
};

} // namespace

TRekentoolTexts RekentoolTexts(const std::vector<TMapElement> &elements, const TProjectState &state)
{
    QStringList codes, names, nationalCodes, nationalNames;
    for (const TMapElement &element : elements) {
        codes << element.LocType;
        const auto local = state.FLocalTypes.find(element.LocType);
        names << (local != state.FLocalTypes.end() ? local->second : Unknown);
        // "code - Dutch name"; a type without a national code has no national type.
        const auto national = state.FLocalNatTypes.find(element.LocType);
        const QString entry = national != state.FLocalNatTypes.end() ? national->second : QString();
        const int split = entry.indexOf(NationalSeparator);
        const QString code = split < 0 ? entry : entry.left(split);
        if (code.trimmed().isEmpty()) {
            nationalCodes << Unknown;
            nationalNames << Unknown;
        } else {
            nationalCodes << code;
            nationalNames << (split < 0 ? QString() : entry.mid(split + NationalSeparator.size()));
        }
    }
    TRekentoolTexts texts;
    texts.LocType = codes.join(QLatin1Char('+'));
    texts.LocTypeNam = names.join(QStringLiteral(" + "));
    texts.LanType = nationalCodes.join(QLatin1Char('+'));
    texts.LanTypeNam = nationalNames.join(QStringLiteral(" + "));
    return texts;
}

double RekentoolValue(const std::vector<TMapElement> &elements, const TProjectState &state, int factor)
{
    return ComputePolygonValue(elements, state.FVegtypeIndicators, factor, TCalcModus::Gemiddeld).Value;
}

TKorvalenRekentoolExport::TKorvalenRekentoolExport(const TProjectState &state, TExportContext context)
    : FState(state), FContext(std::move(context))
{
}

void TKorvalenRekentoolExport::CheckProject() const
{
    if (FState.FShapefile.isEmpty())
        throw EKorvalenError(QStringLiteral("Het project heeft geen vlakkenkaart."));
    if (FState.FEcoParams.EcoSystem() != TEcoSystem::esTerrestrisch || FState.FEcoParams.ItemCount() < 6)
        throw EKorvalenError(QStringLiteral("Invoer voor de QVX-tool kan alleen van een terrestrisch project worden gemaakt."));
}

std::map<int, QDate> TKorvalenRekentoolExport::CheckSurveyDates()
{
    const TWorkbook workbook = LoadWorkbook(FState.FKorvalenVegTable, WorkbookPassword());
    if (workbook.SheetCount() < 2)
        throw EKorvalenError(QStringLiteral("De interne tabel bevat maar één sheet!"));
    const TSheet &sheet = workbook.Sheet(2);
    std::map<int, QDate> dates;
    unsigned missing = 0;
    for (int row = 2; row <= sheet.RowCount(); ++row) {
        int key = 0;
        if (!NumberFormat::IsInteger(sheet.CellText(row, 1)) || !NumberFormat::ParseInt(sheet.CellText(row, 1), key))
            continue;
        if (sheet.CellText(row, SurveyDateColumn).trimmed().isEmpty()) {
            ++missing;
            continue;
        }
        const QDate date = SurveyDate(sheet, row, FState.FKorvalenVegTable, FState.FShapefile);
        dates.emplace(key, date); // the first row of a key counts
    }
    if (missing > 0)
        ShowWarning(QStringLiteral("Er zijn %1 records aangetroffen zonder veldsitiatiedatum. "
                                   "Dit kan de werking van de QVX-tool beïnvloeden!")
                        .arg(missing));
    return dates;
}

QVector<TVectorField> TKorvalenRekentoolExport::ShapefileFields() const
{
    QVector<TVectorField> fields;
    fields << TVectorField{QStringLiteral("ID"), TVectorFieldType::Integer, 7, 0}
           << TVectorField{QStringLiteral("LOCTYPE"), TVectorFieldType::String, CodeWidth, 0}
           << TVectorField{QStringLiteral("LOCTYPENAM"), TVectorFieldType::String, NameWidth, 0}
           << TVectorField{QStringLiteral("LANTYPE"), TVectorFieldType::String, CodeWidth, 0}
           << TVectorField{QStringLiteral("LANTYPENAM"), TVectorFieldType::String, NameWidth, 0};
    const int factors = FState.FEcoParams.ItemCount();
    for (int i = 0; i < factors; ++i)
        fields << TVectorField{FState.FEcoParams[i].ShpFieldName, TVectorFieldType::Real, 8, 2};
    for (int i = 0; i < factors; ++i)
        fields << TVectorField{FState.FEcoParams[i].ShpFieldName + QStringLiteral("opm"), TVectorFieldType::String,
                               RemarkWidth, 0};
    fields << TVectorField{QStringLiteral("imm_id"), TVectorFieldType::String, ImmIdWidth, 0}
           << TVectorField{QStringLiteral("BEGINDT"), TVectorFieldType::Date, 8, 0}
           << TVectorField{QStringLiteral("EINDDT"), TVectorFieldType::Date, 8, 0}
           << TVectorField{QStringLiteral("PH_IDX"), TVectorFieldType::Integer, 1, 0};
    return fields;
}

QString TKorvalenRekentoolExport::ChooseFile(const QString &filter, const QString &suffix) const
{
    const QString name = QStringLiteral("Abiotiek ") + FContext.Project;
    const QString proposed = FContext.SaveFolder.isEmpty() ? name : QDir(FContext.SaveFolder).filePath(name);
    const QString file = UI().chooseSaveFile(SaveCaption, proposed, filter, QLatin1Char('.') + suffix);
    // The file gets the extension its format needs, whatever the user typed.
    if (file.isEmpty() || QFileInfo(file).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return file;
    return file + QLatin1Char('.') + suffix;
}

std::unique_ptr<IVectorReader> TKorvalenRekentoolExport::OpenPolygons(int &keyField) const
{
    auto polygons = KorvalenMaps().OpenVector(FState.FShapefile);
    keyField = polygons->FieldIndex(FState.FKeyField);
    if (keyField < 0)
        throw EKorvalenError(QStringLiteral("Het vlakkenbestand '%1' bevat geen veld '%2'.")
                                 .arg(Native(FState.FShapefile), FState.FKeyField));
    // A damaged shapefile is refused by the reader, naming the record, and so is a key that is
    // not whole in the file: the tool's input would lack its polygons or give one another's.
    polygons->SetKeyField(keyField);
    polygons->SetCheckedFields({keyField});
    return polygons;
}

QString TKorvalenRekentoolExport::ExportRekentoolShapefile()
{
    CheckProject();
    const std::map<int, QDate> dates = CheckSurveyDates();

    // Everything is gathered before the user is asked for a file: a fault in the data ends the
    // export with nothing written.
    int keyField = -1;
    auto polygons = OpenPolygons(keyField);
    const QVector<TVectorField> fields = ShapefileFields();
    const int factors = FState.FEcoParams.ItemCount();
    const int firstValue = 5;
    const int dateField = firstValue + 2 * factors + 1;
    // PH_IDX holds one digit: a project without a landscape (-1) gets no value there rather than
    // a field widened behind the reader's back.
    const QVariant landscape = FState.FLandscapeIdx >= 0 && FState.FLandscapeIdx <= 9
                                   ? QVariant(qlonglong(FState.FLandscapeIdx))
                                   : QVariant();
    std::vector<TVectorFeature> features;
    bool textsFitted = false;
    TVectorFeature shape;
    while (polygons->Next(shape)) {
        const int key = PolygonKey(shape, keyField);
        const auto elements = FState.FMapElements.find(key);
        if (key <= 0 || elements == FState.FMapElements.end() || elements->second.empty())
            continue;
        TVectorFeature out;
        out.Wkb = shape.Wkb;
        QVariantList attributes;
        for (int i = 0; i < fields.size(); ++i)
            attributes << QVariant();
        attributes[0] = qlonglong(key);
        TRekentoolTexts texts = RekentoolTexts(elements->second, FState);
        textsFitted |= FitShapefileText(texts.LocType, CodeWidth);
        textsFitted |= FitShapefileText(texts.LocTypeNam, NameWidth);
        textsFitted |= FitShapefileText(texts.LanType, CodeWidth);
        textsFitted |= FitShapefileText(texts.LanTypeNam, NameWidth);
        attributes[1] = texts.LocType;
        attributes[2] = texts.LocTypeNam;
        attributes[3] = texts.LanType;
        attributes[4] = texts.LanTypeNam;
        for (int i = 0; i < factors; ++i) {
            const double value = FState.FEcoParams[i].Selected ? RekentoolValue(elements->second, FState, i)
                                                              : double(MissingValue);
            attributes[firstValue + i] = value;
        }
        const auto date = dates.find(key);
        if (date != dates.end()) {
            attributes[dateField] = date->second;
            attributes[dateField + 1] = date->second;
        }
        attributes[dateField + 2] = landscape;
        out.Attributes = attributes;
        features.push_back(std::move(out));
    }
    polygons.reset();

    const QString file = ChooseFile(QStringLiteral("Shapefile (*.shp)"), QStringLiteral("shp"));
    if (file.isEmpty())
        return QString();

    TVectorWriterSetup setup;
    setup.Path = file;
    setup.LayerName = QFileInfo(file).completeBaseName();
    setup.Geometry = TVectorGeometry::Polygon;
    setup.SourceEpsg = RdNewEpsg;
    setup.Fields = fields;
    QStringList written;
    {
        TBusyCursor busy;
        auto writer = KorvalenMaps().CreateVector(setup);
        for (const TVectorFeature &feature : features)
            writer->Add(feature);
        writer->Commit();
        written = writer->CommittedFiles();
    }
    if (textsFitted)
        ShowWarning(QStringLiteral("Niet alle teksten passen in de shapefile: teksten die langer zijn dan hun veld "
                                   "zijn ingekort, en tekens buiten de Latijnse tekenset zijn als '?' geschreven."));

    if (!AskYesNo(QStringLiteral("Moet een zip-bestand voor de Rekentool Velmorant worden aangemaakt?")))
        return file;

    const QFileInfo shp(file);
    const QString base = shp.absolutePath() + QLatin1Char('/') + shp.completeBaseName();
    const QString zip = base + QStringLiteral(".zip");
    QStringList members;
    for (const QString &suffix : {QStringLiteral(".shp"), QStringLiteral(".dbf"), QStringLiteral(".shx"), QStringLiteral(".prj")})
        members << (suffix == QLatin1String(".shp") ? shp.absoluteFilePath() : base + suffix);
    WriteZipArchive(zip, members);
    // Only the files this export wrote go: the zip holds them now.
    for (const QString &f : written)
        QFile::remove(f);
    ShowInfo(QStringLiteral("Shapefile opgeslagen in '%1'").arg(Native(zip)));
    return zip;
}

QString TKorvalenRekentoolExport::ExportRekentoolGeoPackage()
{
    CheckProject();
    TQvxTemplate templates(FContext.SaveFolder, FContext.ApplicationPath);
    // A failed download is no reason to stop: the template already there serves.
    try {
        templates.Download(TKorvalenSettings::QvxTemplateUrl());
    } catch (const std::exception &e) {
        ShowError(ErrorText(e));
    }
    const QString templateFile = templates.Find();
    if (templateFile.isEmpty())
        return QString();

    const QString file = ChooseFile(QStringLiteral("GeoPackage (*.gpkg)"), QStringLiteral("gpkg"));
    if (file.isEmpty())
        return QString();
    if (QFileInfo(file).absoluteFilePath() == QFileInfo(templateFile).absoluteFilePath()) {
        ShowWarning(QStringLiteral("'%1' is de template zelf; kies een andere naam.").arg(Native(file)));
        return QString();
    }

    {
        TProgressScope progress;
        const QFileInfo target(file);
        // The template is filled under a name of its own beside the chosen file, which is replaced
        // only by the finished result.
        const QString temp = TQvxTemplate::CopyToTemporary(
            templateFile, target.absolutePath() + QLatin1Char('/') + target.completeBaseName() + QStringLiteral("~XXXXXX.gpkg"));
        try {
            auto layer = KorvalenMaps().OpenGeoPackageLayer(temp, TQvxTemplate::LayerName, RdNewEpsg, TQvxTemplate::Fields());
            int keyField = -1;
            auto polygons = OpenPolygons(keyField);
            const QStringList fields = TQvxTemplate::Fields();
            const qint64 count = polygons->FeatureCount();
            qint64 taken = 0;
            TVectorFeature shape;
            while (polygons->Next(shape)) {
                ++taken;
                if (count > 0)
                    UI().setProgress(int(taken * 100 / count));
                const int key = PolygonKey(shape, keyField);
                const auto elements = FState.FMapElements.find(key);
                if (key <= 0 || elements == FState.FMapElements.end() || elements->second.empty())
                    continue;
                TFieldValues values;
                // pH and trophic level to one decimal, the groundwater levels in whole
                // centimetres; whether a factor is shown plays no part here.
                for (int k = 0; k < 4; ++k) {
                    const double value = RekentoolValue(elements->second, FState, k);
                    if (IsMissing(value))
                        continue;
                    values << qMakePair(fields[k], k < 2 ? QVariant(RoundHalfUp(value * 10) / 10.0)
                                                         : QVariant(RoundHalfUp(value)));
                }
                values << qMakePair(fields[4], QVariant(QStringLiteral("ElmID-%1 | %2")
                                                            .arg(key)
                                                            .arg(RekentoolTexts(elements->second, FState).LocType)));
                layer->Add(shape.Wkb, values);
            }
            layer->Commit();
            layer.reset();
            if (!ReplaceFile(temp, target.absoluteFilePath()))
                throw EKorvalenError(QStringLiteral("'%1' kan niet worden geschreven.").arg(Native(file)));
        } catch (...) {
            RemoveGeoPackage(temp);
            throw;
        }
    }
    ShowInfo(QStringLiteral("Klaar"));
    return file;
}
