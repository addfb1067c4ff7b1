// A result map of the QVX-tool as the map comparison reads it: any bytes as the set of files
// (.shp, .shx, .dbf, .prj, .cpg; see ShapefileSet.h), read with the six terrestrial factor
// fields, each polygon looked up at the centre of its box, and the difference grid of the map
// with itself at 10 m where it has at most 200,000 candidate cells. The seeds in seeds/qvx_map are
// the demo polygons and 40 of the Terhorst polygons with the fields of the QVX-tool added.
#include "ShapefileSet.h"

#include "ComparisonMap.h"
#include "DifferenceScan.h"
#include "KorvalenError.h"

KORVALEN_FUZZ_START(NoWidgets)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QStringList factors = {QStringLiteral("ph"), QStringLiteral("trof"), QStringLiteral("gvg"),
                                        QStringLiteral("glg"), QStringLiteral("zout"), QStringLiteral("kwel")};
    const QString path = FuzzSupport::ShapefileSet(data, size, QStringLiteral("qvx"));
    try {
        const std::shared_ptr<TComparisonMap> map = TComparisonMap::Load(path, factors);
        for (int i = 0; i < map->Count() && i < 200; ++i) {
            const QgsPointXY centre = map->Polygon(i).Box.center();
            int polygon = -1;
            try {
                (void)map->GetPointValues(centre.x(), centre.y(), polygon);
            } catch (const EKorvalenError &) {
            }
        }
        const int grid = 10;
        if (CandidateCells(ScanBounds(CommonExtent(map->Extent(), map->Extent()), grid), grid) <= 200000) {
            TDifferenceScan scan(*map, *map, grid);
            scan.Run();
        }
    } catch (const EKorvalenError &) {
    }
    return 0;
}
