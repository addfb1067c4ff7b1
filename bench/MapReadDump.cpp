// What the program's readers make of polygon shapefiles, printed so that two builds can be
// compared: a change to the readers must leave whole maps exactly as they were read before.
//
//   build/bench/map_read_dump <map.shp> [<map.shp> ...] [--polygons]
//
// Per map: the value map's polygons (count, keys, what it names as keyless, refused or
// unreadable, and a digest of every geometry), every record as read with the file's own
// coordinates (attributes and geometry), whether a layer the user adds takes it, and the rows of
// the free-format import (its first numeric field after the key chosen as the first type), each
// with a digest; with --polygons every polygon's key and geometry digest as well. Messages the
// readers show are printed as they come.

#include "KorvalenError.h"
#include "KorvalenFreeFormatMap.h"
#include "MapsFixture.h"
#include "OgrVectorFile.h"
#include "RecordingInteraction.h"
#include "ValueMap.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>

#include <clocale>
#include <cstdio>

namespace {

void Print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

QString Hex(QCryptographicHash &hash)
{
    return QString::fromLatin1(hash.result().toHex().left(16));
}

void ValueMapRead(const QString &shp, bool polygons)
{
    try {
        const TMapPolygons read = ReadMapPolygons(QStringLiteral("ELMID"), *KorvalenMaps().OpenVector(shp));
        QCryptographicHash all(QCryptographicHash::Sha256);
        for (int i = 0; i < read.Count(); ++i) {
            const QByteArray wkb = read.Shapes->Geometries[i].asWkb();
            const QString key = read.KeyColumn[i].isNull() ? QStringLiteral("null") : read.KeyColumn[i].toString();
            all.addData(key.toUtf8() + '|' + wkb + '\n');
            if (polygons)
                Print(QStringLiteral("  polygon %1 key %2 wkb %3")
                          .arg(i + 1)
                          .arg(key, QString::fromLatin1(QCryptographicHash::hash(wkb, QCryptographicHash::Sha256)
                                                            .toHex()
                                                            .left(16))));
        }
        Print(QStringLiteral("value map: %1 polygons, %2 keyless, %3 refused keys, %4 unreadable, digest %5")
                  .arg(read.Count())
                  .arg(read.Keyless.size())
                  .arg(read.RefusedKeys.size())
                  .arg(read.Unreadable.size())
                  .arg(Hex(all)));
        for (const QString &k : read.Keyless)
            Print(QStringLiteral("  keyless: ") + k);
        for (const QString &r : read.RefusedKeys)
            Print(QStringLiteral("  refused key: ") + r);
        for (const QString &u : read.Unreadable)
            Print(QStringLiteral("  unreadable: ") + u);
    } catch (const EKorvalenError &e) {
        Print(QStringLiteral("value map: refused: ") + e.Message());
    }
}

void RecordsRead(const QString &shp)
{
    try {
        TVectorOpenOptions options;
        options.TargetEpsg = 0;
        const auto reader = KorvalenMaps().OpenVector(shp, options);
        QCryptographicHash all(QCryptographicHash::Sha256);
        int count = 0;
        TVectorFeature f;
        while (reader->Next(f)) {
            ++count;
            QStringList values;
            for (const QVariant &v : f.Attributes)
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            all.addData(QString::number(f.Record).toUtf8() + '|' + values.join(QLatin1Char('|')).toUtf8() + '|'
                        + f.Wkb + '|' + f.Fault.toUtf8() + '\n');
        }
        Print(QStringLiteral("records: %1, digest %2").arg(count).arg(Hex(all)));
    } catch (const EKorvalenError &e) {
        Print(QStringLiteral("records: refused: ") + e.Message());
    }
}

void LayerRead(const QString &shp)
{
    try {
        CheckVectorReadable(shp);
        Print(QStringLiteral("added layer: taken"));
    } catch (const EKorvalenError &e) {
        Print(QStringLiteral("added layer: refused: ") + e.Message());
    }
}

void FreeFormatRead(const QString &shp, TRecordingInteraction &ui)
{
    try {
        auto reader = KorvalenMaps().OpenVector(shp);
        const int key = reader->FieldIndex(QStringLiteral("ELMID"));
        ui.ComboAnswers.clear();
        for (int i = key + 1; i < reader->Fields().size(); ++i)
            if (reader->Fields()[i].Type == TVectorFieldType::Integer
                || reader->Fields()[i].Type == TVectorFieldType::Real) {
                ui.ComboAnswers = {reader->Fields()[i].Name};
                break;
            }
        TSheet sheet;
        TFreeFormatMap::ImportShapefile(*reader, sheet);
        QCryptographicHash all(QCryptographicHash::Sha256);
        for (int row = 1; row <= sheet.RowCount(); ++row) {
            QStringList cells;
            for (int col = 1; col <= sheet.ColCount(); ++col)
                cells << sheet.CellText(row, col);
            all.addData(cells.join(QLatin1Char('|')).toUtf8() + '\n');
        }
        Print(QStringLiteral("free-format import: %1 rows, digest %2").arg(sheet.RowCount()).arg(Hex(all)));
    } catch (const EKorvalenError &e) {
        Print(QStringLiteral("free-format import: refused: ") + e.Message());
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QStringList maps;
    bool polygons = false;
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--polygons"))
            polygons = true;
        else
            maps << QString::fromLocal8Bit(argv[i]);
    }
    if (maps.isEmpty()) {
        std::fprintf(stderr, "usage: map_read_dump <map.shp> [<map.shp> ...] [--polygons]\n");
        return 2;
    }
    TMapsFixture fixture;
    TRecordingInteraction ui;
    TScopedInteraction scope(ui);
    for (const QString &shp : maps) {
        Print(QStringLiteral("== ") + QDir::toNativeSeparators(shp));
        ui.Calls.clear();
        ValueMapRead(shp, polygons);
        RecordsRead(shp);
        LayerRead(shp);
        FreeFormatRead(shp, ui);
        for (const TRecordingInteraction::Call &call : ui.Calls)
            if (call.Kind == QLatin1String("warning") || call.Kind == QLatin1String("error")
                || call.Kind == QLatin1String("info"))
                Print(QStringLiteral("  %1: %2").arg(call.Kind, call.Text));
    }
    return 0;
}
