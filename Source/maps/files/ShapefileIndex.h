#pragma once
// The headers and the index of a shapefile set, read on their own to tell a damaged set from a
// whole one. GDAL takes a set that was cut short, whose .shx points past the end of the .shp, or
// whose record holds no parts, for a shorter layer or a polygon without geometry, and mostly
// without a word; what the files state about themselves says otherwise. GDAL also follows an
// index entry wherever it points (a record zeroed by a disk reads as a deliberate empty one, an
// entry at another record hands out that record's shape), and reads a .dbf number or date as far
// as its first digits go: each record's header is held against its index entry here, and the
// .dbf's own texts are at hand for the values GDAL does not check.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVector>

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
    // the record there is not record i (its header states another number or length than the
    // index: a hole left by a disk, an entry at another record), its shape type is not the
    // file's, it has no parts, or its part and point counts do not fit its length. Empty when it
    // is sound, and for a null shape (a record without geometry). misplaced, when given, is set
    // when the fault is the header's disagreeing with the index: the record's attributes in the
    // .dbf are then whole.
    QString RecordFault(int i, bool *misplaced = nullptr);
    // Whether record i is a null shape: a record that holds no geometry by design (one that
    // disagrees with its index entry, such as a zeroed record, is none).
    bool IsNullShape(int i);
    // The records the .dbf marks as deleted, which a reader passes over.
    int DeletedRecords();

    // The fields of the .dbf in their order (0 when it cannot be read as the set's), and the text
    // of each field of record i as stored; empty when the record cannot be read.
    int DbfFieldCount() const { return FDbfFields.size(); }
    QList<QByteArray> DbfTexts(int i);

private:
    struct TDbfField
    {
        int Offset; // in the record, after its deletion flag
        int Width;
    };

    qint64 Offset(int i) const;
    qint64 Length(int i) const;
    // The first bytes of record i (its header, shape type, box and counts); shorter when the
    // record is.
    QByteArray Head(int i);
    // RecordFault, and the record's shape type where its header could be read (else -1).
    QString Fault(int i, bool *misplaced, int *shapeType);
    // The .dbf of the set, opened once for reading (false when it has none or cannot be opened).
    bool OpenDbf();
    void ReadDbfFields(QFile &dbf);

    bool FValid = false;
    QString FShpName;
    QString FShxName;
    QString FDbfPath; // with its header and record size below; empty when the set has no .dbf to read
    QFile FShp;
    qint64 FShpSize = 0;
    int FShapeType = 0;
    QByteArray FShx; // the index records of the .shx, 8 bytes each
    int FRecords = 0;
    int FDeleted = -1; // counted on first use
    QFile FDbf;        // opened on first use (OpenDbf)
    int FDbfHeaderSize = 0;
    int FDbfRecordSize = 0;
    QVector<TDbfField> FDbfFields;
};
