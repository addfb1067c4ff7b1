// The mapping service's JSON: the search reply read field by field, the login's token and body,
// and the packages' WKT points.

#include "KorvalenError.h"
#include "KorvalenZORVJSON.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The reply carries a null limit, an unknown member "extra" in the first result, and a second
// result without id, kwaliteit or point; none of these may make the reading fail.
TEST(ZorvJson, SearchReplyIsReadAndWrittenBackWithTheServiceKeys)
{
    const QByteArray reply = R"json({"limit": null, "count": 2, "offset": 0, "success": true, "results": [
        {"bronhouder": "Provincie Drenthe", "id": 17, "id_lokaal_id": "DR-2019-04", "id_versie": 3,
         "kwaliteit": "goed", "naam": "Dwingelderveld", "point": "POINT (226000 539000)", "extra": [1]},
        {"bronhouder": "Staatsbosbeheer", "id_lokaal_id": "SBB 7", "id_versie": 1, "naam": "Veen \u00e9\u00e9n"}]})json";
    const TRootClass root = TRootClass::FromJsonString(reply);
    EXPECT_EQ(root.FCount, 2);
    // JSON null for a number is read as 0, the same as a missing member.
    EXPECT_EQ(root.FLimit, 0) << "null counts as absent";
    EXPECT_TRUE(root.FSuccess);
    ASSERT_EQ(root.FResults.size(), 2u);
    EXPECT_EQ(root.FResults[0].FBronhouder, QStringLiteral("Provincie Drenthe"));
    EXPECT_EQ(root.FResults[0].FId, 17);
    EXPECT_EQ(root.FResults[0].FId_lokaal_id, QStringLiteral("DR-2019-04"));
    EXPECT_EQ(root.FResults[0].FId_versie, 3);
    EXPECT_EQ(root.FResults[0].FKwaliteit, QStringLiteral("goed"));
    EXPECT_EQ(root.FResults[0].FPoint, QStringLiteral("POINT (226000 539000)"));
    EXPECT_EQ(root.FResults[1].FNaam, QStringLiteral("Veen \u00e9\u00e9n"));
    EXPECT_TRUE(root.FResults[1].FKwaliteit.isEmpty()) << "an absent text is empty";

    // Written back and read again it is the same reply.
    const TRootClass again = TRootClass::FromJsonString(root.ToJsonString());
    // Comparing the second write with the first shows that writing and reading back loses nothing
    // that the writer itself produces.
    EXPECT_EQ(again.ToJsonString(), root.ToJsonString());
    const QJsonObject first = QJsonDocument::fromJson(root.FResults[0].ToJsonString().toUtf8()).object();
    // QJsonObject::keys returns its keys sorted, so this checks which keys are written, not their
    // order; "extra" is not among them, so members the reader does not know are dropped.
    EXPECT_EQ(first.keys(), QStringList({"bronhouder", "id", "id_lokaal_id", "id_versie", "kwaliteit", "naam", "point"}));
}

// One reply that must be refused; Name becomes the test's name.
struct TBadReply
{
    const char *Name;
    const char *Json;
};
// Makes gtest print a failing case by its name instead of its raw bytes.
std::ostream &operator<<(std::ostream &out, const TBadReply &c)
{
    return out << c.Name;
}

class ZorvJsonBadReply : public ::testing::TestWithParam<TBadReply>
{
};

// What the program relies on must be there in its type; otherwise the whole reply is refused.
TEST_P(ZorvJsonBadReply, IsRefused)
{
    // QByteArray built from a char pointer stops at the first NUL, so the "Empty" case gives an
    // empty array.
    EXPECT_THROW(TRootClass::FromJsonString(QByteArray(GetParam().Json)), EKorvalenError);
}

// The name generator uses Name directly, so each Name must be unique and use only letters, digits
// or underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    ZorvJson, ZorvJsonBadReply,
    ::testing::Values(TBadReply{"NoJson", "<html>Bad gateway</html>"},
                      TBadReply{"Empty", ""},
                      TBadReply{"Array", "[]"},
                      TBadReply{"CountAsText", R"({"count": "2", "results": []})"},
                      TBadReply{"CountFraction", R"({"count": 1.5, "results": []})"},
                      TBadReply{"CountBeyond32Bits", R"({"count": 4294967296, "results": []})"},
                      TBadReply{"ResultsNoArray", R"({"count": 1, "results": {"naam": "x"}})"},
                      TBadReply{"ResultNoObject", R"({"count": 1, "results": ["x"]})"},
                      TBadReply{"VersionAsText", R"({"count": 1, "results": [{"id_versie": "3"}]})"},
                      TBadReply{"NameAsNumber", R"({"count": 1, "results": [{"naam": 5}]})"},
                      TBadReply{"LocalIdAsObject", R"({"count": 1, "results": [{"id_lokaal_id": {}}]})"}),
    [](const ::testing::TestParamInfo<TBadReply> &info) { return std::string(info.param.Name); });

// Unlike count and the result texts, limit, offset, success and id fall back to their defaults
// when their type is wrong, instead of making the whole reply fail.
TEST(ZorvJson, FieldsTheProgramDoesNotUseMayBeAnything)
{
    const TRootClass root = TRootClass::FromJsonString(
        QByteArray(R"({"limit": "inf", "offset": "x", "success": "ja", "count": 1,
                      "results": [{"id": "abc", "naam": "A"}]})"));
    EXPECT_EQ(root.FLimit, 0);
    EXPECT_EQ(root.FOffset, 0);
    // A JSON string is not a boolean, so "ja" reads as false.
    EXPECT_FALSE(root.FSuccess);
    ASSERT_EQ(root.FResults.size(), 1u);
    EXPECT_EQ(root.FResults[0].FId, 0);
}

TEST(ZorvJson, TokenIsANonEmptyTextThatFitsAHeader)
{
    EXPECT_EQ(ParseZorvToken(R"({"token":"eyJ0eXAi.eyJ1c2VyIjoxfQ.c2ln"})"), QByteArray("eyJ0eXAi.eyJ1c2VyIjoxfQ.c2ln"));
    EXPECT_EQ(ParseZorvToken(R"({ "token" : "abc", "user": "x" })"), QByteArray("abc"))
        << "spacing and other members do not matter";
    // The refused cases are an empty, null or numeric token, a key in the wrong case, a CR LF or a
    // space that could not stand in a header value, an array, text that is not JSON, and empty
    // input.
    for (const char *bad : {R"({"token":""})", R"({"token":null})", R"({"token":12})", R"({"Token":"abc"})",
                            R"({"token":"abc\r\nX-Other: 1"})", R"({"token":"a b"})", R"(["abc"])",
                            "token=abc", ""})
        EXPECT_THROW(ParseZorvToken(QByteArray(bad)), EKorvalenError) << bad;
}

TEST(ZorvJson, LoginBodyKeepsEveryCharacterOfTheTexts)
{
    const QString user = QStringLiteral(" jan.de.vries ");
    // A quote, a backslash, a newline, braces and a non-ASCII letter must each survive JSON
    // escaping unchanged.
    const QString password = QStringLiteral("ge\"heim\\\n{}\u00e9");
    const QJsonObject body = QJsonDocument::fromJson(ZorvLoginBody(user, password)).object();
    EXPECT_EQ(body.value(QStringLiteral("username")).toString(), user);
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), password);
    // Exactly two members: nothing besides username and password is sent.
    EXPECT_EQ(body.size(), 2);
}

TEST(ZorvJson, WktPoints)
{
    struct TCase
    {
        const char *Wkt;
        bool Ok;
        double X;
        double Y;
    };
    const TCase cases[] = {{"POINT (155000 463000)", true, 155000, 463000},
                           {"point(155000.5 -463000.25)", true, 155000.5, -463000.25},
                           {"SRID=28992;POINT(1 2)", true, 1, 2},
                           {"POINT Z (1 2 3)", true, 1, 2},
                           {"  POINT ( 1e3 2E3 )  ", true, 1000, 2000},
                           {"POINT EMPTY", false, 0, 0},
                           {"POINT (1)", false, 0, 0},
                           {"POINT (a b)", false, 0, 0},
                           {"POINT (inf 1)", false, 0, 0},
                           {"POINT (nan 1)", false, 0, 0},
                           {"LINESTRING (1 2, 3 4)", false, 0, 0},
                           {"POINT (1 2", false, 0, 0},
                           {"", false, 0, 0}};
    for (const TCase &c : cases) {
        // Starting at -1, which no accepted case expects, means an accepted case that leaves x or
        // y unset fails its check.
        double x = -1;
        double y = -1;
        EXPECT_EQ(ParseWktPoint(QString::fromLatin1(c.Wkt), x, y), c.Ok) << c.Wkt;
        if (c.Ok) {
            // Exact comparison of doubles holds here because every expected value, such as
            // 155000.5 or -463000.25, is exactly representable.
            EXPECT_EQ(x, c.X) << c.Wkt;
            EXPECT_EQ(y, c.Y) << c.Wkt;
        }
    }
}

} // namespace
