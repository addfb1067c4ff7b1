#include "KorvalenZorvDownload.h"

#include "GeneralFunctions.h"
#include "KorvalenError.h"
#include "KorvalenSecretStore.h"
#include "KorvalenSettings.h"
#include "KorvalenZorvClient.h"
#include "UserInteraction.h"

#include <QDir>
#include <QRegularExpression>

const QString TZorvDownload::Caption = QStringLiteral(" Kartering uit de ZORV ophalen");
const QString TZorvDownload::MsgNoCredentials = QStringLiteral("Voer gebruikersnaam en wachtwoord in!");
const QString TZorvDownload::MsgLoginFailed =
    QStringLiteral("Er is iets misgegaan met inloggen!\nZijn gebruikersnaam en wachtwoord correct ingevoerd?");
const QString TZorvDownload::MsgDownloadFailed =
    QStringLiteral("Er is iets misgegaan met het downloaden van de kartering!");
const QString TZorvDownload::PasswordKey = QStringLiteral("ZORV/Wachtwoord");

TZorvDownload::TZorvDownload(const TZorvDownloadHost &host)
    : FHost(host), FBaseAddress(TKorvalenSettings::ZorvAdres().trimmed())
{
}

TZorvDownload::~TZorvDownload() = default;

QString TZorvDownload::WindowCaption() const
{
    return Caption + QStringLiteral("  [") + FBaseAddress + QLatin1Char(']');
}

QString TZorvDownload::StoredUserName() const
{
    return TKorvalenSettings::ZorvGebruikersnaam();
}

QString TZorvDownload::StoredPassword() const
{
    return SecretStore().Read(PasswordKey);
}

bool TZorvDownload::LoginAndSearch(const QString &userName, const QString &password)
{
    if (userName.trimmed().isEmpty() || password.trimmed().isEmpty()) {
        ShowWarning(MsgNoCredentials);
        return false;
    }
    FPackages.clear();
    if (!FClient) {
        // An address that is no https address gets no password sent to it; the settings hold
        // the mistake, so the message names it.
        try {
            FClient = std::make_unique<TZorvClient>(FBaseAddress, FHost.Proxy);
        } catch (const EKorvalenError &e) {
            ShowError(e.Message());
            return false;
        }
    }

    bool ok = false;
    {
        TBusyCursor busy;
        try {
            FPackages = Search(userName, password);
            ok = true;
        } catch (const std::exception &) {
            FPackages.clear();
        }
    }
    // The box comes with the normal cursor back.
    if (!ok)
        ShowWarning(MsgLoginFailed);
    return ok;
}

std::vector<TZorvListEntry> TZorvDownload::Search(const QString &userName, const QString &password)
{
    FClient->Login(userName, password);
    // Only a name and password that the service accepted are kept for the next time.
    TKorvalenSettings::SetZorvGebruikersnaam(userName.trimmed());
    SecretStore().Write(PasswordKey, password);

    const TRootClass reply = FClient->Search();
    // The list follows "count": a count beyond the results the reply holds, or beyond what the
    // grid can show, makes the reply unusable.
    if (reply.FCount < 0 || size_t(reply.FCount) > reply.FResults.size() || reply.FCount > MaxPackages)
        throw EKorvalenError(QStringLiteral("Onverwacht antwoord van de ZORV: %1 karteringen gemeld, %2 ontvangen")
                                 .arg(reply.FCount)
                                 .arg(reply.FResults.size()));
    std::vector<TZorvListEntry> packages;
    packages.reserve(size_t(reply.FCount));
    for (int i = 0; i < reply.FCount; ++i) {
        const TResultsClass &result = reply.FResults[size_t(i)];
        TZorvListEntry package;
        package.Bronhouder = result.FBronhouder;
        package.Gebied = result.FNaam;
        package.Versie = result.FId_versie;
        package.Kwaliteit = result.FKwaliteit;
        package.LokaalId = result.FId_lokaal_id;
        // A package without a readable location is still offered; it only has no point on the
        // map.
        package.HasPoint = ParseWktPoint(result.FPoint, package.X, package.Y);
        packages.push_back(package);
    }
    return packages;
}

bool TZorvDownload::DownloadPackage(int index, const std::function<void(bool)> &showMessage)
{
    if (!FClient || index < 0 || size_t(index) >= FPackages.size())
        return false;
    const QString start = FHost.ProjectsFolder ? FHost.ProjectsFolder() : QDir::homePath();
    const QString folder = UI().chooseFolder(QString(), start);
    if (folder.isEmpty())
        return false;

    const TZorvListEntry &package = FPackages[size_t(index)];
    bool ok = false;
    {
        TBusyCursor busy;
        if (showMessage)
            showMessage(true);
        UI().processEvents();
        try {
            const QString target = QDir(folder).filePath(PackageFileName(package.Gebied));
            FClient->DownloadPackage(package.LokaalId, package.Versie, target);
            FDownload = target;
            ok = true;
        } catch (const std::exception &) {
        }
        if (showMessage)
            showMessage(false);
    }
    if (!ok)
        ShowWarning(MsgDownloadFailed);
    return ok;
}

QString TZorvDownload::PackageFileName(const QString &gebied)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString name;
    name.reserve(gebied.size());
    for (const QChar c : gebied) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        name += control || forbidden.contains(c) ? QLatin1Char('_') : c;
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    name.replace(dots, QStringLiteral("."));
    auto trimmable = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
    while (!name.isEmpty() && trimmable(name.at(0)))
        name.remove(0, 1);
    while (!name.isEmpty() && trimmable(name.at(name.size() - 1)))
        name.chop(1);

    // Room for ".zip" and the temporary file's suffix within the 255 bytes of a file name.
    while (name.toUtf8().size() > 200) {
        name.chop(1);
        if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate())
            name.chop(1);
    }
    while (!name.isEmpty() && trimmable(name.at(name.size() - 1)))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("kartering");

    // A name that Windows reserves for a device stays a plain file when the project folder is
    // copied there.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    return name + QStringLiteral(".zip");
}
