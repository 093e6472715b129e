// The requests as the score server gets them, and how its replies are read.
#include "online/score_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/runtime.h"

using namespace online;

namespace {

// The request builders take no runtime argument, so each test builds a World first; the addresses
// they return start with the base made from this setting.
struct World {
    std::shared_ptr<zx::Library> lib = std::make_shared<zx::Library>();
    std::unique_ptr<zx::Runtime> rt;
    explicit World(const std::string& server = "https://scores.example.org") {
        lib->loadJson(nlohmann::json::parse(R"({"symbols": {"Doc": {}}})"), "t");
        rt = std::make_unique<zx::Runtime>(lib);
        rt->setSetting("scoreServer", server);
    }
};

TEST(ScoreServerSetting, OnlyHttpsOrThisMachine) {
    const struct {
        const char* value;
        const char* base;  // "" when refused
    } cases[] = {
        {"https://scores.example.org", "https://scores.example.org"},
        {"https://scores.example.org/", "https://scores.example.org"},
        {"HTTPS://Scores.Example.org:8443", "https://scores.example.org:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9/", "http://localhost:9"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"http://scores.example.org", ""},
        {"http://127.0.0.1.example.org", ""},
        {"https://scores.example.org/api", ""},
        {"https://scores.example.org?x=1", ""},
        {"https://user@scores.example.org", ""},
        {"https://scores.example.org:0", ""},
        {"https://scores.example.org:99999", ""},
        {"https://scores.example.org:", ""},
        {"https://", ""},
        {" https://scores.example.org", ""},
        {"ftp://scores.example.org", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(checkServerBase(c.value, &why), c.base) << c.value;
        // The reason is filled exactly when the value is refused: *c.base != 0 means the expected
        // base is non-empty.
        EXPECT_EQ(why.empty(), *c.base != 0) << c.value;
    }
    // Starts as "x" so the check sees an empty value clear the reason.
    std::string why = "x";
    EXPECT_EQ(checkServerBase("", &why), "");
    EXPECT_EQ(why, "");  // no setting is no fault
}

TEST(ScoreServerSetting, TheRefusalNamesItsReason) {
    const struct {
        const char* value;
        const char* why;
    } cases[] = {
        {"https://user:pw@scores.example.org", "it must not hold a user name or password"},
        {"https://user@scores.example.org:8443", "it must not hold a user name or password"},
        {"http://scores.example.org", "plain http:// is only for a server on this machine; use https://"},
        {"https://scores.example.org:99999", "the port is not valid"},
        {"ftp://scores.example.org", "it must start with https://"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(checkServerBase(c.value, &why), "") << c.value;
        EXPECT_EQ(why, c.why) << c.value;
    }
}

TEST(ScoreServerRequests, AddressesAreBuiltExactly) {
    World world;
    const std::string base = "https://scores.example.org";
    // All time sends no datum; today sends datum=1 and yesterday datum=2.
    EXPECT_EQ(scoreListRequest(236, 5, ListPeriod::AllTime).url, base + "/loadAir.php?gameid=236&mod=5");
    EXPECT_EQ(scoreListRequest(236, 5, ListPeriod::Today).url, base + "/loadAir.php?gameid=236&mod=5&datum=1");
    EXPECT_EQ(scoreListRequest(236, 100, ListPeriod::Yesterday).url, base + "/loadAir.php?gameid=236&mod=100&datum=2");
    // Scripted draws 0.25, 0.5 and 0.125 come out as cache values 25, 50 and 12.5, each draw times
    // 100.
    world.rt->random().script({0.25, 0.5, 0.125});
    // Both feeds put "?c=" after "?typ=", a second question mark, while the promotion feed puts c
    // first and the type after "&".
    EXPECT_EQ(latestScoresFeed(cacheBustingValue()).url, base + "/settings/zumbra/loadLatest.php?typ=1?c=25");
    EXPECT_EQ(featuredGamesFeed(cacheBustingValue()).url, base + "/settings/zumbra/loadLatest.php?typ=2?c=50");
    EXPECT_EQ(promotionFeed(cacheBustingValue(), "ios").url, base + "/promo/loadiosMore.php?c=12.5&typ=ios");
    EXPECT_EQ(scoreListRequest(236, 5, ListPeriod::AllTime).method, zx::URLRequest::Method::Get);
}

// Form encoding turns a space into "+" and "&" into "%26"; 120 has no decimals and 12.5 keeps its
// fraction; a mode of 0 or NaN leaves gameMode out of the body.
TEST(ScoreServerRequests, TheSubmissionBody) {
    World world;
    const double nan = std::nan("");
    const struct {
        double score;
        const char* name;
        double mode;
        const char* body;
    } cases[] = {
        {120, "Ann", 100, "nickname=Ann&score=120&gameid=236&gameMode=100"},
        {12.5, "A B&C", 5, "nickname=A+B%26C&score=12.5&gameid=236&gameMode=5"},
        {7, "GUEST", 0, "nickname=GUEST&score=7&gameid=236"},
        {7, "GUEST", nan, "nickname=GUEST&score=7&gameid=236"},
    };
    for (const auto& c : cases) {
        zx::URLRequest r = scoreSubmitRequest(c.score, c.name, 236, c.mode);
        EXPECT_EQ(r.url, "https://scores.example.org/submitAir.php");
        EXPECT_EQ(r.method, zx::URLRequest::Method::Post);
        EXPECT_EQ(r.body, c.body);
    }
}

TEST(ScoreServerRequests, WithoutAServerTheyGoNowhere) {
    for (const char* setting : {"", "http://scores.example.org"}) {
        World world(setting);
        // An empty or refused setting leaves just the path, with no host.
        EXPECT_EQ(scoreListRequest(236, 5, ListPeriod::AllTime).url, "/loadAir.php?gameid=236&mod=5") << setting;
    }
}

std::vector<Row> rowsOf(const std::string& body, size_t cap = kListRowCap) {
    // Decodes the body as URL variables and reads rows that need both nick and score, at most cap
    // of them.
    return readRows(*zx::decodeVariables(body), {"nick", "score"}, cap);
}

// cant is read as a number: zero, negative, non-numeric or empty gives no rows; 2.5 or a huge
// value reads on until the first row missing a key, so two rows come back.
TEST(ScoreServerReplies, CantIsReadAsANumberAndRowsStopSafely) {
    const std::string two = "&nick0=A&score0=1&nick1=B&score1=2";
    const struct {
        std::string body;
        size_t rows;
    } cases[] = {
        {"cant=0" + two, 0},
        {two.substr(1), 0},  // no cant
        {"cant=abc" + two, 0},
        {"cant=-1" + two, 0},
        {"cant=" + two, 0},
        {"cant=1" + two, 1},
        {"cant=2.5" + two, 2},  // row 2 is missing
        {"cant=1e9" + two, 2},
        {"cant=1000000000" + two, 2},
        {"cant=3&nick0=A&score0=1&nick1=B&score2=3", 1},  // stops at the first row missing a key
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rowsOf(c.body).size(), c.rows) << c.body;

    std::string sixty = "cant=60";
    for (int i = 0; i < 60; ++i) sixty += "&nick" + std::to_string(i) + "=N&score" + std::to_string(i) + "=1";
    // Sixty complete rows are cut to the default cap of 50.
    EXPECT_EQ(rowsOf(sixty).size(), 50u);
    auto rows = rowsOf("cant=2" + two);
    EXPECT_EQ(rows[1].at("nick"), "B");
    EXPECT_EQ(rows[1].at("score"), "2");
}

// Invalid UTF-8 bytes each become U+FFFD, controls such as tab, newline, DEL and U+0085 are
// dropped, and bidirectional controls are removed; text is cut to 32 characters, not bytes, so an
// é followed by forty e's keeps é plus 31 e's, 33 bytes.
TEST(ScoreServerReplies, ServerTextIsPlainAndShort) {
    EXPECT_EQ(plainText("Ann\xff\xfe"), "Ann\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(plainText("A\tB\nC\x7f" "D\xc2\x85"), "ABCD");
    EXPECT_EQ(plainText("<b>Zoe</b>"), "<b>Zoe</b>");  // shown as it is, never as markup
    // Bidirectional controls never reorder a name.
    for (const char* bidi : {"\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                             "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"})
        EXPECT_EQ(plainText(std::string(bidi) + "nhoJ" + bidi), "nhoJ") << bidi;
    EXPECT_EQ(plainText(std::string(10000, 'x')), std::string(32, 'x'));
    EXPECT_EQ(plainText("\xc3\xa9" + std::string(40, 'e')).size(), 33u);  // 32 characters, one of two bytes
    EXPECT_EQ(upperCase("zoë 7"), "ZOË 7");
}

}  // namespace
