/*
 * Reads and writes the program's keys in the settings store, opening it through OpenSettings on
 * every call. Each setter writes one key and syncs at once. Getters return a default when a key is
 * absent, and the text keys read through TextOrDefault also do so when the value is blank after
 * trimming. SaveOnExit writes its keys through one opened store and reports whether syncing left
 * it without error.
 */
#include "KorvalenSettings.h"

#include "NumberFormat.h"
#include "SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString KeyIteraties = QStringLiteral("Algemeen/Iteraties");
const QString KeyLaatstGeopendeProject = QStringLiteral("Algemeen/LaatstGeopendeProject");
const QString KeyProjectenfolder = QStringLiteral("Algemeen/Projectenfolder");
const QString KeyFolderMoederTabellen = QStringLiteral("Algemeen/FolderMoederTabellen");
const QString KeyContourlijnen = QStringLiteral("Kaart/Contourlijnen");
const QString KeyZorvGebruikersnaam = QStringLiteral("ZORV/Gebruikersnaam");
const QString KeyZorvAdres = QStringLiteral("ZORV/Adres");
const QString KeyZorvAchtergrondkaart = QStringLiteral("ZORV/Achtergrondkaart");
const QString KeyQvxTemplateUrl = QStringLiteral("Algemeen/QvxTemplateUrl");
const QString DefaultQvxTemplateUrl = QStringLiteral("https://www.korvalen.nl/Korvalen/QVX/QVX_Import_Template.zip");
const QString KeyGeodataUrl = QStringLiteral("Kaart/GeodataUrl");
const QString KeyTegelUrl = QStringLiteral("Kaart/TegelUrl");
const QString KeyTegelOrganisatie = QStringLiteral("Kaart/TegelOrganisatie");

QString ReadText(const QString &key)
{
    return OpenSettings()->value(key).toString();
}

void WriteValue(const QString &key, const QVariant &value)
{
    auto settings = OpenSettings();
    settings->setValue(key, value);
    // Syncs right after the write, so each setter's value is written through to the store rather
    // than waiting for later.
    settings->sync();
}

QString TextOrDefault(const QString &key, const QString &defaultValue)
{
    // Whitespace-only text counts as absent; otherwise the trimmed text is returned, so " x "
    // gives "x".
    const QString text = ReadText(key).trimmed();
    return text.isEmpty() ? defaultValue : text;
}

QString BaseUrl(const QString &key, const QString &defaultValue)
{
    QString url = TextOrDefault(key, defaultValue);
    // Ensures exactly the shape callers append paths to: a value without a trailing slash gets
    // one, and one that already ends in "/" is left as it is.
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

} // namespace

int TKorvalenSettings::Iteraties()
{
    int rounds = DefaultRounds;
    const QVariant value = OpenSettings()->value(KeyIteraties);
    // An absent key or stored text that is no integer gives DefaultRounds unclamped; for example
    // "abc" gives 100.
    if (!value.isValid() || !NumberFormat::ParseInt(value.toString(), rounds))
        return DefaultRounds;
    // A hand-edited store must not feed the averaging a count it refuses.
    return std::clamp(rounds, MinRounds, MaxRounds);
}

void TKorvalenSettings::SetIteraties(int rounds)
{
    WriteValue(KeyIteraties, rounds);
}

QString TKorvalenSettings::LaatstGeopendeProject()
{
    return ReadText(KeyLaatstGeopendeProject);
}

void TKorvalenSettings::SetLaatstGeopendeProject(const QString &project)
{
    WriteValue(KeyLaatstGeopendeProject, project);
}

QString TKorvalenSettings::Projectenfolder()
{
    return ReadText(KeyProjectenfolder);
}

void TKorvalenSettings::SetProjectenfolder(const QString &folder)
{
    WriteValue(KeyProjectenfolder, folder);
}

QString TKorvalenSettings::FolderMoederTabellen()
{
    return ReadText(KeyFolderMoederTabellen);
}

void TKorvalenSettings::SetFolderMoederTabellen(const QString &folder)
{
    WriteValue(KeyFolderMoederTabellen, folder);
}

bool TKorvalenSettings::Contourlijnen()
{
    // An absent key reads as false.
    return OpenSettings()->value(KeyContourlijnen, false).toBool();
}

void TKorvalenSettings::SetContourlijnen(bool on)
{
    WriteValue(KeyContourlijnen, on);
}

QString TKorvalenSettings::GeodataUrl()
{
    return BaseUrl(KeyGeodataUrl, QStringLiteral("https://service.pdok.nl/"));
}

QString TKorvalenSettings::TileUrl()
{
    return BaseUrl(KeyTegelUrl, QStringLiteral("https://tiles.arcgis.com/"));
}

QString TKorvalenSettings::TileOrganisation()
{
    return TextOrDefault(KeyTegelOrganisatie, QStringLiteral("nSZVuSZjHpEZZbRo"));
}

QString TKorvalenSettings::ZorvGebruikersnaam()
{
    return ReadText(KeyZorvGebruikersnaam);
}

void TKorvalenSettings::SetZorvGebruikersnaam(const QString &userName)
{
    WriteValue(KeyZorvGebruikersnaam, userName);
}

QString TKorvalenSettings::ZorvAdres()
{
    return TextOrDefault(KeyZorvAdres, QStringLiteral("https://zorv.korvalen.nl/zorv/v1/"));
}

QString TKorvalenSettings::ZorvAchtergrondkaart()
{
    return TextOrDefault(KeyZorvAchtergrondkaart, QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
}

QString TKorvalenSettings::QvxTemplateUrl()
{
    return TextOrDefault(KeyQvxTemplateUrl, DefaultQvxTemplateUrl);
}

bool TKorvalenSettings::SaveOnExit(double rounds, const QString &project)
{
    auto settings = OpenSettings();
    // Truncates toward zero, so 12.7 gives 12 and -3.9 gives -3. No clamp to MinRounds ..
    // MaxRounds is applied here; Iteraties clamps on reading.
    const double whole = std::trunc(rounds);
    // A NaN fails both comparisons and a value beyond the int range fails one, so both store
    // DefaultRounds instead of an undefined conversion.
    const int count = whole >= double(std::numeric_limits<int>::min())
                              && whole <= double(std::numeric_limits<int>::max())
                          ? int(whole)
                          : DefaultRounds;
    settings->setValue(KeyIteraties, count);
    // An empty project name leaves the previously stored last opened project in place.
    if (!project.isEmpty())
        settings->setValue(KeyLaatstGeopendeProject, project);
    settings->sync();
    // The status is read after sync, so a failure to write the file shows as false.
    return settings->status() == QSettings::NoError;
}
