// The preview browser: pages that select their game, wrap-around, Play and
// the leaderboard of the page on show.
#include <gtest/gtest.h>

#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

// Expected game id for each browser page, indexed by page minus one. Page 7 selects game 5 and
// page 16 selects game 22, so ids do not follow page order.
const double kPageIds[] = {1, 2, 3, 4, 6, 8, 5, 11, 10, 9, 7, 12, 13, 14, 15, 22};

// Brings a fresh world through the menu to the picture browser. An ASSERT that fails inside this
// void helper only returns from the helper, so the calling test carries on.
void openPreviews(GameWorld& w) {
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_TRUE(w.press("btnPic"));
}

TEST(Previews, EveryPageSelectsItsGameAndTheEndsWrapAround) {
    GameWorld w;
    w.startToHome();
    // An id set beforehand shows that entering the menu resets gameMode to page 1's id.
    w.main->gameMode = 7;
    ASSERT_TRUE(w.press("btnChoose"));
    EXPECT_EQ(w.main->gameMode, 1);  // the hidden browser stands on page 1
    ASSERT_TRUE(w.press("btnPic"));
    auto* pages = w.clip("mcScreens.screens");
    for (int page = 2; page <= 16; ++page) {
        ASSERT_TRUE(w.press("mcScreens.btnNext"));
        EXPECT_EQ(pages->currentFrame(), page);
        EXPECT_EQ(w.main->gameMode, kPageIds[page - 1]) << page;
    }
    // Three idle frames check that the browser stays on page 16 and does not play on.
    w.frames(3);
    EXPECT_EQ(pages->currentFrame(), 16);  // pages never move by themselves
    // Next on the last page wraps to page 1 (id 1), and Prev on page 1 wraps back to page 16 (id
    // 22).
    ASSERT_TRUE(w.press("mcScreens.btnNext"));
    EXPECT_EQ(pages->currentFrame(), 1);
    EXPECT_EQ(w.main->gameMode, 1);
    ASSERT_TRUE(w.press("mcScreens.btnPrev"));
    EXPECT_EQ(pages->currentFrame(), 16);
    EXPECT_EQ(w.main->gameMode, 22);
    ASSERT_TRUE(w.press("mcScreens.btnPrev"));
    EXPECT_EQ(pages->currentFrame(), 15);
    EXPECT_EQ(w.main->gameMode, 15);
}

TEST(Previews, PlayStartsTheGameOfThePage) {
    struct Case {
        int page;
        double howtoId;
    } cases[] = {{6, 8}, {15, 21}, {1, 1}};
    for (const auto& c : cases) {
        GameWorld w;
        openPreviews(w);
        for (int i = 1; i < c.page; ++i) ASSERT_TRUE(w.press("mcScreens.btnNext"));
        ASSERT_TRUE(w.press("mcScreens.btnPlay"));
        EXPECT_EQ(w.label(), "howto");
        EXPECT_EQ(w.main->gameMode, c.howtoId) << c.page;
    }
}

TEST(Previews, TheTrophyListsThePagesId) {
    GameWorld w;
    openPreviews(w);
    // Fourteen presses reach page 15. The leaderboard opens on frame 2 and leaves gameMode at 15,
    // not the 21 used by the instructions.
    for (int i = 1; i < 15; ++i) ASSERT_TRUE(w.press("mcScreens.btnNext"));
    ASSERT_TRUE(w.press("mcScreens.btnRes"));
    ASSERT_TRUE(w.main->leader);
    EXPECT_EQ(w.main->leader->currentFrame(), 2);
    EXPECT_EQ(w.main->gameMode, 15);
}

TEST(Previews, ClosingKeepsThePageUntilTheMenuIsLeft) {
    GameWorld w;
    openPreviews(w);
    // Eight presses reach page 9, whose id is 10. The page survives closing and reopening the
    // browser but is back on 1 after leaving the menu.
    for (int i = 1; i < 9; ++i) ASSERT_TRUE(w.press("mcScreens.btnNext"));
    ASSERT_TRUE(w.press("mcScreens.btnExit"));
    EXPECT_FALSE(w.clip("mcScreens")->visible);
    ASSERT_TRUE(w.press("btnPic"));
    EXPECT_EQ(w.clip("mcScreens.screens")->currentFrame(), 9);
    EXPECT_EQ(w.main->gameMode, 10);
    goTo(w, "home");
    goTo(w, "menu");
    EXPECT_EQ(w.clip("mcScreens.screens")->currentFrame(), 1);
}

}  // namespace
