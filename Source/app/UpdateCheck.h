#pragma once
// The check at start-up whether the web site offers a newer version. It reads the descriptor
// Korvalen/Setup/version.xml below the web base address, whose document element holds the newest
// version as text, and compares that with the program's own version as text. It never reports a
// failure: whatever goes wrong simply means "no newer version".
//
// The main window owns one TUpdateCheck, calls CheckForUpdate once from its show handler and
// makes its new-version label visible when the check says so (the return value, and the signal
// NewVersionNotice for those who prefer to connect).

#include "HttpResponseModule.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The caption of the main window's new-version label.
extern const char *const UpdateNoticeCaption;

// The product page a click on the new-version label opens: the web site's "korvalen" page, over
// https whatever the command line says.
QUrl ProductPageUrl();

// True when own sorts before remote comparing character codes one by one, the way the versions
// have always been compared: "2.4.9.0" is older than "2.5.0.0", but "2.4.10.0" is not newer
// than "2.4.9.0".
bool VersionSortsBefore(const QString &own, const QString &remote);

// The text of the descriptor's document element, without the blanks and line breaks around it.
// Throws EKorvalenError when the text is no well-formed XML or has no document element.
QString ReadVersionDescriptor(const QString &xmlText);

// Bytes of an XML document as text, in the encoding its byte-order mark or declaration names
// (UTF-8 when it names none or one unknown here).
QString DecodeXmlText(const QByteArray &bytes);

// True when a debugger is attached to this process.
bool IsDebuggerAttached();

class TUpdateCheck : public QObject
{
    Q_OBJECT
public:
    // args: the command-line parameters without the program name. They give the web base
    // address ("localhost" as the whole first parameter: a server on this machine) and the
    // switch "donotcheckforupdate" (in any case, anywhere in the first four joined).
    explicit TUpdateCheck(const QStringList &args, QObject *parent = nullptr);

    // The address the descriptor path is appended to, ending in "/". Replaceable for tests.
    QString BaseUrl() const { return FBaseUrl; }
    void SetBaseUrl(const QString &baseUrl) { FBaseUrl = baseUrl; }
    QString DescriptorUrl() const;

    // The request component of the check; its timeout may be shortened.
    TModHttpResponse &Http() { return FHttp; }

    // Preconditions of a check: by default the real debugger and connection tests.
    std::function<bool()> DebuggerAttached;
    std::function<bool()> InternetConnected;
    // The main window's status text; UI().setStatus unless replaced.
    std::function<void(const QString &)> OnStatus;

    // With no debugger attached and an internet connection: shows "Controle beschikbaarheid
    // update..." while it asks the web site, then clears the status. True (and NewVersionNotice
    // emitted) when the site offers a newer version than aVersion and the switch
    // "donotcheckforupdate" is absent; the request is made in both cases.
    bool CheckForUpdate(const QString &aVersion);

    // True when the descriptor names a version that aVersion sorts before. Never throws: every
    // failure gives false.
    bool NewerVersionAvailable(const QString &aVersion);

    // The XML text of the document at aUrl. Throws EKorvalenError when it cannot be fetched or
    // is no XML.
    QString GetUrlText(const QString &aUrl);

signals:
    void NewVersionNotice();

private:
    void SetStatus(const QString &text);

    TModHttpResponse FHttp;
    QString FBaseUrl;
    QString FParams;
};
