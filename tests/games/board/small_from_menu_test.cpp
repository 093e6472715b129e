// A child's road through FLOOD, PLUS OR MINUS, MATH BREAK and PAIRS: home,
// menu (PAIRS through slot 15), instructions, a scored move, the exit and
// the results screen; and practice, which leads back to the menu.
#include <gtest/gtest.h>

#include <functional>

#include "tests/games/board/small_round.h"

using namespace small_test;
using testing_support::GameWorld;

namespace {

// The && skips pressablePoint when d is null. An ASSERT failure here only returns from this
// helper, so callers check HasFatalFailure afterwards.
void tapObject(GameWorld& w, zx::DisplayObject* d) {
    double x, y;
    ASSERT_TRUE(d && zx::pressablePoint(*w.rt, d, x, y));
    w.rt->pointerDown(x, y);
    w.rt->pointerUp(x, y);
}

// FLOOD: the first tile shows 1 + 2; tap it.
void playFlood(GameWorld& w) {
    // After 2100 ms the tiles are on the board. The tile whose "res" property is 3 is the one to
    // tap.
    w.advance(2100);
    auto* game = w.clip("g12");
    ASSERT_TRUE(game);
    zx::DisplayObject* three = nullptr;
    for (const auto& c : game->children())
        if (c->hasProp("res") && c->get("res").toNumber() == 3) three = c.get();
    // These draws are scripted before the tap so that whatever the tap sets off takes them in
    // order.
    w.draws(keepOrder(16) + std::vector<double>{0.3, 0.3} + keepOrder(4));
    tapObject(w, three);
}
std::vector<double> floodDraws() {
    std::vector<double> d = keepOrder(16);
    // rangeDraw(n, 1, 8) gives (n - 0.5) / 8. For n = 1 that is 0.0625, and floor(0.0625 * 8) + 1
    // = 1, so the eight draws yield 1 to 8 in order.
    for (double n : {1, 2, 3, 4, 5, 6, 7, 8}) d.push_back(rangeDraw(n, 1, 8));
    return d + keepOrder(4);
}

// PLUS OR MINUS: 5 + 3 = 8.
void playPlusMinus(GameWorld& w) {
    // One frame is run before the presses, then o1 and btnCheck are pressed in that order.
    w.frames(1);
    ASSERT_TRUE(w.press("game.o1"));
    ASSERT_TRUE(w.press("game.btnCheck"));
}
// rangeDraw(5, 1, 15) is 4.5 / 15 = 0.3, and floor(0.3 * 15) + 1 = 5. The draw for 3 works the
// same way.
std::vector<double> plusMinusDraws() { return {rangeDraw(5, 1, 15), rangeDraw(3, 1, 15), 0.25}; }

// MATH BREAK: the two first tiles of the ring make the target.
void playMathBreak(GameWorld& w) {
    w.advance(500);
    w.draws(keepOrder(24));
    ASSERT_TRUE(w.press("game.holder.t_11"));
    ASSERT_TRUE(w.press("game.holder.t_21"));
}
std::vector<double> mathBreakDraws() {
    std::vector<double> d;
    // 49 pairs of draws. i % 5 cycles the first value through 3 to 7 out of 9, and i % 4 cycles
    // the second through 1 to 4 out of 4. For example, ceilDraw(3, 9) = 2.5 / 9, whose ceil(r * 9)
    // is 3.
    for (int i = 0; i < 49; ++i) d = d + std::vector<double>{ceilDraw(3 + i % 5, 9), ceilDraw(1 + i % 4, 4)};
    return d + keepOrder(24);
}

// PAIRS: 1 + 1 and 2 + 2 and their results; the two formulas of 2 pair.
void playPairs(GameWorld& w) {
    w.advance(1600);
    auto* holder = w.clip("game.holder");
    // The round must have dealt eight cards before the first two are tapped.
    ASSERT_TRUE(holder && holder->numChildren() == 8);
    tapObject(w, holder->getChildAt(0));
    tapObject(w, holder->getChildAt(1));
}
std::vector<double> pairsDraws() {
    std::vector<double> d;
    // Four rounds of draws, each with a kept shuffle one item longer than the one before (1 to 4
    // items).
    for (size_t i = 0; i < 4; ++i) d = d + std::vector<double>{ceilDraw(1, 5), ceilDraw(1, 5), 0.25} + keepOrder(i + 1);
    return d;
}

struct Road {
    const char* name;
    // The menu button that opens the game.
    const char* slot;
    // The main timeline label expected once play starts.
    const char* frame;
    const char* game;  // the game clip's instance name
    std::function<std::vector<double>()> draws;
    std::function<void(GameWorld&)> play;
    // The key under which the store file keeps this game's score.
    const char* key;
    double score;
    bool practice;  // the game has a practice round
};

// Flood is the only road without a practice round, so the practice test skips it.
const Road kRoads[] = {
    {"Flood", "btn12", "g12", "g12", floodDraws, playFlood, "g12", 10, false},
    {"PlusOrMinus", "btn13", "g13", "game", plusMinusDraws, playPlusMinus, "g13", 125, true},
    {"MathBreak", "btn14", "g14", "game", mathBreakDraws, playMathBreak, "g14", 30, true},
    {"Pairs", "btn15", "g21", "game", pairsDraws, playPairs, "g21", 10, true},
};

void toInstructions(GameWorld& w, const Road& road) {
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    // Three Next presses, each followed by 2000 ms, page the menu along before the slot is
    // pressed.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(w.press("mcMenu.mcMenu.btnNext"));
        w.advance(2000);
    }
    ASSERT_TRUE(w.press(std::string("mcMenu.mcMenu.") + road.slot));
    ASSERT_EQ(w.label(), "howto");
}

class SmallGamesFromTheMenu : public ::testing::TestWithParam<Road> {};

TEST_P(SmallGamesFromTheMenu, ARoundEndsOnTheResultsScreenWithItsScoreKept) {
    const Road& road = GetParam();
    GameWorld w;
    toInstructions(w, road);
    EXPECT_EQ(w.at("btnPractice")->visible, road.practice);
    // The draws are scripted before btnStart because entering the game frame may already draw.
    w.draws(road.draws());
    ASSERT_TRUE(w.press("btnStart"));
    ASSERT_EQ(w.label(), road.frame);
    road.play(w);
    // This is needed because an ASSERT inside play only returns from play.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(w.label(), road.frame);
    ASSERT_TRUE(w.press(std::string(road.game) + ".btnExit"));
    ASSERT_EQ(w.label(), "over");
    // The results text must match the runtime's own number formatting of the expected score.
    EXPECT_EQ(w.text("tf_score"), zx::numberToString(road.score));
    auto stored = w.storeFile("zumbrix");
    EXPECT_EQ(stored[road.key], road.score);
    EXPECT_EQ(stored["total"], road.score);
    w.advance(120000);  // nothing of the game acts any more
    EXPECT_EQ(w.label(), "over");
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

// Each instance is named after its road, for example Games/SmallGamesFromTheMenu.Flood/0.
INSTANTIATE_TEST_SUITE_P(Games, SmallGamesFromTheMenu, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmallGamesPractice, APracticeRoundLeadsBackToTheMenu) {
    for (const Road& road : kRoads) {
        if (!road.practice) continue;
        SCOPED_TRACE(road.name);
        GameWorld w;
        toInstructions(w, road);
        w.draws(road.draws());
        ASSERT_TRUE(w.press("btnPractice"));
        ASSERT_EQ(w.label(), road.frame);
        road.play(w);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(w.press(std::string(road.game) + ".btnExit"));
        EXPECT_EQ(w.label(), "menu");
        // A practice round must leave the stored total at 0.
        EXPECT_EQ(w.storeFile("zumbrix")["total"], 0);
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

}  // namespace
