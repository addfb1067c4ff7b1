#pragma once
// How the messages of a save name the features of a file: by their number from 1 and the value
// of the setup's first field, their key ("vlak 17 (ElmID 123)"). A file of polygons calls them
// "vlak", any other file "object"; a message that names many names the first ten and counts the
// rest.

#include "VectorFile.h"

#include <QString>
#include <QStringList>

class TFeatureList;

class TFeatureNames
{
public:
    // At most this many features are named in one message.
    static constexpr int NamedAtMost = 10;

    explicit TFeatureNames(const TVectorWriterSetup &setup);

    QString KeyOf(const TVectorFeature &feature) const;
    // "vlak 17 (ElmID 123)"; without a key "vlak 17".
    QString Named(qint64 number, const QString &key) const;
    QString Named(qint64 number, const TVectorFeature &feature) const { return Named(number, KeyOf(feature)); }
    bool Polygons() const { return FPolygons; }
    // The features in the plural: "vlakken" or "objecten".
    QString Many() const;

    // pattern with %1 the features found, %2 the features of the file, %3 Many() and %4 the first
    // of them named, joined by separator; the ones found but not named are counted behind.
    QString Listed(const QString &pattern, qint64 found, qint64 total, const QStringList &named,
                   const QString &separator) const;

    // "ontbreekt de geometrie van 1 van de 4 vlakken: vlak 3 (ElmID 12)": the features listed of
    // the total.
    QString WithoutGeometry(const TFeatureList &features, qint64 total) const;

private:
    QString FKeyField;
    bool FPolygons;
};
