#include "ShapefileIndex.h"

#include "KorvalenError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 HeaderSize = 100; // of the .shp and the .shx
constexpr qint32 FileCode = 9994;
constexpr int IndexRecordSize = 8;
// Of a record: its number and length (8 bytes), shape type (4), box (32), part and point count.
constexpr int RecordHeadSize = 52;

qint32 BigEndian32(const QByteArray &bytes, int at)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return qint32(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]));
}

qint32 LittleEndian32(const QByteArray &bytes, int at)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return qint32(quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | quint32(b[0]));
}

int LittleEndian16(const QByteArray &bytes, int at)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return int(b[1]) << 8 | int(b[0]);
}

// A file of the set beside the .shp, its extension in lower or upper case as GDAL finds it.
QString Companion(const QString &base, const char *extension)
{
    for (const QString &ext : {QString::fromLatin1(extension), QString::fromLatin1(extension).toUpper()}) {
        const QString path = base + QLatin1Char('.') + ext;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

[[noreturn]] void Damaged(const QString &path, const QString &why)
{
    throw EKorvalenError(QStringLiteral("Het GIS-bestand '%1' is beschadigd: %2.").arg(QDir::toNativeSeparators(path), why));
}

QString Shorter(const QString &name, qint64 size, qint64 stated)
{
    return QStringLiteral("'%1' is korter dan zijn kop aangeeft (%2 van de %3 bytes)")
        .arg(name, QString::number(size), QString::number(stated));
}

// Shape types whose records hold parts and points: polyline and polygon, plain, with Z and with M.
bool HasParts(int type)
{
    return type == 3 || type == 5 || type == 13 || type == 15 || type == 23 || type == 25;
}

// Whether a record of this type with these counts has this content length: the points' x and y,
// with Z their z range and values and optionally m, with M optionally m.
bool FitsLength(int type, qint64 parts, qint64 points, qint64 length)
{
    const qint64 xy = 44 + 4 * parts + 16 * points;
    const qint64 extra = 16 + 8 * points; // a range and one value per point
    switch (type) {
    case 13:
    case 15:
        return length == xy + extra || length == xy + 2 * extra;
    case 23:
    case 25:
        return length == xy || length == xy + extra;
    default:
        return length == xy;
    }
}

} // namespace

TShapefileIndex::TShapefileIndex(const QString &path)
    : FShp(path)
{
    const QFileInfo info(path);
    FShpName = info.fileName();
    const QString base = info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
    const QString shxPath = Companion(base, "shx");
    QFile shx(shxPath);
    if (shxPath.isEmpty() || !FShp.open(QIODevice::ReadOnly) || !shx.open(QIODevice::ReadOnly))
        return;
    const QByteArray shpHead = FShp.read(HeaderSize);
    const QByteArray shxHead = shx.read(HeaderSize);
    if (shpHead.size() < HeaderSize || shxHead.size() < HeaderSize || BigEndian32(shpHead, 0) != FileCode
        || BigEndian32(shxHead, 0) != FileCode)
        return;
    const QString shxName = QFileInfo(shxPath).fileName();
    // Lengths are stated in 16-bit words.
    const qint64 shxStated = 2 * qint64(quint32(BigEndian32(shxHead, 24)));
    const qint64 shpStated = 2 * qint64(quint32(BigEndian32(shpHead, 24)));
    if (shxStated < HeaderSize)
        return;
    FShpSize = FShp.size();
    FShapeType = LittleEndian32(shpHead, 32);

    const qint64 shxSize = shx.size();
    if (shxSize < shxStated)
        Damaged(path, Shorter(shxName, shxSize, shxStated)
                          + QStringLiteral("; vanaf record %1 ontbreekt de index")
                                .arg((std::max(shxSize, HeaderSize) - HeaderSize) / IndexRecordSize + 1));
    FRecords = int(std::min<qint64>((shxStated - HeaderSize) / IndexRecordSize,
                                    std::numeric_limits<int>::max() / IndexRecordSize));
    FShx = shx.read(qint64(FRecords) * IndexRecordSize);
    if (FShx.size() != qint64(FRecords) * IndexRecordSize)
        Damaged(path, QStringLiteral("'%1' kan niet worden gelezen").arg(shxName));

    if (FShpSize < shpStated) {
        QString why = Shorter(FShpName, FShpSize, shpStated);
        for (int i = 0; i < FRecords; ++i)
            if (Offset(i) + 8 + Length(i) > FShpSize) {
                why += QStringLiteral("; vanaf record %1 ontbreken de vlakken").arg(i + 1);
                break;
            }
        Damaged(path, why);
    }

    const QString dbfPath = Companion(base, "dbf");
    QFile dbf(dbfPath);
    if (!dbfPath.isEmpty() && dbf.open(QIODevice::ReadOnly)) {
        const QByteArray head = dbf.read(32);
        const qint64 records = head.size() == 32 ? qint64(quint32(LittleEndian32(head, 4))) : -1;
        const int headerSize = head.size() == 32 ? LittleEndian16(head, 8) : 0;
        const int recordSize = head.size() == 32 ? LittleEndian16(head, 10) : 0;
        // A header GDAL cannot make sense of is GDAL's to refuse.
        if (records >= 0 && headerSize >= 32 && recordSize >= 1) {
            const QString dbfName = QFileInfo(dbfPath).fileName();
            const qint64 needed = headerSize + records * recordSize;
            if (dbf.size() < needed)
                Damaged(path, Shorter(dbfName, dbf.size(), needed)
                                  + QStringLiteral("; vanaf record %1 ontbreken de attributen")
                                        .arg((std::max<qint64>(dbf.size(), headerSize) - headerSize) / recordSize + 1));
            if (records != FRecords)
                Damaged(path, QStringLiteral("'%1' telt %2 records en '%3' %4; vanaf record %5 ontbreken ze in '%6'")
                                  .arg(shxName, QString::number(FRecords), dbfName, QString::number(records),
                                       QString::number(std::min<qint64>(records, FRecords) + 1),
                                       records < FRecords ? dbfName : shxName));
            FDbfPath = dbfPath;
            FDbfHeaderSize = headerSize;
            FDbfRecordSize = recordSize;
            ReadDbfFields(dbf);
        }
    }

    // A .shx cut short together with its header: the records after its last one are still in
    // the .shp, numbered on from it.
    qint64 end = HeaderSize;
    for (int i = 0; i < FRecords; ++i)
        end = std::max(end, Offset(i) + 8 + Length(i));
    if (end + 8 <= FShpSize && FShp.seek(end)) {
        const QByteArray next = FShp.read(8);
        if (next.size() == 8 && BigEndian32(next, 0) == FRecords + 1 && BigEndian32(next, 4) >= 2
            && end + 8 + 2 * qint64(BigEndian32(next, 4)) <= FShpSize)
            Damaged(path, QStringLiteral("'%1' bevat meer records dan '%2' aangeeft; vanaf record %3 ontbreken ze in de "
                                         "index")
                              .arg(FShpName, shxName, QString::number(FRecords + 1)));
    }
    FShxName = shxName;
    FValid = true;
}

qint64 TShapefileIndex::Offset(int i) const
{
    return 2 * qint64(quint32(BigEndian32(FShx, i * IndexRecordSize)));
}

qint64 TShapefileIndex::Length(int i) const
{
    return 2 * qint64(quint32(BigEndian32(FShx, i * IndexRecordSize + 4)));
}

QByteArray TShapefileIndex::Head(int i)
{
    if (!FShp.seek(Offset(i)))
        return QByteArray();
    return FShp.read(std::min<qint64>(8 + Length(i), RecordHeadSize));
}

QString TShapefileIndex::RecordFault(int i, bool *misplaced)
{
    return Fault(i, misplaced, nullptr);
}

QString TShapefileIndex::Fault(int i, bool *misplaced, int *shapeType)
{
    if (misplaced)
        *misplaced = false;
    if (shapeType)
        *shapeType = -1;
    if (!FValid || i < 0 || i >= FRecords)
        return QString();
    const qint64 offset = Offset(i), length = Length(i);
    if (offset < HeaderSize || offset + 8 + length > FShpSize)
        return QStringLiteral("'%1' wijst naar een plaats buiten '%2'").arg(FShxName, FShpName);
    const QByteArray head = Head(i);
    if (head.size() < 8)
        return QStringLiteral("'%1' kan niet worden gelezen").arg(FShpName);
    // The record there must be record i, as long as the index says. Two entries can then never
    // share a place: the record there has one number.
    const qint64 number = BigEndian32(head, 0);
    const qint64 stated = 2 * qint64(quint32(BigEndian32(head, 4)));
    if (number != i + 1 || stated != length) {
        if (misplaced)
            *misplaced = true;
        if (number >= 1 && number <= FRecords && number != i + 1)
            return QStringLiteral("'%1' wijst naar record %2 in '%3'").arg(FShxName, QString::number(number), FShpName);
        return QStringLiteral("het record in '%1' heeft nummer %2 en lengte %3 in plaats van nummer %4 en lengte %5")
            .arg(FShpName, QString::number(number), QString::number(stated), QString::number(i + 1),
                 QString::number(length));
    }
    if (head.size() < 12)
        return QStringLiteral("het record is te kort voor een vorm (%1 bytes)").arg(length);
    const int type = LittleEndian32(head, 8);
    if (shapeType)
        *shapeType = type;
    if (type == 0)
        return QString();
    if (type != FShapeType)
        return QStringLiteral("het record heeft vormtype %1 in een bestand van vormtype %2")
            .arg(QString::number(type), QString::number(FShapeType));
    if (!HasParts(type))
        return QString();
    if (head.size() < RecordHeadSize)
        return QStringLiteral("het record is te kort voor een vorm met delen (%1 bytes)").arg(length);
    const qint64 parts = LittleEndian32(head, 44), points = LittleEndian32(head, 48);
    if (parts < 1)
        return QStringLiteral("de vorm heeft %1 delen").arg(parts);
    if (points < 1)
        return QStringLiteral("de vorm heeft %1 punten").arg(points);
    if (!FitsLength(type, parts, points, length))
        return QStringLiteral("%1 delen en %2 punten passen niet in de %3 bytes van het record")
            .arg(QString::number(parts), QString::number(points), QString::number(length));
    return QString();
}

bool TShapefileIndex::IsNullShape(int i)
{
    // A zeroed record has shape type 0 as well: only a record that is where its index says, as
    // long as it says, is empty by design.
    if (!FValid || i < 0 || i >= FRecords)
        return false;
    int type = -1;
    return Fault(i, nullptr, &type).isEmpty() && type == 0;
}

int TShapefileIndex::DeletedRecords()
{
    if (FDeleted >= 0)
        return FDeleted;
    FDeleted = 0;
    if (!OpenDbf())
        return FDeleted;
    for (int i = 0; i < FRecords; ++i) {
        char flag = 0;
        if (!FDbf.seek(FDbfHeaderSize + qint64(i) * FDbfRecordSize) || !FDbf.getChar(&flag))
            break;
        if (flag == '*')
            ++FDeleted;
    }
    return FDeleted;
}

bool TShapefileIndex::OpenDbf()
{
    if (FDbf.isOpen())
        return true;
    if (FDbfPath.isEmpty())
        return false;
    FDbf.setFileName(FDbfPath);
    return FDbf.open(QIODevice::ReadOnly);
}

void TShapefileIndex::ReadDbfFields(QFile &dbf)
{
    // The field descriptors follow the 32 bytes of the file's header, 32 bytes each, up to the
    // byte 0x0D that ends them.
    if (!dbf.seek(32))
        return;
    const QByteArray descriptors = dbf.read(FDbfHeaderSize - 32);
    QVector<TDbfField> fields;
    int offset = 1; // after the deletion flag
    for (int at = 0; at + 32 <= descriptors.size() && descriptors[at] != '\r'; at += 32) {
        const int width = quint8(descriptors[at + 16]);
        fields.push_back({offset, width});
        offset += width;
    }
    // Fields that do not fill the record as the header states: not read as GDAL reads them.
    if (offset == FDbfRecordSize)
        FDbfFields = fields;
}

QList<QByteArray> TShapefileIndex::DbfTexts(int i)
{
    QList<QByteArray> texts;
    if (FDbfFields.isEmpty() || i < 0 || i >= FRecords || !OpenDbf())
        return texts;
    if (!FDbf.seek(FDbfHeaderSize + qint64(i) * FDbfRecordSize))
        return texts;
    const QByteArray record = FDbf.read(FDbfRecordSize);
    if (record.size() != FDbfRecordSize)
        return texts;
    for (const TDbfField &field : FDbfFields)
        texts << record.mid(field.Offset, field.Width);
    return texts;
}
