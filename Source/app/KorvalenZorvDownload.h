#pragma once
// The work of the download dialog " Kartering uit de ZORV ophalen" without its widgets: signing
// in to the mapping service and listing its vegetation-mapping packages ("Aanmelden"), and
// downloading the chosen package as a zip ("Download"). The dialog in the map module shows the
// list and the map and calls these two; the tests drive them against a service on loopback.
//
// The user name is kept in the settings and the password in the system's secret store, both
// only after a login that the service accepted. The downloaded file is named after the package's
// area, made safe as a file name, and lies in the folder the user chose.

#include "KorvalenConstantsAndTypes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TZorvClient;

// What the main window hands the dialog.
struct TZorvDownloadHost
{
    TProxy Proxy;                            // the system proxy taken at start-up
    std::function<QString()> ProjectsFolder; // where the folder choice starts
};

// What the main window reads of the dialog once it is closed.
struct TZorvDownloadResult
{
    bool DirectNewProject = false; // "Maak direct een nieuw project aan" was ticked
    QString Download;              // the zip downloaded last; empty when none was
};

// One package of the list, as the grid and the map show it.
struct TZorvListEntry
{
    QString Bronhouder;
    QString Gebied;
    int32_t Versie = 0;
    QString Kwaliteit;
    QString LokaalId;
    bool HasPoint = false; // the service gave a readable location
    double X = 0;          // location in the Dutch national grid (EPSG:28992)
    double Y = 0;
};

class TZorvDownload
{
public:
    static const QString Caption;             // " Kartering uit de ZORV ophalen"
    static const QString MsgNoCredentials;    // "Voer gebruikersnaam en wachtwoord in!"
    static const QString MsgLoginFailed;      // "Er is iets misgegaan met inloggen!\n..."
    static const QString MsgDownloadFailed;   // "Er is iets misgegaan met het downloaden ..."
    static const QString PasswordKey;         // the secret store's key of the password
    // The grid holds at most this many packages; a longer list is refused.
    static constexpr int MaxPackages = 65536;

    explicit TZorvDownload(const TZorvDownloadHost &host);
    ~TZorvDownload();

    // The caption, two blanks and the service's base address between brackets.
    QString WindowCaption() const;
    QString BaseAddress() const { return FBaseAddress; }

    // What the edits start with: the stored user name and password (empty when none).
    QString StoredUserName() const;
    QString StoredPassword() const;

    // "Aanmelden": signs in with the texts as typed and reads the list. False after a warning
    // (empty user name or password, or any failure of the login, the search or the reply); the
    // list is then empty.
    bool LoginAndSearch(const QString &userName, const QString &password);
    const std::vector<TZorvListEntry> &Packages() const { return FPackages; }
    // "Download" may be pressed: the list is not empty.
    bool DownloadEnabled() const { return !FPackages.empty(); }

    // "Download" of the package in the list at index: asks for a folder (starting in the
    // projects folder) and downloads the package there. showMessage(true) when the transfer
    // starts and showMessage(false) when it ends. False when nothing was chosen, after a warning.
    bool DownloadPackage(int index, const std::function<void(bool)> &showMessage = {});
    // Full path of the zip downloaded last; empty until a download succeeded.
    QString Download() const { return FDownload; }

    // The file name of a package's zip: the area name with every character that a file name
    // cannot hold (folder separators, ":*?"<>|", control characters) replaced by "_", runs of
    // dots made one, dots and blanks at either end taken off, device names of Windows guarded,
    // kept within 200 bytes, and ".zip" appended; "kartering.zip" when nothing is left.
    static QString PackageFileName(const QString &gebied);

private:
    // Login, storing the accepted credentials, and the search; throws on any failure.
    std::vector<TZorvListEntry> Search(const QString &userName, const QString &password);

    TZorvDownloadHost FHost;
    QString FBaseAddress;
    std::unique_ptr<TZorvClient> FClient;
    std::vector<TZorvListEntry> FPackages;
    QString FDownload;
};
