/*
 * Opens a mapping package for reading, either the GeoPackage file itself or the single GeoPackage
 * from a zip file, unpacked into a temporary folder that FUnpacked owns. Each reader of relevés,
 * species records and polygon types first runs CheckValues, which checks the package's used
 * columns once per object. It then runs a query loaded from the resources through the map module
 * and turns each row's attributes into a record with Text, DateText, Number and ParseId. Finally
 * it sorts the records stably by number. Named turns messages about the unpacked copy back into
 * ones about the zip file.
 */
#include "KorvalenZorvPackage.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenMaps.h"
#include "NumberFormat.h"
#include "Workbook.h"
#include "ZipArchive.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QByteArray SqliteHeader("SQLite format 3\0", 16);
const QByteArray ZipHeader("PK");

QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// Gives an empty text for an absent or null value. Doubles are formatted the way the sheet formats
// numbers, so a number column reads as the workbook would show it.
QString Text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.type() == QVariant::Double)
        return TSheet::NumberText(value.toDouble());
    return value.toString();
}

// The survey date as the project keeps it: the day of a date value, or the first ten characters
// of an ISO date text with "/" between its parts.
QString DateText(const QVariant &value)
{
    if (value.type() == QVariant::DateTime)
        return NumberFormat::FormatDate(value.toDateTime().date());
    if (value.type() == QVariant::Date)
        return NumberFormat::FormatDate(value.toDate());
    // A text date "yyyy-mm-ddThh:mm" becomes "yyyy/mm/dd"; an empty value stays empty.
    return Text(value).left(10).replace(QLatin1Char('-'), QLatin1Char('/'));
}

// An absent, null or unparsable value gives 0. A string goes through NumberFormat::ParseDouble,
// and other types are converted directly.
double Number(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    double number = 0;
    if (value.type() == QVariant::String)
        return NumberFormat::ParseDouble(value.toString(), number) ? number : 0;
    return value.toDouble();
}

// What the readers of a package use, and as what: the polygon layer's identification (its
// geometry is GDAL's to read), the survey date that Q_VLAKKEN_INFO takes from that layer, and the
// columns of the queries that the records keep. The stratum of a species record is read but used
// nowhere.
const TGeoPackageColumns &UsedColumns()
{
    using U = TGeoPackageValueUse;
    const auto column = [](const char *layer, const char *name, U use) {
        return TGeoPackageColumn{QString::fromLatin1(layer), QString::fromLatin1(name), use};
    };
    // Built on the first call only and shared by every CheckValues after it.
    static const TGeoPackageColumns columns = {
        column("VegetatieVlak", "identificatie", U::Text),
        column("VegetatieVlak", "veldSituatieDatum", U::Date),
        column("VegetatieOpname", "identificatie", U::Text),
        column("VegetatieOpname", "vegetatieTypeLokaal", U::Text),
        column("VegetatieTypeLandelijk", "vegetatieOpnameIdentificatie", U::Text),
        column("VegetatieTypeLandelijk", "vegetatieTypeLandelijkSyntaxonCode", U::Text),
        column("VegetatieOpnameSoort", "vegetatieOpnameIdentificatie", U::Text),
        column("VegetatieOpnameSoort", "soortCode", U::Text),
        column("VegetatieOpnameSoort", "abundantieSchaalCode", U::Text),
        column("VegetatieTypeLokaalMetBedekkingVlak", "vegetatieIdentificatie", U::Text),
        column("VegetatieTypeLokaalMetBedekkingVlak", "vegetatieTypeLokaal", U::Text),
        column("VegetatieTypeLokaalMetBedekkingVlak", "bedekkingsPercentage", U::Number),
        column("VegetatieTypeLokaalMetBedekkingVlak", "vegetatieTypeLokaalNaam", U::Text),
        column("VegetatieTypeLokaalMetBedekkingVlak", "vegetatieTypeLandelijkSyntaxonCode", U::Text),
        column("VegetatieTypeLokaalMetBedekkingVlak", "vegetatieTypeLandelijkWetNaam", U::Text),
        column("VegetatieTypeLokaalMetBedekkingVlak", "vegetatieTypeLandelijkNedNaam", U::Text),
    };
    return columns;
}

// The rows of one of the package's queries.
template <typename TRow, typename TRead>
std::vector<TRow> QueryRows(const QString &geoPackage, const QString &query, TRead read)
{
    TVectorOpenOptions options;
    // The query's SQL is taken from a resource named after the query.
    options.Sql = LoadResourceText(query);
    options.TargetEpsg = 0;
    const std::unique_ptr<IVectorReader> reader = KorvalenMaps().OpenVector(geoPackage, options);
    std::vector<TRow> rows;
    TVectorFeature feature;
    // Rows come in the reader's order; the callers sort them afterwards.
    while (reader->Next(feature))
        rows.push_back(read(feature.Attributes));
    return rows;
}

} // namespace

// Only the first 16 bytes decide how the file is treated. A shorter file cannot equal the SQLite
// header and is then judged by its first two bytes.
TZorvPackage::TZorvPackage(const QString &path) : FPath(path), FGeoPackage(path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKorvalenError(QStringLiteral("GeoPackage '%1' kan niet worden geopend: %2").arg(Native(path), file.errorString()));
    const QByteArray head = file.read(SqliteHeader.size());
    file.close();
    if (head == SqliteHeader)
        return;
    if (!head.startsWith(ZipHeader))
        throw EKorvalenError(QStringLiteral("'%1' is geen GeoPackage en geen zip-bestand met een GeoPackage.").arg(Native(path)));

    // The mapping service delivers its packages zipped: one GeoPackage, unpacked here.
    const TZipArchive archive(path, MaxUnpackedBytes);
    int found = -1;
    int count = 0;
    // Folders are skipped and the extension is compared in any case. The index of the last match
    // is kept, which is the only one when the count is 1.
    for (int i = 0; i < int(archive.Entries().size()); ++i) {
        const TZipEntry &entry = archive.Entries()[size_t(i)];
        if (!entry.IsFolder() && entry.Name.endsWith(QLatin1String(".gpkg"), Qt::CaseInsensitive)) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        throw EKorvalenError(QStringLiteral("Het zip-bestand '%1' bevat %2 GeoPackages (.gpkg); verwacht wordt er "
                                            "precies één.")
                                 .arg(Native(path))
                                 .arg(count));
    // The folder is made under GetTempDirectory and, being a QTemporaryDir, is removed with its
    // content when the package object is destroyed.
    FUnpacked = std::make_unique<QTemporaryDir>(QDir(GetTempDirectory()).filePath(QStringLiteral("korvalen-XXXXXX")));
    if (!FUnpacked->isValid())
        throw EKorvalenError(QStringLiteral("Er kan geen tijdelijke map worden gemaakt om '%1' uit te pakken.").arg(Native(path)));
    FGeoPackage = FUnpacked->filePath(QStringLiteral("package.gpkg"));
    archive.Extract(found, FGeoPackage);
}

TZorvPackage::~TZorvPackage() = default;

QString TZorvPackage::Named(const QString &message) const
{
    if (!FUnpacked)
        return message;
    // Both the native and the stored form of the temporary path are replaced, since a message may
    // hold either.
    return QString(message).replace(Native(FGeoPackage), Native(FPath)).replace(FGeoPackage, Native(FPath));
}

void TZorvPackage::CheckLayers() const
{
    const QStringList layers = KorvalenMaps().VectorLayerNames(FGeoPackage);
    // Names are compared in any case, and the layers are checked in this order, so a package
    // lacking both is reported for 'VegetatieKarteringPackage'.
    for (const QString &needed : {QStringLiteral("VegetatieKarteringPackage"), QStringLiteral("VegetatieVlak")})
        if (!layers.contains(needed, Qt::CaseInsensitive))
            throw EKorvalenError(
                QStringLiteral("Het aangeboden bestand is geen ZORV-GeoPackage. De tabel '%1' ontbreekt!").arg(needed));
}

void TZorvPackage::CheckValues() const
{
    // FValuesChecked is mutable so that the const readers can share one check. It is set only
    // after a successful check, so a failed check runs again on the next call.
    if (FValuesChecked)
        return;
    try {
        KorvalenMaps().CheckGeoPackageValues(FGeoPackage, UsedColumns());
    } catch (const EKorvalenError &e) {
        throw EKorvalenError(Named(e.Message()));
    }
    FValuesChecked = true;
}

int TZorvPackage::ParseId(const QString &text, TIdKind kind)
{
    QString rest;
    if (kind == TIdKind::Element) {
        rest = text.trimmed();
        const QString prefix = QStringLiteral("ElmID-");
        if (rest.startsWith(prefix, Qt::CaseInsensitive))
            rest = rest.mid(prefix.size());
        // "ElmID-v123" gives "v123" and then "123". A text without the prefix, such as " 45 ", is
        // taken as it stands.
        if (!rest.isEmpty() && (rest.at(0).toLower() == QLatin1Char('v') || rest.at(0).toLower() == QLatin1Char('l')))
            rest = rest.mid(1);
    } else {
        // A relevé's number stands from the eighth character on; what the seven before it say
        // ("Opname-" or any other prefix of that length) does not matter.
        rest = text.mid(ReleveNumberStart).trimmed();
    }
    int number = 0;
    // The digit test rejects a leading sign or letter: "ElmID-x5" leaves "x5" and fails. For a
    // relevé, "Opname-07" leaves "07" and gives 7.
    if (rest.isEmpty() || !rest.at(0).isDigit() || !NumberFormat::ParseInt(rest, number))
        throw EKorvalenError(kind == TIdKind::Element
                                 ? QStringLiteral("'%1' is geen geldige identificatie van een vlak (verwacht: "
                                                  "'ElmID-' en een nummer).")
                                       .arg(text)
                                 : QStringLiteral("'%1' is geen geldige identificatie van een opname (verwacht: "
                                                  "zeven tekens, zoals 'Opname-', en een nummer).")
                                       .arg(text));
    return number;
}

std::vector<TZorvReleve> TZorvPackage::Releves() const
{
    CheckValues();
    auto rows = QueryRows<TZorvReleve>(FGeoPackage, QStringLiteral("Q_VEGETATIEOPNAMEN_SYNTAXA"),
                                       [](const QVariantList &a) {
                                           // The identification column is read twice: once for the
                                           // number and once kept as text, so a clash between two
                                           // spellings can name both.
                                           return TZorvReleve{ParseId(Text(a.value(0)), TIdKind::Releve),
                                                              Text(a.value(1)), Text(a.value(2)), Text(a.value(0))};
                                       });
    // The sort is stable, so the national types of one relevé stay in the package's order.
    // BuildVegetationTable relies on this to decide which type goes in which row.
    std::stable_sort(rows.begin(), rows.end(), [](const TZorvReleve &a, const TZorvReleve &b) { return a.Nr < b.Nr; });
    return rows;
}

std::vector<TZorvSpeciesRecord> TZorvPackage::SpeciesRecords() const
{
    CheckValues();
    auto rows = QueryRows<TZorvSpeciesRecord>(FGeoPackage, QStringLiteral("Q_VEGETATIEOPNAMEN_SOORTEN"),
                                              [](const QVariantList &a) {
                                                  return TZorvSpeciesRecord{ParseId(Text(a.value(0)), TIdKind::Releve),
                                                                            Text(a.value(1)), Text(a.value(2)),
                                                                            Text(a.value(3))};
                                              });
    // Sorted by relevé, then by species code; records of one species in several strata keep the
    // package's order.
    std::stable_sort(rows.begin(), rows.end(), [](const TZorvSpeciesRecord &a, const TZorvSpeciesRecord &b) {
        return a.Releve != b.Releve ? a.Releve < b.Releve : a.SpeciesCode < b.SpeciesCode;
    });
    return rows;
}

std::vector<TZorvPolygonType> TZorvPackage::PolygonTypes() const
{
    CheckValues();
    auto rows = QueryRows<TZorvPolygonType>(FGeoPackage, QStringLiteral("Q_VLAKKEN_INFO"), [](const QVariantList &a) {
        TZorvPolygonType row;
        row.ElementId = ParseId(Text(a.value(0)), TIdKind::Element);
        row.LocalType = Text(a.value(1));
        row.Cover = Number(a.value(2));
        row.LocalTypeName = Text(a.value(3));
        row.Syntaxon = Text(a.value(4));
        row.NationalNameWet = Text(a.value(5));
        row.NationalNameNed = Text(a.value(6));
        row.SurveyDate = DateText(a.value(7));
        return row;
    });
    // Sorted by element id; the types of one polygon keep the package's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TZorvPolygonType &a, const TZorvPolygonType &b) { return a.ElementId < b.ElementId; });
    return rows;
}
