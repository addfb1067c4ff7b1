#pragma once
// What a vector writer handed to its file, kept so that the finished file can be read back
// before it replaces anything. A driver may report success while it leaves a feature out or
// writes one without its geometry, and a file can lose or change a piece on its way to the disk:
// only reading the file again, with the reader meant for its format, and comparing every feature
// shows that. Of each feature only a few numbers are kept (its parts, rings and vertices counted
// and digested, see ShapeDigest.h), and the file is compared feature by feature as it is read:
// the memory of a save does not grow with the vertices of the map.

#include "FeatureList.h"
#include "FeatureNames.h"
#include "ReadBackOpener.h"
#include "ShapeDigest.h"
#include "VectorFile.h"

#include <QByteArray>
#include <QString>

#include <vector>

class GDALDataset;
class OGRGeometry;
struct TKmlPlacemark;

class TVectorReadBack
{
public:
    // The file is read back through GDAL by the setup's driver; a KML file (the program's own,
    // see KmlWriter.h) by the program's own reader (see KmlPlacemarkReader.h), each placemark's
    // fill too. The opener must outlive the read-back.
    TVectorReadBack(const TVectorWriterSetup &setup, IReadBackOpener &opener);

    // One feature as it went to a file of a GDAL driver: its geometry as written, in the file's
    // coordinates (nullptr or empty: written without one by design, so it must come back
    // without one).
    void Added(const TVectorFeature &feature, const OGRGeometry *written);
    // One feature as it went to a KML file: its shape as written (no points: without geometry by
    // design) and how it is filled (see KmlDefaultFill).
    void Added(const TVectorFeature &feature, const TShape &written, const QByteArray &fill);
    qint64 Count() const { return qint64(FWritten.size()); }
    const TFeatureNames &Names() const { return FNames; }

    // Reads the file at path (every layer, in file order) and compares it feature by feature with
    // what was added: as many features, in the same order, each written with a geometry back with
    // one of as many parts, rings and vertices, at the same places (a shapefile's rings in any
    // order and either way round), each written without one back without one, and in KML each
    // placemark filled as it was written. An empty text when all is there; otherwise what is
    // wrong, in Dutch, naming the first features that differ by their number from 1 and their
    // key.
    QString Check(const QString &path) const;

private:
    struct TWritten
    {
        TShape Shape;
        QString Key;
        QByteArray Fill; // KML only
    };
    // What was found wanting so far.
    struct TFound;
    // A part of a file's features, read on its own: from the feature at First (counted from 0)
    // up to End, or to the end of the file.
    struct TPart;

    QString CheckDataset(const QString &path, TFound &found) const;
    // Reads the part of the features of the data set.
    void ReadPart(GDALDataset &dataset, TPart &part) const;
    QString CheckKml(const QString &path, TFound &found) const;
    // Feature i (from 0) as read back: its shape, and in KML its placemark.
    void Compare(qint64 i, const TShape &read, const TKmlPlacemark *placemark, TFound &found) const;
    QString CountText(qint64 read) const;

    TFeatureNames FNames;
    IReadBackOpener &FOpener;
    QByteArray FDriver;
    bool FKml;
    TRingOrder FOrder;
    std::vector<TWritten> FWritten;
};
