#pragma once
// What a vector writer handed to its file, kept so that the finished file can be read back
// before it replaces anything. A driver may report success while it leaves a feature out or
// writes one without its geometry (GDAL's LIBKML driver does so with a self-intersecting
// polygon, saying it only to its log): only reading the file again shows that.

#include "VectorFile.h"

#include <QString>

#include <functional>
#include <vector>

class OGRGeometry;

// The number of vertices of a geometry, over every ring and part; 0 for none or an empty one.
int PointCount(const OGRGeometry *geometry);

class TVectorReadBack
{
public:
    // A feature is named in a message by the first field of the setup, its key; a file of
    // polygons calls them "vlak", any other file "object".
    explicit TVectorReadBack(const TVectorWriterSetup &setup);

    // One feature as it went to the file, with the vertices of its geometry as written (0:
    // without geometry).
    void Added(const TVectorFeature &feature, int points);
    int Count() const { return int(FPoints.size()); }

    // Reads the file at path (every layer, in file order) and compares it with what was added:
    // as many features, each feature that was written with a geometry back with one of as many
    // vertices. An empty text when all is there; otherwise what is wrong, in Dutch, naming the
    // feature by its number from 1 and its key.
    QString Check(const QString &path) const;

    // For tests: called with the finished file just before it is read back, so that a test can
    // damage it as a failing driver or disk would. nullptr: none.
    static void SetBeforeCheckForTest(std::function<void(const QString &path)> hook);

    // A feature as a message names it: "vlak 17 (ElmID 123)", by its number from 1.
    QString Named(int number, const TVectorFeature &feature) const;

    // The features that were added without a geometry, named ("ontbreekt de geometrie van 1 van
    // de 4 vlakken: vlak 3 (ElmID 12)"); empty when every feature had one.
    QString WithoutGeometry() const;

private:
    QString KeyOf(const TVectorFeature &feature) const;
    QString Many() const; // the features in the plural: "vlakken" or "objecten"
    QString NamedByKey(int number, const QString &key) const;
    QString WithoutGeometryText(const std::vector<int> &indexes) const;

    QString FKeyField;
    bool FPolygons;
    std::vector<QString> FKeys;
    std::vector<int> FPoints;
};
