#pragma once
// The requests to the mapping service ZORV: the login that yields a token, the search for the
// vegetation-mapping packages, and the download of one package. Every request goes through the
// HTTP data module (TLS verified, the status of every reply checked) and the system proxy taken
// at start-up; the token travels in the header "Authorization: JWT <token>", set once on each
// request after a login.
//
// The service is reached over https. Plain http is accepted only for a service on this very
// computer (a loopback address), where no password crosses a network.

#include "HttpResponseModule.h"
#include "KorvalenConstantsAndTypes.h"
#include "KorvalenZORVJSON.h"

#include <QByteArray>
#include <QString>

class QUrl;

// An address the program sends requests to without a second thought: https, or http to this
// very computer (a loopback address or "localhost").
bool IsSecureWebAddress(const QUrl &url);

class TZorvClient
{
public:
    // The paths below the base address.
    static const QString LoginPath;    // "token-auth?format=json"
    static const QString SearchPath;   // "vegetatiekarteringpackage/search?geom=true&point=true&limit=inf"
    static const QString PackagePath;  // "vegetatiekarteringpackage/gpkg/"

    // baseAddress: the service's base, ending in "/" (one is added when missing). Throws
    // EKorvalenError when it is no https address (or http on a loopback address).
    TZorvClient(const QString &baseAddress, const TProxy &proxy);

    QString BaseAddress() const { return FBaseAddress; }
    bool SignedIn() const { return !FToken.isEmpty(); }
    TModHttpResponse &Http() { return FHttp; }

    // Signs in; the token replaces any earlier one (a failed login leaves none). Throws
    // EKorvalenError on any failure, a refused name or password (401) included.
    void Login(const QString &userName, const QString &password);
    // The packages on offer. Throws EKorvalenError on any failure.
    TRootClass Search();
    // The address of a package: the local id as one path segment (every character that could
    // change the path encoded), then the version. Throws EKorvalenError for a local id that is
    // empty, "." or "..".
    QString PackageUrl(const QString &localId, int32_t version) const;
    // Downloads a package into fileName, streamed into a temporary file beside it and renamed
    // into place when complete. Throws EKorvalenError on any failure; nothing is left then.
    void DownloadPackage(const QString &localId, int32_t version, const QString &fileName);

    // The base address as the service needs it, or an EKorvalenError naming what is wrong.
    static QString CheckedBaseAddress(const QString &baseAddress);

private:
    THttpRequest Authorised(const QString &url) const;

    TModHttpResponse FHttp;
    QString FBaseAddress;
    QByteArray FToken;
};
