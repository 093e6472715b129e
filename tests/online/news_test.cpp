// The news panel against the test score server: rows, featured games,
// failures, replies after closing, and starting games.
#include <gtest/gtest.h>

#include <chrono>

#include "online/news_panel.h"
#include "online/score_protocol.h"
#include "tests/shell/shell_helpers.h"
#include "tests/online/scroll_check.h"
#include "tests/support/score_server.h"

using namespace shell_testing;
using testing_support::ScoreServer;

namespace {

using Clock = std::chrono::steady_clock;

struct NewsWorld {
    ScoreServer server;
    GameWorld w;
    NewsWorld() {
        EXPECT_TRUE(server.start());
        w.startToHome();
        w.rt->setSetting("scoreServer", server.base());
        w.rt->http().policy().connectTimeoutMs = 1000;
        w.rt->http().policy().totalTimeoutMs = 1500;
    }
    // Waits in real time until nothing is on the wire, then runs a frame,
    // which delivers the replies.
    void settle(int ms = 5000) {
        w.rt->settleOutside(ms);
        w.frames(1);
    }
    void open() { ASSERT_TRUE(w.press("btnNews")); }
    zx::MovieClip* holder() { return w.clip("news.holder"); }
    // Rows have no instance names: a press at the middle of row i.
    void pressRow(int i) {
        zx::DisplayObject* row = holder()->getChildAt(i);
        zx::Rect b = row->boundsIn(nullptr);
        w.rt->pointerDown(b.x + b.w / 2, b.y + b.h / 2);
        w.rt->pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    }
    void score(const char* nick, const char* points, const char* game) {
        server.addScore({nick, points, "236", game, 0});
    }
};

}  // namespace

TEST(News, RowsAndFeaturedGamesFromTheFeeds) {
    NewsWorld n;
    n.score("player7", "120", "7");
    n.score("Ann", "35", "22");
    n.score("bob", "9", "6");
    n.server.setFeatured({"6", "15", "3", "21"});
    n.open();
    EXPECT_TRUE(n.w.clip("news.mcLoading")->visible);
    n.settle();
    ASSERT_EQ(n.holder()->numChildren(), 3);
    EXPECT_FALSE(n.w.clip("news.mcLoading")->visible);
    // Newest first, 65 apart.
    EXPECT_EQ(n.holder()->getChildAt(0)->y, 0);
    EXPECT_EQ(n.holder()->getChildAt(1)->y, 65);
    EXPECT_EQ(n.holder()->getChildAt(2)->y, 130);
    auto* row = static_cast<zx::MovieClip*>(n.holder()->getChildAt(2));
    EXPECT_EQ(row->mc("bc")->currentLabel(), "g7");
    EXPECT_EQ(row->tf("tf")->text(), "HIDDEN NUMBERS");
    EXPECT_EQ(row->tf("tfd")->text(), "PLAYER7 SCORED 120");
    auto* ann = static_cast<zx::MovieClip*>(n.holder()->getChildAt(1));
    EXPECT_EQ(ann->tf("tf")->text(), "TRUE OR FALSE");  // 22 has no title of its own
    EXPECT_EQ(ann->mc("bc")->currentLabel(), "g22");
    const char* featured[] = {"g6", "g15", "g3", "g21"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(n.w.clip("news.b" + std::to_string(i + 1))->currentLabel(), featured[i]);
    // Both feeds asked with the second "?" before c.
    int feeds = 0;
    for (const auto& r : n.server.log())
        if (r.target.rfind("/settings/zumbra/loadLatest.php?typ=", 0) == 0) {
            EXPECT_TRUE(r.target.find("?c=") != std::string::npos) << r.target;
            ++feeds;
        }
    EXPECT_EQ(feeds, 2);
    EXPECT_TRUE(n.w.rt->errors().empty());
}

TEST(News, RowsAndButtonsStartTheirGames) {
    struct Case {
        const char* press;
        double id;
        const char* label;
    };
    const Case cases[] = {
        {"row 0 (game 6)", 6, "g6"},
        // 15 goes through "howto", which reads it as the PAIRS choice.
        {"row 1 (game 15)", 21, "howto"},
        {"b1 (game 6)", 6, "g6"},
        {"b2 (game 7)", 7, "howto"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        NewsWorld n;
        n.score("a", "1", "15");
        n.score("b", "2", "6");
        n.server.setFeatured({"6", "7"});
        n.open();
        n.settle();
        std::string what = c.press;
        if (what.rfind("row", 0) == 0) {
            n.pressRow(what[4] - '0');
        } else {
            ASSERT_TRUE(n.w.press("news." + what.substr(0, 2)));
        }
        EXPECT_EQ(n.w.main->gameMode, c.id);
        EXPECT_EQ(n.w.label(), c.label);
    }
}

TEST(News, AGameFromTheNewsIsNeverAHomeworkRound) {
    NewsWorld n;
    n.score("a", "1", "1");
    // What a homework round leaves behind on the shell.
    n.w.main->homeWork = true;
    n.w.main->targetScore = 10;
    n.w.main->targetID = 64;
    n.open();
    n.settle();
    ASSERT_EQ(n.holder()->numChildren(), 1);
    n.pressRow(0);
    EXPECT_FALSE(n.w.main->homeWork);
    EXPECT_EQ(n.w.label(), "howto");
}

TEST(News, OnlyWholeGameIdsOneToTwentyTwoCount) {
    NewsWorld n;
    for (const char* bad : {"0", "23", "abc", "7.0", "-1", ""}) n.score("x", "1", bad);
    n.score("ok", "5", "11");
    n.server.setFeatured({"0", "12", "abc", "7.0", "4", "5"});
    n.open();
    n.settle();
    ASSERT_EQ(n.holder()->numChildren(), 1);
    EXPECT_EQ(static_cast<zx::MovieClip*>(n.holder()->getChildAt(0))->tf("tf")->text(), "MATH CONNECT");
    // Featured: at most four rows; a button with a bad id is hidden.
    EXPECT_FALSE(n.w.clip("news.b1")->visible);
    EXPECT_EQ(n.w.clip("news.b2")->currentLabel(), "g12");
    EXPECT_TRUE(n.w.clip("news.b2")->visible);
    EXPECT_FALSE(n.w.clip("news.b3")->visible);
    EXPECT_FALSE(n.w.clip("news.b4")->visible);
    EXPECT_TRUE(n.w.field("news.tf_featured")->visible);
    EXPECT_FALSE(n.w.press("news.b1"));
    EXPECT_EQ(n.w.label(), "home");
}

TEST(News, FeaturedCountTwoSetsTwoButtonsAndSixSetsFour) {
    for (size_t count : {2u, 6u}) {
        SCOPED_TRACE(count);
        NewsWorld n;
        std::vector<std::string> ids{"1", "2", "3", "4", "5", "10"};
        ids.resize(count);
        n.server.setFeatured(ids);
        n.open();
        n.settle();
        for (size_t i = 0; i < 4; ++i) {
            auto* button = n.w.clip("news.b" + std::to_string(i + 1));
            // A button the reply leaves without a game is hidden, not left waiting.
            EXPECT_EQ(button->visible, i < count) << i;
            if (i < count) {
                EXPECT_EQ(button->currentLabel(), "g" + ids[i]);
            }
        }
    }
}

// Offline or against a failing server: one line where the rows would be,
// no mark left waiting, no featured buttons and no heading over nothing.
TEST(News, FailingFeedsSayNoConnectionAndNothingSpinsOn) {
    const struct {
        const char* what;
        int status;
        bool close;
        bool server;
    } cases[] = {{"no server", 0, false, false}, {"status 500", 500, false, true}, {"closed", 0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewsWorld n;
        n.score("a", "1", "1");
        if (!c.server) n.w.rt->setSetting("scoreServer", "");
        ScoreServer::Behaviour broken;
        broken.status = c.status;
        broken.close = c.close;
        n.server.behave("/settings/zumbra/loadLatest.php", broken);
        n.open();
        EXPECT_TRUE(n.w.clip("news.mcLoading")->visible);
        EXPECT_EQ(n.w.text("news.tf_status"), "");
        n.settle();
        EXPECT_FALSE(n.w.clip("news.mcLoading")->visible);
        EXPECT_EQ(n.w.text("news.tf_status"), online::kNoConnection);
        for (int i = 1; i <= 4; ++i) EXPECT_FALSE(n.w.clip("news.b" + std::to_string(i))->visible) << i;
        EXPECT_FALSE(n.w.field("news.tf_featured")->visible);
        EXPECT_EQ(n.holder()->numChildren(), 0);
        EXPECT_FALSE(n.w.rt->http().pending());
        // Closing and opening again tries again.
        ASSERT_TRUE(n.w.press("news.btnClose"));
        n.w.rt->setSetting("scoreServer", n.server.base());
        n.server.clearBehaviours();
        n.open();
        n.settle();
        EXPECT_EQ(n.holder()->numChildren(), 1);
        EXPECT_EQ(n.w.text("news.tf_status"), "");
        EXPECT_TRUE(n.w.clip("news.b1")->visible);
        EXPECT_TRUE(n.w.field("news.tf_featured")->visible);
    }
}

TEST(News, AnEmptyFeedSaysNoScoresYet) {
    NewsWorld n;
    n.open();
    n.settle();
    EXPECT_EQ(n.holder()->numChildren(), 0);
    EXPECT_FALSE(n.w.clip("news.mcLoading")->visible);
    EXPECT_EQ(n.w.text("news.tf_status"), online::kNoScores);
}

TEST(News, CloseAndReopenBeforeTheRepliesShowsOneSetOfRows) {
    NewsWorld n;
    n.score("a", "1", "1");
    n.score("b", "2", "2");
    ScoreServer::Behaviour slow;
    slow.delayMs = 300;
    n.server.behave("/settings/zumbra/loadLatest.php", slow);
    n.open();
    ASSERT_TRUE(n.w.press("news.btnClose"));
    n.open();
    n.settle();
    n.settle();
    EXPECT_EQ(n.holder()->numChildren(), 2);
    // Closed with replies on the way: they change nothing.
    ASSERT_TRUE(n.w.press("news.btnClose"));
    n.open();
    ASSERT_TRUE(n.w.press("news.btnClose"));
    n.settle();
    EXPECT_EQ(n.w.clip("news")->currentFrame(), 1);
    EXPECT_TRUE(n.w.rt->errors().empty());
}

// Ten rows in a card that shows six or so: all ten are built, 65 apart, and
// a drag or the wheel brings the tenth in, drawn within the card; a short
// press on a row scrolled into view still starts its game.
TEST(News, TenRowsScrollToTheLastWithinTheCard) {
    for (online_testing::Gesture how : {online_testing::Gesture::Drag, online_testing::Gesture::Wheel}) {
        NewsWorld n;
        for (int i = 0; i < 10; ++i) n.score(("p" + std::to_string(i)).c_str(), "5", i == 0 ? "7" : "1");
        n.open();
        n.settle();
        ASSERT_EQ(n.holder()->numChildren(), 10);
        EXPECT_EQ(n.holder()->getChildAt(9)->y, 9 * 65);
        EXPECT_FALSE(online_testing::lastEntryInView(*n.holder()));
        EXPECT_EQ(online_testing::drawnOutsideWindow(*n.w.rt, *n.holder()), "");
        EXPECT_GT(online_testing::scrollToEnd(*n.w.rt, *n.holder(), how), 0);
        EXPECT_TRUE(online_testing::lastEntryInView(*n.holder()));
        EXPECT_EQ(online_testing::drawnOutsideWindow(*n.w.rt, *n.holder()), "");
        EXPECT_EQ(n.w.label(), "home");  // no drag pressed a row
        n.pressRow(9);
        EXPECT_EQ(n.w.label(), "howto");
        EXPECT_EQ(n.w.main->gameMode, 7);  // the oldest score is the last row
    }
}
