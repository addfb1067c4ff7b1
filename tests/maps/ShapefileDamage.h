#pragma once
// A shapefile set as bytes, to be damaged as files are in the field: cut short at a record
// boundary (with or without the header made to fit), or with a record whose counts or place do
// not fit. Records are counted from 0 here, as the files store them.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ShapefileDamage {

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
};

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
    };
    return kinds;
}

} // namespace ShapefileDamage
