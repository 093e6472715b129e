// The menu's pages: best scores per slot, the slot and leaderboard buttons,
// and the page the menu remembers.
#include <gtest/gtest.h>

#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

// The sixteen menu slots are 1 to 15 and then 22; slots 16 to 21 do not exist, as checked below.
const int kSlots[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 22};

// On a fresh store the menu opens on page t1. Each slot's best reads "0", and both its play button
// and its trophy button carry the slot number in num.
TEST(MenuPages, EverySlotShowsItsBestAndCarriesItsId) {
    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    EXPECT_EQ(w.clip("mcMenu")->currentLabel(), "t1");
    for (int n : kSlots) {
        std::string s = std::to_string(n);
        EXPECT_EQ(w.text("mcMenu.mcMenu.best" + s), "0") << n;
        EXPECT_EQ(w.clip("mcMenu.mcMenu.btn" + s)->get("num").toNumber(), n);
        EXPECT_EQ(w.clip("mcMenu.mcMenu.btnRes" + s)->get("num").toNumber(), n);
    }
    for (int n = 16; n <= 21; ++n) EXPECT_EQ(w.at("mcMenu.mcMenu.btn" + std::to_string(n)), nullptr);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(MenuPages, BestScoresAreReadAtEveryVisitAndPairsShowsItsOwn) {
    GameWorld w;
    w.startToHome();
    // "g15" holds 99 before any round. Once game 21 scores 40, slot 15 reads 40, so slot 15 shows
    // game 21's best and not the value under "g15".
    w.zumbrix()->set("g15", zx::Value(99));
    w.zumbrix()->set("submit", zx::Value(0));
    playRound(w, 21, 40);
    playRound(w, 6, 75);
    ASSERT_TRUE(w.press("btnExit"));
    EXPECT_EQ(w.text("mcMenu.mcMenu.best15"), "40");
    EXPECT_EQ(w.text("mcMenu.mcMenu.best6"), "75");
}

TEST(MenuPages, ASlotStartsItsGameAndItsTrophyListsIt) {
    struct Case {
        int slot;
        double howtoId;
    } cases[] = {{8, 8}, {15, 21}, {22, 22}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        ASSERT_TRUE(w.press("btnChoose"));
        // The slot's page is found as (slot + 3) / 4, with 22 counted as 16. For example, slot 8
        // gives 11 / 4 = page 2, and slot 22 gives 19 / 4 = page 4.
        asEvent(w, [&] { w.main->mc("mcMenu")->gotoAndStop("t" + std::to_string((c.slot == 22 ? 16 : c.slot + 3) / 4)); });
        std::string s = std::to_string(c.slot);
        ASSERT_TRUE(w.press("mcMenu.mcMenu.btnRes" + s)) << c.slot;
        // The trophy sets gameMode to the slot number itself, even for slot 15, whose play button
        // opens howto for game 21.
        EXPECT_EQ(w.main->gameMode, c.slot);
        ASSERT_TRUE(w.main->leader);
        EXPECT_EQ(w.main->leader->currentFrame(), 2);
        ASSERT_TRUE(w.press("leader.btnClose"));
        ASSERT_TRUE(w.press("mcMenu.mcMenu.btn" + s));
        EXPECT_EQ(w.label(), "howto");
        EXPECT_EQ(w.main->gameMode, c.howtoId);
    }
}

TEST(MenuPages, TheArrowsGoRoundThePagesAndTheMenuRemembersWhereItRested) {
    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    auto* slider = w.clip("mcMenu");
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btnNext"));
    w.frames(15);
    EXPECT_EQ(slider->currentLabel(), "t2");
    EXPECT_EQ(w.main->current.toNumber(), 2);
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btnNext2"));
    w.frames(15);
    EXPECT_EQ(slider->currentLabel(), "t3");
    EXPECT_EQ(w.main->current.toNumber(), 3);
    // Slot 11 sits on page 3. After leaving its game, the menu comes back stopped on t3 at frame
    // 20.
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btn11"));
    ASSERT_TRUE(w.press("btnExit"));
    EXPECT_EQ(w.clip("mcMenu")->currentLabel(), "t3");
    EXPECT_EQ(w.clip("mcMenu")->currentFrame(), 20);
    EXPECT_FALSE(w.clip("mcMenu")->isPlaying());
    // From page 3 this arrow stores 4 in current.
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btnPrev2"));
    w.frames(15);
    EXPECT_EQ(w.main->current.toNumber(), 4);
    // The last page's arrow leads back round to the first page and rests there.
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btnPrev"));
    w.frames(15);
    EXPECT_EQ(w.clip("mcMenu")->currentFrame(), 1);
    EXPECT_FALSE(w.clip("mcMenu")->isPlaying());
    EXPECT_EQ(w.main->current.toNumber(), 4);  // resting on page 1 writes nothing
    // Pressing a slot on page 1 then stores 1 in current, and the menu comes back on t1.
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btn4"));
    EXPECT_EQ(w.main->current.toNumber(), 1);
    ASSERT_TRUE(w.press("btnExit"));
    EXPECT_EQ(w.clip("mcMenu")->currentLabel(), "t1");
}

TEST(MenuPages, LeavingForHomeOnTheFirstPageRemembersIt) {
    GameWorld w;
    w.startToHome();
    w.main->current = zx::Value(3);
    ASSERT_TRUE(w.press("btnChoose"));
    // Leaving from a menu resting on page 1 stores 1 over the 3 set above.
    asEvent(w, [&] { w.main->mc("mcMenu")->gotoAndStop("t1"); });
    ASSERT_TRUE(w.press("btnHome"));
    EXPECT_EQ(w.main->current.toNumber(), 1);
    // Leaving mid-move remembers nothing.
    w.main->current = zx::Value(2);
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btnNext2"));
    // Only two frames into the move, the menu is not resting, so leaving keeps the 2 set before.
    w.frames(2);
    ASSERT_TRUE(w.press("btnHome"));
    EXPECT_EQ(w.main->current.toNumber(), 2);
}

}  // namespace
