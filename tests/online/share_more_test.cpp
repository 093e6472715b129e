// Sharing a score, and the more-games overlay's close and reload timing.
#include <gtest/gtest.h>

#include "online/more_games.h"
#include "online/share_buttons.h"
#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

// ScoreShareText puts the score text into the sentence unchanged, so a dash stays a dash; an empty
// store address drops the whole download clause instead of leaving it dangling.
TEST(Share, TheSentenceAsTheProductSaysIt) {
    EXPECT_EQ(online::ScoreShareText("120", "https://example.org/zumbrix"),
              "I just scored 120 points in Zumbrix! Can you beat my score? Download now: https://example.org/zumbrix");
    EXPECT_EQ(online::ScoreShareText("-", "https://example.org/z"),
              "I just scored - points in Zumbrix! Can you beat my score? Download now: https://example.org/z");
    // No store page: no "Download now: " followed by nothing.
    EXPECT_EQ(online::ScoreShareText("7", ""), "I just scored 7 points in Zumbrix! Can you beat my score?");
}

// Each case plays a full round and shares from the results screen, checking the recorded share
// against the same sentence rules that the direct test above checks.
TEST(Share, TheResultsScreenSharesTheScoreAsShown) {
    struct Case {
        const char* what;
        double game;
        double relax;
        double score;
        const char* storePage;
        const char* sentence;
    };
    // Game 7 in relax mode is where the screen shows a dash instead of the score. The last case
    // expects the same sentence as an empty store page, so a refused address is left out, not
    // passed on.
    const Case cases[] = {
        {"a round", 1, 0, 120, "https://example.org/app",
         "I just scored 120 points in Zumbrix! Can you beat my score? Download now: https://example.org/app"},
        {"grid practice shows a dash", 7, 1, 40, "https://example.org/app",
         "I just scored - points in Zumbrix! Can you beat my score? Download now: https://example.org/app"},
        {"no store page", 2, 0, 35, "", "I just scored 35 points in Zumbrix! Can you beat my score?"},
        {"a store page the link gate refuses", 3, 0, 50, "javascript:alert(1)",
         "I just scored 50 points in Zumbrix! Can you beat my score?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world per case keeps one case's share out of the next case's check that there is
        // exactly one share.
        GameWorld w;
        w.startToHome();
        // The setting is made before the round, so it is in place when the share button builds the
        // sentence.
        w.rt->setSetting("storePage", c.storePage);
        w.main->relaxMode = zx::Value(c.relax);
        playRound(w, c.game, c.score);
        ASSERT_EQ(w.label(), "over");
        // Auto-submit may have opened the leaderboard over the screen.
        asEvent(w, [&] { w.main->closeLeaderboard(); });
        // press returns false when nothing pressable is found, and the ASSERT then ends the case
        // before the empty share list is read.
        ASSERT_TRUE(w.press("btnShare"));
        ASSERT_EQ(w.rt->shares().size(), 1u);
        EXPECT_EQ(w.rt->shares()[0].text, c.sentence);
        // The link handed over is the whole sentence, not the bare address.
        EXPECT_EQ(w.rt->shares()[0].link, c.sentence);
    }
}

namespace {

// showOur is run through asEvent, as a handler would run it; the cast gives null when the overlay
// field holds no McMore, which the callers' checks then catch.
online::McMore* openOverlay(GameWorld& w) {
    asEvent(w, [&] { w.main->showOur(); });
    return dynamic_cast<online::McMore*>(w.main->OurGames.get());
}

}  // namespace

// Timing trace: a press at 450 ms falls inside the inert half second and has no effect even 1000
// ms later. The second press schedules a 250 ms close, so the overlay is still there at 240 ms and
// gone at 260 ms.
TEST(MoreGames, CloseButtonsAreInertForHalfASecondThenCloseAQuarterSecondLater) {
    for (const char* button : {"OurGames.btnClose", "OurGames.btnClose2"}) {
        SCOPED_TRACE(button);
        GameWorld w;
        w.startToHome();
        ASSERT_TRUE(openOverlay(w));
        w.advance(450);
        ASSERT_TRUE(w.press(button));
        w.advance(1000);
        ASSERT_NE(w.main->OurGames, nullptr);
        ASSERT_TRUE(w.press(button));
        w.advance(240);
        EXPECT_NE(w.main->OurGames, nullptr);
        w.advance(20);
        EXPECT_EQ(w.main->OurGames, nullptr);
        // Both the field and the display-list entry must be gone, so a close that clears only one
        // of them fails here.
        EXPECT_EQ(w.at("OurGames"), nullptr);
        EXPECT_TRUE(w.rt->errors().empty());
    }
}

// The first release at 600 ms closes at 850 ms, and the second at 700 ms would close at 950 ms.
// The overlay reopened at 860 ms must still be there at 1260 ms, so the second scheduled close was
// dropped rather than carried over.
TEST(MoreGames, TwoReleasesCloseOnceAndNeverTheNextOverlay) {
    GameWorld w;
    w.startToHome();
    openOverlay(w);
    w.advance(600);
    ASSERT_TRUE(w.press("OurGames.btnClose"));
    w.advance(100);
    ASSERT_TRUE(w.press("OurGames.btnClose2"));
    w.advance(160);
    ASSERT_EQ(w.main->OurGames, nullptr);
    // Opened again at once: the second release must not close this one.
    ASSERT_TRUE(openOverlay(w));
    w.advance(400);
    EXPECT_NE(w.main->OurGames, nullptr);
}

// Opening twice returns the same object and adds no child, so a second open neither replaces nor
// stacks the overlay.
TEST(MoreGames, ASecondOpeningWhileShownDoesNothing) {
    GameWorld w;
    w.startToHome();
    auto* first = openOverlay(w);
    int children = w.main->numChildren();
    EXPECT_EQ(openOverlay(w), first);
    EXPECT_EQ(w.main->numChildren(), children);
}

// After 2000 ms the buttons are live. btnMore takes the overlay back to frame 1 within two frames,
// after which a close press is ignored for 1000 ms; a fresh press then closes it within 300 ms.
TEST(MoreGames, AReloadRebuildsAndRearmsTheCloseButtons) {
    GameWorld w;
    w.startToHome();
    auto* more = openOverlay(w);
    w.advance(2000);
    ASSERT_TRUE(w.press("OurGames.btnMore"));
    w.frames(2);
    EXPECT_EQ(more->currentFrame(), 1);
    ASSERT_TRUE(w.press("OurGames.btnClose"));
    w.advance(1000);
    EXPECT_NE(w.main->OurGames, nullptr);  // inert again right after the reload
    ASSERT_TRUE(w.press("OurGames.btnClose"));
    w.advance(300);
    EXPECT_EQ(w.main->OurGames, nullptr);
}

// The test holds its own shared_ptr to the timer, so the check still works after the overlay has
// been freed by closing.
TEST(MoreGames, ClosingStopsTheOverlaysTimers) {
    GameWorld w;
    w.startToHome();
    auto* more = openOverlay(w);
    std::shared_ptr<zx::Timer> arm = more->tm;
    ASSERT_TRUE(arm && arm->running());
    asEvent(w, [&] { w.main->closeOur(); });
    w.frames(2);
    EXPECT_FALSE(arm->running());
}

// With submit set, the round ends on the leaderboard, and that screen's share button must use the
// score waiting to be sent, 85 here.
TEST(Share, TheLeaderboardSharesTheScoreWaitingToBeSent) {
    GameWorld w;
    w.startToHome();
    w.rt->setSetting("storePage", "https://example.org/app");
    w.zumbrix()->set("submit", zx::Value(1));
    playRound(w, 2, 85);
    ASSERT_NE(w.at("leader.btnShare"), nullptr);
    w.advance(500);  // the name entry takes presses after its first moment
    ASSERT_TRUE(w.press("leader.btnShare"));
    ASSERT_EQ(w.rt->shares().size(), 1u);
    EXPECT_EQ(w.rt->shares()[0].text,
              "I just scored 85 points in Zumbrix! Can you beat my score? Download now: https://example.org/app");
}
