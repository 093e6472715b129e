// The game frames: the id each one sets, the values some games keep on the
// shell and homework start.
#include <gtest/gtest.h>

#include "shell/game_ids.h"
#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

// Each game id from 1 to 22 except 8 and 9 is visited from home with gameMode first set to 99. A
// frame that leaves the id unset therefore fails, and each frame must also stop playing and show
// the mute button.
TEST(GameFrames, EachFrameSetsItsGameId) {
    GameWorld w;
    w.startToHome();
    for (int id = 1; id <= 22; ++id) {
        if (id == 8 || id == 9) continue;  // they play on "g7"
        goTo(w, "home");
        w.main->gameMode = 99;
        goTo(w, "g" + std::to_string(id));
        // The g7 frame turns the 99 set above into 9, as the next test shows for any value other
        // than 7 or 8.
        EXPECT_EQ(w.main->gameMode, id == 7 ? 9 : id) << "g" << id;
        EXPECT_FALSE(w.main->isPlaying()) << "g" << id;
        EXPECT_NE(w.clip("btnMute"), nullptr) << "g" << id;
    }
    // The streamed message is only evaluated when the check fails, so front() is only read when
    // there is at least one error.
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

// Each case starts from a fresh world, so one case's gameMode cannot leak into the next.
TEST(GameFrames, TheGridFrameKeepsSevenAndEightAndMakesAnythingElseNine) {
    struct Case {
        double before, after;
    } cases[] = {{7, 7}, {8, 8}, {9, 9}, {22, 9}, {3, 9}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        w.main->gameMode = c.before;
        goTo(w, "g7");
        EXPECT_EQ(w.main->gameMode, c.after) << c.before;
    }
}

TEST(GameFrames, RoundAndLivesAndScoreStartOnTheirFrames) {
    GameWorld w;
    w.startToHome();
    for (const char* frame : {"g10", "g18"}) {
        // Values unlike the starting ones are set before each visit, so the frame's own reset of
        // round 1, lives 3 and score 0 can be seen.
        w.main->round = zx::Value(5);
        w.main->lives = zx::Value(0);
        w.main->score = 70;
        goTo(w, frame);
        EXPECT_EQ(w.main->round.toNumber(), 1) << frame;
        EXPECT_EQ(w.main->lives.toNumber(), 3) << frame;
        EXPECT_EQ(w.main->score, 0) << frame;
        goTo(w, "home");
    }
    w.main->score = 5;
    goTo(w, "g11");
    EXPECT_EQ(w.main->lang.toString(), "en");
    EXPECT_EQ(w.main->score, 0);
    goTo(w, "g12");
    EXPECT_EQ(w.main->level.toNumber(), 0);
    // Start clips reach these games by name.
    EXPECT_NE(w.clip("g12"), nullptr);
    goTo(w, "g11");
    EXPECT_NE(w.clip("game"), nullptr);
}

// Mode 1 keeps the g11 clock field visible, and mode 2 hides it.
TEST(GameFrames, AnUntimedHomeworkHidesTheConnectClock) {
    for (int mode : {1, 2}) {
        GameWorld w;
        w.startToHome();
        asEvent(w, [&] { w.main->startHomework(zx::Value(11), zx::Value(30), zx::Value(6), zx::Value(mode)); });
        ASSERT_EQ(w.label(), "g11");
        EXPECT_EQ(w.field("tf_time")->visible, mode == 1) << mode;
    }
}

TEST(GameFrames, StartHomeworkRecordsItAndGoesToTheGame) {
    GameWorld w;
    w.startToHome();
    // Game 9 lands on g7, and the target given as the string "120" is read back as the number 120.
    asEvent(w, [&] { w.main->startHomework(zx::Value(9), zx::Value("120"), zx::Value(5), zx::Value(2)); });
    EXPECT_EQ(w.label(), "g7");
    EXPECT_EQ(w.main->gameMode, 9);
    EXPECT_EQ(w.main->targetScore, 120);
    EXPECT_EQ(w.main->getTargetScore(), 120);
    EXPECT_EQ(w.main->targetID, 5);
    EXPECT_TRUE(w.main->getHomework());
    EXPECT_EQ(w.main->timeLimitedHomework.toNumber(), 2);
}

TEST(GameIds, PreviewPagesAndOffersFollowTheTable) {
    const int pages[] = {1, 2, 3, 4, 6, 8, 5, 11, 10, 9, 7, 12, 13, 14, 15, 22};
    for (int page = 1; page <= 16; ++page) EXPECT_EQ(shell::gameOfPreviewPage(page), pages[page - 1]) << page;
    // Past the 16 preview pages, page 17 maps to no game and gives 0.
    EXPECT_EQ(shell::gameOfPreviewPage(17), 0);
    // Games without an offer, such as 4 and 15, give 0.
    const std::pair<int, int> offers[] = {{1, 15}, {2, 16}, {3, 17}, {10, 18}, {6, 19}, {5, 20}, {4, 0}, {15, 0}};
    for (auto [id, variant] : offers) EXPECT_EQ(shell::offerOf(id), variant) << id;
    for (int id = 1; id <= 22; ++id) EXPECT_EQ(shell::isCumulative(id), id == 7 || id == 8 || id == 9 || id == 22);
    EXPECT_EQ(shell::gameInfo(0), nullptr);
    EXPECT_EQ(shell::gameInfo(100), nullptr);
    // gameInfo gives null for ids outside 1..22, and for 2.5, which is not a whole id.
    EXPECT_EQ(shell::gameInfo(2.5), nullptr);
}

}  // namespace
