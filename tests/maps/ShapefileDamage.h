#pragma once
// A shapefile set as bytes, to be damaged as files are in the field: cut short at a record
// boundary (with or without the header made to fit), with a record whose counts or place do not
// fit, a record zeroed, index entries at the wrong record, a number in the .dbf with a stray
// character, or a vertex far away. Records are counted from 0 here, as the files store them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include <shapefil.h>

namespace ShapefileDamage {

#ifdef KORVALEN_DEMO_DIR
// The demo map's shapefile set, without its extension: the whole set the damage is made to.
inline QString DemoBase()
{
    return QDir(QStringLiteral(KORVALEN_DEMO_DIR)).filePath(QStringLiteral("kaart/demo_vlakken"));
}
#endif

struct TShapefileBytes
{
    QByteArray Shp, Shx, Dbf, Prj;

    // The set at base (the path without ".shp").
    static TShapefileBytes Load(const QString &base)
    {
        TShapefileBytes set;
        for (auto [bytes, ext] : {std::pair{&set.Shp, ".shp"}, {&set.Shx, ".shx"}, {&set.Dbf, ".dbf"}, {&set.Prj, ".prj"}}) {
            QFile file(base + QLatin1String(ext));
            if (file.open(QIODevice::ReadOnly))
                *bytes = file.readAll();
        }
        return set;
    }

    // Writes the set at base, extensions as given (".shp" or ".SHP" ...); an empty .prj is left out.
    void Write(const QString &base, const char *shp = ".shp", const char *shx = ".shx", const char *dbf = ".dbf") const
    {
        for (auto [bytes, ext] : {std::pair{&Shp, shp}, {&Shx, shx}, {&Dbf, dbf}, {&Prj, ".prj"}}) {
            QFile file(base + QLatin1String(ext));
            if (bytes->isEmpty() && QLatin1String(ext) == QLatin1String(".prj"))
                continue;
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
                throw std::runtime_error("cannot write the damaged set");
        }
    }

    int Records() const { return (Shx.size() - 100) / 8; }
    // Where record k starts in the .shp.
    int Offset(int k) const { return 2 * BigEndian(Shx, 100 + 8 * k); }
    int DbfHeader() const { return quint8(Dbf[8]) | quint8(Dbf[9]) << 8; }
    int DbfRecordSize() const { return quint8(Dbf[10]) | quint8(Dbf[11]) << 8; }

    // The damages. Cut: the file ends before record k; fitting the header states its new length
    // or record count as a careless writer would.
    void CutShp(int k, bool fitHeader = false)
    {
        Shp.truncate(Offset(k));
        if (fitHeader)
            SetBigEndian(Shp, 24, Shp.size() / 2);
    }
    void CutShx(int k, bool fitHeader = false)
    {
        Shx.truncate(100 + 8 * k);
        if (fitHeader)
            SetBigEndian(Shx, 24, Shx.size() / 2);
    }
    void CutDbf(int k, bool fitHeader = false)
    {
        Dbf.truncate(DbfHeader() + k * DbfRecordSize());
        if (fitHeader)
            SetLittleEndian(Dbf, 4, k);
    }
    // The part or point count of record k (a polygon) set to what the change makes of it.
    void SetParts(int k, const std::function<int(int parts, int points)> &change)
    {
        const int at = Offset(k) + 8 + 36;
        SetLittleEndian(Shp, at, change(LittleEndian(Shp, at), LittleEndian(Shp, at + 4)));
    }
    void SetPoints(int k, const std::function<int(int parts, int points)> &change)
    {
        const int at = Offset(k) + 8 + 36;
        SetLittleEndian(Shp, at + 4, change(LittleEndian(Shp, at), LittleEndian(Shp, at + 4)));
    }
    // The .shx sends record k past the end of the .shp.
    void IndexPastTheEnd(int k) { SetBigEndian(Shx, 100 + 8 * k, Shp.size() / 2 + 10); }
    // Record k's bytes in the .shp zeroed, its header included: the hole a disk or a copy leaves.
    void ZeroRecord(int k)
    {
        const int length = 8 + 2 * BigEndian(Shx, 100 + 8 * k + 4);
        Shp.replace(Offset(k), length, QByteArray(length, '\0'));
    }
    // Record k made a deliberate empty record, as a writer makes one: a null shape (shape type 0
    // alone, its index entry of that length), the records after it moved up, the header's length
    // made to fit. Not damage: the set stays whole.
    void NullShape(int k)
    {
        const int at = Offset(k), length = 8 + 2 * BigEndian(Shx, 100 + 8 * k + 4);
        QByteArray record(12, '\0');
        SetBigEndian(record, 0, k + 1);
        SetBigEndian(record, 4, 2); // words
        Shp.replace(at, length, record);
        SetBigEndian(Shx, 100 + 8 * k + 4, 2);
        for (int j = 0; j < Records(); ++j)
            if (Offset(j) > at)
                SetBigEndian(Shx, 100 + 8 * j, (Offset(j) - (length - 12)) / 2);
        SetBigEndian(Shp, 24, Shp.size() / 2);
    }
    // The .shx entry of record k sent to record j's place, or the two entries swapped.
    void IndexAt(int k, int j) { Shx.replace(100 + 8 * k, 8, Shx.mid(100 + 8 * j, 8)); }
    void SwapIndex(int k, int j)
    {
        const QByteArray entry = Shx.mid(100 + 8 * k, 8);
        IndexAt(k, j);
        Shx.replace(100 + 8 * j, 8, entry);
    }

    // Record k's content zeroed under its whole header (number and length intact): what a disk
    // leaves where a record's sector was lost; it reads as shape type 0.
    void ZeroContent(int k)
    {
        const int length = 2 * BigEndian(Shp, Offset(k) + 4);
        Shp.replace(Offset(k) + 8, length, QByteArray(length, '\0'));
    }
    // The points of record k (a polygon) zeroed, its header, box and counts intact.
    void ZeroPoints(int k)
    {
        const int bytes = 16 * LittleEndian(Shp, Offset(k) + 8 + 40);
        Shp.replace(VertexAt(k, 0), bytes, QByteArray(bytes, '\0'));
    }
    // The top byte of vertex v's y (its sign and the start of its exponent) set to byte: 0x24
    // turns 450000 into about 2e-134.
    void SetVertexYTopByte(int k, int v, char byte) { Shp[VertexAt(k, v) + 15] = byte; }

    // Writers' habits, each read whole. Every record's number in the .shp set to number(k):
    // writers number from 0, from where an extract began, or each record twice.
    void Renumber(const std::function<int(int k)> &number)
    {
        for (int k = 0; k < Records(); ++k)
            SetBigEndian(Shp, Offset(k), number(k));
    }
    // Every .shx length counting the record's 8-byte header too: 4 words more than the record's.
    void IndexLengthsWithHeader()
    {
        for (int k = 0; k < Records(); ++k)
            SetBigEndian(Shx, 100 + 8 * k + 4, BigEndian(Shx, 100 + 8 * k + 4) + 4);
    }
    // Record k rewritten at the end of the .shp as shapelib rewrites a record that grew: its index
    // entry sent there, its old place left as it was.
    void RewriteAtEnd(int k)
    {
        const QByteArray record = Shp.mid(Offset(k), 8 + 2 * BigEndian(Shx, 100 + 8 * k + 4));
        SetBigEndian(Shx, 100 + 8 * k, Shp.size() / 2);
        Shp.append(record);
        SetBigEndian(Shp, 24, Shp.size() / 2);
    }

    // Every record's box and the file's made to fit the points again, as a writer computes them:
    // a vertex moved far away then lies inside its record's box.
    void FitBoxes()
    {
        const double inf = std::numeric_limits<double>::infinity();
        double file[4] = {inf, inf, -inf, -inf};
        for (int k = 0; k < Records(); ++k) {
            const int content = Offset(k) + 8;
            if (LittleEndian(Shp, content) == 0)
                continue;
            double box[4] = {inf, inf, -inf, -inf};
            for (int v = 0; v < LittleEndian(Shp, content + 40); ++v) {
                box[0] = std::min(box[0], VertexX(k, v));
                box[1] = std::min(box[1], VertexY(k, v));
                box[2] = std::max(box[2], VertexX(k, v));
                box[3] = std::max(box[3], VertexY(k, v));
            }
            for (int i = 0; i < 4; ++i) {
                Shp.replace(content + 4 + 8 * i, 8, reinterpret_cast<const char *>(&box[i]), 8);
                file[i] = i < 2 ? std::min(file[i], box[i]) : std::max(file[i], box[i]);
            }
        }
        for (int i = 0; i < 4; ++i)
            Shp.replace(36 + 8 * i, 8, reinterpret_cast<const char *>(&file[i]), 8);
    }
    // Every record's box set empty (all zero), as some writers leave it.
    void EmptyBoxes()
    {
        for (int k = 0; k < Records(); ++k)
            Shp.replace(Offset(k) + 8 + 4, 32, QByteArray(32, '\0'));
    }
    // A numeric field without decimals added at the end of the .dbf, every record holding text
    // (right-aligned): a column no reader of the program uses.
    void AddNumericField(const QByteArray &name, int width, const QByteArray &text)
    {
        const int header = DbfHeader(), size = DbfRecordSize(), records = LittleEndian(Dbf, 4);
        int end = 32;
        while (end + 32 <= header && Dbf[end] != '\r')
            end += 32;
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, int(std::min<qsizetype>(name.size(), 10)), name.left(10));
        descriptor[11] = 'N';
        descriptor[16] = char(width);
        QByteArray dbf = Dbf.left(end) + descriptor + Dbf.mid(end, header - end);
        dbf[8] = char((header + 32) & 0xFF);
        dbf[9] = char((header + 32) >> 8);
        dbf[10] = char((size + width) & 0xFF);
        dbf[11] = char((size + width) >> 8);
        for (int r = 0; r < records; ++r)
            dbf += Dbf.mid(header + r * size, size) + text.rightJustified(width, ' ', true);
        dbf += Dbf.mid(header + records * size);
        Dbf = dbf;
    }

    // The .dbf's fields: name, place in the record (after the deletion flag) and width.
    struct TDbfField
    {
        QByteArray Name;
        char Type;
        int Offset;
        int Width;
    };
    std::vector<TDbfField> DbfFields() const
    {
        std::vector<TDbfField> fields;
        int offset = 1;
        for (int at = 32; at + 32 <= DbfHeader() && Dbf[at] != '\r'; at += 32) {
            const int width = quint8(Dbf[at + 16]);
            fields.push_back({Dbf.mid(at, 11).split('\0').first(), Dbf[at + 11], offset, width});
            offset += width;
        }
        return fields;
    }
    // The text of a field of record k as stored, and set (right-aligned as a number is written).
    QByteArray DbfText(int k, int field) const
    {
        const TDbfField f = DbfFields().at(size_t(field));
        return Dbf.mid(DbfHeader() + k * DbfRecordSize() + f.Offset, f.Width);
    }
    void SetDbfText(int k, int field, const QByteArray &text)
    {
        const TDbfField f = DbfFields().at(size_t(field));
        Dbf.replace(DbfHeader() + k * DbfRecordSize() + f.Offset, f.Width, text.rightJustified(f.Width, ' ', true));
    }
    int DbfField(const char *name) const
    {
        const auto fields = DbfFields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        throw std::runtime_error("no such field");
    }
    // The first numeric field, and the first after it: the key and a cover of a map, the key and
    // a site factor of a result map.
    int NumericField(int nth) const
    {
        const auto fields = DbfFields();
        for (size_t i = 0; i < fields.size(); ++i)
            if ((fields[i].Type == 'N' || fields[i].Type == 'F') && nth-- == 0)
                return int(i);
        throw std::runtime_error("no such field");
    }
    // The last character of a number in record k replaced by another, as a stray byte does ("1x"
    // for 10).
    void StrayByte(int k, int field, char stray)
    {
        QByteArray text = DbfText(k, field);
        text[text.size() - 1] = stray;
        SetDbfText(k, field, text);
    }

    // Vertex v of record k (a polygon), counted from 0 over its parts.
    int VertexAt(int k, int v) const
    {
        const int content = Offset(k) + 8;
        return content + 44 + 4 * LittleEndian(Shp, content + 36) + 16 * v;
    }
    void SetVertex(int k, int v, double x, double y)
    {
        Shp.replace(VertexAt(k, v), 8, reinterpret_cast<const char *>(&x), 8);
        Shp.replace(VertexAt(k, v) + 8, 8, reinterpret_cast<const char *>(&y), 8);
    }
    double VertexX(int k, int v) const { return Double(Shp, VertexAt(k, v)); }
    double VertexY(int k, int v) const { return Double(Shp, VertexAt(k, v) + 8); }

    static double Double(const QByteArray &b, int at)
    {
        double v = 0;
        std::memcpy(&v, b.constData() + at, 8);
        return v;
    }
    static int BigEndian(const QByteArray &b, int at)
    {
        return int(quint8(b[at]) << 24 | quint8(b[at + 1]) << 16 | quint8(b[at + 2]) << 8 | quint8(b[at + 3]));
    }
    static int LittleEndian(const QByteArray &b, int at)
    {
        return int(quint8(b[at + 3]) << 24 | quint8(b[at + 2]) << 16 | quint8(b[at + 1]) << 8 | quint8(b[at]));
    }
    static void SetBigEndian(QByteArray &b, int at, int v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(quint32(v) >> (24 - 8 * i));
    }
    static void SetLittleEndian(QByteArray &b, int at, int v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(quint32(v) >> (8 * i));
    }
};

// One way of damaging a set at record k, as the sweeps over damaged copies go through them.
struct TDamageKind
{
    const char *Name;
    std::function<void(TShapefileBytes &, int k)> Apply;
    // The records the damage reaches, when they are not k alone (of so many records).
    std::function<std::vector<int>(int k, int records)> Reaches = nullptr;

    std::vector<int> Damaged(int k, int records) const { return Reaches ? Reaches(k, records) : std::vector<int>{k}; }
    int FirstDamaged(int k, int records) const
    {
        const std::vector<int> damaged = Damaged(k, records);
        return *std::min_element(damaged.begin(), damaged.end());
    }
};

// The record whose .shx entry record k's entry is sent to or swapped with: the next one, for the
// last the one before.
inline int Neighbour(int k, int records)
{
    return k + 1 < records ? k + 1 : k - 1;
}

// Every file of the set cut at the record boundary, plainly and with the header made to fit, and
// the record's part count, point count and place in the .shx made not to fit.
inline const std::vector<TDamageKind> &DamageKinds()
{
    static const std::vector<TDamageKind> kinds = {
        {"the .shp cut", [](TShapefileBytes &s, int k) { s.CutShp(k); }},
        {"the .shp cut, its header made to fit", [](TShapefileBytes &s, int k) { s.CutShp(k, true); }},
        {"the .shx cut", [](TShapefileBytes &s, int k) { s.CutShx(k); }},
        {"the .shx cut, its header made to fit", [](TShapefileBytes &s, int k) { s.CutShx(k, true); }},
        {"the .dbf cut", [](TShapefileBytes &s, int k) { s.CutDbf(k); }},
        {"the .dbf cut, its header made to fit", [](TShapefileBytes &s, int k) { s.CutDbf(k, true); }},
        {"the .shx and the .dbf cut, their headers made to fit",
         [](TShapefileBytes &s, int k) {
             s.CutShx(k, true);
             s.CutDbf(k, true);
         }},
        {"a part count beyond the record", [](TShapefileBytes &s, int k) { s.SetParts(k, [](int, int p) { return p + 5; }); }},
        {"no parts", [](TShapefileBytes &s, int k) { s.SetParts(k, [](int, int) { return 0; }); }},
        {"a point count beyond the record", [](TShapefileBytes &s, int k) { s.SetPoints(k, [](int, int p) { return p + 1000; }); }},
        {"a point count short of the record", [](TShapefileBytes &s, int k) { s.SetPoints(k, [](int, int p) { return p - 1; }); }},
        {"a .shx offset past the end of the .shp", [](TShapefileBytes &s, int k) { s.IndexPastTheEnd(k); }},
        {"the record zeroed", [](TShapefileBytes &s, int k) { s.ZeroRecord(k); }},
        {"the .shx entry at the next record", [](TShapefileBytes &s, int k) { s.IndexAt(k, Neighbour(k, s.Records())); }},
        {"the .shx entry swapped with the next one",
         [](TShapefileBytes &s, int k) { s.SwapIndex(k, Neighbour(k, s.Records())); },
         [](int k, int records) { return std::vector<int>{k, Neighbour(k, records)}; }},
        {"the key's last digit a stray character", [](TShapefileBytes &s, int k) { s.StrayByte(k, s.NumericField(0), 'x'); }},
        {"the next number's last digit a stray byte",
         [](TShapefileBytes &s, int k) { s.StrayByte(k, s.NumericField(1), '\x01'); }},
        {"a vertex far outside the national grid",
         [](TShapefileBytes &s, int k) { s.SetVertex(k, 1, s.VertexX(k, 1) * 10, s.VertexY(k, 1)); }},
    };
    return kinds;
}

// A field of a .dbf as WriteRawSet writes it: its name (bytes in the set's code page), dBase type
// ('N', 'F', 'C', 'D'), width and decimals.
struct TRawField
{
    QByteArray Name;
    char Type;
    int Width;
    int Decimals = 0;
};

// A polygon shapefile set at base written with shapelib, as another program writes one: record k
// a square of side 100 at (150000 + 200 k, 450000), texts[k] its .dbf values as they are to stand
// in the file (numbers right-aligned as dBase writes them); codePage, when given, in the .cpg;
// prj, when given, as the .prj.
inline void WriteRawSet(const QString &base, const std::vector<TRawField> &fields,
                        const std::vector<std::vector<QByteArray>> &texts, const char *codePage = nullptr,
                        const QByteArray &prj = QByteArray())
{
    const QByteArray name = QFile::encodeName(base);
    SHPHandle shp = SHPCreate(name.constData(), SHPT_POLYGON);
    DBFHandle dbf = codePage ? DBFCreateEx(name.constData(), codePage) : DBFCreate(name.constData());
    if (!shp || !dbf)
        throw std::runtime_error("cannot create the set");
    for (const TRawField &f : fields)
        if (DBFAddNativeFieldType(dbf, f.Name.constData(), f.Type, f.Width, f.Decimals) < 0)
            throw std::runtime_error("cannot add a field");
    for (size_t k = 0; k < texts.size(); ++k) {
        const double x0 = 150000 + 200.0 * double(k), y0 = 450000;
        const double x[] = {x0, x0, x0 + 100, x0 + 100, x0}, y[] = {y0, y0 + 100, y0 + 100, y0, y0};
        SHPObject *square = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
        SHPWriteObject(shp, -1, square);
        SHPDestroyObject(square);
        for (size_t j = 0; j < fields.size(); ++j) {
            const bool number = fields[j].Type == 'N' || fields[j].Type == 'F';
            QByteArray text = texts[k].at(j);
            if (number)
                text = text.rightJustified(fields[j].Width, ' ', true);
            DBFWriteAttributeDirectly(dbf, int(k), int(j), text.data());
        }
    }
    SHPClose(shp);
    DBFClose(dbf);
    if (!prj.isEmpty()) {
        QFile file(base + QStringLiteral(".prj"));
        if (!file.open(QIODevice::WriteOnly) || file.write(prj) != prj.size())
            throw std::runtime_error("cannot write the .prj");
    }
}

} // namespace ShapefileDamage
