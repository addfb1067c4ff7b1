#pragma once
// What a vector writer handed to its file, kept so that the finished file can be read back
// before it replaces anything. A driver may report success while it leaves a feature out or
// writes one without its geometry (GDAL's LIBKML driver does so with a self-intersecting
// polygon, saying it only to its log), and a file can lose or change a piece on its way to the
// disk: only reading the file again, with the reader meant for its format, and comparing every
// vertex shows that.

#include "VectorFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class GDALDataset;
class OGRGeometry;

// The number of vertices of a geometry, over every ring and part; 0 for none or an empty one.
int PointCount(const OGRGeometry *geometry);

// How a KML placemark's polygons are filled, as the read-back compares it: the colour of its
// PolyStyle as KML writes it ("aabbggrr", lower case), or empty when they are not filled. This is
// the fill of a placemark without a colour of its own, KML's default: white.
constexpr char KmlDefaultFill[] = "ffffffff";

// How the read-back opens a finished file: GDAL reading it from the disk. A test installs one
// that damages the file first, as a failing driver or disk would leave it
// (TScopedReadBackOpener), for every read-back in the process while it is installed.
class IReadBackOpener
{
public:
    virtual ~IReadBackOpener() = default;
    // The file at path as a vector data set, read-only, by one of the drivers named (the list
    // ends in nullptr); nullptr when it cannot be opened. The caller closes it.
    virtual GDALDataset *Open(const QString &path, const char *const *drivers) = 0;
};

// Installs an opener (not owned) for the lifetime of this object and puts back the one before.
class TScopedReadBackOpener
{
public:
    explicit TScopedReadBackOpener(IReadBackOpener &opener);
    ~TScopedReadBackOpener();
    TScopedReadBackOpener(const TScopedReadBackOpener &) = delete;
    TScopedReadBackOpener &operator=(const TScopedReadBackOpener &) = delete;

private:
    IReadBackOpener *FPrevious;
};

class TVectorReadBack
{
public:
    // A feature is named in a message by the first field of the setup, its key; a file of
    // polygons calls them "vlak", any other file "object". The file is read back with the
    // setup's driver; a KML file (the program's own) with GDAL's KML driver, and the fill of
    // each placemark is read too.
    explicit TVectorReadBack(const TVectorWriterSetup &setup);

    // One feature as it went to the file: its geometry as written, in the file's coordinates
    // (nullptr or empty: written without one, so it must come back without one), and in a KML
    // file how it is filled (see KmlDefaultFill).
    void Added(const TVectorFeature &feature, const OGRGeometry *written, const QByteArray &fill = QByteArray());
    // One feature of which only the number of vertices is known; its vertices are not compared,
    // only their number. 0: it lacks the geometry it should have (see WithoutGeometry).
    void Added(const TVectorFeature &feature, int points);
    // One feature without geometry by design (a record that holds none, a null shape).
    void AddedEmpty(const TVectorFeature &feature) { Added(feature, nullptr); }
    int Count() const { return int(FWritten.size()); }

    // Reads the file at path (every layer, in file order) and compares it with what was added:
    // as many features, in the same order, each feature that was written with a geometry back
    // with one, every vertex within 1e-7 of the one written (degrees in KML, the file's units
    // otherwise), each one written without a geometry back without one, and in KML each
    // placemark filled as it was written. An empty text when all is there; otherwise what is
    // wrong, in Dutch, naming the first features that differ by their number from 1 and their
    // key.
    QString Check(const QString &path) const;

    // A feature as a message names it: "vlak 17 (ElmID 123)", by its number from 1.
    QString Named(int number, const TVectorFeature &feature) const;

    // The features that were added lacking their geometry, named ("ontbreekt de geometrie van 1
    // van de 4 vlakken: vlak 3 (ElmID 12)"); empty when every feature had one or was added
    // without one by design.
    QString WithoutGeometry() const;

private:
    struct TWritten
    {
        int Points = 0;       // vertices of its geometry, 0: none
        bool Empty = false;   // written without geometry by design: none may come back
        qint64 FirstRing = -1; // where its rings start in FRingSizes; -1: its vertices are not kept
        int Rings = 0;
        qint64 FirstVertex = 0; // where its vertices start in FVertices, counted in vertices
    };
    // The vertices of a feature read back, ring by ring, for comparing.
    struct TRead
    {
        std::vector<int> Rings;
        std::vector<double> Xy;
    };

    QString KeyOf(const TVectorFeature &feature) const;
    QString Many() const; // the features in the plural: "vlakken" or "objecten"
    QString NamedByKey(int number, const QString &key) const;
    QString CountText(int read) const;
    // pattern with %1 the features found, %2 those written, %3 Many() and %4 the first of them
    // named; the ones not named are counted behind.
    QString Listed(const QString &pattern, size_t found, const QStringList &named, const QString &separator) const;
    QString WithoutGeometryText(const std::vector<int> &indexes) const;
    QString DifferencesText(const std::map<int, QString> &differences) const;
    // How the geometry read back differs from feature index as written; empty when it does not.
    QString Difference(int index, const OGRGeometry *read, TRead &vertices) const;
    QString InOrder(const TWritten &written, const TRead &read) const;
    bool Rearranged(const TWritten &written, const TRead &read) const;

    QString FKeyField;
    bool FPolygons;
    QByteArray FDriver;
    bool FKml;     // the program's own KML: read by GDAL's KML driver, the fills compared too
    bool FRewinds; // the driver writes polygons its own way round (a shapefile's)
    std::vector<QString> FKeys;
    std::vector<TWritten> FWritten;
    std::vector<int> FRingSizes;  // vertices per ring (a line, a ring of a polygon, a point)
    std::vector<double> FVertices; // x, y, x, y ...
    std::vector<QByteArray> FFills; // KML only
};
