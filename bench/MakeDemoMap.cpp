// Writes the demo data with a map, from the demo vegetation table and reference tables:
//
//   kaart/demo_vlakken.shp (.shx .dbf .prj)  48 vegetation polygons in RD New; field ELMID, a
//                                            survey date, then one cover field per local type
//   kaart/demo_vlakken.xlsx                  the same map elements in the layout of sheet 2,
//                                            beside the shapefile ("Vrij formaat")
//   kaart/demo_kartering.gpkg and .zip       a mapping package: the same polygons and 60
//                                            relevés of the demo table, species and covers by
//                                            the codes of the reference tables
//   Demokaart.korvalen, Demokaart.xlsx       a "Vrij formaat" project of the demo table and
//                                            the shapefile, made by the program's own import;
//                                            its paths are relative to its folder
//
//   korvalen_make_demo_map [<data/demo folder> [<folder holding Korvalen.db3>]]
//
// Everything is derived from the inputs and a fixed seed; the GeoPackage and the encrypted
// workbook differ from run to run only in time stamps and salts.

#include "KorvalenDatabase.h"
#include "KorvalenError.h"
#include "KorvalenMaps.h"
#include "KorvalenMapsImpl.h"
#include "KorvalenProjectFile.h"
#include "KorvalenVegtableImport.h"
#include "NumberFormat.h"
#include "Workbook.h"
#include "WorkbookFile.h"
#include "ZorvPackageBuilder.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

namespace Z = ZorvPackageBuilder;

constexpr int Columns = 8;
constexpr int Rows = 6;
constexpr double CellSize = 200;                     // metres
constexpr double OriginX = 187000, OriginY = 458000; // RD New, on the Veluwe
constexpr int RelevesPerType = 5;
const QDate FirstSurveyDay(2023, 6, 1);

// From the coast in the west to the brook valley in the east: the local types of each column.
const QStringList Zones[Columns] = {{"E1", "E2"},       {"E2", "A1"},       {"A1", "A2"},       {"A2", "B1"},
                                    {"B1", "B2", "C1"}, {"C1", "C2", "B2"}, {"D1", "D2", "F2"}, {"F1", "F2"}};

// A small generator of our own, so the map does not depend on a library's random numbers.
class TRandom
{
public:
    explicit TRandom(quint32 seed) : FState(seed) {}
    quint32 Next()
    {
        FState = FState * 1664525u + 1013904223u;
        return FState >> 8;
    }
    int Below(int n) { return int(Next() % quint32(n)); }
    double Unit() { return double(Next() % 100000u) / 100000.0; }

private:
    quint32 FState;
};

struct TLocalType
{
    QString Code, Name, National, NationalWet, NationalNed;
};

struct TElement
{
    int Id = 0;
    QString Wkt;
    double Hectares = 0;
    QDate Date;
    std::vector<std::pair<QString, int>> Types; // local type, cover in per cent
};

std::vector<QStringList> ReadTsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    std::vector<QStringList> rows;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = QString(line).remove(QLatin1Char('\r'));
        if (!trimmed.isEmpty())
            rows.push_back(trimmed.split(QLatin1Char('\t')));
    }
    if (!rows.empty())
        rows.erase(rows.begin()); // the header
    return rows;
}

// The polygons: a grid whose inner corners are moved a little, so neighbours share their edges.
std::vector<TElement> MakeElements(TRandom &random)
{
    std::vector<std::vector<std::pair<double, double>>> corner(Columns + 1, std::vector<std::pair<double, double>>(Rows + 1));
    for (int i = 0; i <= Columns; ++i)
        for (int j = 0; j <= Rows; ++j) {
            const bool inner = i > 0 && i < Columns && j > 0 && j < Rows;
            const double dx = inner ? (random.Unit() - 0.5) * 0.4 * CellSize : 0;
            const double dy = inner ? (random.Unit() - 0.5) * 0.4 * CellSize : 0;
            corner[size_t(i)][size_t(j)] = {OriginX + i * CellSize + dx, OriginY + j * CellSize + dy};
        }
    std::vector<TElement> elements;
    for (int j = 0; j < Rows; ++j)
        for (int i = 0; i < Columns; ++i) {
            TElement e;
            e.Id = int(elements.size()) + 1;
            const std::pair<double, double> ring[5] = {corner[size_t(i)][size_t(j)], corner[size_t(i) + 1][size_t(j)],
                                                       corner[size_t(i) + 1][size_t(j) + 1], corner[size_t(i)][size_t(j) + 1],
                                                       corner[size_t(i)][size_t(j)]};
            QStringList points;
            double twiceArea = 0;
            for (int k = 0; k < 5; ++k) {
                points << QStringLiteral("%1 %2").arg(ring[k].first, 0, 'f', 2).arg(ring[k].second, 0, 'f', 2);
                if (k < 4)
                    twiceArea += ring[k].first * ring[k + 1].second - ring[k + 1].first * ring[k].second;
            }
            e.Wkt = QStringLiteral("POLYGON((%1))").arg(points.join(QLatin1Char(',')));
            e.Hectares = std::fabs(twiceArea) / 2 * 0.0001;
            e.Date = FirstSurveyDay.addDays(random.Below(60));
            // One to three types of the column's zone, the covers adding up to 100.
            QStringList zone = Zones[i];
            const int count = 1 + random.Below(std::min(3, int(zone.size())));
            static const int Covers[3][3] = {{100, 0, 0}, {70, 30, 0}, {50, 30, 20}};
            for (int k = 0; k < count; ++k) {
                const QString type = zone.takeAt(random.Below(int(zone.size())));
                e.Types.emplace_back(type, Covers[count - 1][k]);
            }
            elements.push_back(e);
        }
    return elements;
}

void WriteShapefile(const QString &path, const std::vector<TElement> &elements, const QStringList &types)
{
    TVectorWriterSetup setup;
    setup.Path = path;
    setup.Fields = {{QStringLiteral("ELMID"), TVectorFieldType::Integer, 9, 0},
                   {QStringLiteral("DATUM"), TVectorFieldType::Date, 0, 0}};
    for (const QString &type : types)
        setup.Fields.push_back({type, TVectorFieldType::Integer, 3, 0});
    auto writer = KorvalenMaps().CreateVector(setup);
    for (const TElement &e : elements) {
        TVectorFeature feature;
        feature.Attributes = {QVariant(qlonglong(e.Id)), QVariant(e.Date)};
        for (const QString &type : types) {
            int cover = 0;
            for (const auto &[t, c] : e.Types)
                if (t == type)
                    cover = c;
            feature.Attributes << QVariant(qlonglong(cover));
        }
        OGRGeometry *geometry = nullptr;
        const QByteArray wkt = e.Wkt.toUtf8();
        OGRGeometryFactory::createFromWkt(wkt.constData(), nullptr, &geometry);
        feature.Wkb.resize(int(geometry->WkbSize()));
        geometry->exportToWkb(wkbNDR, reinterpret_cast<unsigned char *>(feature.Wkb.data()), wkbVariantIso);
        OGRGeometryFactory::destroyGeometry(geometry);
        writer->Add(feature);
    }
    writer->Commit();
}

void WriteMapWorkbook(const QString &path, const std::vector<TElement> &elements, const QHash<QString, TLocalType> &types)
{
    TWorkbook workbook;
    TSheet &sheet = workbook.AddSheet(QStringLiteral("Kaartelementen"));
    const QStringList header = {"elmid", "Vegetatietype", "Bedekking_num", "Gemeenschap", "Syntaxon",
                                "LandTypeNed", "LandTypeWet", "VeldSituatieDatum", "Oppervlakte (ha)"};
    for (int c = 0; c < header.size(); ++c)
        sheet.SetText(1, c + 1, header.at(c));
    int row = 1;
    for (const TElement &e : elements)
        for (const auto &[code, cover] : e.Types) {
            const TLocalType &type = types.value(code);
            ++row;
            sheet.SetNumber(row, 1, e.Id);
            sheet.SetText(row, 2, code);
            sheet.SetNumber(row, 3, cover);
            sheet.SetText(row, 4, type.Name);
            sheet.SetText(row, 5, type.National);
            sheet.SetText(row, 6, type.NationalNed);
            sheet.SetText(row, 7, type.NationalWet);
            sheet.SetText(row, 8, NumberFormat::FormatDate(e.Date));
            sheet.SetNumber(row, 9, std::round(e.Hectares * cover) / 100.0);
        }
    SaveWorkbook(workbook, path);
}

// The package's cover code for a cover in per cent: the code whose percentage is nearest.
QString CoverCode(int percent, const std::vector<QStringList> &codes)
{
    QString best;
    int distance = 1000;
    for (const QStringList &code : codes) {
        const int d = std::abs(code.value(1).toInt() - percent);
        if (d < distance) {
            distance = d;
            best = code.value(0);
        }
    }
    return best;
}

int Run(const QString &demo, const QString &binDir)
{
    SetKorvalenMaps(&KorvalenMapsImplementation());
    const QDir dir(demo);
    QDir().mkpath(dir.filePath(QStringLiteral("kaart")));

    // The demo table: plot numbers, local and national types, species with their covers.
    const QString tablePath = dir.filePath(QStringLiteral("vegetatietabel_demo.csv"));
    const TSheet table = TVegtableImport::ReadVegetationTable(tablePath);
    QHash<QString, TLocalType> types;
    for (const QStringList &row : ReadTsv(dir.filePath(QStringLiteral("reference/vegetatietypen.tsv")))) {
        if (row.value(3) == QLatin1String("LOKAAL"))
            types[row.value(0)].Name = row.value(2);
    }
    QHash<QString, QStringList> national;
    for (const QStringList &row : ReadTsv(dir.filePath(QStringLiteral("reference/vegetatietypen.tsv"))))
        if (row.value(3) == QLatin1String("DORN"))
            national.insert(row.value(0), row);
    const int nrColumn = table.ColCount() - 1;
    std::map<QString, std::vector<int>> plotsOfType; // local type -> columns
    for (int c = 3; c < nrColumn; ++c) {
        const QString code = table.CellText(2, c);
        TLocalType &type = types[code];
        type.Code = code;
        type.National = table.CellText(3, c);
        type.NationalWet = national.value(type.National).value(1);
        type.NationalNed = national.value(type.National).value(2);
        plotsOfType[code].push_back(c);
    }
    QStringList typeCodes;
    for (const QStringList &zone : Zones)
        for (const QString &code : zone)
            if (!typeCodes.contains(code))
                typeCodes << code;
    typeCodes.sort();

    TRandom random(20240517);
    const std::vector<TElement> elements = MakeElements(random);

    const QString shapefile = dir.filePath(QStringLiteral("kaart/demo_vlakken.shp"));
    WriteShapefile(shapefile, elements, typeCodes);
    WriteMapWorkbook(dir.filePath(QStringLiteral("kaart/demo_vlakken.xlsx")), elements, types);

    // The package.
    QHash<int, QString> speciesCode;
    for (const QStringList &row : ReadTsv(dir.filePath(QStringLiteral("reference/soortcodes.tsv"))))
        speciesCode.insert(row.value(3).toInt(), row.value(0));
    QHash<int, QString> growthForm;
    for (const QStringList &row : ReadTsv(dir.filePath(QStringLiteral("reference/levensengroeivormen.tsv"))))
        growthForm.insert(row.value(0).toInt(), row.value(1));
    const std::vector<QStringList> coverCodes = ReadTsv(dir.filePath(QStringLiteral("reference/covercodes.tsv")));
    Z::TPackage package;
    for (const TElement &e : elements) {
        const QString id = QStringLiteral("ElmID-v%1").arg(e.Id);
        package.Vlakken.push_back({id, e.Wkt, e.Date.toString(Qt::ISODate) + QStringLiteral("T09:00:00")});
        for (const auto &[code, cover] : e.Types) {
            const TLocalType &type = types.value(code);
            package.TypenInVlakken.push_back({id, code, cover, type.Name, type.National, type.NationalWet, type.NationalNed});
        }
    }
    const int firstSpecies = 4;
    for (const QString &code : typeCodes) {
        const std::vector<int> &columns = plotsOfType[code];
        for (size_t k = 0; k < columns.size() && k < size_t(RelevesPerType); ++k) {
            const int c = columns[k];
            const QString opname = QStringLiteral("Opname-%1").arg(table.CellText(1, c));
            package.Opnamen.push_back({opname, code});
            package.Landelijk.push_back({opname, types.value(code).National});
            for (int r = firstSpecies; r <= table.RowCount(); ++r) {
                const int cover = table.CellText(r, c).toInt();
                const int nr = table.CellText(r, nrColumn).toInt();
                if (cover <= 0 || !speciesCode.contains(nr))
                    continue;
                const QString form = growthForm.value(nr);
                const QString stratum = form == QLatin1String("boom")     ? QStringLiteral("boomlaag1")
                                        : form == QLatin1String("struik") ? QStringLiteral("struiklaag1")
                                                                          : QStringLiteral("kruidlaag");
                package.Soorten.push_back({opname, stratum, speciesCode.value(nr), CoverCode(cover, coverCodes)});
            }
        }
    }
    const QString gpkg = dir.filePath(QStringLiteral("kaart/demo_kartering.gpkg"));
    Z::WriteGeoPackage(gpkg, package);
    WriteZipEntries(dir.filePath(QStringLiteral("kaart/demo_kartering.zip")),
                {{QStringLiteral("demo_kartering.gpkg"), Z::FileBytes(gpkg)}});

    // The project, made as the project dialog makes it, on a copy of the reference database
    // (opening encrypts a plain one in place).
    QTemporaryDir work;
    QFile::copy(QDir(binDir).filePath(DatabaseFileName), work.filePath(DatabaseFileName));
    TReferenceDatabase database(work.path());
    database.OnShowVersion = [](const QString &) {};
    TVegtableImport import(database);
    import.OpenVector = [](const QString &path) { return KorvalenMaps().OpenVector(path); };
    TVegtableSources sources;
    sources.VegTable = tablePath;
    sources.ProjectFormat = TKorvalenProjectFile::VrijFormaat;
    sources.Shapefile = shapefile;
    const QString workbook = dir.filePath(QStringLiteral("Demokaart.xlsx"));
    sources.ProjectWorkbook = workbook;
    TVegtableImport::Save(import.Build(sources), workbook);
    for (const TSpeciesRemark &remark : import.Remarks())
        std::fprintf(stderr, "remark: %s %s\n", qPrintable(remark.Table), qPrintable(remark.Reference));
    TKorvalenProjectFile project;
    project.Projectnaam = QStringLiteral("Demokaart");
    project.Vegetatietabel = QStringLiteral("vegetatietabel_demo.csv");
    project.pH = 1; // the higher sandy soils
    project.Project = TKorvalenProjectFile::VrijFormaat;
    project.Shapefile = QStringLiteral("kaart/demo_vlakken.shp");
    project.Write(dir.filePath(QStringLiteral("Demokaart.korvalen")));

    std::printf("%zu polygons, %zu relevés, %zu species records written to %s\n", elements.size(),
                package.Opnamen.size(), package.Soorten.size(), qPrintable(QDir::toNativeSeparators(dir.path())));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString demo = args.value(1, QStringLiteral(KORVALEN_DEMO_DIR));
    const QString bin = args.value(2, QStringLiteral(KORVALEN_BIN_DIR));
    try {
        return Run(demo, bin);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korvalen_make_demo_map: %s\n", qPrintable(ErrorText(e)));
        return 1;
    }
}
