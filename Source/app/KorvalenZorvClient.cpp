/*
 * Builds and sends the ZORV requests. The constructor checks the base address once; Login stores
 * the token taken from the reply, and Search and DownloadPackage refuse to run without it and send
 * it through Authorised. Each request first sets the reply limit on the shared FHttp, because that
 * setting stays from one request to the next.
 */
#include "KorvalenZorvClient.h"

#include "KorvalenError.h"

#include <QHostAddress>
#include <QUrl>

const QString TZorvClient::LoginPath = QStringLiteral("token-auth?format=json");
const QString TZorvClient::SearchPath =
    QStringLiteral("vegetatiekarteringpackage/search?geom=true&point=true&limit=inf");
const QString TZorvClient::PackagePath = QStringLiteral("vegetatiekarteringpackage/gpkg/");

namespace {

// Replies read whole into memory (the token, the list of packages) are refused beyond this size;
// a package itself streams to disk.
constexpr qint64 MaxReplyBytes = 64 * 1024 * 1024;

bool IsLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool IsSecureWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A host is required, so an address without one is refused even with the right scheme.
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && IsLoopbackHost(url.host())));
}

QString TZorvClient::CheckedBaseAddress(const QString &baseAddress)
{
    QString text = baseAddress.trimmed();
    // The slash is added before parsing, so appending LoginPath or the other paths yields a path
    // below the base.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    const QUrl url(text, QUrl::StrictMode);
    // A query, fragment or user info is refused, because the paths are appended after the base as
    // plain text.
    if (!IsSecureWebAddress(url) || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        throw EKorvalenError(
            QStringLiteral("Het adres van de ZORV '%1' is geen geldig https-adres.").arg(baseAddress));
    return text;
}

TZorvClient::TZorvClient(const QString &baseAddress, const TProxy &proxy)
    : FBaseAddress(CheckedBaseAddress(baseAddress))
{
    FHttp.SetProxy(proxy);
}

THttpRequest TZorvClient::Authorised(const QString &url) const
{
    THttpRequest request;
    request.Url = url;
    // FToken is sent as it stands; Search and DownloadPackage check that it is not empty before
    // calling here.
    request.SetHeader("Authorization", "JWT " + FToken);
    return request;
}

void TZorvClient::Login(const QString &userName, const QString &password)
{
    // Cleared first, so an exception from Send or ParseZorvToken leaves the client signed out.
    FToken.clear();
    THttpRequest request;
    request.Method = "POST";
    request.Url = FBaseAddress + LoginPath;
    request.SetHeader("Content-Type", "application/json; charset=utf-8");
    request.SetHeader("Accept", "application/json");
    request.Body = ZorvLoginBody(userName, password);
    FHttp.SetMaxBytes(MaxReplyBytes);
    FToken = ParseZorvToken(FHttp.Send(request));
}

TRootClass TZorvClient::Search()
{
    if (FToken.isEmpty())
        throw EKorvalenError(QStringLiteral("Niet aangemeld bij de ZORV."));
    THttpRequest request = Authorised(FBaseAddress + SearchPath);
    request.SetHeader("Accept", "application/json");
    FHttp.SetMaxBytes(MaxReplyBytes);
    return TRootClass::FromJsonString(FHttp.Send(request));
}

QString TZorvClient::PackageUrl(const QString &localId, int32_t version) const
{
    // toPercentEncoding leaves "." unchanged, so these ids would leave the segment empty or point
    // a level up.
    if (localId.isEmpty() || localId == QLatin1String(".") || localId == QLatin1String(".."))
        throw EKorvalenError(QStringLiteral("Ongeldige kartering '%1'.").arg(localId));
    // Everything but letters, digits and "-._~" is encoded, "/", "?" and "#" included, so the id
    // stays one segment of the path.
    return FBaseAddress + PackagePath + QString::fromLatin1(QUrl::toPercentEncoding(localId)) + QLatin1Char('/')
           + QString::number(version);
}

void TZorvClient::DownloadPackage(const QString &localId, int32_t version, const QString &fileName)
{
    if (FToken.isEmpty())
        throw EKorvalenError(QStringLiteral("Niet aangemeld bij de ZORV."));
    // The limit that Login or Search set would otherwise still apply, so it is reset to 0 before
    // the package is saved to fileName.
    FHttp.SetMaxBytes(0);
    FHttp.SaveResponse(Authorised(PackageUrl(localId, version)), fileName);
}
