#pragma once
// A shapefile set as its files state it, read through shapelib beside GDAL, to tell a damaged set
// from a whole one. GDAL takes a set cut short for a shorter layer, follows an index entry
// wherever it points (a record zeroed by a disk reads as a deliberate empty one, an entry at
// another record hands out that record's shape), takes a vertex far outside its record's own box,
// and reads a .dbf number as far as its first digits go ("1x" as 1, "inf" as infinity, " *0" as
// nothing). Here every record is held against its index entry and its own box, and every value a
// reader uses against its text in the file.
//
// Writers' habits are no damage: records numbered from any start or twice each, a record that
// grew rewritten at the end of the .shp (its index entry out of order, its number right), index
// lengths that count the record's header too (4 words more), records that all state an empty box,
// a .dbf padded with NULs.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

#include <shapefil.h>

class TShapefileRaw
{
public:
    // Reads the headers of the .shp at path and of its .shx and .dbf. Throws EKorvalenError
    // naming the set when it is damaged as a whole: a file shorter than its header states, a .shx
    // and a .dbf that count different numbers of records, records in the .shp that the .shx does
    // not index. Files that are no shapefile at all (no .shx beside the .shp, a foreign header)
    // are left to GDAL to refuse; Valid() is then false and the view answers no questions.
    explicit TShapefileRaw(const QString &path);
    ~TShapefileRaw();
    TShapefileRaw(const TShapefileRaw &) = delete;
    TShapefileRaw &operator=(const TShapefileRaw &) = delete;

    // The set at path written by the program, checked whole: the set as a whole and every
    // record's geometry, as a reader takes them. Empty when whole; otherwise what is wrong, in
    // Dutch, after "is beschadigd: " ("de geometrie van record 3 kan niet worden gelezen (...)").
    static QString WrittenSetFault(const QString &path);

    bool Valid() const { return FValid; }
    int RecordCount() const { return FRecords; }

    // Why record i (counted from 0) holds no shape that can be read as its own: the index sends
    // it outside the .shp, to another record's place or out of the file's order; its header
    // states another length; it is too short for its shape type, or a longer record of shape type
    // 0; its type is not the file's; its part and point counts do not fit it; its points all lie
    // at (0, 0); a point lies outside the box the record states, or that box outside the file's.
    // Empty when it is sound, and for a null shape (a record without geometry by design).
    QString RecordFault(int i);
    // Whether record i is a null shape: a record of 4 bytes that holds shape type 0 and no more,
    // where its index says it is.
    bool IsNullShape(int i);

    // Whether every coordinate the .shp states (its box) lies within ±180 and ±90: degrees.
    bool StatesDegrees() const;
    // The first point of the first record that has one; false when none has.
    bool FirstPoint(double &x, double &y);

    // The records the .dbf marks as deleted, which a reader passes over.
    int DeletedRecords();

    // The kinds of value a .dbf field holds, as its header declares it.
    enum class TKind
    {
        Text,    // texts, logicals, anything else: any text is a value
        Integer, // a number without decimals
        Number,  // a number with decimals
        Date,
    };
    int FieldCount() const { return FFieldCount; }
    TKind FieldKind(int field) const;
    // The text of the field in record i as it stands in the file, shown for a message (control
    // characters as the replacement character), when it is no value of the field's kind as
    // dBase writes it; nothing when it is one, or blank (also a number field filled with
    // asterisks and the date "00000000", the empty values writers write). A number is an optional
    // sign and digits with at most the declared decimals (a float field may have an exponent); a
    // date is 8 digits of a real date (or "yyyy-mm-dd" in a field wide enough). "*", "inf",
    // "nan", stray characters, a NUL before the digits, a second sign or point are no value. Text
    // fields always hold one.
    std::optional<QString> DamagedValue(int i, int field);

private:
    TShapefileRaw(const QString &path, bool throwing);
    void Read();

    // What the .shp states at a record's place: its header and, where it has one, its box.
    struct TRecordHead
    {
        bool Inside = false; // the place and the record's header lie inside the .shp
        int Number = 0;
        qint64 Length = 0;    // of its content, in bytes, as its header states
        int Type = -1;        // -1: not read
        bool HasBox = false;
        double Box[4] = {0, 0, 0, 0}; // x min, y min, x max, y max
    };
    void ReadHeads();
    qint64 Offset(int i) const;
    qint64 IndexLength(int i) const;
    // The content length the record has: its header's, also when the index counts the header too.
    qint64 ContentLength(int i) const;
    qint64 End(int i) const;
    bool Contiguous(int i) const;
    bool Misdirected(int i) const;
    QString GeometryFault(int i, const TRecordHead &head, qint64 length);
    QString PointFault(const double *x, const double *y, int count, const TRecordHead &head) const;

    bool FValid = false;
    QString FPath;
    QString FSetFault; // the damage of the set as a whole, said after "is beschadigd: "
    QString FShpName, FShxName;
    SHPHandle FShp = nullptr;
    DBFHandle FDbf = nullptr;
    // The bytes of the .shp from offset on (fewer at its end).
    QByteArray ShpBytes(qint64 offset, qint64 length);

    QFile FShpFile; // for the records' headers, which shapelib does not hand out
    const uchar *FShpMap = nullptr; // the .shp mapped, where it can be
    qint64 FShpSize = 0;
    int FShapeType = 0;
    double FFileBox[4] = {0, 0, 0, 0};
    int FRecords = 0;
    int FFieldCount = 0;
    int FDeleted = -1; // counted on first use

    // Read with the set.
    std::vector<TRecordHead> FHeads;
    bool FConsecutive = false; // the records are numbered one after another, from FStart
    qint64 FStart = 0;
    std::vector<int> FRank;       // each entry's record by place in the .shp, from 1
    std::vector<char> FDuplicate; // the entry shares its place with an entry that fits there better
    bool FBoxes = true;           // false when every record states an empty box: a writer's habit
    double FTolerance = 1e-3;     // a millimetre, or its equivalent in degrees

    int FLastRecord = -1; // what RecordFault found for it
    QString FLastFault;
    bool FLastNull = false;
};
