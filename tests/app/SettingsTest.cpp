// The program's keys in the settings store: defaults, types and what the end of a run leaves.

#include "KorvalenSettings.h"

#include "SettingsStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// SetUp and TearDown both empty the store, so each test starts from absent keys and leaves none
// behind for the next one.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        auto s = OpenSettings();
        s->clear();
        s->sync();
    }
    // Reads the INI file as raw text so the tests can check section headers; gives an empty string
    // when the file cannot be opened.
    static QString FileText()
    {
        QFile file(OpenSettings()->fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(SettingsTest, AbsentKeysGiveTheirDefaults)
{
    EXPECT_EQ(TKorvalenSettings::Iteraties(), 100);
    EXPECT_TRUE(TKorvalenSettings::LaatstGeopendeProject().isEmpty());
    EXPECT_TRUE(TKorvalenSettings::Projectenfolder().isEmpty());
    EXPECT_TRUE(TKorvalenSettings::FolderMoederTabellen().isEmpty());
    EXPECT_FALSE(TKorvalenSettings::Contourlijnen());
    EXPECT_TRUE(TKorvalenSettings::ZorvGebruikersnaam().isEmpty());
}

// Each setter is read back through its getter, then through the raw "section/key" path, then
// through the file text, to pin both the value and where it is stored.
TEST_F(SettingsTest, KeysLiveInTheirSections)
{
    TKorvalenSettings::SetIteraties(42);
    TKorvalenSettings::SetLaatstGeopendeProject(QStringLiteral("Veenweide 2023"));
    TKorvalenSettings::SetProjectenfolder(QStringLiteral("/home/x/Projecten"));
    TKorvalenSettings::SetFolderMoederTabellen(QStringLiteral("/home/x/Moeder"));
    TKorvalenSettings::SetContourlijnen(true);
    TKorvalenSettings::SetZorvGebruikersnaam(QStringLiteral("karteerder"));

    EXPECT_EQ(TKorvalenSettings::Iteraties(), 42);
    EXPECT_EQ(TKorvalenSettings::LaatstGeopendeProject(), QStringLiteral("Veenweide 2023"));
    EXPECT_EQ(TKorvalenSettings::Projectenfolder(), QStringLiteral("/home/x/Projecten"));
    EXPECT_EQ(TKorvalenSettings::FolderMoederTabellen(), QStringLiteral("/home/x/Moeder"));
    EXPECT_TRUE(TKorvalenSettings::Contourlijnen());
    EXPECT_EQ(TKorvalenSettings::ZorvGebruikersnaam(), QStringLiteral("karteerder"));

    auto s = OpenSettings();
    EXPECT_EQ(s->value(QStringLiteral("Algemeen/Iteraties")).toInt(), 42);
    EXPECT_EQ(s->value(QStringLiteral("Kaart/Contourlijnen")).toBool(), true);
    EXPECT_EQ(s->value(QStringLiteral("ZORV/Gebruikersnaam")).toString(), QStringLiteral("karteerder"));
    const QString text = FileText();
    EXPECT_TRUE(text.contains(QStringLiteral("[Algemeen]")));
    EXPECT_TRUE(text.contains(QStringLiteral("[Kaart]")));
    EXPECT_TRUE(text.contains(QStringLiteral("[ZORV]")));
    // Checks that no key or value containing this word reaches the file after all the setters have
    // run.
    EXPECT_FALSE(text.contains(QStringLiteral("Wachtwoord"))) << "no password is kept in the INI file";
}

// Traced from the cases: text inside 1..200 passes through, "0" and "-3" clamp to 1, "5000" clamps
// to 200, and text that is not a whole number, such as "veel" or "12.5", falls back to the default
// 100.
TEST_F(SettingsTest, RoundsOutsideTheSpinEditsRangeAreKeptWithinIt)
{
    auto s = OpenSettings();
    const std::pair<QString, int> cases[] = {{"25", 25}, {"0", 1}, {"5000", 200}, {"-3", 1},
                                             {"veel", 100}, {"12.5", 100}};
    for (const auto &c : cases) {
        s->setValue(QStringLiteral("Algemeen/Iteraties"), c.first);
        // The value is synced before reading, so the getter sees the same stored text the user's
        // file would hold.
        s->sync();
        EXPECT_EQ(TKorvalenSettings::Iteraties(), c.second) << c.first.toStdString();
    }
}

TEST_F(SettingsTest, EndOfRunLeavesRoundsAndTheProjectWhenOneIsOpen)
{
    TKorvalenSettings::SetLaatstGeopendeProject(QStringLiteral("eerder"));
    // An empty project name leaves the stored project unchanged while the rounds are still
    // written, truncated: 25.9 becomes 25.
    ASSERT_TRUE(TKorvalenSettings::SaveOnExit(25.9, QString()));
    EXPECT_EQ(TKorvalenSettings::Iteraties(), 25) << "truncated";
    EXPECT_EQ(TKorvalenSettings::LaatstGeopendeProject(), QStringLiteral("eerder"));

    ASSERT_TRUE(TKorvalenSettings::SaveOnExit(100, QStringLiteral("tabel")));
    EXPECT_EQ(TKorvalenSettings::Iteraties(), 100);
    EXPECT_EQ(TKorvalenSettings::LaatstGeopendeProject(), QStringLiteral("tabel"));
}

} // namespace

namespace {

// Without a stored value the getter gives the built-in address. A stored value is trimmed of
// surrounding spaces, and an empty one falls back to the built-in https address.
TEST_F(SettingsTest, QvxTemplateAddressIsTheMakersUnlessTheStoreNamesAnother)
{
    EXPECT_EQ(TKorvalenSettings::QvxTemplateUrl(),
              QStringLiteral("https://www.korvalen.nl/Korvalen/QVX/QVX_Import_Template.zip"));
    OpenSettings()->setValue(QStringLiteral("Algemeen/QvxTemplateUrl"), QStringLiteral(" http://127.0.0.1:8080/t.zip "));
    EXPECT_EQ(TKorvalenSettings::QvxTemplateUrl(), QStringLiteral("http://127.0.0.1:8080/t.zip"));
    OpenSettings()->setValue(QStringLiteral("Algemeen/QvxTemplateUrl"), QString());
    EXPECT_TRUE(TKorvalenSettings::QvxTemplateUrl().startsWith(QStringLiteral("https://")));
}

} // namespace
