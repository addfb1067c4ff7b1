/*
 * Serves shared polygon tables to QGIS as vector layers. MakeLayer registers the provider key,
 * files the table in a process-wide register under a fresh source text, and has QGIS build the
 * layer, whose provider looks the table up by that text. The register holds weak references only,
 * so it never keeps a table alive by itself. Each feature source copies the table's current
 * content (polygon set and columns, both shared and unchanging), so a reading in progress keeps
 * what it started with while SetContent swaps new content in under the table's mutex.
 */
#include "PolygonTable.h"

#include "KorvalenError.h"
#include "OwnFeatureIterator.h"
#include "OwnProvider.h"

#include <qgscoordinatereferencesystem.h>
#include <qgscoordinatetransform.h>
#include <qgsexception.h>
#include <qgsfeature.h>
#include <qgsfeatureiterator.h>
#include <qgsgeometryengine.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

#include <map>

namespace {

const char *const ProviderKey = "korvalen_table";

// The tables that layers may still be made on, by their source text. A layer's provider holds
// its table itself; this only finds it when QGIS makes the provider.
class TTableRegister
{
public:
    static TTableRegister &Instance()
    {
        static TTableRegister instance;
        return instance;
    }

    QString Add(const std::shared_ptr<TPolygonTable> &table)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Entries whose table is gone are dropped first, so the map grows only with tables still
        // alive.
        for (auto it = FTables.begin(); it != FTables.end();)
            it = it->second.expired() ? FTables.erase(it) : std::next(it);
        // The counter never repeats within a run, so a source text never leads to an older table;
        // the first one is "table:1".
        const QString source = QStringLiteral("table:%1").arg(++FLast);
        FTables[source] = table;
        return source;
    }

    std::shared_ptr<TPolygonTable> Find(const QString &source)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const auto it = FTables.find(source);
        // An unknown source or a freed table gives nullptr, and the provider made with it reports
        // itself invalid.
        return it == FTables.end() ? nullptr : it->second.lock();
    }

private:
    std::mutex FMutex;
    std::map<QString, std::weak_ptr<TPolygonTable>> FTables;
    qulonglong FLast = 0;
};

// What one reading of a table sees, whatever the table takes afterwards.
class TTableSource : public QgsAbstractFeatureSource
{
public:
    TTableSource(const QgsFields &fields, const QgsCoordinateReferenceSystem &crs, TPolygonTable::TContent content)
        : Fields(fields), Crs(crs), Content(std::move(content))
    {
    }

    QgsFeatureIterator getFeatures(const QgsFeatureRequest &request) override;

    // Fixed when the source is made, so every iterator of one reading sees the same fields, system
    // and rows.
    const QgsFields Fields;
    const QgsCoordinateReferenceSystem Crs;
    const TPolygonTable::TContent Content;
};

// Features in table order, filtered as the memory provider filters them: by bounding box (or
// exactly, when asked), by distance, or one feature by its id; expressions and lists of ids are
// left to the base class.
class TTableIterator : public TOwnFeatureIterator<TTableSource>
{
public:
    TTableIterator(TTableSource *source, bool ownSource, const QgsFeatureRequest &request)
        : TOwnFeatureIterator<TTableSource>(source, ownSource, request, false)
    {
        if (mClosed)
            return;
        // An exact bounding-box request gets a prepared engine of the rectangle, so a polygon
        // whose box meets the area but whose outline misses it is skipped.
        if (!FFilterRect.isNull() && mRequest.spatialFilterType() == Qgis::SpatialFilterType::BoundingBox
            && (mRequest.flags() & QgsFeatureRequest::ExactIntersect)) {
            FRectGeometry = QgsGeometry::fromRect(FFilterRect);
            FRectEngine.reset(QgsGeometry::createGeometryEngine(FRectGeometry.constGet()));
            FRectEngine->prepareGeometry();
        }
        // Feature ids count from 1: id i+1 is row i.
        const int count = mSource->Content.Polygons ? mSource->Content.Polygons->Count() : 0;
        FEnd = count;
        if (mRequest.filterType() == QgsFeatureRequest::FilterFid) {
            const QgsFeatureId id = mRequest.filterFid();
            // Id 3 reads row 2 only (FBegin 2, FEnd 3); an id outside 1..count sets FBegin to
            // count, which leaves the range empty.
            FBegin = id >= 1 && id <= count ? int(id - 1) : count;
            FEnd = std::min(FBegin + 1, count);
        }
        rewind();
    }

    ~TTableIterator() override { close(); }

    bool rewind() override
    {
        if (mClosed)
            return false;
        FNext = FBegin;
        return true;
    }

protected:
    bool fetchFeature(QgsFeature &feature) override
    {
        feature.setValid(false);
        if (mClosed)
            return false;
        const TPolygonSet &polygons = *mSource->Content.Polygons;
        const TPolygonColumns &columns = *mSource->Content.Columns;
        while (FNext < FEnd) {
            const int i = FNext++;
            const QgsGeometry &geometry = polygons.Geometries[i];
            // The stored box rejects most polygons cheaply, and only those whose box meets the
            // area reach the exact engine test; null geometries never pass an area filter.
            if (!FFilterRect.isNull()) {
                if (geometry.isNull() || !polygons.Boxes[i].intersects(FFilterRect))
                    continue;
                if (FRectEngine && !FRectEngine->intersects(geometry.constGet()))
                    continue;
            }
            QgsAttributes attributes(columns.size());
            for (int c = 0; c < columns.size(); ++c)
                attributes[c] = columns[c][i];
            // A feature of its own (the last one handed out may still be in use) made in place.
            QgsFeature made(i + 1);
            made.setFields(mSource->Fields);
            made.setAttributes(attributes);
            made.setGeometry(geometry);
            feature = made;
            // The area tests ran on the stored geometry in the layer's system; the distance test
            // runs after this move into the request's system, as the false given to the base asks,
            // and a feature without geometry never passes it.
            geometryToDestinationCrs(feature, FTransform);
            if (FDistanceEngine
                && !(feature.hasGeometry()
                     && FDistanceEngine->distance(feature.geometry().constGet()) <= mRequest.distanceWithin()))
                continue;
            feature.setValid(true);
            return true;
        }
        // Running out closes the iterator; after that rewind returns false and fetching finds
        // nothing.
        close();
        return false;
    }

private:
    QgsGeometry FRectGeometry;
    std::unique_ptr<QgsGeometryEngine> FRectEngine;
    int FBegin = 0;
    int FEnd = 0;
    int FNext = 0;
};

QgsFeatureIterator TTableSource::getFeatures(const QgsFeatureRequest &request)
{
    // The iterator borrows this source (ownSource false), so the source must outlive it.
    return QgsFeatureIterator(new TTableIterator(this, false, request));
}

class TTableProvider : public QgsVectorDataProvider
{
public:
    TTableProvider(const QString &uri, const ProviderOptions &options, ReadFlags flags,
                   std::shared_ptr<TPolygonTable> table)
        : QgsVectorDataProvider(uri, options, flags)
        , FTable(std::move(table))
        , FCrs(FTable ? QgsCoordinateReferenceSystem::fromEpsgId(FTable->Epsg()) : QgsCoordinateReferenceSystem())
    {
    }

    const std::shared_ptr<TPolygonTable> &Table() const { return FTable; }

    QgsAbstractFeatureSource *featureSource() const override
    {
        // Each call takes the table's content as it is now; an iterator made from that source
        // keeps reading it after SetContent replaces it.
        return new TTableSource(fields(), FCrs, FTable ? FTable->Content() : TPolygonTable::TContent());
    }
    QgsFeatureIterator getFeatures(const QgsFeatureRequest &request) const override
    {
        // Here the iterator owns its fresh source (true) and frees it with itself.
        return QgsFeatureIterator(new TTableIterator(static_cast<TTableSource *>(featureSource()), true, request));
    }
    QgsWkbTypes::Type wkbType() const override { return QgsWkbTypes::Polygon; }
    long long featureCount() const override { return FTable ? FTable->Count() : 0; }
    QgsFields fields() const override { return FTable ? FTable->Fields() : QgsFields(); }
    QgsCoordinateReferenceSystem crs() const override { return FCrs; }
    QgsRectangle extent() const override
    {
        const TPolygonTable::TContent content = FTable ? FTable->Content() : TPolygonTable::TContent();
        return content.Polygons ? content.Polygons->Extent : QgsRectangle();
    }
    // A provider made for an unknown or freed source is invalid, which MakeLayer turns into an
    // error.
    bool isValid() const override { return FTable != nullptr; }
    QString name() const override { return QString::fromLatin1(ProviderKey); }
    QString description() const override { return QStringLiteral("Korvalen polygon table"); }
    QString storageType() const override { return QStringLiteral("Memory storage"); }
    Capabilities capabilities() const override { return SelectAtId; }

private:
    std::shared_ptr<TPolygonTable> FTable;
    QgsCoordinateReferenceSystem FCrs;
};

} // namespace

void TPolygonSet::Measure()
{
    Boxes.resize(Geometries.size());
    Extent = QgsRectangle();
    bool first = true;
    for (int i = 0; i < Geometries.size(); ++i) {
        // Asked here once, on this thread: a polygon keeps its box in a cache of its own, which
        // the drawing threads must not be the first to fill.
        Boxes[i] = Geometries[i].isNull() ? QgsRectangle() : Geometries[i].boundingBox();
        if (Geometries[i].isNull())
            continue;
        // The extent is the union of the boxes of the non-null polygons; with none it stays a null
        // rectangle.
        if (first)
            Extent = Boxes[i];
        else
            Extent.combineExtentWith(Boxes[i]);
        first = false;
    }
}

TPolygonTable::TPolygonTable(const QgsFields &fields, int epsg)
    : FFields(fields), FEpsg(epsg)
{
}

bool TPolygonTable::Takes(const TPolygonSet *polygons, const TPolygonColumns &columns) const
{
    // A set whose box count differs from its polygon count (Measure not run since the set changed)
    // is refused, as is a column count other than the field count.
    if (!polygons || polygons->Boxes.size() != polygons->Count() || columns.size() != FFields.count())
        return false;
    for (const QVector<QVariant> &column : columns)
        if (column.size() != polygons->Count())
            return false;
    return true;
}

void TPolygonTable::SetContent(std::shared_ptr<const TPolygonSet> polygons, TPolygonColumns columns,
                               const QString &layerName)
{
    // A null set counts as 0 in the message.
    const int count = polygons ? polygons->Count() : 0;
    if (!Takes(polygons.get(), columns))
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kan niet worden gevuld: er zijn niet voor alle %2 "
                                            "objecten waarden.")
                                 .arg(layerName)
                                 .arg(count));
    // The columns become a shared block before locking, so the lock covers only the two pointer
    // swaps; readers holding the old pointers keep the old content.
    auto shared = std::make_shared<const TPolygonColumns>(std::move(columns));
    std::lock_guard<std::mutex> lock(FMutex);
    FContent.Polygons = std::move(polygons);
    FContent.Columns = std::move(shared);
}

TPolygonTable::TContent TPolygonTable::Content() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    // Returns copies of both shared pointers, so the caller keeps that content alive without
    // holding the lock.
    return FContent;
}

int TPolygonTable::Count() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FContent.Polygons ? FContent.Polygons->Count() : 0;
}

std::unique_ptr<QgsVectorLayer> TPolygonTable::MakeLayer(const std::shared_ptr<TPolygonTable> &table,
                                                        const QString &name)
{
    // The provider is known to QGIS from the first table layer on.
    EnsureOwnProvider(QString::fromLatin1(ProviderKey), QStringLiteral("Korvalen polygon tables"),
                      [](const QString &uri, const QgsDataProvider::ProviderOptions &options,
                         QgsDataProvider::ReadFlags flags) -> QgsDataProvider * {
                          // The uri QGIS passes is the layer's source text, so the lookup finds
                          // the table that MakeLayer adds below before making the layer.
                          return new TTableProvider(uri, options, flags, TTableRegister::Instance().Find(uri));
                      });
    const QString source = TTableRegister::Instance().Add(table);
    auto layer = std::make_unique<QgsVectorLayer>(source, name, QString::fromLatin1(ProviderKey));
    // A valid layer that turned out to hold another table raises the error too.
    if (!layer->isValid() || Of(layer.get()) != table)
        throw EKorvalenError(QStringLiteral("De kaartlaag '%1' kan niet worden aangemaakt.").arg(name));
    return layer;
}

std::shared_ptr<TPolygonTable> TPolygonTable::Of(const QgsVectorLayer *layer)
{
    const auto *provider = layer ? dynamic_cast<const TTableProvider *>(layer->dataProvider()) : nullptr;
    return provider ? provider->Table() : nullptr;
}
