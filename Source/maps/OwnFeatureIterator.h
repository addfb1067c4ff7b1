#pragma once
// What the feature iterators of the program's own layers share: the request's area in the
// layer's own system, a prepared engine for a distance request, and closing.

#include <qgscoordinatetransform.h>
#include <qgsexception.h>
#include <qgsfeatureiterator.h>
#include <qgsgeometryengine.h>
#include <qgsrectangle.h>

#include <memory>

// TSource has the layer's system as its member Crs.
template <class TSource>
class TOwnFeatureIterator : public QgsAbstractFeatureIteratorFromSource<TSource>
{
public:
    // With distanceInSourceCrs the request itself is brought into the layer's system, so that a
    // distance is measured on the layer's own geometries; without it the features are brought
    // into the request's system before they are measured.
    TOwnFeatureIterator(TSource *source, bool ownSource, const QgsFeatureRequest &request, bool distanceInSourceCrs)
        : QgsAbstractFeatureIteratorFromSource<TSource>(source, ownSource, request)
    {
        QgsFeatureRequest &r = this->mRequest;
        if (r.destinationCrs().isValid() && r.destinationCrs() != this->mSource->Crs)
            FTransform = QgsCoordinateTransform(this->mSource->Crs, r.destinationCrs(), r.transformContext());
        try {
            FFilterRect = this->filterRectToSourceCrs(FTransform);
            if (distanceInSourceCrs)
                this->updateRequestToSourceCrs(r, FTransform);
        } catch (const QgsCsException &) {
            // The request's area does not exist in the layer's system: nothing lies in it.
            close();
            return;
        }
        if (r.spatialFilterType() == Qgis::SpatialFilterType::DistanceWithin) {
            FDistanceEngine.reset(QgsGeometry::createGeometryEngine(r.referenceGeometry().constGet()));
            FDistanceEngine->prepareGeometry();
        }
    }

    bool close() override
    {
        if (this->mClosed)
            return false;
        this->iteratorClosed();
        this->mClosed = true;
        return true;
    }

protected:
    QgsCoordinateTransform FTransform;
    QgsRectangle FFilterRect;
    std::unique_ptr<QgsGeometryEngine> FDistanceEngine;
};
