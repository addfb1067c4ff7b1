/*
 * Walks an OGR geometry into a TShapeDigest and compares the shapes that result. Add recurses
 * through collections, polygons and curves, and for each ring calls Ring, then Vertex per point,
 * then EndRing, with Part marking where each part begins. ShapeOf runs it on a fresh digest.
 * ShapeDifference checks the counts before the digest, so its message names the coarsest
 * difference it finds.
 */
#include "ShapeDigest.h"

#include <algorithm>
#include <memory>

#include <ogr_geometry.h>

namespace {

// What sets a part apart in the digest, a polygon from a line or a point.
constexpr quint64 PartMark = 0x9e3779b97f4a7c15ULL;
constexpr quint64 PolygonMark = 0xd1b54a32d192ed03ULL;

void Add(TShapeDigest &digest, const OGRGeometry *geometry, bool inPart)
{
    if (!geometry || geometry->IsEmpty())
        return;
    // OGRSimpleCurve is tried before OGRCurve so that its vertices are read directly; any other
    // curve goes through its point iterator.
    if (const auto *line = dynamic_cast<const OGRSimpleCurve *>(geometry)) {
        // inPart means this ring belongs to a polygon already counted as a part; a loose line
        // starts a part of its own.
        if (!inPart)
            digest.Part(false);
        digest.Ring();
        for (int i = 0, n = line->getNumPoints(); i < n; ++i)
            digest.Vertex(TShapeDigest::Bits(line->getX(i)), TShapeDigest::Bits(line->getY(i)));
        digest.EndRing();
    } else if (const auto *curve = dynamic_cast<const OGRCurve *>(geometry)) {
        if (!inPart)
            digest.Part(false);
        digest.Ring();
        std::unique_ptr<OGRPointIterator> it(curve->getPointIterator());
        OGRPoint point;
        while (it->getNextPoint(&point))
            digest.Vertex(TShapeDigest::Bits(point.getX()), TShapeDigest::Bits(point.getY()));
        digest.EndRing();
    } else if (const auto *polygon = dynamic_cast<const OGRCurvePolygon *>(geometry)) {
        // The polygon counts as one part, and its rings follow inside it, exterior first, without
        // adding parts.
        digest.Part(true);
        Add(digest, polygon->getExteriorRingCurve(), true);
        for (int i = 0; i < polygon->getNumInteriorRings(); ++i)
            Add(digest, polygon->getInteriorRingCurve(i), true);
    } else if (const auto *collection = dynamic_cast<const OGRGeometryCollection *>(geometry)) {
        for (int i = 0; i < collection->getNumGeometries(); ++i)
            Add(digest, collection->getGeometryRef(i), false);
    } else if (const auto *point = dynamic_cast<const OGRPoint *>(geometry)) {
        // A point is one part with one ring of one vertex, so it adds one ring and one point to
        // the counts.
        digest.Part(false);
        digest.Ring();
        digest.Vertex(TShapeDigest::Bits(point->getX()), TShapeDigest::Bits(point->getY()));
        digest.EndRing();
    }
}

} // namespace

void TShapeDigest::Part(bool polygon)
{
    ++FShape.Parts;
    if (polygon)
        ++FShape.Polygons;
    // With AnyWayRound the part marks stay out of the digest, so rings regrouped into other parts
    // leave it unchanged; only the counts grow.
    if (FOrder == TRingOrder::AsWritten)
        FShape.Digest = Mix(FShape.Digest + (polygon ? PolygonMark : PartMark));
}

void TShapeDigest::Ring()
{
    // Both running ring digests start afresh, and FPower is the weight of the next vertex counted
    // backwards.
    FForward = 0;
    FBackward = 0;
    FPower = 1;
    FRingPoints = 0;
}

void TShapeDigest::EndRing()
{
    ++FShape.Rings;
    FShape.Points += FRingPoints;
    // The ring's vertex count is added into its term of the digest.
    const quint64 sized = quint64(FRingPoints) * PartMark;
    if (FOrder == TRingOrder::AsWritten) {
        // As written, each ring is chained onto the digest so far, which makes the result depend
        // on the order of the rings.
        FShape.Digest = Mix(FShape.Digest ^ Mix(FForward + sized));
    } else {
        // Either way round, and summed: in any order.
        FShape.Digest += Mix(std::min(FForward, FBackward) + sized);
    }
}

TShape ShapeOf(const OGRGeometry *geometry, TRingOrder order)
{
    TShapeDigest digest(order);
    Add(digest, geometry, false);
    return digest.Shape();
}

QString ShapeDifference(const TShape &written, const TShape &read, TRingOrder order, bool polygons)
{
    // Polygon and part counts are compared only as written, because with AnyWayRound a reader may
    // regroup the rings into other polygons.
    if (order == TRingOrder::AsWritten) {
        if (read.Polygons < written.Polygons)
            return QStringLiteral("met %1 van zijn %2 polygonen").arg(read.Polygons).arg(written.Polygons);
        if (read.Polygons > written.Polygons)
            return QStringLiteral("met %1 polygonen in plaats van %2").arg(read.Polygons).arg(written.Polygons);
        if (read.Parts != written.Parts)
            return QStringLiteral("met %1 delen in plaats van %2").arg(read.Parts).arg(written.Parts);
    }
    if (read.Points != written.Points)
        return QStringLiteral("met %1 hoekpunten in plaats van %2").arg(read.Points).arg(written.Points);
    if (read.Rings != written.Rings)
        return QStringLiteral("met %1 %3 in plaats van %2")
            .arg(read.Rings)
            .arg(written.Rings)
            .arg(polygons ? QStringLiteral("ringen") : QStringLiteral("delen"));
    // Reached only when every count matches, so a digest that differs means vertices that moved or
    // changed order.
    if (read.Digest != written.Digest)
        return QStringLiteral("met hoekpunten op andere plaatsen dan er zijn geschreven");
    return QString();
}
