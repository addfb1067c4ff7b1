#pragma once
// The program's own keys in the settings store (SettingsStore: the INI file of "Trelvik" /
// "Korvalen"), with their types and the values that count when a key is absent.
//
//   Algemeen/Iteraties               integer  100    the number of rounds ("Aantal iteraties")
//   Algemeen/LaatstGeopendeProject   text     ""     the project opened last
//   Algemeen/Projectenfolder         text     ""     the projects folder the user chose
//   Algemeen/FolderMoederTabellen    text     ""     folder of the last reference-table import
//   Kaart/Contourlijnen              Boolean  false  outlines of the map polygons
//   ZORV/Gebruikersnaam              text     ""     user name of the mapping service
//   ZORV/Adres                       text     "https://zorv.korvalen.nl/zorv/v1/"
//                                    base address of the mapping service
//   ZORV/Achtergrondkaart            text     "https://tile.openstreetmap.org/{z}/{x}/{y}.png"
//                                    tile address of the download dialog's background map
//   Algemeen/QvxTemplateUrl          text     (the maker's site)  where the QVX template is
//                                                    downloaded from
//   Kaart/GeodataUrl                 text     "https://service.pdok.nl/"
//                                    the national geodata service of the aerial photographs and
//                                    the elevation grid
//   Kaart/TegelUrl                   text     "https://tiles.arcgis.com/"
//                                    the tile host of the historical topography
//   Kaart/TegelOrganisatie           text     "nSZVuSZjHpEZZbRo"
//                                    the tile service's organisation on that host
//
// The password of the mapping service is deliberately not among them: a password belongs in
// the system's secret store (KorvalenSecretStore), never in a readable INI file, so this class
// offers no way to write one.
//
// Windows keep their positions in the same store, one section per window, through Qt's own
// geometry state; those keys are not listed here.

#include <QString>

class TKorvalenSettings
{
public:
    static constexpr int DefaultRounds = 100;
    // The range of the rounds spin edit.
    static constexpr int MinRounds = 1;
    static constexpr int MaxRounds = 200;

    // Like the spin edit it fills, the value read is kept within MinRounds .. MaxRounds; a value
    // that is no integer counts as absent.
    static int Iteraties();
    static void SetIteraties(int rounds);

    static QString LaatstGeopendeProject();
    static void SetLaatstGeopendeProject(const QString &project);

    static QString Projectenfolder();
    static void SetProjectenfolder(const QString &folder);

    static QString FolderMoederTabellen();
    static void SetFolderMoederTabellen(const QString &folder);

    static bool Contourlijnen();
    static void SetContourlijnen(bool on);

    // The base addresses of the background maps, ending in "/"; an empty value counts as
    // absent.
    static QString GeodataUrl();
    static QString TileUrl();
    static QString TileOrganisation();

    static QString ZorvGebruikersnaam();
    static void SetZorvGebruikersnaam(const QString &userName);

    // The mapping service's base address and the download dialog's tile address; an empty
    // value counts as absent.
    static QString ZorvAdres();
    static QString ZorvAchtergrondkaart();
    // The address of the QVX-tool's GeoPackage template (a zip holding it). A fixed address on the
    // maker's site unless the store names another; the "localhost" switch does not move it.
    static QString QvxTemplateUrl();

    // What the program leaves behind when it ends, a batch run included: the number of rounds
    // (truncated to an integer) and, when a project is open, its name as the last opened
    // project. False when the store could not be written.
    static bool SaveOnExit(double rounds, const QString &project);
};
