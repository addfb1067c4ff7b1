#pragma once
// The headers and the index of a shapefile set, read on their own to tell a damaged set from a
// whole one. GDAL takes a set that was cut short, whose .shx points past the end of the .shp, or
// whose record holds no parts, for a shorter layer or a polygon without geometry, and mostly
// without a word; what the files state about themselves says otherwise.

#include <QByteArray>
#include <QFile>
#include <QString>

class TShapefileIndex
{
public:
    // Reads the headers of the .shp at path and of its .shx and .dbf. Throws EKorvalenError
    // naming the set when it is damaged as a whole: a file shorter than its header states, a .shx
    // and a .dbf that count different numbers of records, records in the .shp that the .shx does
    // not index. Files that are no shapefile at all (no .shx beside the .shp, a foreign header)
    // are left to GDAL to refuse; Valid() is then false and the index answers no questions.
    explicit TShapefileIndex(const QString &path);

    bool Valid() const { return FValid; }
    int RecordCount() const { return FRecords; }

    // Why record i (counted from 0) holds no geometry that can be read: it lies outside the .shp,
    // its shape type is not the file's, it has no parts, or its part and point counts do not fit
    // its length. Empty when it is sound, and for a null shape (a record without geometry).
    QString RecordFault(int i);
    // Whether record i is a null shape: a record that holds no geometry by design.
    bool IsNullShape(int i);
    // The records the .dbf marks as deleted, which a reader passes over.
    int DeletedRecords();

private:
    qint64 Offset(int i) const;
    qint64 Length(int i) const;
    // The first bytes of record i (its header, shape type, box and counts); shorter when the
    // record is.
    QByteArray Head(int i);

    bool FValid = false;
    QString FShpName;
    QString FShxName;
    QString FDbfPath;
    QFile FShp;
    qint64 FShpSize = 0;
    int FShapeType = 0;
    QByteArray FShx; // the index records of the .shx, 8 bytes each
    int FRecords = 0;
    int FDeleted = -1; // counted on first use
};
