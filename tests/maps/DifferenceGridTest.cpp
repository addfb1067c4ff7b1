// The difference grid of two result maps: which cells exist (the comparison's edge cases, and the
// candidate-cell scan against the walk over every whole metre on maps made to hit outlines and
// vertices exactly), the values a cell carries, and the layer that shows the grid.

#include "DifferenceLayer.h"
#include "FailureText.h"
#include "KorvalenError.h"
#include "QvxFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <qgsexpression.h>
#include <qgsexpressioncontext.h>
#include <qgsfeatureiterator.h>
#include <qgsvectorlayer.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace QvxFixture;

namespace {

class TDifferenceGridTest : public ::testing::Test
{
public:
    void SetUp() override { EnsureQgis(); }

    std::shared_ptr<TComparisonMap> Map(const QString &name, const std::vector<TQvxPolygon> &polygons)
    {
        const QString path = Dir.filePath(name + QStringLiteral(".shp"));
        WriteQvx(path, polygons);
        return TComparisonMap::Load(path, FactorFields);
    }

    TMapsFixture Maps;
    QTemporaryDir Dir;
};

bool SameCells(const std::vector<TDifferenceCell> &a, const std::vector<TDifferenceCell> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].X != b[i].X || a[i].Y != b[i].Y || a[i].Left != b[i].Left || a[i].Right != b[i].Right)
            return false;
    return true;
}

const double X0 = 150000, Y0 = 450000;

} // namespace

TEST_F(TDifferenceGridTest, EdgeCasesOfTheGrid)
{
    struct TCase
    {
        const char *Name;
        std::vector<TQvxPolygon> Left, Right;
        int Grid;
        size_t Cells;
        bool CheckCommon = false;
        QgsRectangle Common;
    };
    const auto both = PhOnly(5.0);
    const TCase cases[] = {
        {"maps that do not overlap", {Square(X0, Y0, 100, both)}, {Square(X0 + 500, Y0, 100, both)}, 10, 0, true,
         QgsRectangle(0, 0, 0, 0)},
        {"extents that only touch", {Square(X0, Y0, 100, both)}, {Square(X0 + 100, Y0, 100, both)}, 10, 0, true,
         QgsRectangle(X0 + 100, Y0, X0 + 100, Y0 + 100)},
        {"the same square at 10 m", {Square(X0, Y0, 100, both)}, {Square(X0, Y0, 100, both)}, 10, 100, true,
         QgsRectangle(X0, Y0, X0 + 100, Y0 + 100)},
        {"the same square at 5 m: four times the cells", {Square(X0, Y0, 100, both)}, {Square(X0, Y0, 100, both)}, 5, 400, false, {}},
        {"part overlap", {Square(X0, Y0, 100, both)}, {Square(X0 + 50, Y0 + 20, 100, both)}, 10, 40, true,
         QgsRectangle(X0 + 50, Y0 + 20, X0 + 100, Y0 + 100)},
        {"a square off the grid lines", {Square(X0 + 3, Y0 + 7, 50, both)}, {Square(X0 + 3, Y0 + 7, 50, both)}, 10, 25, false, {}},
        {"no value of any factor in the first map", {Square(X0, Y0, 100, PhOnly(MissingValue))},
         {Square(X0, Y0, 100, both)}, 10, 0, false, {}},
        {"no value of any factor in the second map", {Square(X0, Y0, 100, both)},
         {Square(X0, Y0, 100, PhOnly(MissingValue))}, 10, 0, false, {}},
        {"0 is a value", {Square(X0, Y0, 100, PhOnly(0))}, {Square(X0, Y0, 100, PhOnly(0))}, 10, 100, false, {}},
        {"empty first map", {}, {Square(X0, Y0, 100, both)}, 10, 0, true, QgsRectangle(0, 0, 0, 0)},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto left = Map(QStringLiteral("links"), c.Left);
        auto right = Map(QStringLiteral("rechts"), c.Right);
        TDifferenceScan scan(*left, *right, c.Grid);
        ASSERT_TRUE(scan.Run());
        EXPECT_EQ(scan.Cells.size(), c.Cells);
        if (c.CheckCommon) {
            EXPECT_EQ(scan.Common.toString(), c.Common.toString());
        }
        for (const TDifferenceCell &cell : scan.Cells) {
            EXPECT_EQ(cell.X % c.Grid, 0);
            EXPECT_EQ(cell.Y % c.Grid, 0);
        }
        EXPECT_TRUE(SameCells(scan.Cells, LiteralDifferenceScan(*left, *right, c.Grid, false)));
    }
}

TEST_F(TDifferenceGridTest, OverlappingPolygonsGiveTheLowestFeatureId)
{
    // The second and third polygon of the first map both cover the middle; the second wins there
    // whichever of them a library would list first.
    auto left = Map(QStringLiteral("links"), {Square(X0 + 200, Y0, 20, PhOnly(1)), Square(X0, Y0, 60, PhOnly(5)),
                                              Square(X0 + 20, Y0 + 20, 60, PhOnly(7))});
    auto right = Map(QStringLiteral("rechts"), {Square(X0, Y0, 100, PhOnly(6))});
    TDifferenceScan scan(*left, *right, 10);
    ASSERT_TRUE(scan.Run());
    int inBoth = 0;
    for (const TDifferenceCell &cell : scan.Cells) {
        const bool inSecond = cell.X < X0 + 60 && cell.Y < Y0 + 60;
        EXPECT_EQ(cell.Left, inSecond ? 1 : 2);
        if (inSecond && cell.X >= X0 + 20 && cell.Y >= Y0 + 20)
            ++inBoth;
    }
    EXPECT_EQ(inBoth, 16);
    EXPECT_TRUE(SameCells(scan.Cells, LiteralDifferenceScan(*left, *right, 10, false)));
}

TEST_F(TDifferenceGridTest, CandidateCellsMatchTheWalkOverEveryMetre)
{
    // Jittered quadrilaterals whose corners lie on half metres, so that columns run through
    // vertices and outlines through cell centres; holes, a second part, overlapping extra
    // polygons and polygons without any value.
    std::mt19937 random(11);
    auto jitter = [&random] { return (int(random() % 11) - 5) * 0.5; };
    auto makeMap = [&](int seed) {
        std::vector<TQvxPolygon> polygons;
        // First, so that they decide where they lie: outlines along the column lines and through
        // cell centres of both grid sizes, and vertices on cell centres.
        const std::vector<TRing> aligned = {
            {{X0 + 12.5, Y0 + 32.5}, {X0 + 12.5, Y0 + 52.5}, {X0 + 32.5, Y0 + 52.5}, {X0 + 32.5, Y0 + 32.5}},
            {{X0 + 45, Y0 + 55 + seed}, {X0 + 45, Y0 + 75 + seed}, {X0 + 65, Y0 + 75 + seed}, {X0 + 65, Y0 + 55 + seed}},
            {{X0 + 65, Y0 + 25}, {X0 + 75, Y0 + 35}, {X0 + 65, Y0 + 45}, {X0 + 55, Y0 + 35}},
            {{X0 + 85, Y0 + 5}, {X0 + 105, Y0 + 5}, {X0 + 95, Y0 + 25}}};
        for (const TRing &ring : aligned) {
            TQvxPolygon p;
            p.Rings << ring;
            p.Values = PhOnly(seed + 1.25);
            polygons.push_back(p);
        }
        const int nx = 8, ny = 6, side = 15;
        std::vector<std::vector<QPointF>> corner(nx + 1, std::vector<QPointF>(ny + 1));
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= ny; ++j)
                corner[size_t(i)][size_t(j)] = QPointF(X0 + i * side + (i % nx ? jitter() : 0),
                                                      Y0 + j * side + (j % ny ? jitter() : 0));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                TQvxPolygon p;
                p.Rings << TRing{corner[size_t(i)][size_t(j)], corner[size_t(i)][size_t(j + 1)],
                                 corner[size_t(i + 1)][size_t(j + 1)], corner[size_t(i + 1)][size_t(j)]};
                if ((i + j + seed) % 7 == 0) {
                    const QPointF c = (corner[size_t(i)][size_t(j)] + corner[size_t(i + 1)][size_t(j + 1)]) / 2;
                    p.Rings << TRing{c + QPointF(-2.5, -2.5), c + QPointF(2.5, -2.5), c + QPointF(2.5, 2.5),
                                     c + QPointF(-2.5, 2.5)};
                }
                for (double &v : p.Values)
                    v = random() % 5 == 0 ? MissingValue : (random() % 100) / 10.0;
                polygons.push_back(p);
            }
        // Extra polygons over the tessellation, with higher feature ids.
        for (int k = 0; k < 4; ++k) {
            const double x = X0 + 10 + 25 * k + seed, y = Y0 + 12.5 + 10 * k;
            TQvxPolygon p;
            p.Rings << TRing{{x, y}, {x + 22.5, y + 5}, {x + 7.5, y + 27.5}};
            p.Values = PhOnly(k * 1.5);
            polygons.push_back(p);
        }
        return polygons;
    };
    auto left = Map(QStringLiteral("links"), makeMap(0));
    auto right = Map(QStringLiteral("rechts"), makeMap(3));
    for (int grid : {5, 10}) {
        SCOPED_TRACE(grid);
        TDifferenceScan scan(*left, *right, grid);
        ASSERT_TRUE(scan.Run());
        const auto literal = LiteralDifferenceScan(*left, *right, grid, false);
        EXPECT_GT(literal.size(), 100u);
        EXPECT_TRUE(SameCells(scan.Cells, literal)) << scan.Cells.size() << " against " << literal.size();
    }
}

TEST_F(TDifferenceGridTest, APolygonWithoutANumberEndsTheScanAndKeepsTheCellsFound)
{
    TQvxPolygon broken = Square(X0 + 50, Y0, 50, PhOnly(5));
    broken.NoNumberFactor = 1;
    auto left = Map(QStringLiteral("links"), {Square(X0, Y0, 50, PhOnly(4)), broken});
    auto right = Map(QStringLiteral("rechts"), {Square(X0, Y0, 100, PhOnly(6))});
    TDifferenceScan scan(*left, *right, 10);
    EXPECT_THROW(scan.Run(), EKorvalenError);
    EXPECT_EQ(scan.Cells.size(), 25u);
}

TEST_F(TDifferenceGridTest, AScanStopsWhenItsTickSaysSo)
{
    auto left = Map(QStringLiteral("links"), {Square(X0, Y0, 100, PhOnly(4))});
    auto right = Map(QStringLiteral("rechts"), {Square(X0, Y0, 100, PhOnly(6))});
    TDifferenceScan scan(*left, *right, 10);
    int ticks = 0;
    scan.Tick = [&ticks](int percent) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        return ++ticks < 1;
    };
    EXPECT_FALSE(scan.Run());
    EXPECT_EQ(ticks, 1);
    EXPECT_LT(scan.Cells.size(), 100u);
}

TEST(TDifferenceValue, RoundsHalfToEvenAtTwoDecimals)
{
    const struct
    {
        double Left, Right, Expected;
    } cases[] = {{1.0, 1.125, 0.12}, {1.0, 1.375, 0.38}, {2.0, 1.875, -0.12}, {5.2, 5.46, 0.26},
                 {5.46, 5.2, -0.26}, {0, 0, 0},           {-9999, 3, -9999},  {3, -9999, -9999}};
    for (const auto &c : cases)
        EXPECT_EQ(DifferenceValue(c.Left, c.Right), c.Expected) << c.Left << " " << c.Right;
}

TEST_F(TDifferenceGridTest, TheLayerShowsEveryFactorAndTheTypesOfBothMaps)
{
    // pH in the first map only: its difference is missing and falls in "type zonder EIV", while
    // the trophic level, known on both sides, has its difference.
    TQvxPolygon a = Square(X0, Y0, 20, {{5.5, 3.25, MissingValue, MissingValue, MissingValue, MissingValue}}, "L<1>");
    TQvxPolygon b = Square(X0, Y0, 20, {{MissingValue, 4.0, MissingValue, MissingValue, MissingValue, 0}}, "R2");
    b.LanTypeName = QStringLiteral("Nationaal & zo");
    auto grid = std::make_shared<TDifferenceGrid>();
    grid->GridSize = 10;
    grid->Left = Map(QStringLiteral("links"), {a});
    grid->Right = Map(QStringLiteral("rechts"), {b});
    TDifferenceScan scan(*grid->Left, *grid->Right, 10);
    ASSERT_TRUE(scan.Run());
    grid->Cells = scan.Cells;
    ASSERT_EQ(grid->Cells.size(), 4u);

    std::unique_ptr<QgsVectorLayer> layer(CreateDifferenceLayer(FactorFields));
    ASSERT_TRUE(layer->isValid());
    EXPECT_EQ(layer->name(), QStringLiteral("Verschilkaart"));
    SetDifferenceGrid(*layer, grid);
    EXPECT_EQ(layer->featureCount(), 4);
    EXPECT_EQ(layer->extent(), QgsRectangle(X0, Y0, X0 + 20, Y0 + 20));

    QStringList names;
    for (const QgsField &field : layer->fields())
        names << field.name();
    EXPECT_EQ(names.mid(0, 3), (QStringList{"ph0", "ph1", "ph_DIV"}));
    EXPECT_EQ(names.mid(15), (QStringList{"kwel0", "kwel1", "kwel_DIV", "LOKTYPE0", "LOKTYPE1", "LOKNAAM0", "LOKNAAM1",
                                          "LANTYPE0", "LANTYPE1", "LANNAAM0", "LANNAAM1"}));

    QgsFeature cell;
    ASSERT_TRUE(layer->getFeatures().nextFeature(cell));
    EXPECT_EQ(cell.attribute("ph0").toDouble(), 5.5);
    EXPECT_EQ(cell.attribute("ph1").toDouble(), -9999);
    EXPECT_EQ(cell.attribute("ph_DIV").toDouble(), -9999);
    EXPECT_EQ(cell.attribute("trof_DIV").toDouble(), 0.75);
    EXPECT_EQ(cell.attribute("kwel_DIV").toDouble(), -9999);
    EXPECT_EQ(cell.attribute("LOKTYPE0").toString(), QStringLiteral("L<1>"));
    EXPECT_EQ(cell.attribute("LOKTYPE1").toString(), QStringLiteral("R2"));
    EXPECT_EQ(cell.attribute("LANNAAM1").toString(), QStringLiteral("Nationaal & zo"));
    EXPECT_EQ(cell.geometry().boundingBox(), QgsRectangle(X0, Y0, X0 + 10, Y0 + 10));

    // The legend's queries name the fields in capitals.
    QgsExpressionContext context;
    context.setFeature(cell);
    context.setFields(layer->fields());
    QgsExpression missing(QStringLiteral("\"PH_DIV\" = -9999"));
    EXPECT_TRUE(missing.evaluate(&context).toBool());
    QgsExpression trophic(QStringLiteral("\"TROF_DIV\" >= 0.5 AND \"TROF_DIV\" < 1.0"));
    EXPECT_TRUE(trophic.evaluate(&context).toBool());

    // Cells by rectangle, as drawing and look-ups ask for them.
    int inRect = 0;
    QgsFeatureIterator it = layer->getFeatures(QgsFeatureRequest().setFilterRect(QgsRectangle(X0 + 12, Y0 + 1, X0 + 13, Y0 + 2)));
    while (it.nextFeature(cell)) {
        ++inRect;
        EXPECT_EQ(cell.geometry().boundingBox().xMinimum(), X0 + 10);
    }
    EXPECT_EQ(inRect, 1);
}

// A map with a point far outside the area of the national grid holds a slip, not a place: one
// vertex at 1e12 m made the grid's bounds overflow into an empty grid without a word, one with
// its metres written as millimetres made the 10 m grid take gigabytes. Such a map is refused,
// naming the map and the point.
TEST_F(TDifferenceGridTest, MapsWithAPointOutsideTheNationalGridAreRefused)
{
    auto withVertex = [](double x, double y) {
        TQvxPolygon p = Square(X0, Y0, 100, PhOnly(5));
        p.Rings = {{QPointF(X0, Y0), QPointF(X0, Y0 + 100), QPointF(x, y), QPointF(X0 + 100, Y0)}};
        return p;
    };
    TQvxPolygon degrees = Square(5.1, 52.0, 0.01, PhOnly(5));
    const struct
    {
        const char *Name;
        TQvxPolygon Polygon;
        const char *Point;
    } cases[] = {
        {"a vertex at 1e12 m", withVertex(1e12, Y0 + 100), "x = 1e12, y = 450100"},
        {"metres written as millimetres", withVertex(X0 + 100, (Y0 + 100) * 1000), "x = 150100, y = 450100000"},
        {"a map in degrees under RD New's .prj", degrees, "x = 5.1, y = 52"},
        {"a vertex below the grid", withVertex(X0 + 100, -Y0), "x = 150100, y = -450000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Dir.filePath(QStringLiteral("verschoven.shp"));
        WriteQvx(path, {Square(X0 + 200, Y0, 50, PhOnly(4)), c.Polygon});
        // The reader's one rule for "far outside", which holds the national grid with room round it.
        const QString refusal = Failure([&] { TComparisonMap::Load(path, FactorFields); });
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Het GIS-bestand '%1' is beschadigd: de geometrie van record 2 (ID 2) "
                                                      "kan niet worden gelezen (de vorm heeft een punt ver buiten het gebied "
                                                      "van Amersfoort / RD New (%2; verwacht x van ")
                                           .arg(QDir::toNativeSeparators(path), QString::fromLatin1(c.Point))))
            << refusal.toStdString();
    }
}

// The bounds and the count of candidate cells hold whatever extent they are given: 64 bits, no
// wrap, and for extents of a few cells the count of the walk over every whole metre.
TEST(TScanBounds, BoundsAndCellCountsHoldForAnyExtent)
{
    const struct
    {
        const char *Name;
        QgsRectangle Common;
        int Grid;
    } small[] = {
        {"RD New, 10 m", QgsRectangle(150000, 450020, 150100, 450050), 10},
        {"RD New, 5 m", QgsRectangle(150000.7, 450020.2, 150033.1, 450051.9), 5},
        {"around the origin", QgsRectangle(-105.5, -20.3, 7.9, 33.1), 10},
        {"an empty common extent", QgsRectangle(0, 0, 0, 0), 10},
    };
    for (const auto &c : small) {
        SCOPED_TRACE(c.Name);
        const TScanBounds b = ScanBounds(c.Common, c.Grid);
        qint64 walked = 0;
        for (qint64 x = b.XStart; x <= b.XEnd; ++x)
            for (qint64 y = b.YStart; y <= b.YEnd; ++y)
                walked += x % c.Grid == 0 && y % c.Grid == 0 ? 1 : 0;
        EXPECT_EQ(CandidateCells(b, c.Grid), walked);
    }
    const TScanBounds far = ScanBounds(QgsRectangle(0, 0, 1e12, 1e12), 10);
    EXPECT_EQ(far.XEnd, qint64(1000000000010));
    EXPECT_EQ(far.YStart, -10);
    EXPECT_GT(CandidateCells(far, 10), MaxDifferenceCells());
    const TScanBounds absurd = ScanBounds(QgsRectangle(-3.3e48, -1e300, 3.3e48, 1e300), 5);
    EXPECT_LT(absurd.XStart, 0);
    EXPECT_GT(absurd.XEnd, 0);
    EXPECT_GT(CandidateCells(absurd, 5), MaxDifferenceCells());
    EXPECT_GE(MaxDifferenceCells(), 1000000);
}

// Two maps that each cover the whole area of the national grid are valid, but a 5 m grid over
// them would hold ten billion cells: the scan refuses before it reserves anything.
TEST_F(TDifferenceGridTest, AScanTooLargeForTheMemoryIsRefusedBeforeItStarts)
{
    auto left = Map(QStringLiteral("links"), {Square(-99000, 201000, 498000, PhOnly(4))});
    auto right = Map(QStringLiteral("rechts"), {Square(-99000, 201000, 498000, PhOnly(6))});
    TDifferenceScan scan(*left, *right, 5);
    EXPECT_EQ(Failure([&] { scan.Run(); }).toStdString(),
              "Het raster van 5 m over de kaarten telt te veel cellen voor het geheugen van deze computer.");
    EXPECT_TRUE(scan.Cells.empty());
}
