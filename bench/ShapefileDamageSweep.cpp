// Damaged copies of polygon shapefiles through the readers of a user's map, counted: each copy is
// refused, warned about (every polygon kept, the damaged ones named) or accepted short (fewer
// polygons, a polygon without geometry that nothing names, a polygon with another key, shape or
// value, or an import that differs from the whole map's without a word or beyond the damaged
// records).
// Accepted short must stay at 0.
//
//   build/bench/shapefile_damage_sweep <map.shp> [<map.shp> ...] [--every N] [--messages]
//
// Each map (with an ELMID key field) is cut at every record boundary of its .shp, .shx and .dbf,
// plainly and with the header made to fit, and given a bad part count, no parts, a point count
// beyond and short of its record, an .shx offset past the end, the record zeroed, its .shx entry
// at the next record or swapped with it, a stray character in its key and in the next number,
// and a vertex ten times as far east, at every N-th record (1: every record). The readers: the value map (the polygons as the map page reads them), the free-format
// import (its first numeric field after the key chosen as the first type), and the comparison
// (on a QVX-tool map made from the same polygons, damaged in the same ways). With --messages, what
// each reader says about each kind of damage at the middle record is printed as the user reads it.

#include "ComparisonMap.h"
#include "KorvalenError.h"
#include "KorvalenFreeFormatMap.h"
#include "MapsFixture.h"
#include "QvxFixture.h"
#include "RecordingInteraction.h"
#include "ShapefileDamage.h"
#include "ValueMap.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>

using namespace ShapefileDamage;

namespace {

enum class TOutcome { Refused, Warned, Whole, Short };
const char *const OutcomeNames[] = {"refused", "warned", "read whole", "ACCEPTED SHORT"};

// What a reader made of a map: its polygons (or rows) with their geometries, and what it named.
struct TResult
{
    QString Error;
    QString Warning;
    int Count = 0;
    int Named = 0;    // polygons (or warnings of an import) naming damage
    int Unnamed = 0;  // polygons without geometry that nothing names
    // What the reader made of each polygon: the value map's as "<record>|<key>|<geometry>", an
    // import's rows as "<key>|<type>|<cover>|<date>", the comparison's polygons as
    // "<record>|<geometry>|<values>" (a geometry by its checksum).
    QStringList Rows;
    // The value map's polygons it names, by record.
    QStringList NamedRecords;
};

QString Checksum(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

TResult ValueMap(const QString &shp)
{
    TResult r;
    try {
        const TMapPolygons polygons = ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(shp));
        r.Count = polygons.Count();
        r.Named = polygons.Unreadable.size() + polygons.Keyless.filter(QStringLiteral("beschadigd")).size();
        r.Warning = UnreadablePolygonsWarning(shp, polygons.Unreadable) + KeylessPolygonsWarning(polygons.Keyless);
        for (const QgsGeometry &g : polygons.Shapes->Geometries)
            r.Unnamed += g.isNull() ? 1 : 0;
        r.Unnamed -= polygons.Unreadable.size();
        for (const QString &polygon : polygons.Unreadable + polygons.Keyless.filter(QStringLiteral("beschadigd")))
            r.NamedRecords << polygon.section(QLatin1Char(' '), 0, 0);
        for (int i = 0; i < polygons.Count(); ++i)
            r.Rows << QStringLiteral("%1|%2|%3")
                          .arg(i + 1)
                          .arg(polygons.KeyColumn[i].toString(), Checksum(polygons.Shapes->Geometries[i].asWkb()));
    } catch (const EKorvalenError &e) {
        r.Error = e.Message();
    }
    return r;
}

TResult FreeFormat(const QString &shp, TRecordingInteraction &ui)
{
    TResult r;
    ui.Clear();
    try {
        auto reader = KorvalenMaps().OpenVector(shp);
        const int key = reader->FieldIndex(QStringLiteral("ELMID"));
        for (int i = key + 1; i < reader->Fields().size(); ++i)
            if (reader->Fields()[i].Type == TVectorFieldType::Integer || reader->Fields()[i].Type == TVectorFieldType::Real) {
                ui.ComboAnswers = {reader->Fields()[i].Name};
                break;
            }
        TSheet sheet;
        TFreeFormatMap::ImportShapefile(*reader, sheet);
        for (int row = 1; row <= sheet.RowCount(); ++row)
            r.Rows << QStringList{sheet.CellText(row, 1), sheet.CellText(row, 2), sheet.CellText(row, 3),
                                  sheet.CellText(row, 8)}
                          .join(QLatin1Char('|'));
        r.Count = sheet.RowCount();
        r.Named = ui.Count(QStringLiteral("warning"));
        for (const auto &call : ui.Calls)
            r.Warning += call.Text;
    } catch (const EKorvalenError &e) {
        r.Error = e.Message();
    }
    return r;
}

TResult Comparison(const QString &shp)
{
    TResult r;
    try {
        const auto map = TComparisonMap::Load(shp, QvxFixture::FactorFields);
        r.Count = map->Count();
        for (int i = 0; i < map->Count(); ++i) {
            QStringList values;
            for (double v : map->Polygon(i).Values)
                values << QString::number(v, 'g', 17);
            r.Rows << QStringLiteral("%1|%2|%3")
                          .arg(map->Polygon(i).Record)
                          .arg(Checksum(map->Polygon(i).Wkb), values.join(QLatin1Char(',')));
        }
    } catch (const EKorvalenError &e) {
        r.Error = e.Message();
    }
    return r;
}

// The rows without those that begin with one of the names.
QStringList Without(const QStringList &rows, const QStringList &names)
{
    QStringList left;
    for (const QString &row : rows)
        if (!names.contains(row.section(QLatin1Char('|'), 0, 0)))
            left << row;
    return left;
}

// damagedRows: how the rows of the damaged records begin (their records as the reader names them,
// or the whole map's keys in them); those may differ, when a warning names them.
TOutcome Judge(const TResult &whole, const TResult &damaged, const QStringList &damagedRows)
{
    if (!damaged.Error.isEmpty())
        return TOutcome::Refused;
    if (damaged.Unnamed > whole.Unnamed)
        return TOutcome::Short;
    if (damaged.Named <= whole.Named)
        return damaged.Rows == whole.Rows ? TOutcome::Whole : TOutcome::Short;
    return damaged.Rows == whole.Rows || Without(damaged.Rows, damagedRows) == Without(whole.Rows, damagedRows)
               ? TOutcome::Warned
               : TOutcome::Short;
}

// The map as the QVX-tool export writes it (ID, the type texts, the six factors), its polygons
// copied from the map at shp.
void WriteQvxCopy(const QString &shp, const QString &target)
{
    auto reader = KorvalenMaps().OpenVector(shp);
    TVectorWriterSetup setup;
    setup.Path = target;
    setup.Fields << TVectorField{QStringLiteral("ID"), TVectorFieldType::Integer, 7, 0}
                 << TVectorField{QStringLiteral("LOCTYPE"), TVectorFieldType::String, 50, 0};
    for (const QString &f : QvxFixture::FactorFields)
        setup.Fields << TVectorField{f, TVectorFieldType::Real, 8, 2};
    auto writer = KorvalenMaps().CreateVector(setup);
    TVectorFeature f;
    for (int id = 1; reader->Next(f); ++id) {
        TVectorFeature out;
        out.Attributes << id << QStringLiteral("A") << 5.0 << 6.0 << -40.0 << -80.0 << 0.0 << 0.0;
        out.Wkb = f.Wkb;
        writer->Add(out);
    }
    writer->Commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList maps;
    int every = 1;
    bool messages = false;
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--every") && i + 1 < argc)
            every = std::max(1, atoi(argv[++i]));
        else if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--messages"))
            messages = true;
        else
            maps << QString::fromLocal8Bit(argv[i]);
    }
    if (maps.isEmpty()) {
        std::fprintf(stderr, "usage: shapefile_damage_sweep <map.shp> [<map.shp> ...] [--every N]\n");
        return 2;
    }
    TMapsFixture fixture;
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("kapot"));
    const QString qvxBase = dir.filePath(QStringLiteral("qvx_kapot"));

    using TReader = std::function<TResult(const QString &)>;
    const std::pair<const char *, TReader> readers[] = {
        {"value map", ValueMap},
        {"free-format import", [&ui](const QString &shp) { return FreeFormat(shp, ui); }},
        {"comparison", Comparison},
    };
    std::map<std::pair<std::string, int>, int> totals; // (reader, outcome) -> copies
    int copies = 0;
    for (const QString &map : maps) {
        const QString mapBase = map.left(map.size() - 4);
        const TShapefileBytes whole = TShapefileBytes::Load(mapBase);
        const QString qvxWhole = dir.filePath(QStringLiteral("qvx_heel.shp"));
        WriteQvxCopy(map, qvxWhole);
        const TShapefileBytes qvx = TShapefileBytes::Load(qvxWhole.left(qvxWhole.size() - 4));
        std::vector<TResult> wholeResults;
        for (const auto &[name, read] : readers)
            wholeResults.push_back(read(QString::fromLatin1(name) == QLatin1String("comparison") ? qvxWhole : map));
        // The key of each record of the whole map, as the value map reads it.
        const QStringList keys = [&] {
            QStringList k;
            for (const QString &row : wholeResults[0].Rows)
                k << row.section(QLatin1Char('|'), 1, 1);
            return k;
        }();
        for (size_t i = 0; i < wholeResults.size(); ++i)
            if (!wholeResults[i].Error.isEmpty())
                std::printf("%s: the whole map is refused by the %s: %s\n", qPrintable(QFileInfo(map).fileName()),
                            readers[i].first, qPrintable(wholeResults[i].Error));
        std::map<std::pair<std::string, int>, int> counts;
        int mapCopies = 0;
        for (const TDamageKind &damage : DamageKinds())
            for (int k = 0; k < whole.Records(); k += every) {
                TShapefileBytes copy = whole, qvxCopy = qvx;
                damage.Apply(copy, k);
                damage.Apply(qvxCopy, k);
                copy.Write(base);
                qvxCopy.Write(qvxBase);
                ++mapCopies;
                QStringList damagedKeys;
                for (int record : damage.Damaged(k, whole.Records()))
                    damagedKeys << keys.value(record);
                for (size_t i = 0; i < std::size(readers); ++i) {
                    const bool comparison = QString::fromLatin1(readers[i].first) == QLatin1String("comparison");
                    const TResult result = readers[i].second((comparison ? qvxBase : base) + QStringLiteral(".shp"));
                    // The value map names its polygons by record; an import's warning names
                    // records, whose rows are found by the key the whole map has in them.
                    const bool byKey = QString::fromLatin1(readers[i].first) == QLatin1String("free-format import");
                    const TOutcome outcome = Judge(wholeResults[i], result, byKey ? damagedKeys : result.NamedRecords);
                    ++counts[{readers[i].first, int(outcome)}];
                    if (outcome == TOutcome::Short || outcome == TOutcome::Whole)
                        std::printf("  %s, record %d, %s: %s\n", damage.Name, k + 1, readers[i].first,
                                    OutcomeNames[int(outcome)]);
                    if (messages && k == whole.Records() / 2 / every * every)
                        std::printf("  %s, record %d, %s: %s\n", damage.Name, k + 1, readers[i].first,
                                    qPrintable(result.Error.isEmpty() ? result.Warning : result.Error));
                }
            }
        std::printf("%s: %d records, %d damaged copies\n", qPrintable(QDir::toNativeSeparators(map)), whole.Records(),
                    mapCopies);
        for (const auto &[key, n] : counts) {
            std::printf("  %-20s %-15s %d\n", key.first.c_str(), OutcomeNames[key.second], n);
            totals[key] += n;
        }
        copies += mapCopies;
    }
    std::printf("all maps: %d damaged copies, each through %zu readers\n", copies, std::size(readers));
    int shortCopies = 0;
    for (const auto &[key, n] : totals) {
        std::printf("  %-20s %-15s %d\n", key.first.c_str(), OutcomeNames[key.second], n);
        if (key.second == int(TOutcome::Short))
            shortCopies += n;
    }
    return shortCopies == 0 ? 0 : 1;
}
