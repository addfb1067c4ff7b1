/*
 * Fetches a version descriptor over HTTP, decodes the bytes by their byte-order mark or XML
 * declaration and accepts only well-formed XML. The version text is then compared with the own
 * version character by character. CheckForUpdate first asks the two replaceable precondition
 * hooks, shows a status text around the request and emits NewVersionNotice on a positive result.
 * NewerVersionAvailable turns every failure of fetching or parsing into false.
 */
#include "UpdateCheck.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "UserInteraction.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QXmlStreamReader>

const char *const UpdateNoticeCaption =
    "Er is een nieuwe versie is beschikbaar. Ga hiervoor naar de website.";

QUrl ProductPageUrl()
{
    // With an empty argument list the localhost branch of GetWebBaseUrl cannot apply, so this is
    // always the https address.
    return QUrl(GetWebBaseUrl(QStringList()) + QStringLiteral("korvalen"));
}

bool VersionSortsBefore(const QString &own, const QString &remote)
{
    return QString::compare(own, remote, Qt::CaseSensitive) < 0;
}

QString ReadVersionDescriptor(const QString &xmlText)
{
    QXmlStreamReader reader(xmlText);
    if (!reader.readNextStartElement())
        throw EKorvalenError(reader.hasError()
                                 ? reader.errorString()
                                 : QStringLiteral("Het versiebestand heeft geen documentelement."));
    // Text inside nested elements is included instead of raising an error.
    const QString version = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    // The rest must be well-formed too: an HTML error page can open like XML and break later.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        throw EKorvalenError(reader.errorString());
    // A line break after the number would otherwise sort after the same number and announce
    // the version already installed.
    return version.trimmed();
}

QString DecodeXmlText(const QByteArray &bytes)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    // With nullptr as the default, the result is null unless a byte-order mark is present.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr);
    if (!codec) {
        static const QRegularExpression declaration(
            QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
        const QRegularExpressionMatch match =
            declaration.match(QString::fromLatin1(bytes.left(200)));
        if (match.hasMatch())
            codec = QTextCodec::codecForName(match.captured(1).toLatin1());
    }
    // An encoding name that QTextCodec does not know also gives null and falls back to UTF-8.
    return (codec ? codec : utf8)->toUnicode(bytes);
}

bool IsDebuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

TUpdateCheck::TUpdateCheck(const QStringList &args, QObject *parent)
    : QObject(parent), FBaseUrl(GetWebBaseUrl(args)), FParams(args.mid(0, 4).join(QString()).toLower())
{
    DebuggerAttached = [] { return IsDebuggerAttached(); };
    InternetConnected = [] { return IsInternetConnected(); };
}

QString TUpdateCheck::DescriptorUrl() const
{
    return FBaseUrl + QStringLiteral("Korvalen/Setup/version.xml");
}

void TUpdateCheck::SetStatus(const QString &text)
{
    if (OnStatus)
        OnStatus(text);
    else
        UI().setStatus(text);
}

bool TUpdateCheck::CheckForUpdate(const QString &aVersion)
{
    // An empty hook skips its test.
    if ((DebuggerAttached && DebuggerAttached()) || (InternetConnected && !InternetConnected()))
        return false;
    SetStatus(QStringLiteral("Controle beschikbaarheid update..."));
    // NewerVersionAvailable is evaluated first, so the request is made even when the switch is
    // given.
    const bool notice = NewerVersionAvailable(aVersion)
                        && !FParams.contains(QLatin1String("donotcheckforupdate"));
    SetStatus(QString());
    if (notice)
        emit NewVersionNotice();
    return notice;
}

bool TUpdateCheck::NewerVersionAvailable(const QString &aVersion)
{
    try {
        const QString remote = ReadVersionDescriptor(GetUrlText(DescriptorUrl()));
        UI().processEvents();
        return VersionSortsBefore(aVersion, remote);
    } catch (const std::exception &) {
        // No connection, no server, an error page or a broken descriptor: no notice, no word.
        return false;
    }
}

QString TUpdateCheck::GetUrlText(const QString &aUrl)
{
    const QString text = DecodeXmlText(FHttp.Get(aUrl));
    // The parse result is discarded; only a possible throw matters, so the text is parsed again in
    // NewerVersionAvailable.
    ReadVersionDescriptor(text); // only well-formed XML counts as the document
    return text;
}
