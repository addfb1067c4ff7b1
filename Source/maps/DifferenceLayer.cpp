/*
 * Shows a difference grid as a read-only QGIS vector layer through its own data provider,
 * registered under ProviderKey. Each grid cell becomes a square polygon feature whose id is the
 * cell's index. Its attributes are, per factor, the left value, the right value and their
 * difference, followed by the eight type texts of the left and right polygons. The provider holds
 * a snapshot of the current grid, shared by pointer with every feature source and iterator.
 * SetDifferenceGrid replaces the snapshot, so iterators already running keep reading the old grid.
 * An iterator picks ranges of cell indexes from the request's id or rectangle filter, using the
 * snapshot's columns, and builds each feature only when it is fetched.
 */
#include "DifferenceLayer.h"

#include "ComparisonMap.h"
#include "KorvalenConstantsAndTypes.h"
#include "NumberFormat.h"
#include "OwnFeatureIterator.h"
#include "OwnProvider.h"
#include "VectorFile.h"

#include <qgscoordinatetransform.h>
#include <qgsexception.h>
#include <qgsfeatureiterator.h>
#include <qgsfields.h>
#include <qgsgeometryengine.h>
#include <qgslinestring.h>
#include <qgspolygon.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

#include <QUrlQuery>

#include <algorithm>

const char *const DifferenceLayerName = "Verschilkaart";

namespace {

// The key under which EnsureOwnProvider registers the provider and with which the layer is
// created. IsDifferenceLayer goes by the provider's class, not by this key.
const QString ProviderKey = QStringLiteral("korvalen_verschilkaart");

// The eight type texts after the numbers: name, and which map and which text it takes.
struct TTextField
{
    const char *Name;
    int Width;
    // True takes the text from the right map's polygon, false from the left.
    bool Right;
    // A pointer to the member of TComparisonPolygon that holds this field's text.
    QString TComparisonPolygon::*Text;
};
const TTextField TextFields[] = {
    {"LOKTYPE0", 30, false, &TComparisonPolygon::LocType},
    {"LOKTYPE1", 30, true, &TComparisonPolygon::LocType},
    {"LOKNAAM0", 254, false, &TComparisonPolygon::LocTypeName},
    {"LOKNAAM1", 254, true, &TComparisonPolygon::LocTypeName},
    {"LANTYPE0", 30, false, &TComparisonPolygon::LanType},
    {"LANTYPE1", 30, true, &TComparisonPolygon::LanType},
    {"LANNAAM0", 254, false, &TComparisonPolygon::LanTypeName},
    {"LANNAAM1", 254, true, &TComparisonPolygon::LanTypeName},
};

// A grid as the layer shows it, with the cells' columns for finding the cells in a rectangle.
struct TGridSnapshot
{
    // ColumnX and ColumnStart are built by a single pass that starts a column whenever X changes.
    // The binary searches in SelectCells are only valid when Cells are ordered by X, and by Y
    // within each column; this struct takes that order as given.
    std::shared_ptr<const TDifferenceGrid> Grid;
    std::vector<int32_t> ColumnX;     // the distinct x of the cells, ascending
    std::vector<size_t> ColumnStart;  // index of each column's first cell; one more at the end
    QgsRectangle Extent;

    explicit TGridSnapshot(std::shared_ptr<const TDifferenceGrid> grid)
        : Grid(std::move(grid))
    {
        // A null or empty grid leaves the columns empty and the extent null, so the layer reports
        // no features.
        if (!Grid || Grid->Cells.empty())
            return;
        const std::vector<TDifferenceCell> &cells = Grid->Cells;
        int32_t yMin = cells.front().Y, yMax = cells.front().Y;
        for (size_t i = 0; i < cells.size(); ++i) {
            // For example, cells with X 0, 0 and 100 give ColumnX {0, 100} and ColumnStart {0, 2,
            // 3}.
            if (i == 0 || cells[i].X != cells[i - 1].X) {
                ColumnX.push_back(cells[i].X);
                ColumnStart.push_back(i);
            }
            yMin = std::min(yMin, cells[i].Y);
            yMax = std::max(yMax, cells[i].Y);
        }
        ColumnStart.push_back(cells.size());
        // Cell X and Y are lower-left corners, so the right and top edges add one GridSize.
        // Columns at 0 and 100 with GridSize 100 span x from 0 to 200.
        Extent = QgsRectangle(ColumnX.front(), yMin, ColumnX.back() + Grid->GridSize, yMax + Grid->GridSize);
    }
};

// A closed five-point ring around the square with lower-left corner (X, Y) and side g. The ring
// passes to the polygon, and the polygon to the returned geometry.
QgsGeometry CellGeometry(const TDifferenceCell &cell, int g)
{
    const double x = cell.X, y = cell.Y;
    auto *ring = new QgsLineString(QVector<double>{x, x, x + g, x + g, x}, QVector<double>{y, y + g, y + g, y, y});
    auto *polygon = new QgsPolygon;
    polygon->setExteriorRing(ring);
    return QgsGeometry(polygon);
}

// Holds its own copies of the provider's snapshot pointer, fields and CRS. Iterators made from it
// therefore keep their grid when the provider gets a new one.
class TDifferenceSource : public QgsAbstractFeatureSource
{
public:
    TDifferenceSource(std::shared_ptr<const TGridSnapshot> snapshot, const QgsFields &fields,
                      const QgsCoordinateReferenceSystem &crs)
        : Snapshot(std::move(snapshot))
        , Fields(fields)
        , Crs(crs)
    {
    }
    QgsFeatureIterator getFeatures(const QgsFeatureRequest &request) override;

    std::shared_ptr<const TGridSnapshot> Snapshot;
    QgsFields Fields;
    QgsCoordinateReferenceSystem Crs;
};

class TDifferenceIterator : public TOwnFeatureIterator<TDifferenceSource>
{
public:
    // The layer and every viewer are in the same national grid: a distance request is measured
    // in the layer's own units.
    TDifferenceIterator(TDifferenceSource *source, bool ownSource, const QgsFeatureRequest &request)
        : TOwnFeatureIterator<TDifferenceSource>(source, ownSource, request, true)
    {
        // The base constructor may already have closed the iterator. Otherwise the cell ranges are
        // chosen once here, and rewind then places the cursor at the first of them.
        if (mClosed)
            return;
        SelectCells();
        rewind();
    }

    ~TDifferenceIterator() override { close(); }

    // Resets to the first range. With no ranges, FNext stays 0 and the first fetchFeature closes
    // the iterator at once.
    bool rewind() override
    {
        if (mClosed)
            return false;
        FRange = 0;
        FNext = FRanges.empty() ? 0 : FRanges.front().first;
        return true;
    }

protected:
    // Walks the ranges in order, with FNext being the next index inside FRanges[FRange]. When
    // FNext reaches a range's end, it jumps to the start of the next range. When a distance filter
    // is set, cells farther than distanceWithin from its geometry are skipped. The iterator closes
    // itself after the last range.
    bool fetchFeature(QgsFeature &feature) override
    {
        feature.setValid(false);
        if (mClosed)
            return false;
        const TDifferenceGrid &grid = *mSource->Snapshot->Grid;
        while (FRange < FRanges.size()) {
            if (FNext >= FRanges[FRange].second) {
                if (++FRange < FRanges.size())
                    FNext = FRanges[FRange].first;
                continue;
            }
            const size_t index = FNext++;
            const TDifferenceCell &cell = grid.Cells[index];
            QgsGeometry geometry = CellGeometry(cell, grid.GridSize);
            if (FDistanceEngine && FDistanceEngine->distance(geometry.constGet()) > mRequest.distanceWithin())
                continue;
            MakeFeature(feature, QgsFeatureId(index), cell, grid, geometry);
            return true;
        }
        close();
        return false;
    }

private:
    // The ranges of cell indexes to visit: by id, or the columns and rows that meet the filter
    // rectangle, or everything.
    void SelectCells()
    {
        const TGridSnapshot &snapshot = *mSource->Snapshot;
        const TDifferenceGrid *grid = snapshot.Grid.get();
        const size_t count = grid ? grid->Cells.size() : 0;
        if (mRequest.filterType() == QgsFeatureRequest::FilterFid) {
            const QgsFeatureId id = mRequest.filterFid();
            if (id >= 0 && size_t(id) < count)
                FRanges.push_back({size_t(id), size_t(id) + 1});
            return;
        }
        if (mRequest.filterType() == QgsFeatureRequest::FilterFids) {
            QList<QgsFeatureId> ids = qgis::setToList(mRequest.filterFids());
            std::sort(ids.begin(), ids.end());
            for (QgsFeatureId id : ids)
                if (id >= 0 && size_t(id) < count)
                    FRanges.push_back({size_t(id), size_t(id) + 1});
            return;
        }
        // From here on the grid has cells, so the snapshot's columns are filled.
        if (!count)
            return;
        if (FFilterRect.isNull()) {
            FRanges.push_back({0, count});
            return;
        }
        // A cell [x, x + G] x [y, y + G] meets the rectangle when x lies in [xmin - G, xmax] and
        // y in [ymin - G, ymax].
        const double g = grid->GridSize;
        const auto &xs = snapshot.ColumnX;
        // Finds the first column with x >= xmin - G. With G 100 and a rectangle from x 250 to 400,
        // columns 150 to 400 qualify. Column 100 ends at 200 and is left out, and column 400
        // touches the edge and is kept.
        auto column = std::lower_bound(xs.begin(), xs.end(), FFilterRect.xMinimum() - g);
        for (; column != xs.end() && *column <= FFilterRect.xMaximum(); ++column) {
            const size_t c = size_t(column - xs.begin());
            const auto begin = grid->Cells.begin() + std::ptrdiff_t(snapshot.ColumnStart[c]);
            const auto end = grid->Cells.begin() + std::ptrdiff_t(snapshot.ColumnStart[c + 1]);
            // Within a column the cells are ordered by Y, so the cells that meet the rectangle
            // form one contiguous index range. Ranges are added in column order, so indexes keep
            // ascending.
            const auto from = std::lower_bound(begin, end, FFilterRect.yMinimum() - g,
                                               [](const TDifferenceCell &cell, double y) { return cell.Y < y; });
            const auto to = std::upper_bound(from, end, FFilterRect.yMaximum(),
                                             [](double y, const TDifferenceCell &cell) { return y < cell.Y; });
            if (from != to)
                FRanges.push_back({size_t(from - grid->Cells.begin()), size_t(to - grid->Cells.begin())});
        }
    }

    // Field layout: for factor f, fields 3f, 3f+1 and 3f+2 are left, right and difference, and
    // field numbers+k is TextFields[k]. For example, with two factors, fields 0 to 5 are numbers
    // and field 6 is LOKTYPE0.
    void MakeFeature(QgsFeature &feature, QgsFeatureId id, const TDifferenceCell &cell, const TDifferenceGrid &grid,
                     QgsGeometry &geometry)
    {
        feature.setId(id);
        // Initialising the attributes to the field count leaves fields that a subset request does
        // not ask for null.
        feature.setFields(mSource->Fields, true);
        const TComparisonPolygon &left = grid.Left->Polygon(cell.Left);
        const TComparisonPolygon &right = grid.Right->Polygon(cell.Right);
        const int numbers = int(left.Values.size()) * 3;
        auto value = [&](int field) -> QVariant {
            if (field < numbers) {
                const size_t factor = size_t(field / 3);
                switch (field % 3) {
                case 0:
                    return left.Values[factor];
                case 1:
                    return right.Values[factor];
                default:
                    return DifferenceValue(left.Values[factor], right.Values[factor]);
                }
            }
            const TTextField &text = TextFields[field - numbers];
            return (text.Right ? right : left).*(text.Text);
        };
        // Only the requested fields are computed; indexes outside the field list are ignored.
        if (mRequest.flags() & QgsFeatureRequest::SubsetOfAttributes) {
            for (int field : mRequest.subsetOfAttributes())
                if (field >= 0 && field < mSource->Fields.count())
                    feature.setAttribute(field, value(field));
        } else {
            for (int field = 0; field < mSource->Fields.count(); ++field)
                feature.setAttribute(field, value(field));
        }
        // The geometry was built in fetchFeature anyway, for the distance test; here it is only
        // dropped when the request needs none.
        if (mRequest.flags() & QgsFeatureRequest::NoGeometry)
            feature.clearGeometry();
        else
            feature.setGeometry(geometry);
        feature.setValid(true);
        geometryToDestinationCrs(feature, FTransform);
    }

    std::vector<std::pair<size_t, size_t>> FRanges;
    size_t FRange = 0;
    size_t FNext = 0;
};

// The iterator is told it does not own this source. The provider's own getFeatures instead gives
// the iterator a new source that it owns.
QgsFeatureIterator TDifferenceSource::getFeatures(const QgsFeatureRequest &request)
{
    return QgsFeatureIterator(new TDifferenceIterator(this, false, request));
}

class TDifferenceProvider : public QgsVectorDataProvider
{
public:
    TDifferenceProvider(const QString &uri, const ProviderOptions &options, ReadFlags flags)
        : QgsVectorDataProvider(uri, options, flags)
        , FCrs(QStringLiteral("EPSG:%1").arg(RdNewEpsg))
        , FSnapshot(std::make_shared<TGridSnapshot>(nullptr))
    {
        // The factor names come from the URI's "factors" item, comma-separated, as
        // CreateDifferenceLayer writes it. With an empty list, the layer has only the eight text
        // fields.
        const QString factors = QUrlQuery(QUrl(uri).query()).queryItemValue(QStringLiteral("factors"));
        FFields = DifferenceFields(factors.isEmpty() ? QStringList() : factors.split(QLatin1Char(',')));
    }

    void SetGrid(std::shared_ptr<const TDifferenceGrid> grid)
    {
        // The snapshot is replaced as a whole rather than changed in place, so sources made
        // earlier keep the old grid. dataChanged tells the layer that the features have changed.
        FSnapshot = std::make_shared<TGridSnapshot>(std::move(grid));
        emit dataChanged();
    }

    QgsAbstractFeatureSource *featureSource() const override
    {
        return new TDifferenceSource(FSnapshot, FFields, FCrs);
    }
    QgsFeatureIterator getFeatures(const QgsFeatureRequest &request) const override
    {
        return QgsFeatureIterator(new TDifferenceIterator(new TDifferenceSource(FSnapshot, FFields, FCrs), true, request));
    }
    QString storageType() const override { return QStringLiteral("Korvalen grid"); }
    QgsWkbTypes::Type wkbType() const override { return QgsWkbTypes::Polygon; }
    long long featureCount() const override
    {
        return FSnapshot->Grid ? (long long)FSnapshot->Grid->Cells.size() : 0;
    }
    QgsFields fields() const override { return FFields; }
    // Features can be fetched by id, and the provider declares no editing capability.
    QgsVectorDataProvider::Capabilities capabilities() const override { return SelectAtId; }
    QgsCoordinateReferenceSystem crs() const override { return FCrs; }
    QgsRectangle extent() const override { return FSnapshot->Extent; }
    bool isValid() const override { return true; }
    QString name() const override { return ProviderKey; }
    QString description() const override { return QStringLiteral("Verschilkaart"); }

private:
    QgsCoordinateReferenceSystem FCrs;
    QgsFields FFields;
    std::shared_ptr<const TGridSnapshot> FSnapshot;
};

} // namespace

// Per factor the fields are its name with "0", with "1" and with "_DIV", followed by the text
// fields, in the order that MakeFeature indexes. For example, "PH" gives PH0, PH1 and PH_DIV.
QgsFields DifferenceFields(const QStringList &factorFields)
{
    QgsFields fields;
    for (const QString &name : factorFields) {
        fields.append(QgsField(name + QStringLiteral("0"), QVariant::Double, QStringLiteral("double"), 7, 1));
        fields.append(QgsField(name + QStringLiteral("1"), QVariant::Double, QStringLiteral("double"), 7, 1));
        // Two decimals need room for "-9999.00".
        fields.append(QgsField(name + QStringLiteral("_DIV"), QVariant::Double, QStringLiteral("double"), 8, 2));
    }
    for (const TTextField &text : TextFields)
        fields.append(QgsField(QString::fromLatin1(text.Name), QVariant::String, QStringLiteral("string"), text.Width));
    return fields;
}

// Right minus left, rounded to two decimals by NumberFormat::RoundHalfEven. The result is
// MissingValue when either side is missing.
double DifferenceValue(double left, double right)
{
    if (IsMissing(left) || IsMissing(right))
        return MissingValue;
    return NumberFormat::RoundHalfEven(right - left, 2);
}

// Makes sure the provider is registered, then creates the layer with the URI "grid:?factors=...".
// CRS validation is skipped so that no CRS prompt runs. The layer starts without a grid until
// SetDifferenceGrid gives it one, and the caller takes the returned layer.
QgsVectorLayer *CreateDifferenceLayer(const QStringList &factorFields)
{
    EnsureOwnProvider(ProviderKey, QStringLiteral("Verschilkaart"),
                      [](const QString &uri, const QgsDataProvider::ProviderOptions &options,
                         QgsDataProvider::ReadFlags flags) -> QgsDataProvider * {
                          return new TDifferenceProvider(uri, options, flags);
                      });
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("factors"), factorFields.join(QLatin1Char(',')));
    QgsVectorLayer::LayerOptions options;
    options.skipCrsValidation = true;
    auto *layer = new QgsVectorLayer(QStringLiteral("grid:?") + query.toString(), QString::fromLatin1(DifferenceLayerName),
                                     ProviderKey, options);
    return layer;
}

void SetDifferenceGrid(QgsVectorLayer &layer, std::shared_ptr<const TDifferenceGrid> grid)
{
    // A layer without this provider is left untouched.
    auto *provider = dynamic_cast<TDifferenceProvider *>(layer.dataProvider());
    if (!provider)
        return;
    provider->SetGrid(std::move(grid));
    // The extent is forced to be recomputed from the new snapshot before the repaint.
    layer.updateExtents(true);
    layer.triggerRepaint();
}

bool IsDifferenceLayer(const QgsVectorLayer *layer)
{
    // A null layer gives false.
    return layer && dynamic_cast<const TDifferenceProvider *>(layer->dataProvider());
}
