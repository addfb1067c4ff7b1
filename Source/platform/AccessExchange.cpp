/*
 * Parses the byte stream the Access reader sends back into a TAccessAnswer, refusing anything that
 * breaks the format. TCursor reads little-endian integers, doubles and length-prefixed UTF-8 from
 * the stream, throwing EBadAnswer when a read would pass the end. Parse checks the magic and
 * version, then takes tagged records until a failure or done record: either a table list or a
 * table header followed by rows. Value checks each cell against its column type. ParseAccessAnswer
 * turns any EBadAnswer into a false result and an error text, leaving the answer empty.
 */
#include "AccessExchange.h"

#include "AccessExchangeFormat.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <limits>

using namespace AccessExchange;

namespace {

// Access keeps a date as days since 30 December 1899, the time of day as the fraction; an
// invalid QDateTime for a number no date can have.
QDateTime AccessDateTime(double days)
{
    // Dates whose day number exceeds 3.0e6 in magnitude, or that are not finite, become invalid.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return QDateTime();
    const double whole = std::trunc(days);
    // The time is the absolute fraction: 1.5 gives 31 December 1899 12:00, and -1.25 gives 29
    // December 1899 06:00.
    const qint64 ms = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

// A failed check: what is wrong, for the message.
struct EBadAnswer
{
    QString What;
};

// Holds a reference to the data, which must outlive the cursor. Every read checks the remaining
// length before touching any byte.
class TCursor
{
public:
    explicit TCursor(const QByteArray &data) : FData(data) {}

    size_t Left() const { return size_t(FData.size()) - FPos; }
    bool AtEnd() const { return Left() == 0; }

    uint64_t Little(int bytes)
    {
        Need(size_t(bytes));
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(uint8_t(FData[int(FPos) + i])) << (8 * i);
        FPos += size_t(bytes);
        return v;
    }
    uint8_t U8() { return uint8_t(Little(1)); }
    uint16_t U16() { return uint16_t(Little(2)); }
    uint32_t U32() { return uint32_t(Little(4)); }
    uint64_t U64() { return Little(8); }
    int64_t I64() { return int64_t(Little(8)); }
    double F64()
    {
        const uint64_t bits = Little(8);
        double v;
        // Copies the eight bytes' bit pattern into the double unchanged.
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QString Text(uint32_t limit, const char *what)
    {
        const uint32_t length = U32();
        // The length is checked against the limit before Need, so a huge length is reported as too
        // large rather than as a cut answer.
        if (length > limit)
            throw EBadAnswer{QStringLiteral("%1 van %2 bytes (hooguit %3)").arg(QLatin1String(what)).arg(length).arg(limit)};
        Need(length);
        const QString text = QString::fromUtf8(FData.constData() + FPos, int(length));
        FPos += length;
        return text;
    }
    void Bytes(const char *expected, size_t length)
    {
        Need(length);
        // Used only for the magic at the start, hence this message.
        if (std::memcmp(FData.constData() + FPos, expected, length) != 0)
            throw EBadAnswer{QStringLiteral("het begin van het antwoord is onbekend")};
        FPos += length;
    }

private:
    void Need(size_t bytes) const
    {
        if (bytes > Left())
            throw EBadAnswer{QStringLiteral("het antwoord houdt halverwege op")};
    }

    const QByteArray &FData;
    size_t FPos = 0;
};

bool IntegerType(uint8_t type, int64_t &low, int64_t &high)
{
    // Gives the value range of each integer column type; any other type is not an integer column.
    switch (type) {
    case ctByte:
        low = 0;
        high = 255;
        return true;
    case ctInt:
        low = std::numeric_limits<int16_t>::min();
        high = std::numeric_limits<int16_t>::max();
        return true;
    case ctLongInt:
        low = std::numeric_limits<int32_t>::min();
        high = std::numeric_limits<int32_t>::max();
        return true;
    default:
        return false;
    }
}

// One value of a column of the given type; only the kinds that type can give are allowed.
QVariant Value(TCursor &in, uint8_t type)
{
    const uint8_t kind = in.U8();
    int64_t low = 0, high = 0;
    const bool integer = IntegerType(type, low, high);
    const bool real = type == ctFloat || type == ctDouble || type == ctMoney || type == ctNumeric;
    const bool text = type == ctText || type == ctMemo;
    switch (kind) {
    case vkNull:
        // A Boolean column may not hold NULL, so a NULL there falls through to the error below.
        if (type != ctBool)
            return QVariant();
        break;
    case vkInteger:
        if (integer) {
            const int64_t v = in.I64();
            // Worked example: 300 in a ctByte column is outside 0..255 and is refused.
            if (v < low || v > high)
                throw EBadAnswer{QStringLiteral("een geheel getal %1 buiten het bereik van zijn kolom").arg(v)};
            return QVariant(qlonglong(v));
        }
        break;
    case vkReal:
        if (real)
            return QVariant(in.F64());
        break;
    case vkBoolean:
        if (type == ctBool) {
            const uint8_t v = in.U8();
            // Only 0 and 1 are valid.
            if (v > 1)
                throw EBadAnswer{QStringLiteral("een ja/nee-waarde %1").arg(v)};
            return QVariant(v == 1);
        }
        break;
    case vkText:
        if (text)
            return QVariant(in.Text(MaxTextBytes, "een tekst"));
        break;
    case vkDate:
        if (type == ctDateTime) {
            const QDateTime value = AccessDateTime(in.F64());
            // A date number no date can have becomes a NULL value.
            return value.isValid() ? QVariant(value) : QVariant();
        }
        break;
    default:
        break;
    }
    // Any kind that its column's type does not allow ends up here, including unknown kinds.
    throw EBadAnswer{QStringLiteral("een waarde van soort %1 in een kolom van type %2").arg(kind).arg(type)};
}

void Parse(const QByteArray &stream, bool tableRequest, TAccessAnswer &answer)
{
    TCursor in(stream);
    in.Bytes(Magic, sizeof Magic);
    if (in.U8() != Version)
        throw EBadAnswer{QStringLiteral("een andere versie van het antwoord")};

    bool header = false; // the list or the table header has come
    std::vector<uint8_t> types;
    uint64_t records = 0;
    for (;;) {
        const uint8_t tag = in.U8();
        // A failure record ends the stream at any point, so items read before it stay in the
        // answer beside the failure kind.
        if (tag == tagFailure) {
            const uint8_t kind = in.U8();
            // Only kinds from fkCannotOpen to fkTableUnreadable are accepted, so the caller's
            // switch sees no other value.
            if (kind < fkCannotOpen || kind > fkTableUnreadable)
                throw EBadAnswer{QStringLiteral("een onbekende soort fout %1").arg(kind)};
            answer.Failure = kind;
            answer.FailureText = in.Text(MaxMessageBytes, "een foutmelding");
            break;
        }
        if (tag == tagDone) {
            // A done record before any list or header means the reader sent nothing.
            if (!header)
                throw EBadAnswer{QStringLiteral("het antwoord is leeg")};
            const uint64_t count = in.U64();
            // Count is checked against the table names or rows actually received: 3 rows sent but
            // 4 reported is refused.
            if (count != records)
                throw EBadAnswer{QStringLiteral("%1 gegevens gestuurd en %2 gemeld").arg(records).arg(count)};
            break;
        }
        // Each branch needs the right request type and the header state, so a second header or a
        // row before the header is an unexpected tag.
        if (!tableRequest && tag == tagTables && !header) {
            const uint32_t count = in.U32();
            // Each name takes at least its length: a count beyond the bytes left is a lie.
            if (count > MaxTables || count > in.Left() / 4)
                throw EBadAnswer{QStringLiteral("%1 tabelnamen, meer dan het antwoord kan bevatten").arg(count)};
            for (uint32_t i = 0; i < count; ++i)
                answer.Tables << in.Text(MaxNameBytes, "een tabelnaam");
            records = count;
            header = true;
        } else if (tableRequest && tag == tagTable && !header) {
            answer.Table.Name = in.Text(MaxNameBytes, "een tabelnaam");
            // Stored for ReadTable to compare with the rows actually received.
            answer.StatedRows = in.U32();
            const uint16_t columns = in.U16();
            if (columns == 0 || columns > MaxColumns)
                throw EBadAnswer{QStringLiteral("%1 kolommen").arg(columns)};
            for (uint16_t i = 0; i < columns; ++i) {
                answer.Table.Columns << in.Text(MaxNameBytes, "een kolomnaam");
                types.push_back(in.U8());
            }
            header = true;
        } else if (tableRequest && tag == tagRow && header) {
            // Checked before the row is read: with 20 columns the limit is reached when (records +
            // 1) × 20 exceeds MaxValues.
            if ((records + 1) * types.size() > MaxValues)
                throw EBadAnswer{QStringLiteral("meer dan %1 waarden in één tabel").arg(MaxValues)};
            QVariantList row;
            row.reserve(int(types.size()));
            for (const uint8_t type : types)
                row << Value(in, type);
            answer.Table.Rows.push_back(std::move(row));
            ++records;
        } else {
            throw EBadAnswer{QStringLiteral("een onverwacht teken %1").arg(tag)};
        }
    }
    // Bytes after the closing record mean the stream was not what it claims.
    if (!in.AtEnd())
        throw EBadAnswer{QStringLiteral("er volgen nog %1 bytes na het einde").arg(in.Left())};
}

} // namespace

bool ParseAccessAnswer(const QByteArray &stream, bool tableRequest, TAccessAnswer &answer, QString &error)
{
    // The answer is cleared before parsing and again on failure, so a refused answer never leaves
    // partial tables or rows behind.
    answer = TAccessAnswer();
    try {
        Parse(stream, tableRequest, answer);
        return true;
    } catch (const EBadAnswer &bad) {
        error = bad.What;
        answer = TAccessAnswer();
        return false;
    }
}
