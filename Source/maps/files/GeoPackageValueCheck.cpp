/*
 * Opens a GeoPackage read-only through SQLite and walks each requested layer and column row by
 * row, holding every non-NULL value to the kind its declared type names and to the use the reader
 * makes of it. CheckColumn finds the table and column under the file's own spelling and reads the
 * declared type into a TDeclaredType. It then selects the column together with the integer primary
 * key, when there is exactly one such key. Fault judges each value and StoredValue describes it.
 * The first unfit value, and any read that stops before the table's end, ends the check with a
 * Dutch EKorvalenError naming the file, layer and row.
 */
#include "GeoPackageValueCheck.h"

#include "KorvalenError.h"
#include "NumberFormat.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace {

// Paths in messages are shown with the platform's own separators.
QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// An identifier as SQL text: between double quotes, its own double quotes doubled, so that no
// name from the file can end it.
QString Quoted(QString name)
{
    // Example: a name a"b becomes "a""b", which SQL reads back as the one identifier a"b.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Owns one prepared statement and finalizes it when it goes out of scope, so every return or throw
// in CheckColumn leaves no statement open. Check Prepared() before using the other members.
class TStatement
{
public:
    TStatement(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        // The length passed counts the terminating zero that QByteArray keeps after its data. On
        // failure the handle is finalized and set to null, so Prepared() reports it.
        if (sqlite3_prepare_v2(db, text.constData(), text.size() + 1, &FStatement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(FStatement);
            FStatement = nullptr;
        }
    }
    // Finalizing a null handle is a no-op in SQLite, so a failed prepare needs no special case
    // here.
    ~TStatement() { sqlite3_finalize(FStatement); }
    TStatement(const TStatement &) = delete;
    TStatement &operator=(const TStatement &) = delete;

    bool Prepared() const { return FStatement != nullptr; }
    sqlite3_stmt *Handle() const { return FStatement; }
    bool BindText(int index, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since the local QByteArray is gone before
        // the statement steps.
        return sqlite3_bind_text(FStatement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(FStatement); }
    QString Text(int column) const
    {
        // The text is fetched before its length, the order SQLite asks for, so the byte count is
        // that of the UTF-8 form just produced.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStatement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(FStatement, column));
    }

private:
    sqlite3_stmt *FStatement = nullptr;
};

// What a column's declared type lets it hold.
struct TDeclaredType
{
    // Other is any declared name not listed in DeclaredType; its values are held only to their
    // use.
    enum TKind { Other, Integer, Real, Text, Blob, Date, DateTime } Kind = Other;
    QString Name; // as declared, in capitals
    // Min and Max bound only the Integer kind; the defaults leave every 64-bit integer in range.
    qint64 Min = std::numeric_limits<qint64>::min();
    qint64 Max = std::numeric_limits<qint64>::max();
};

TDeclaredType DeclaredType(const QString &declared)
{
    TDeclaredType type;
    // Name keeps any length, so "text(10)" is reported as TEXT(10). The match below drops the
    // length for choosing the kind, giving TEXT.
    type.Name = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(TEXT|BLOB)\\s*\\(\\s*[0-9]+\\s*\\)$"));
    const QRegularExpressionMatch match = sized.match(type.Name);
    const QString name = match.hasMatch() ? match.captured(1) : type.Name;
    const auto integer = [&type](qint64 min, qint64 max) {
        type.Kind = TDeclaredType::Integer;
        type.Min = min;
        type.Max = max;
    };
    // Names are compared whole. INT and INTEGER take the full 64-bit range, so no stored integer
    // fails their range check. An unlisted name such as VARCHAR stays Other.
    if (name == QLatin1String("BOOLEAN"))
        integer(0, 1);
    else if (name == QLatin1String("TINYINT"))
        integer(-128, 127);
    else if (name == QLatin1String("SMALLINT"))
        integer(-32768, 32767);
    else if (name == QLatin1String("MEDIUMINT"))
        integer(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    else if (name == QLatin1String("INT") || name == QLatin1String("INTEGER"))
        integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    else if (name == QLatin1String("FLOAT") || name == QLatin1String("DOUBLE") || name == QLatin1String("REAL"))
        type.Kind = TDeclaredType::Real;
    else if (name == QLatin1String("TEXT"))
        type.Kind = TDeclaredType::Text;
    else if (name == QLatin1String("BLOB"))
        type.Kind = TDeclaredType::Blob;
    else if (name == QLatin1String("DATE"))
        type.Kind = TDeclaredType::Date;
    else if (name == QLatin1String("DATETIME"))
        type.Kind = TDeclaredType::DateTime;
    return type;
}

// An ISO 8601 date ("2019-05-14"), alone or followed by a time: "T" (or a blank, as SQLite's own
// date functions write it), hours and minutes, seconds and their fraction if given, and the zone
// ("Z" or an offset) if given. Each part within its range: 14 May, not 30 February.
bool IsIsoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,][0-9]+)?)?(?:Z|[+-]([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const QRegularExpressionMatch m = form.match(text);
    // The pattern checks only the shape; QDate rejects a date such as 2019-02-30, which fits the
    // shape.
    if (!m.hasMatch() || !QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
        return false;
    // A part the text leaves out is an empty group and passes. Groups 4 and 5 are hours and
    // minutes, 6 seconds, and 7 and 8 the offset. Example: "2019-05-14T24:00" fails on group 4,
    // while "2019-05-14+01" passes with group 8 empty.
    const auto below = [&m](int part, int limit) { return m.captured(part).isEmpty() || m.captured(part).toInt() < limit; };
    return below(4, 24) && below(5, 60) && below(6, 60) && below(7, 24) && below(8, 60);
}

// The value as it stands in the file, for the message.
QString StoredValue(sqlite3_stmt *row, int column)
{
    // NULL never reaches here, because Fault lets it pass first; TEXT falls to the default case.
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        return QStringLiteral("het getal %1").arg(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT:
        return QStringLiteral("het getal %1")
            .arg(QString::number(sqlite3_column_double(row, column), 'g', QLocale::FloatingPointShortest));
    case SQLITE_BLOB: {
        const int bytes = sqlite3_column_bytes(row, column);
        return QStringLiteral("een binaire waarde van %1 %2").arg(bytes).arg(bytes == 1 ? "byte" : "bytes");
    }
    default: {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        QString text = QString::fromUtf8(bytes, sqlite3_column_bytes(row, column));
        // Control characters become U+FFFD, so a newline stored in the file cannot break the
        // one-line message.
        for (QChar &c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QChar(QChar::ReplacementCharacter);
        constexpr int shown = 60;
        // A text longer than 60 characters is cut to 60, with an ellipsis after it.
        if (text.size() > shown)
            text = text.left(shown) + QChar(0x2026);
        return QStringLiteral("de tekst '%1'").arg(text);
    }
    }
}

// Shared by the Date kind of column and by the Date use.
const QString NoDate = QStringLiteral("geen datum in de vorm jjjj-mm-dd");

// What the value should have been, or empty when it is what its column declares and its use
// needs.
QString Fault(const TDeclaredType &declared, TGeoPackageValueUse use, sqlite3_stmt *row, int column)
{
    const int stored = sqlite3_column_type(row, column);
    // NULL passes both the declared check and the use check: it means no value.
    if (stored == SQLITE_NULL)
        return QString();
    // Deferred, so that the text is converted only in the cases that read it.
    const auto text = [row, column] {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                                 sqlite3_column_bytes(row, column));
    };
    // The declared type is judged first. A value that passes goes on to the use check below, so
    // both must hold.
    switch (declared.Kind) {
    case TDeclaredType::Integer:
        if (stored != SQLITE_INTEGER)
            return QStringLiteral("geen geheel getal");
        // Example: 300 in a TINYINT column gives "geen geheel getal van -128 tot 127 (kolomtype
        // TINYINT)".
        if (sqlite3_column_int64(row, column) < declared.Min || sqlite3_column_int64(row, column) > declared.Max)
            return QStringLiteral("geen geheel getal van %1 tot %2 (kolomtype %3)")
                .arg(declared.Min)
                .arg(declared.Max)
                .arg(declared.Name);
        break;
    case TDeclaredType::Real:
        // Integers pass too, as the GeoPackage rules allow in a real column.
        if (stored != SQLITE_INTEGER && stored != SQLITE_FLOAT)
            return QStringLiteral("geen getal");
        break;
    case TDeclaredType::Text:
        if (stored != SQLITE_TEXT)
            return QStringLiteral("geen tekst");
        break;
    case TDeclaredType::Blob:
        if (stored != SQLITE_BLOB)
            return QStringLiteral("geen binaire waarde");
        break;
    case TDeclaredType::Date:
    case TDeclaredType::DateTime:
        // Either ISO form passes in either a DATE or a DATETIME column.
        if (stored != SQLITE_TEXT || !IsIsoDate(text()))
            return declared.Kind == TDeclaredType::Date
                       ? NoDate
                       : QStringLiteral("geen datum en tijd in de vorm jjjj-mm-ddTuu:mm:ss");
        break;
    case TDeclaredType::Other:
        break;
    }
    switch (use) {
    case TGeoPackageValueUse::AsDeclared:
        break;
    case TGeoPackageValueUse::Text:
        // The Text use rejects only blobs; a stored number can still be read as text.
        if (stored == SQLITE_BLOB)
            return QStringLiteral("geen tekst");
        break;
    case TGeoPackageValueUse::Number: {
        double number = 0;
        // A float that is infinite or NaN is no number here. A text counts when
        // NumberFormat::ParseDouble accepts it; the parsed value itself is discarded.
        const bool isNumber = stored == SQLITE_INTEGER
                              || (stored == SQLITE_FLOAT && std::isfinite(sqlite3_column_double(row, column)))
                              || (stored == SQLITE_TEXT && NumberFormat::ParseDouble(text(), number));
        if (!isNumber)
            return QStringLiteral("geen getal");
        break;
    }
    case TGeoPackageValueUse::Date:
        if (stored != SQLITE_TEXT || !IsIsoDate(text()))
            return NoDate;
        break;
    }
    return QString();
}

} // namespace

TGeoPackageValueCheck::TGeoPackageValueCheck(const QString &path) : FPath(path)
{
    // QFile::encodeName gives the path in the encoding the file system expects.
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. Its message is then the more
        // specific one; otherwise the code's generic text is used. The handle is closed in either
        // case.
        const QString why = FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString::fromUtf8(sqlite3_errstr(opened));
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' kan niet worden geopend: %2").arg(Native(path), why));
    }
}

TGeoPackageValueCheck::~TGeoPackageValueCheck()
{
    // The constructor throws on a failed open, so FDb here is always the handle it opened.
    sqlite3_close(FDb);
}

void TGeoPackageValueCheck::Check(const TGeoPackageColumns &columns) const
{
    // Columns are checked in the order given; the first throw ends the whole check.
    for (const TGeoPackageColumn &column : columns)
        CheckColumn(column);
}

void TGeoPackageValueCheck::Unreadable(const QString &layer, qint64 lastRow) const
{
    // This is the message of the last failing SQLite call on this handle.
    const QString why = QString::fromUtf8(sqlite3_errmsg(FDb));
    // A lastRow of 0 means no row was read whole, so the message leaves the row out.
    if (lastRow > 0)
        throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' is beschadigd: de laag '%2' kan na rij %3 niet verder "
                                            "worden gelezen (%4).")
                                 .arg(Native(FPath), layer, QString::number(lastRow), why));
    throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' is beschadigd: de laag '%2' kan niet worden gelezen (%3).")
                             .arg(Native(FPath), layer, why));
}

void TGeoPackageValueCheck::CheckColumn(const TGeoPackageColumn &use) const
{
    // The table under the file's own spelling of its name.
    TStatement table(FDb, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                         "AND name = ?1 COLLATE NOCASE"));
    // Failing to prepare or bind this lookup means the file cannot be read, not that the layer is
    // missing.
    if (!table.Prepared() || !table.BindText(1, use.Layer))
        throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' kan niet worden gelezen: %2")
                                 .arg(Native(FPath), QString::fromUtf8(sqlite3_errmsg(FDb))));
    const int found = table.Step();
    // No table or view of that name: passed over and left to the reader.
    if (found == SQLITE_DONE)
        return;
    if (found != SQLITE_ROW)
        throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' kan niet worden gelezen: %2")
                                 .arg(Native(FPath), QString::fromUtf8(sqlite3_errmsg(FDb))));
    // The stored spelling is used from here on, in the SQL and in messages.
    const QString layer = table.Text(0);

    // The column and its declared type; the integer primary key, which GDAL hands out as the
    // feature id, names the rows.
    TStatement info(FDb, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
    if (!info.Prepared() || !info.BindText(1, layer))
        Unreadable(layer, 0);
    QString column, declared, key;
    int keys = 0;
    int step = SQLITE_ROW;
    // Every row of the table info is read, even after the column is found, so that the key columns
    // can be counted.
    while ((step = info.Step()) == SQLITE_ROW) {
        const QString name = info.Text(0);
        // The first case-insensitive match wins.
        if (column.isEmpty() && name.compare(use.Column, Qt::CaseInsensitive) == 0) {
            column = name;
            declared = info.Text(1);
        }
        // pk is the column's position in the primary key, and 0 for a column outside it.
        if (sqlite3_column_int(info.Handle(), 2) > 0) {
            ++keys;
            if (info.Text(1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                key = name;
        }
    }
    if (step != SQLITE_DONE)
        Unreadable(layer, 0);
    if (column.isEmpty())
        return;
    // A composite key or no key names no single row, so rows are then numbered by their place. A
    // single key that is not INTEGER never set key, so it stays empty as well.
    if (keys != 1)
        key.clear();

    const TDeclaredType type = DeclaredType(declared);
    // Example: key fid, column naam, layer wegen gives SELECT "fid", "naam" FROM "wegen" ORDER BY
    // "fid". Without a key it gives SELECT NULL, "naam" FROM "wegen". Either way the checked value
    // is column 1.
    TStatement rows(FDb, QStringLiteral("SELECT %1, %2 FROM %3%4")
                             .arg(key.isEmpty() ? QStringLiteral("NULL") : Quoted(key), Quoted(column), Quoted(layer),
                                  key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + Quoted(key)));
    if (!rows.Prepared())
        Unreadable(layer, 0);
    qint64 place = 0, row = 0;
    while ((step = rows.Step()) == SQLITE_ROW) {
        ++place;
        // A failing value throws before the next step, so when the loop stops early, row holds the
        // last row read whole.
        row = key.isEmpty() ? place : sqlite3_column_int64(rows.Handle(), 0);
        const QString fault = Fault(type, use.Use, rows.Handle(), 1);
        if (fault.isEmpty())
            continue;
        throw EKorvalenError(QStringLiteral("Het GeoPackage '%1' is beschadigd: in rij %2 van de laag '%3' staat in "
                                            "kolom '%4' %5; dat is %6.")
                                 .arg(Native(FPath), QString::number(row), layer, column,
                                      StoredValue(rows.Handle(), 1), fault));
    }
    // Example: a damaged page after the row with key 17 gives "na rij 17". A failure on the very
    // first step leaves row at 0, which gives the shorter message.
    if (step != SQLITE_DONE)
        Unreadable(layer, row);
}
