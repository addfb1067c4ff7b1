/*
 * Reads and writes the JSON of the ZORV service through QJsonDocument. Each reply text goes
 * through ParseObject, then the typed readers take its fields one by one: a field marked Used with
 * the wrong type throws EKorvalenError through ReplyError, while a missing or null field, or a
 * wrong-typed Unused one, keeps its default. TRootClass::FromJsonString reads the top-level fields
 * and hands each element of "results" to TResultsClass::FromJson, so one bad element refuses the
 * whole reply. The writers put the same keys back into compact JSON, and the login helpers and
 * ParseWktPoint stand on their own.
 */
#include "KorvalenZORVJSON.h"

#include "KorvalenError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Every refusal of a reply gets the same prefix, so the caller shows one kind of message whichever
// field failed.
EKorvalenError ReplyError(const QString &detail)
{
    return EKorvalenError(QStringLiteral("Onverwacht antwoord van de ZORV: %1").arg(detail));
}

// A field that the program uses must have its type; one it does not use may be anything (it
// then keeps its default).
enum class TUse { Used, Unused };

// A missing key and a key set to null count the same, so both keep the default even for a used
// field.
bool Absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

QString ReadText(const QJsonObject &object, const QString &key, TUse use)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    // Example: "naam": 5 read as Used throws, while "naam": null gives an empty text.
    if (!Absent(value) && use == TUse::Used)
        throw ReplyError(QStringLiteral("'%1' is geen tekst").arg(key));
    return QString();
}

double ReadNumber(const QJsonObject &object, const QString &key, TUse use)
{
    const QJsonValue value = object.value(key);
    // A number that is not finite is treated like a value of the wrong type.
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return value.toDouble();
    if (!Absent(value) && use == TUse::Used)
        throw ReplyError(QStringLiteral("'%1' is geen getal").arg(key));
    return 0;
}

int32_t ReadInt32(const QJsonObject &object, const QString &key, TUse use)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Only a whole number within 32 bits passes. 3.0 gives 3, while 3.5 or 3e10 throw when
        // used and give 0 when unused.
        if (std::isfinite(d) && d == std::trunc(d) && d >= double(std::numeric_limits<int32_t>::min())
            && d <= double(std::numeric_limits<int32_t>::max()))
            return int32_t(d);
    }
    if (!Absent(value) && use == TUse::Used)
        throw ReplyError(QStringLiteral("'%1' is geen geheel getal").arg(key));
    return 0;
}

bool ReadBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Anything but a JSON true reads as false, including the text "true" and a missing key. So
    // "success" never refuses a reply.
    return value.isBool() && value.toBool();
}

QJsonObject ParseObject(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Syntax errors are reported with Qt's description of the parse error.
    if (error.error != QJsonParseError::NoError)
        throw ReplyError(QStringLiteral("geen geldige JSON (%1)").arg(error.errorString()));
    // A valid document whose top level is an array or a scalar is refused too, because every reply
    // is read as an object.
    if (!document.isObject())
        throw ReplyError(QStringLiteral("geen JSON-object"));
    return document.object();
}

} // namespace

// --- TResultsClass ---------------------------------------------------------------------------------

QJsonObject TResultsClass::ToJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("bronhouder"), FBronhouder);
    object.insert(QStringLiteral("id"), FId);
    object.insert(QStringLiteral("id_lokaal_id"), FId_lokaal_id);
    object.insert(QStringLiteral("id_versie"), FId_versie);
    object.insert(QStringLiteral("kwaliteit"), FKwaliteit);
    object.insert(QStringLiteral("naam"), FNaam);
    object.insert(QStringLiteral("point"), FPoint);
    return object;
}

QString TResultsClass::ToJsonString() const
{
    return QString::fromUtf8(QJsonDocument(ToJson()).toJson(QJsonDocument::Compact));
}

TResultsClass TResultsClass::FromJson(const QJsonObject &object)
{
    TResultsClass result;
    result.FBronhouder = ReadText(object, QStringLiteral("bronhouder"), TUse::Used);
    // "id" is unused, so a wrong type leaves 0 instead of refusing the package.
    result.FId = ReadNumber(object, QStringLiteral("id"), TUse::Unused);
    result.FId_lokaal_id = ReadText(object, QStringLiteral("id_lokaal_id"), TUse::Used);
    result.FId_versie = ReadInt32(object, QStringLiteral("id_versie"), TUse::Used);
    result.FKwaliteit = ReadText(object, QStringLiteral("kwaliteit"), TUse::Used);
    result.FNaam = ReadText(object, QStringLiteral("naam"), TUse::Used);
    result.FPoint = ReadText(object, QStringLiteral("point"), TUse::Used);
    return result;
}

TResultsClass TResultsClass::FromJsonString(const QString &text)
{
    return FromJson(ParseObject(text.toUtf8()));
}

// --- TRootClass ------------------------------------------------------------------------------------

QString TRootClass::ToJsonString() const
{
    QJsonArray results;
    for (const TResultsClass &result : FResults)
        results.append(result.ToJson());
    QJsonObject object;
    object.insert(QStringLiteral("limit"), FLimit);
    object.insert(QStringLiteral("count"), FCount);
    object.insert(QStringLiteral("offset"), FOffset);
    object.insert(QStringLiteral("results"), results);
    object.insert(QStringLiteral("success"), FSuccess);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TRootClass TRootClass::FromJsonString(const QByteArray &text)
{
    const QJsonObject object = ParseObject(text);
    TRootClass root;
    // "limit" and "offset" that have the wrong type stay 0. "count" must be a 32-bit integer, or
    // the reply is refused.
    root.FLimit = ReadInt32(object, QStringLiteral("limit"), TUse::Unused);
    root.FCount = ReadInt32(object, QStringLiteral("count"), TUse::Used);
    root.FOffset = ReadNumber(object, QStringLiteral("offset"), TUse::Unused);
    root.FSuccess = ReadBool(object, QStringLiteral("success"));
    const QJsonValue results = object.value(QStringLiteral("results"));
    // A missing or null "results" leaves the list empty. Any other value that is not an array
    // throws.
    if (results.isArray()) {
        const QJsonArray array = results.toArray();
        root.FResults.reserve(size_t(array.size()));
        for (const QJsonValue &entry : array) {
            if (!entry.isObject())
                throw ReplyError(QStringLiteral("een element van 'results' is geen object"));
            root.FResults.push_back(TResultsClass::FromJson(entry.toObject()));
        }
    } else if (!Absent(results)) {
        throw ReplyError(QStringLiteral("'results' is geen lijst"));
    }
    return root;
}

TRootClass TRootClass::FromJsonString(const QString &text)
{
    return FromJsonString(text.toUtf8());
}

// --- login -----------------------------------------------------------------------------------------

QByteArray ParseZorvToken(const QByteArray &reply)
{
    const QJsonValue token = ParseObject(reply).value(QStringLiteral("token"));
    // A missing, non-text or empty token refuses the whole login reply.
    if (!token.isString() || token.toString().isEmpty())
        throw ReplyError(QStringLiteral("geen token"));
    const QString text = token.toString();
    // A space (0x20), CR, LF or any non-ASCII character throws. What is left is plain ASCII, so
    // toLatin1 below keeps every character as one byte.
    for (const QChar c : text) {
        // Visible ASCII only: what a JWT is made of, and nothing that ends a header line.
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            throw ReplyError(QStringLiteral("het token bevat tekens die niet in een verzoek passen"));
    }
    return text.toLatin1();
}

QByteArray ZorvLoginBody(const QString &userName, const QString &password)
{
    QJsonObject object;
    object.insert(QStringLiteral("username"), userName);
    object.insert(QStringLiteral("password"), password);
    // QJsonDocument does all the escaping, so neither text needs to be prepared.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool ParseWktPoint(const QString &wkt, double &x, double &y)
{
    // Compiled once for all calls. Group 1 is x and group 2 is y; a third coordinate is matched
    // but not captured. Example: "SRID=28992;POINT Z (155000 463000 2)" gives x 155000 and y
    // 463000.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(?:SRID=\\d+\\s*;)?\\s*POINT\\s*Z?\\s*\\(\\s*(\\S+)\\s+([^\\s)]+)(?:\\s+[^\\s)]+)?\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(wkt);
    if (!match.hasMatch())
        return false;
    bool okX = false;
    bool okY = false;
    const double px = match.captured(1).toDouble(&okX);
    const double py = match.captured(2).toDouble(&okY);
    if (!okX || !okY || !std::isfinite(px) || !std::isfinite(py))
        return false;
    x = px;
    y = py;
    return true;
}
