#include "ShapefileRaw.h"

#include "KorvalenError.h"
#include "NumberFormat.h"
#include "VectorFile.h"

#include <QDate>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string_view>

namespace {

constexpr qint64 HeaderSize = 100; // of the .shp and the .shx
constexpr qint32 FileCode = 9994;
constexpr int IndexRecordSize = 8;
// Of a record: its number and length (8 bytes), shape type (4) and box (32).
constexpr int RecordHeadSize = 44;

qint32 BigEndian32(const QByteArray &bytes, int at)
{
    return qFromBigEndian<qint32>(bytes.constData() + at);
}

qint32 LittleEndian32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

double LittleEndianDouble(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<double>(bytes.constData() + at);
}

// A length the files state in 16-bit words, in bytes.
qint64 WordsToBytes(qint32 words)
{
    return 2 * qint64(quint32(words));
}

// A file of the set beside the .shp, its extension in lower or upper case as shapelib and GDAL
// find it.
QString Companion(const QString &base, const char *extension)
{
    for (const QString &ext : {QString::fromLatin1(extension), QString::fromLatin1(extension).toUpper()}) {
        const QString path = base + QLatin1Char('.') + ext;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString Shorter(const QString &name, qint64 size, qint64 stated)
{
    return QStringLiteral("'%1' is korter dan zijn kop aangeeft (%2 van de %3 bytes)")
        .arg(name, QString::number(size), QString::number(stated));
}

// shapelib says what goes wrong on stderr; the program says it itself, from what it checks.
SAHooks QuietHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = [](const char *) {};
    return hooks;
}

// Shape types whose records hold parts and points: polyline and polygon, plain, with Z and with M.
bool HasParts(int type)
{
    return type == SHPT_ARC || type == SHPT_POLYGON || type == SHPT_ARCZ || type == SHPT_POLYGONZ
           || type == SHPT_ARCM || type == SHPT_POLYGONM;
}

bool IsMultiPoint(int type)
{
    return type == SHPT_MULTIPOINT || type == SHPT_MULTIPOINTZ || type == SHPT_MULTIPOINTM;
}

bool IsPoint(int type)
{
    return type == SHPT_POINT || type == SHPT_POINTZ || type == SHPT_POINTM;
}

// Whether a record of this type states a box after its shape type.
bool HasBox(int type)
{
    return HasParts(type) || IsMultiPoint(type) || type == SHPT_MULTIPATCH;
}

// Whether a record of this type holding these points (after its type, box and counts: fixed
// bytes) has this content length: the points' x and y, with Z their z range and values and
// optionally m, with M optionally m.
bool FitsLength(int type, qint64 fixed, qint64 points, qint64 length)
{
    const qint64 xy = fixed + 16 * points;
    const qint64 extra = 16 + 8 * points; // a range and one value per point
    switch (type) {
    case SHPT_ARCZ:
    case SHPT_POLYGONZ:
    case SHPT_MULTIPOINTZ:
        return length == xy + extra || length == xy + 2 * extra;
    case SHPT_ARCM:
    case SHPT_POLYGONM:
    case SHPT_MULTIPOINTM:
        return length == xy || length == xy + extra;
    default:
        return length == xy;
    }
}

bool PointLengthFits(int type, qint64 length)
{
    switch (type) {
    case SHPT_POINTZ:
        return length == 28 || length == 36; // x, y, z and optionally m
    case SHPT_POINTM:
        return length == 28;
    default:
        return length == 20;
    }
}

QString Box(const double *box)
{
    using NumberFormat::FormatShort;
    return QStringLiteral("x van %1 tot %2, y van %3 tot %4")
        .arg(FormatShort(box[0]), FormatShort(box[2]), FormatShort(box[1]), FormatShort(box[3]));
}

bool AllZero(const double *box)
{
    return box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0;
}

// Whether (x, y) lies in the box, tolerance round it; false for NaN.
bool InBox(double x, double y, const double *box, double tolerance)
{
    return x >= box[0] - tolerance && x <= box[2] + tolerance && y >= box[1] - tolerance && y <= box[3] + tolerance;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digits(std::string_view text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Whether a .dbf text of a field of this kind is a value as dBase writes it, or blank. Numbers
// are right-aligned with spaces; some writers pad with NULs after the value, none before it. A
// number field filled with asterisks over its whole width is the empty value shapelib and GDAL
// write (dBase's mark of a number too wide for its field); one asterisk among spaces or digits
// is none.
bool WholeValue(const QByteArray &stored, TShapefileRaw::TKind kind, int decimals, bool floating)
{
    if (kind != TShapefileRaw::TKind::Date && stored.count('*') == stored.size())
        return true;
    int from = 0, to = stored.size();
    while (to > from && (stored[to - 1] == ' ' || stored[to - 1] == '\0'))
        --to;
    while (from < to && stored[from] == ' ')
        ++from;
    const std::string_view text(stored.constData() + from, size_t(to - from));
    if (text.empty())
        return true;
    if (kind == TShapefileRaw::TKind::Date) {
        if (text == "00000000") // the empty date some writers write
            return true;
        if (text.size() == 8 && AllDigits(text))
            return QDate(Digits(text.substr(0, 4)), Digits(text.substr(4, 2)), Digits(text.substr(6, 2))).isValid();
        // Some writers give a date field room for "yyyy-mm-dd" or "yyyy/mm/dd", which GDAL reads too.
        return text.size() == 10 && (text[4] == '-' || text[4] == '/') && text[7] == text[4]
               && AllDigits(text.substr(0, 4)) && AllDigits(text.substr(5, 2)) && AllDigits(text.substr(8, 2))
               && QDate(Digits(text.substr(0, 4)), Digits(text.substr(5, 2)), Digits(text.substr(8, 2))).isValid();
    }
    size_t at = 0;
    const auto run = [&text, &at] {
        const size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - start;
    };
    if (text[at] == '+' || text[at] == '-')
        ++at;
    size_t digits = run();
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t fraction = run();
        if (int(fraction) > decimals && !floating)
            return false;
        digits += fraction;
    }
    if (digits == 0)
        return false;
    if (floating && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (run() == 0)
            return false;
    }
    return at == text.size();
}

// A value's text from the file as the user can read it: without its padding, its bytes as
// Latin-1 (a .dbf holds no other numbers or dates), control characters and NUL shown as the
// replacement character.
QString ShownText(const QByteArray &stored)
{
    int from = 0, to = stored.size();
    while (to > from && (stored[to - 1] == ' ' || stored[to - 1] == '\0'))
        --to;
    while (from < to && stored[from] == ' ')
        ++from;
    QString text = QString::fromLatin1(stored.constData() + from, to - from);
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(QChar::ReplacementCharacter);
    return text;
}

struct TShapeDeleter
{
    void operator()(SHPObject *shape) const { SHPDestroyObject(shape); }
};
using TShape = std::unique_ptr<SHPObject, TShapeDeleter>;

} // namespace

TShapefileRaw::TShapefileRaw(const QString &path)
    : TShapefileRaw(path, true)
{
}

TShapefileRaw::TShapefileRaw(const QString &path, bool throwing)
    : FPath(path)
    , FShpFile(path)
{
    Read();
    if (throwing && !FSetFault.isEmpty())
        throw EKorvalenError(DamagedVectorFileText(path, FSetFault));
}

TShapefileRaw::~TShapefileRaw()
{
    if (FShp)
        SHPClose(FShp);
    if (FDbf)
        DBFClose(FDbf);
}

QString TShapefileRaw::WrittenSetFault(const QString &path)
{
    TShapefileRaw raw(path, false);
    if (!raw.FSetFault.isEmpty())
        return raw.FSetFault;
    if (!raw.Valid())
        return QStringLiteral("'%1' kan niet als shapefile worden gelezen").arg(QFileInfo(path).fileName());
    for (int i = 0; i < raw.RecordCount(); ++i) {
        const QString fault = raw.RecordFault(i);
        if (!fault.isEmpty())
            return QStringLiteral("de geometrie van record %1 kan niet worden gelezen (%2)").arg(i + 1).arg(fault);
    }
    return QString();
}

void TShapefileRaw::Read()
{
    const QFileInfo info(FPath);
    FShpName = info.fileName();
    const QString base = info.suffix().isEmpty() ? FPath : FPath.left(FPath.size() - info.suffix().size() - 1);
    const QString shxPath = Companion(base, "shx");
    QFile shx(shxPath);
    if (shxPath.isEmpty() || !FShpFile.open(QIODevice::ReadOnly) || !shx.open(QIODevice::ReadOnly))
        return;
    const QByteArray shpHead = FShpFile.read(HeaderSize);
    const QByteArray shxHead = shx.read(HeaderSize);
    if (shpHead.size() < HeaderSize || shxHead.size() < HeaderSize || BigEndian32(shpHead, 0) != FileCode
        || BigEndian32(shxHead, 0) != FileCode)
        return;
    FShxName = QFileInfo(shxPath).fileName();
    const qint64 shxStated = WordsToBytes(BigEndian32(shxHead, 24));
    const qint64 shpStated = WordsToBytes(BigEndian32(shpHead, 24));
    if (shxStated < HeaderSize)
        return;
    FShpSize = FShpFile.size();
    // The records' headers are read one by one all over the file: mapped, that costs no reads.
    FShpMap = FShpSize > 0 ? FShpFile.map(0, FShpSize) : nullptr;
    FShapeType = LittleEndian32(shpHead, 32);
    for (int k = 0; k < 4; ++k)
        FFileBox[k] = LittleEndianDouble(shpHead, 36 + 8 * k);

    const qint64 shxSize = shx.size();
    if (shxSize < shxStated) {
        FSetFault = Shorter(FShxName, shxSize, shxStated)
                    + QStringLiteral("; vanaf record %1 ontbreekt de index")
                          .arg((std::max(shxSize, HeaderSize) - HeaderSize) / IndexRecordSize + 1);
        return;
    }
    shx.close();

    SAHooks hooks = QuietHooks();
    FShp = SHPOpenLL(QFile::encodeName(FPath).constData(), "rb", &hooks);
    if (!FShp)
        return;
    SHPSetFastModeReadObject(FShp, 1); // one shape at a time, without allocating each
    FRecords = FShp->nRecords;

    if (FShpSize < shpStated) {
        FSetFault = Shorter(FShpName, FShpSize, shpStated);
        for (int i = 0; i < FRecords; ++i)
            if (Offset(i) + 8 + IndexLength(i) > FShpSize) {
                FSetFault += QStringLiteral("; vanaf record %1 ontbreken de vlakken").arg(i + 1);
                break;
            }
        return;
    }

    const QString dbfPath = Companion(base, "dbf");
    QFile dbf(dbfPath);
    if (!dbfPath.isEmpty() && dbf.open(QIODevice::ReadOnly)) {
        const QByteArray head = dbf.read(32);
        const qint64 records = head.size() == 32 ? qint64(quint32(LittleEndian32(head, 4))) : -1;
        const int headerSize = head.size() == 32 ? qFromLittleEndian<quint16>(head.constData() + 8) : 0;
        const int recordSize = head.size() == 32 ? qFromLittleEndian<quint16>(head.constData() + 10) : 0;
        // A header that makes no sense is GDAL's to refuse.
        if (records >= 0 && headerSize >= 32 && recordSize >= 1) {
            const QString dbfName = QFileInfo(dbfPath).fileName();
            const qint64 needed = headerSize + records * recordSize;
            if (dbf.size() < needed) {
                FSetFault = Shorter(dbfName, dbf.size(), needed)
                            + QStringLiteral("; vanaf record %1 ontbreken de attributen")
                                  .arg((std::max<qint64>(dbf.size(), headerSize) - headerSize) / recordSize + 1);
                return;
            }
            if (records != FRecords) {
                FSetFault = QStringLiteral("'%1' telt %2 records en '%3' %4; vanaf record %5 ontbreken ze in '%6'")
                                .arg(FShxName, QString::number(FRecords), dbfName, QString::number(records),
                                     QString::number(std::min<qint64>(records, FRecords) + 1),
                                     records < FRecords ? dbfName : FShxName);
                return;
            }
            FDbf = DBFOpenLL(QFile::encodeName(FPath).constData(), "rb", &hooks);
            FFieldCount = FDbf ? DBFGetFieldCount(FDbf) : 0;
        }
    }

    // A .shx cut short together with its header: the records after its last one are still in
    // the .shp, one after another, numbered on.
    ReadHeads();
    qint64 end = HeaderSize;
    int last = 0; // the highest number of a record the .shx indexes
    for (int i = 0; i < FRecords; ++i) {
        end = std::max(end, End(i));
        last = std::max(last, FHeads[size_t(i)].Number);
    }
    if (end + 12 <= FShpSize) {
        const QByteArray next = ShpBytes(end, 12);
        const int number = next.size() == 12 ? BigEndian32(next, 0) : 0;
        const qint64 length = next.size() == 12 ? WordsToBytes(BigEndian32(next, 4)) : 0;
        const int type = next.size() == 12 ? LittleEndian32(next, 8) : -1;
        const bool numberedOn = FConsecutive ? number == FStart + FRecords : number >= last;
        if (numberedOn && length >= 4 && end + 8 + length <= FShpSize && (type == FShapeType || type == SHPT_NULL)) {
            FSetFault = QStringLiteral("'%1' bevat meer records dan '%2' aangeeft; vanaf record %3 ontbreken ze in de index")
                            .arg(FShpName, FShxName, QString::number(FRecords + 1));
            return;
        }
    }
    FTolerance = StatesDegrees() ? 1e-8 : 1e-3;
    FValid = true;
}

QByteArray TShapefileRaw::ShpBytes(qint64 offset, qint64 length)
{
    length = std::max<qint64>(0, std::min(length, FShpSize - offset));
    if (FShpMap)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(FShpMap) + offset, int(length));
    return FShpFile.seek(offset) ? FShpFile.read(length) : QByteArray();
}

qint64 TShapefileRaw::Offset(int i) const
{
    return qint64(FShp->panRecOffset[i]);
}

qint64 TShapefileRaw::IndexLength(int i) const
{
    return qint64(FShp->panRecSize[i]);
}

void TShapefileRaw::ReadHeads()
{
    FHeads.assign(size_t(FRecords), TRecordHead());
    bool anyBox = false, allEmpty = true;
    for (int i = 0; i < FRecords; ++i) {
        TRecordHead &head = FHeads[size_t(i)];
        const qint64 offset = Offset(i);
        if (offset < HeaderSize || offset + 8 > FShpSize)
            continue;
        const QByteArray bytes = ShpBytes(offset, RecordHeadSize);
        if (bytes.size() < 8)
            continue;
        head.Inside = true;
        head.Number = BigEndian32(bytes, 0);
        head.Length = WordsToBytes(BigEndian32(bytes, 4));
        if (bytes.size() >= 12 && head.Length >= 4)
            head.Type = LittleEndian32(bytes, 8);
        if (HasBox(head.Type) && bytes.size() == RecordHeadSize && head.Length >= RecordHeadSize - 8) {
            head.HasBox = true;
            for (int k = 0; k < 4; ++k)
                head.Box[k] = LittleEndianDouble(bytes, 12 + 8 * k);
            anyBox = true;
            allEmpty = allEmpty && AllZero(head.Box);
        }
    }
    FBoxes = !(anyBox && allEmpty);

    // The numbering the file follows when it numbers its records one after another (from 1, or
    // from any start): the start most entries agree on.
    std::map<qint64, int> starts;
    for (int i = 0; i < FRecords; ++i)
        if (FHeads[size_t(i)].Inside)
            ++starts[qint64(FHeads[size_t(i)].Number) - i];
    const auto common = std::max_element(starts.begin(), starts.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    FConsecutive = common != starts.end() && 2 * common->second > FRecords;
    FStart = FConsecutive ? common->first : 0;

    // Each entry's record by its place among the records of the .shp, and the entries that share
    // a place: the one whose number the record there bears, else the one that fits there (right
    // after the record before it, or right before the next), has it; the others point at a record
    // not theirs.
    std::vector<int> order(static_cast<size_t>(FRecords));
    for (int i = 0; i < FRecords; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return Offset(a) < Offset(b); });
    FRank.assign(size_t(FRecords), 0);
    FDuplicate.assign(size_t(FRecords), 0);
    int rank = 0;
    for (size_t k = 0; k < order.size();) {
        size_t last = k;
        while (last + 1 < order.size() && Offset(order[last + 1]) == Offset(order[k]))
            ++last;
        ++rank;
        int owner = -1;
        for (size_t j = k; j <= last && FConsecutive && owner < 0; ++j)
            if (FHeads[size_t(order[j])].Number == FStart + order[j])
                owner = order[j];
        for (size_t j = k; j <= last && owner < 0; ++j)
            if (Contiguous(order[j]))
                owner = order[j];
        if (owner < 0)
            owner = order[k];
        for (size_t j = k; j <= last; ++j) {
            FRank[size_t(order[j])] = rank;
            FDuplicate[size_t(order[j])] = order[j] != owner;
        }
        k = last + 1;
    }
}

qint64 TShapefileRaw::ContentLength(int i) const
{
    const TRecordHead &head = FHeads[size_t(i)];
    if (head.Inside && head.Length + 8 == IndexLength(i))
        return head.Length;
    return IndexLength(i);
}

qint64 TShapefileRaw::End(int i) const
{
    return Offset(i) + 8 + ContentLength(i);
}

bool TShapefileRaw::Contiguous(int i) const
{
    if (i == 0 ? Offset(i) == HeaderSize : Offset(i) == End(i - 1))
        return true;
    return i + 1 < FRecords && End(i) == Offset(i + 1);
}

bool TShapefileRaw::Misdirected(int i) const
{
    // Neither the place nor the number proves anything alone: writers number records from any
    // start or twice each, and rewrite a record that grew at the end of the file. An entry is
    // misdirected where both leave the file's own order (as two swapped entries do), or where it
    // shares its place with another.
    if (FDuplicate[size_t(i)])
        return true;
    const bool placed = (i == 0 || Offset(i - 1) < Offset(i)) && (i + 1 == FRecords || Offset(i) < Offset(i + 1));
    if (placed || Contiguous(i))
        return false;
    const int number = FHeads[size_t(i)].Number;
    const bool numbered = (i == 0 || FHeads[size_t(i - 1)].Number <= number)
                          && (i + 1 == FRecords || number <= FHeads[size_t(i + 1)].Number);
    return !numbered;
}

QString TShapefileRaw::RecordFault(int i)
{
    if (!FValid || i < 0 || i >= FRecords)
        return QString();
    if (i == FLastRecord)
        return FLastFault;
    FLastRecord = i;
    FLastNull = false;
    FLastFault.clear();

    const TRecordHead &head = FHeads[size_t(i)];
    const QString outside = QStringLiteral("'%1' wijst naar een plaats buiten '%2'").arg(FShxName, FShpName);
    if (!head.Inside)
        return FLastFault = outside;
    const qint64 length = head.Length;
    if (length != IndexLength(i) && length + 8 != IndexLength(i))
        return FLastFault = QStringLiteral("het record in '%1' is %2 bytes lang, '%3' geeft %4 bytes op")
                                .arg(FShpName, QString::number(length), FShxName, QString::number(IndexLength(i)));
    if (Offset(i) + 8 + length > FShpSize)
        return FLastFault = outside;
    if (Misdirected(i))
        return FLastFault = QStringLiteral("'%1' wijst naar record %2 in '%3'")
                                .arg(FShxName, QString::number(FRank[size_t(i)]), FShpName);
    if (head.Type < 0)
        return FLastFault = QStringLiteral("het record is te kort voor een vorm (%1 bytes)").arg(length);
    if (head.Type == SHPT_NULL) {
        // A null shape is its type alone: a longer record of type 0 is one that was zeroed.
        if (length != 4)
            return FLastFault = QStringLiteral("het record heeft vormtype 0 (geen vorm), maar is %1 bytes lang in plaats "
                                               "van 4")
                                    .arg(length);
        FLastNull = true;
        return FLastFault;
    }
    if (head.Type != FShapeType)
        return FLastFault = QStringLiteral("het record heeft vormtype %1 in een bestand van vormtype %2")
                                .arg(QString::number(head.Type), QString::number(FShapeType));
    return FLastFault = GeometryFault(i, head, length);
}

QString TShapefileRaw::GeometryFault(int i, const TRecordHead &head, qint64 length)
{
    const int type = head.Type;
    const qint64 content = Offset(i) + 8;
    if (HasParts(type) || IsMultiPoint(type)) {
        const qint64 fixed = HasParts(type) ? 44 : 40;
        if (length < fixed)
            return QStringLiteral("het record is te kort voor een vorm met punten (%1 bytes)").arg(length);
        const QByteArray counts = ShpBytes(content + 36, HasParts(type) ? 8 : 4);
        if (counts.size() != (HasParts(type) ? 8 : 4))
            return QStringLiteral("'%1' kan niet worden gelezen").arg(FShpName);
        const qint64 parts = HasParts(type) ? LittleEndian32(counts, 0) : 0;
        const qint64 points = LittleEndian32(counts, HasParts(type) ? 4 : 0);
        if (HasParts(type) && parts < 1)
            return QStringLiteral("de vorm heeft %1 delen").arg(parts);
        if (points < 1)
            return QStringLiteral("de vorm heeft %1 punten").arg(points);
        if (!FitsLength(type, fixed + 4 * parts, points, length))
            return HasParts(type) ? QStringLiteral("%1 delen en %2 punten passen niet in de %3 bytes van het record")
                                        .arg(QString::number(parts), QString::number(points), QString::number(length))
                                  : QStringLiteral("%1 punten passen niet in de %2 bytes van het record")
                                        .arg(QString::number(points), QString::number(length));
    } else if (IsPoint(type) && !PointLengthFits(type, length)) {
        return QStringLiteral("het record is %1 bytes lang, wat niet past bij een punt").arg(length);
    }
    const TShape shape(SHPReadObject(FShp, i));
    if (!shape)
        return QStringLiteral("de vorm kan niet worden gelezen");
    return PointFault(shape->padfX, shape->padfY, shape->nVertices, head);
}

QString TShapefileRaw::PointFault(const double *x, const double *y, int count, const TRecordHead &head) const
{
    using NumberFormat::FormatShort;
    // A shape whose points were zeroed lies at (0, 0) as a whole: no polygon or line of a map does.
    if ((HasParts(head.Type) || IsMultiPoint(head.Type)) && count > 0 && std::all_of(x, x + count, [](double v) { return v == 0; })
        && std::all_of(y, y + count, [](double v) { return v == 0; }))
        return QStringLiteral("alle %1 punten van de vorm liggen op (0, 0)").arg(count);
    // Each point inside the box its record states, and that box inside the file's. A point has no
    // box of its own: it lies inside the file's. So do the points of a file whose records all
    // state an empty box.
    const bool fileBox = !AllZero(FFileBox);
    const bool ownBox = head.HasBox && FBoxes;
    const double *box = ownBox ? head.Box : FFileBox;
    if (ownBox || fileBox)
        for (int k = 0; k < count; ++k)
            if (!InBox(x[k], y[k], box, FTolerance))
                return QStringLiteral("punt %1 van de vorm (x = %2, y = %3) ligt buiten het vak dat %4 opgeeft (%5)")
                    .arg(QString::number(k + 1), FormatShort(x[k]), FormatShort(y[k]),
                         ownBox ? QStringLiteral("het record") : QStringLiteral("het bestand"), Box(box));
    if (ownBox && fileBox
        && !(InBox(head.Box[0], head.Box[1], FFileBox, FTolerance) && InBox(head.Box[2], head.Box[3], FFileBox, FTolerance)))
        return QStringLiteral("het vak van het record (%1) ligt buiten dat van het bestand (%2)")
            .arg(Box(head.Box), Box(FFileBox));
    return QString();
}

bool TShapefileRaw::IsNullShape(int i)
{
    return FValid && i >= 0 && i < FRecords && RecordFault(i).isEmpty() && FLastNull;
}

bool TShapefileRaw::StatesDegrees() const
{
    return !AllZero(FFileBox) && std::fabs(FFileBox[0]) <= 180 && std::fabs(FFileBox[2]) <= 180
           && std::fabs(FFileBox[1]) <= 90 && std::fabs(FFileBox[3]) <= 90;
}

bool TShapefileRaw::FirstPoint(double &x, double &y)
{
    for (int i = 0; FValid && i < FRecords; ++i) {
        const TShape shape(SHPReadObject(FShp, i));
        if (shape && shape->nVertices > 0) {
            x = shape->padfX[0];
            y = shape->padfY[0];
            return true;
        }
    }
    return false;
}

int TShapefileRaw::DeletedRecords()
{
    if (FDeleted >= 0)
        return FDeleted;
    FDeleted = 0;
    for (int i = 0; FDbf && i < DBFGetRecordCount(FDbf); ++i)
        if (DBFIsRecordDeleted(FDbf, i))
            ++FDeleted;
    return FDeleted;
}

TShapefileRaw::TKind TShapefileRaw::FieldKind(int field) const
{
    if (!FDbf || field < 0 || field >= FFieldCount)
        return TKind::Text;
    switch (DBFGetNativeFieldType(FDbf, field)) {
    case 'N':
    case 'F':
        return FDbf->panFieldDecimals[field] > 0 ? TKind::Number : TKind::Integer;
    case 'D':
        return TKind::Date;
    default:
        return TKind::Text;
    }
}

std::optional<QString> TShapefileRaw::DamagedValue(int i, int field)
{
    const TKind kind = FieldKind(field);
    if (kind == TKind::Text || i < 0 || i >= DBFGetRecordCount(FDbf))
        return std::nullopt;
    const int offset = FDbf->panFieldOffset[field], width = FDbf->panFieldSize[field];
    const char *record = DBFReadTuple(FDbf, i);
    if (!record || offset < 1 || width < 1 || offset + width > FDbf->nRecordLength)
        return std::nullopt;
    const QByteArray stored(record + offset, width);
    if (WholeValue(stored, kind, FDbf->panFieldDecimals[field], DBFGetNativeFieldType(FDbf, field) == 'F'))
        return std::nullopt;
    return ShownText(stored);
}
