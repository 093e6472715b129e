// MATH BREAK (game 14): the wall and the tiles on show, the target, chains
// picked and unpicked, the colour bonus, the clock, clearing, and the end.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "games/board/small/math_break.h"
#include "tests/games/board/small_round.h"

using namespace small_test;
using board::small::g144_354;

namespace {

using Cell = std::pair<int, int>;  // (posY, posX): the column from the left, the row from the top

// The tile at a place of the wall, as its name reads: "t_" + posX + posY.
std::string tile(Cell c) { return "game.holder.t_" + std::to_string(c.second) + std::to_string(c.first); }

// The draws of the wall: for each tile a number (2 to 10) and a colour (1 to
// 4). Colour 0 stands for a pattern in which neighbours differ.
std::vector<double> wall(const std::map<Cell, double>& numbers, double number, const std::map<Cell, double>& colours = {},
                         double colour = 0) {
    std::vector<double> d;
    for (int u = 1; u <= 7; ++u)
        for (int a = 1; a <= 7; ++a) {
            auto n = numbers.count({u, a}) ? numbers.at({u, a}) : number;
            auto c = colours.count({u, a}) ? colours.at({u, a}) : colour ? colour : (u + a) % 4 + 1;
            d.push_back(ceilDraw(n - 1, 9));
            d.push_back(ceilDraw(c, 4));
        }
    return d;
}

constexpr double kWallFadeMs = 500;
constexpr double kTileFadeMs = 250;

class MathBreak : public Round {
public:
    MathBreak(const std::vector<double>& wallDraws, bool practice = false, size_t shuffleDraws = 0)
        : Round("g14", practice, wallDraws + (shuffleDraws ? std::vector<double>(shuffleDraws, 0.1) : keepOrder(24))) {
        w.advance(kWallFadeMs);
    }
    g144_354* g() const { return game<g144_354>(); }
    zx::MovieClip* at(Cell c) const { return w.clip(tile(c)); }
    bool pick(Cell c) { return press(tile(c)); }
    int mark(Cell c) const { return at(c)->mc("carka")->currentFrame(); }
    int onShow() const {
        int n = 0;
        for (const auto& t : g()->all) n += t->visible && !t->get("removed").toBoolean();
        return n;
    }
    int popups() const {
        int n = 0;
        for (const auto& c : w.clip("game.holder")->children())
            n += dynamic_cast<board::small::bonusScoreBreak*>(c.get()) != nullptr;
        return n;
    }
};

// (1, 1) and (1, 2) lead the ring in creation order, so with the shuffle
// keeping its order they make the target: 3 + 4 = 7.
const std::map<Cell, double> kTarget7 = {{{1, 1}, 3}, {{1, 2}, 4}};

TEST(MathBreak, TheOpeningRingOf24MakesTheTarget) {
    MathBreak r(wall(kTarget7, 10));
    EXPECT_EQ(r.g()->all.size(), 49u);
    EXPECT_EQ(r.onShow(), 24);
    for (int u = 1; u <= 7; ++u)
        for (int a = 1; a <= 7; ++a) {
            bool ring = u == 1 || u == 7 || a == 1 || a == 7;
            EXPECT_EQ(r.at({u, a})->visible, ring) << u << a;
            EXPECT_EQ(r.at({u, a})->alpha, ring ? 1 : 0) << u << a;
        }
    EXPECT_EQ(r.text("game.tf_number"), "7");
    EXPECT_EQ(r.text(tile({1, 2}) + ".tf_letter"), "4");
    // Tiles stand one tile height apart along x for posY and along y for posX.
    EXPECT_EQ(r.at({2, 1})->x - r.at({1, 1})->x, r.at({1, 1})->height());
    EXPECT_EQ(r.at({1, 2})->y - r.at({1, 1})->y, r.at({1, 1})->height());
    // The score and the clock read from the start.
    EXPECT_EQ(r.text("game.tf_score"), "0");
    EXPECT_EQ(r.text("game.tf_limit"), "+30");
    EXPECT_EQ(r.w.clip("game.holder")->alpha, 1);
    r.noErrors();
}

TEST(MathBreak, AColourDrawOfZeroGivesTheFirstColour) {
    auto draws = wall(kTarget7, 10, {}, 3);
    draws[1] = 0;  // the colour of the first tile
    MathBreak r(draws);
    EXPECT_EQ(r.at({1, 1})->get("f").toNumber(), 1);
    EXPECT_EQ(r.at({1, 1})->mc("bc")->currentFrame(), 1);
    EXPECT_EQ(r.at({1, 2})->mc("bc")->currentFrame(), 3);
    r.noErrors();
}

TEST(MathBreak, ASingleTileEqualToTheTargetNeverScores) {
    auto numbers = kTarget7;
    numbers[{1, 3}] = 7;
    MathBreak r(wall(numbers, 10));
    ASSERT_TRUE(r.pick({1, 3}));
    EXPECT_EQ(r.mark({1, 3}), 2);
    EXPECT_EQ(r.g()->soucet, 7);
    EXPECT_EQ(r.g()->score, 0);
    EXPECT_EQ(r.count("StoneHit"), 0);
    EXPECT_EQ(r.count("clickSound"), 1);
    ASSERT_TRUE(r.pick({1, 3}));  // a second tap unpicks it
    EXPECT_EQ(r.mark({1, 3}), 1);
    EXPECT_EQ(r.g()->soucet, 0);
    EXPECT_TRUE(r.g()->retez.empty());
    r.noErrors();
}

TEST(MathBreak, UnpickingFromTheMiddleLeavesTheRestOfTheChain) {
    auto numbers = kTarget7;
    numbers[{1, 3}] = 2;
    numbers[{1, 4}] = 6;
    numbers[{1, 5}] = 5;
    MathBreak r(wall(numbers, 10));
    ASSERT_TRUE(r.pick({1, 3}));
    ASSERT_TRUE(r.pick({1, 4}));  // 8: above the target, it stays
    EXPECT_EQ(r.g()->retez.size(), 2u);
    ASSERT_TRUE(r.pick({1, 4}));
    ASSERT_EQ(r.g()->retez.size(), 1u);
    EXPECT_EQ(r.g()->retez[0].get(), r.at({1, 3}));
    r.w.draws(keepOrder(24));  // two tiles go, (2, 3) ... open: still 24 on show
    ASSERT_TRUE(r.pick({1, 5}));
    EXPECT_TRUE(r.at({1, 3})->get("removed").toBoolean());
    EXPECT_TRUE(r.at({1, 5})->get("removed").toBoolean());
    EXPECT_FALSE(r.at({1, 4})->get("removed").toBoolean());
    EXPECT_EQ(r.at({1, 3})->scaleX, 0);
    EXPECT_EQ(r.g()->score, 30);
    EXPECT_EQ(r.g()->map[1][3], 0);
    // The tiles behind them come into view.
    EXPECT_TRUE(r.at({2, 3})->visible);
    EXPECT_TRUE(r.at({2, 5})->visible);
    EXPECT_FALSE(r.at({2, 4})->visible);
    EXPECT_EQ(r.w.clip("game.mcTick")->currentLabel(), "right");
    EXPECT_EQ(r.count("StoneHit"), 1);
    r.noErrors();
}

TEST(MathBreak, TheColourBonusComesWhenTheLastTileMatchesTheFirst) {
    struct Case {
        std::vector<double> colours;  // in picking order
        double score;
        int popups;
    } cases[] = {{{1, 2, 1}, 30 + 30, 3}, {{1, 1, 2}, 30, 0}, {{4, 4}, 30 + 20, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // 2 + 2 + 3 or 3 + 4 along the top row: 7 either way.
        auto numbers = kTarget7;
        std::map<Cell, double> colours;
        std::vector<Cell> chain;
        if (c.colours.size() == 3) {
            numbers[{1, 3}] = 2, numbers[{1, 4}] = 2, numbers[{1, 5}] = 3;
            chain = {{1, 3}, {1, 4}, {1, 5}};
        } else {
            chain = {{1, 1}, {1, 2}};
        }
        for (size_t i = 0; i < chain.size(); ++i) colours[chain[i]] = c.colours[i];
        MathBreak r(wall(numbers, 10, colours, 3), false, 200);
        for (auto cell : chain) ASSERT_TRUE(r.pick(cell));
        EXPECT_EQ(r.g()->score, c.score);
        EXPECT_EQ(r.text("game.tf_score"), zx::numberToString(c.score));
        EXPECT_EQ(r.popups(), c.popups);
        r.w.frames(25);
        EXPECT_EQ(r.popups(), 0);  // each removes itself
        r.noErrors();
    }
}

TEST(MathBreak, SecondsLeftArePointsAndTheClockRunsOn) {
    MathBreak r(wall(kTarget7, 10));
    r.w.advance(13000);  // 13.5 s in: 17 left
    EXPECT_EQ(r.text("game.tf_limit"), "+17");
    r.w.draws(keepOrder(24));
    ASSERT_TRUE(r.pick({1, 1}));
    ASSERT_TRUE(r.pick({1, 2}));
    EXPECT_EQ(r.g()->score, 17);
    EXPECT_EQ(r.text("game.tf_limit"), "+30");
    // The next second is short: the clock ticks at 14 s as before.
    r.w.advance(499);
    EXPECT_EQ(r.text("game.tf_limit"), "+30");
    r.w.advance(1);
    EXPECT_EQ(r.text("game.tf_limit"), "+29");
    r.noErrors();
}

TEST(MathBreak, TheBoardAroundTheTilesClearsTheChain) {
    auto numbers = kTarget7;
    numbers[{1, 3}] = 2;
    MathBreak r(wall(numbers, 10));
    r.w.advance(2000);
    ASSERT_TRUE(r.pick({1, 3}));
    ASSERT_TRUE(r.pick({1, 1}));
    ASSERT_TRUE(r.press("game.bcc"));
    EXPECT_TRUE(r.g()->retez.empty());
    EXPECT_EQ(r.g()->soucet, 0);
    EXPECT_EQ(r.mark({1, 3}), 1);
    EXPECT_EQ(r.mark({1, 1}), 1);
    EXPECT_EQ(r.text("game.tf_number"), "7");
    EXPECT_EQ(r.text("game.tf_limit"), "+28");
    EXPECT_EQ(r.onShow(), 24);
    r.noErrors();
}

TEST(MathBreak, TheClockRunningOutEndsTheRound) {
    MathBreak r(wall(kTarget7, 10));
    r.w.draws(keepOrder(24));
    ASSERT_TRUE(r.pick({1, 1}));
    ASSERT_TRUE(r.pick({1, 2}));
    auto timer = r.g()->tm;
    r.w.advance(29000);
    EXPECT_EQ(r.w.label(), "g14");
    r.w.advance(1000);
    ASSERT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.text("tf_score"), "30");
    EXPECT_FALSE(timer->running());
    r.noErrors();
}

TEST(MathBreak, LeavingWhileTheWallFadesInLeavesNothingRunning) {
    Round r("g14", false, wall(kTarget7, 10) + keepOrder(24));
    r.w.advance(100);
    ASSERT_TRUE(r.press("game.btnExit"));
    ASSERT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.text("tf_score"), "0");
    r.w.advance(40000);
    EXPECT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
    r.noErrors();
}

TEST(MathBreak, TheExitActsOnPress) {
    for (bool practice : {false, true}) {
        SCOPED_TRACE(practice);
        MathBreak r(wall(kTarget7, 10), practice);
        EXPECT_EQ(r.visible("game.tf_limit"), !practice);
        r.w.advance(3000);
        r.w.draws(keepOrder(24));
        ASSERT_TRUE(r.pick({1, 1}));
        ASSERT_TRUE(r.pick({1, 2}));
        // In practice a chain is worth 10 and the clock stands still.
        EXPECT_EQ(r.g()->score, practice ? 10 : 27);
        auto timer = r.g()->tm;
        double x, y;
        ASSERT_TRUE(r.pointDown("game.btnExit", x, y));
        EXPECT_EQ(r.w.label(), practice ? "menu" : "over");
        r.w.rt->pointerUp(x, y);
        // The menu starts the shell's score afresh.
        EXPECT_EQ(r.w.main->score, practice ? 0 : 27);
        EXPECT_FALSE(timer->running());
        r.noErrors();
    }
}

// The numbers of a wall whose last four tiles on show stand around one
// hidden tile: (3, 4) 6, (4, 3) 4, (4, 5) 4, (5, 4) 2 around (4, 4) 4;
// every other tile is a 2, so any target is made of 2s until only these
// five are left. The chains below clear the other 44 tiles.
const std::vector<std::vector<std::string>> kClearToTheCross = {
    {"t_77", "t_71"}, {"t_17", "t_67"}, {"t_11", "t_72"}, {"t_76", "t_16"}, {"t_27", "t_61"},
    {"t_12", "t_26"}, {"t_15", "t_66"}, {"t_21", "t_51"}, {"t_73", "t_57"}, {"t_62", "t_31"},
    {"t_37", "t_75"}, {"t_13", "t_65"}, {"t_22", "t_14"}, {"t_41", "t_36"}, {"t_52", "t_56"},
    {"t_23", "t_32"}, {"t_47", "t_53"}, {"t_25", "t_74"}, {"t_63", "t_35"}, {"t_46", "t_33"},
    {"t_64", "t_24", "t_55", "t_42"}};

TEST(MathBreak, TilesStillFadingInCountForTheNextTarget) {
    const std::map<Cell, double> cross = {{{3, 4}, 6}, {{4, 3}, 4}, {{4, 5}, 4}, {{5, 4}, 2}, {{4, 4}, 4}};
    MathBreak r(wall(cross, 2), false, 4000);
    for (const auto& chain : kClearToTheCross) {
        r.w.advance(kTileFadeMs);
        for (const auto& t : chain) ASSERT_TRUE(r.press("game.holder." + t)) << t;
        ASSERT_EQ(r.w.label(), "g14");
    }
    EXPECT_EQ(r.onShow(), 4);
    EXPECT_EQ(r.text("game.tf_number"), "10");  // 6 + 4
    r.w.advance(kTileFadeMs);
    // 4 + 4 + 2: the move opens the middle tile and leaves one older tile.
    for (Cell c : {Cell{4, 3}, Cell{4, 5}, Cell{5, 4}}) ASSERT_TRUE(r.pick(c));
    ASSERT_EQ(r.w.label(), "g14");
    EXPECT_LT(r.at({4, 4})->alpha, 1);
    EXPECT_EQ(r.text("game.tf_number"), "10");  // 6 + the middle 4
    // Still fading: it cannot be picked yet.
    ASSERT_TRUE(r.pick({4, 4}));
    EXPECT_TRUE(r.g()->retez.empty());
    r.w.advance(kTileFadeMs);
    auto tiles = r.g()->all;
    ASSERT_TRUE(r.pick({3, 4}));
    ASSERT_TRUE(r.pick({4, 4}));
    // Nothing is left: now the round ends.
    ASSERT_EQ(r.w.label(), "over");
    for (const auto& t : tiles) EXPECT_TRUE(t->get("removed").toBoolean());
    r.noErrors();
}

}  // namespace
