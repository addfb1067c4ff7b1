#pragma once
// What the read-back of a save compares of a geometry: how many parts, rings and vertices it has,
// and its vertices in one 64-bit digest. A save keeps these few numbers per feature instead of
// the feature's vertices, so that its memory does not grow with the map; the file read back
// gives the same numbers for a feature that came back whole. The digest takes every bit of every
// coordinate: a vertex that moved by any amount, one left out, two swapped, a ring split in two
// change it (two different geometries with one digest are a chance of 1 in 2^64).

#include <QString>
#include <QtGlobal>

#include <cstring>

class OGRGeometry;

struct TShape
{
    int Polygons = 0;
    int Parts = 0;  // polygons, lines and points
    int Rings = 0;  // rings of the polygons; a line or a point counts as one
    int Points = 0; // vertices over every ring; 0: no geometry
    quint64 Digest = 0;
};

// Whether the rings of a geometry must come back in the order and the direction they were
// written, or may come back in any order and either way round (a shapefile's driver turns each
// outer ring clockwise and each hole the other way, and its reader makes polygons of the rings
// again): then the parts are not compared either.
enum class TRingOrder { AsWritten, AnyWayRound };

// Builds the shape of a geometry from its vertices as they come, ring by ring.
class TShapeDigest
{
public:
    explicit TShapeDigest(TRingOrder order) : FOrder(order) {}

    // A part begins: a polygon (its rings follow), or a line or a point (one ring).
    void Part(bool polygon);
    void Ring();
    // A vertex by the bits of its coordinates (see Bits, or a whole number of the file's own).
    void Vertex(quint64 x, quint64 y)
    {
        const quint64 vertex = Mix(x ^ Mix(y));
        // Forwards the first vertex is multiplied most often, backwards the last: a ring read the
        // other way round has as its forward digest the backward one of the ring written.
        FForward = FForward * Step + vertex;
        FBackward += vertex * FPower;
        FPower *= Step;
        ++FRingPoints;
    }
    void EndRing();
    const TShape &Shape() const { return FShape; }

    // The bits of a coordinate; 0 and -0 alike.
    static quint64 Bits(double coordinate)
    {
        if (coordinate == 0)
            coordinate = 0; // -0 as well
        quint64 bits;
        std::memcpy(&bits, &coordinate, sizeof bits);
        return bits;
    }

private:
    // A 64-bit finaliser (splitmix64's): every bit of the input reaches every bit of the output.
    static quint64 Mix(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The multiplier of a ring's digest: odd, so that a change of any one vertex changes it.
    static constexpr quint64 Step = 0x100000001b3ULL * 2 + 1;

    TRingOrder FOrder;
    TShape FShape;
    // The ring being read: its digest forwards, backwards, and the multiplier for the next vertex
    // backwards.
    quint64 FForward = 0, FBackward = 0, FPower = 1;
    int FRingPoints = 0;
};

// The shape of a geometry as OGR holds it (x and y of each vertex); an empty one for nullptr or
// an empty geometry.
TShape ShapeOf(const OGRGeometry *geometry, TRingOrder order);

// How a shape read back differs from the one written, as a message's end says it ("met 4
// hoekpunten in plaats van 5"); empty when it does not. polygons: the geometries are polygons
// (their rings are "ringen", otherwise "delen").
QString ShapeDifference(const TShape &written, const TShape &read, TRingOrder order, bool polygons);
