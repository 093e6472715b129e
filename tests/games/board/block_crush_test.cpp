// CRUSH AND COUNT and CRUSH AND COUNT 2: crushing groups into number tiles,
// the formula line with its three operators, the answer cue and the removal
// it brings, the clock, practice and homework.
#include <gtest/gtest.h>

#include "platform/tweener.h"
#include "tests/games/board/block_round.h"

using namespace block_test;

namespace {

using Cell = std::pair<int, int>;  // column, row

// A board of colours 3 and 4 in a checker pattern with the given cells in
// colour 1: only those cells can form a group.
std::vector<double> boardWith(const std::vector<Cell>& ones) {
    std::vector<std::string> rows(7, std::string(7, '3'));
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) rows[row][col] = (col + row) % 2 ? '4' : '3';
    for (auto [col, row] : ones) rows[row][col] = '1';
    return crushStart(rows);
}

// The draws of a crush: for each tile in search order its particle's two
// speeds and its number; then the target's shuffle, which keeps the pool in
// order, and in game 5 the operator (below 0.5 a sum, else a difference).
std::vector<double> crushDraws(const std::vector<int>& numbers, size_t poolAfter, double op = -1) {
    std::vector<double> d;
    for (int n : numbers) append(d, {0.5, 0.5, numberDraw(n)});
    append(d, keepOrder(poolAfter));
    if (op >= 0) d.push_back(op);
    return d;
}

// An L of three: pressed at (3, 3) it is found as (3, 3), (4, 3), (3, 4),
// which show 6, 2 and 5; the target comes from 6 and 2.
const std::vector<Cell> kL = {{3, 3}, {4, 3}, {3, 4}};
std::vector<Cell> bottomRowAnd(std::vector<Cell> cells) {
    for (int col = 0; col < 7; ++col) cells.push_back({col, 6});
    return cells;
}

// Frames from the right judgement (the cue on its label "right", frame 22)
// to the cue's frame 41, which removes the tiles.
constexpr int kRightCueFrames = 19;

class Crush : public Round {
public:
    using Round::Round;
    // Crushes the L with a sum (op below 0.5) or a difference in game 5.
    void crushL(double op = 0.2) {
        w.draws(crushDraws({6, 2, 5}, 3, crush()->product() ? -1 : op));
        const bool product = crush()->product();
        ASSERT_TRUE(pressTile(3, 3));
        if (!game()) return;  // a homework that this crush completed
        ASSERT_EQ(text("formula.tf_res"), product ? "12" : op < 0.5 ? "8" : "4");
    }
};

TEST(CrushAndCount, ACrushOfSevenScoresFortyNineAndTurnsTheGroupIntoNumbers) {
    Crush r("g5");
    r.start(boardWith(bottomRowAnd({})));
    EXPECT_FALSE(r.visible("formula"));
    EXPECT_FALSE(r.visible("btnErase"));
    r.w.clearSounds();
    // Searched from (3, 6): right to the edge, then left to the edge.
    auto draws = crushDraws({6, 2, 5, 1, 3, 4, 8}, 7, 0.2);
    draws[0] = 0;  // the first particle flies up at 16 px a frame, 6 px to the right
    draws[1] = 0;
    r.w.draws(draws);
    auto* g = r.crush();
    const int before = g->numChildren();
    ASSERT_TRUE(r.pressTile(3, 6));
    EXPECT_EQ(r.soundsWithVolume(), std::vector<std::string>{"clickSound 1"});
    EXPECT_EQ(r.text("tf_score"), "49");
    EXPECT_EQ(r.text("mcScore.tf_wordscore"), "+49");
    EXPECT_EQ(r.text("mcCurr.tf_score"), "49");
    const char* numbers[] = {"8", "4", "3", "6", "2", "5", "1"};
    for (int col = 0; col < 7; ++col) {
        auto* t = r.tile(col, 6);
        EXPECT_EQ(t->text(), numbers[col]) << col;
        EXPECT_TRUE(t->taken);
        EXPECT_EQ(t->type, 0);
        EXPECT_EQ(t->getChildByName("bc")->alpha, 0);
        EXPECT_EQ(t->getChildByName("cc")->alpha, 0);
    }
    EXPECT_EQ(g->used_letters, (std::vector<std::string>{"6", "2", "5", "1", "3", "4", "8"}));
    EXPECT_TRUE(r.visible("formula"));
    EXPECT_EQ(r.text("formula.tf_res"), "8");
    EXPECT_EQ(r.w.clip("game.formula.operator")->currentFrame(), 1);
    EXPECT_EQ(r.text("formula.tf_1"), "?");

    // One particle a tile, in its colour, above everything and deaf to presses.
    EXPECT_EQ(g->particleCount(), 7u);
    ASSERT_EQ(g->numChildren(), before + 7);
    auto* first = dynamic_cast<board::Block*>(g->getChildAt(before));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->currentFrame(), 1);
    EXPECT_FALSE(first->ring()->visible);
    EXPECT_FALSE(first->mouseEnabled);
    EXPECT_EQ(first->yVelocity, -16);
    EXPECT_EQ(first->xVelocity, 6);
    const double x0 = first->x, y0 = first->y;
    EXPECT_EQ(x0, r.tile(3, 6)->x);
    EXPECT_EQ(y0, r.tile(3, 6)->y);
    r.w.frames(2);
    EXPECT_EQ(first->y, y0 - 16 - 13);
    EXPECT_EQ(first->x, x0 + 12);

    // The popup fades in a second and is then cleared.
    r.w.advance(500);
    EXPECT_NEAR(g->mcScore->alpha, 0.5, 0.1);
    r.w.advance(520);
    EXPECT_EQ(g->mcScore->alpha, 1);
    EXPECT_EQ(r.text("mcScore.tf_wordscore"), "");
    EXPECT_EQ(g->mcCurr->x, 2000);
    // Particles leave once below y 700.
    EXPECT_EQ(g->particleCount(), 0u);
    EXPECT_EQ(g->numChildren(), before);
    r.noErrors();
}

TEST(CrushAndCount, SmallGroupsShakeAndOnlyFourNeighboursJoin) {
    struct Case {
        const char* name;
        std::vector<Cell> ones;
        Cell press;
        int crushed;
        std::vector<Cell> shaken;
    } cases[] = {
        {"single", {{3, 3}}, {3, 3}, 0, {{3, 3}}},
        {"pair", {{3, 3}, {4, 3}}, {3, 3}, 0, {{3, 3}, {4, 3}}},
        {"diagonal", {{2, 2}, {3, 3}, {4, 4}}, {3, 3}, 0, {{3, 3}}},
        {"L", kL, {4, 3}, 3, {}},
    };
    for (const auto& c : cases) {
        for (const char* label : {"g5", "g20"}) {
            SCOPED_TRACE(std::string(c.name) + " " + label);
            Crush r(label);
            r.start(boardWith(c.ones));
            r.w.clearSounds();
            r.w.draws(crushDraws({6, 2, 5}, 3, 0.2));
            ASSERT_TRUE(r.pressTile(c.press.first, c.press.second));
            EXPECT_EQ(r.text("tf_score"), zx::numberToString(c.crushed * c.crushed));
            EXPECT_EQ(r.soundsWithVolume(),
                      std::vector<std::string>{c.crushed ? "clickSound 1" : "secSound 2"});
            EXPECT_EQ(r.game()->used_letters.size(), static_cast<size_t>(c.crushed));
            EXPECT_EQ(r.visible("formula"), c.crushed > 0);
            for (auto [col, row] : c.ones) {
                auto* t = r.tile(col, row);
                bool shaken = std::find(c.shaken.begin(), c.shaken.end(), Cell{col, row}) != c.shaken.end();
                EXPECT_EQ(zx::Tweener::isTweening(t->getChildByName("bc")), shaken) << col << "," << row;
                EXPECT_EQ(t->taken, c.crushed > 0);
                EXPECT_EQ(t->type, c.crushed ? 0 : 1);
            }
            if (!c.shaken.empty()) {
                // To 60 degrees in 0.2 s and back in another 0.2 s.
                auto* body = r.tile(c.press.first, c.press.second)->getChildByName("bc");
                r.w.advance(100);
                EXPECT_GT(body->rotation, 20);
                EXPECT_LT(body->rotation, 40);
                r.w.advance(200);
                EXPECT_GT(body->rotation, 20);
                EXPECT_LT(body->rotation, 40);
                r.w.advance(150);
                EXPECT_EQ(body->rotation, 0);
                EXPECT_FALSE(zx::Tweener::isTweening(body));
            }
            r.noErrors();
        }
    }
}

TEST(CrushAndCount, AGroupSearchFindsNothingOnANumberTileOrOffTheBoard) {
    Crush r("g5");
    r.start(boardWith(kL));
    r.crushL();
    auto* g = r.game();
    EXPECT_EQ(g->getBlockType(3, 3), 0);
    EXPECT_TRUE(g->testBlock(3, 3, 0).empty());
    EXPECT_TRUE(g->testBlock(3, 3, 1).empty());
    for (Cell off : {Cell{-1, 0}, Cell{7, 0}, Cell{0, -1}, Cell{0, 7}}) {
        EXPECT_EQ(g->getBlockType(off.first, off.second), 0);
        EXPECT_TRUE(g->testBlock(off.first, off.second, 3).empty());
    }
    // A colour block's search leaves its group visited: the caller restores it.
    auto group = g->testBlock(0, 0, 3);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0]->type, 0);
    r.noErrors();
}

TEST(CrushAndCount, TheFormulaLineJudgesByItsOperatorWithTheFirstPickFirst) {
    struct Case {
        const char* label;
        double op;
        int frame;
        Cell first, second;  // 6 at (3, 3), 2 at (4, 3)
        bool right;
    } cases[] = {
        {"g5", 0.2, 1, {3, 3}, {4, 3}, true},   // 6 + 2 = 8
        {"g5", 0.2, 1, {4, 3}, {3, 3}, true},   // 2 + 6 = 8
        {"g5", 0.7, 2, {3, 3}, {4, 3}, true},   // 6 - 2 = 4
        {"g5", 0.7, 2, {4, 3}, {3, 3}, false},  // 2 - 6 is not 4
        {"g20", 0, 3, {4, 3}, {3, 3}, true},    // 2 x 6 = 12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " frame " + std::to_string(c.frame) + (c.right ? " right" : " wrong"));
        Crush r(c.label);
        r.start(boardWith(kL));
        r.crushL(c.op);
        EXPECT_EQ(r.w.clip("game.formula.operator")->currentFrame(), c.frame);
        auto* first = r.tile(c.first.first, c.first.second);
        auto* second = r.tile(c.second.first, c.second.second);
        r.w.clearSounds();
        ASSERT_TRUE(r.pressTile(first));
        EXPECT_TRUE(r.visible("btnErase"));
        EXPECT_EQ(r.text("formula.tf_1"), first->text());
        ASSERT_TRUE(r.pressTile(second));
        auto* cue = r.w.clip("game.mcWrong");
        EXPECT_TRUE(cue->isPlaying());
        EXPECT_EQ(first->ring()->currentFrame(), 2);
        if (c.right) {
            EXPECT_EQ(r.soundsWithVolume(), (std::vector<std::string>{"clickSound 1", "clickSound 1", "tick 2"}));
            EXPECT_EQ(r.text("tf_score"), "34");
            EXPECT_EQ(r.text("mcScore.tf_wordscore"), "+25");
            EXPECT_EQ(r.text("formula.tf_2"), second->text());
            EXPECT_FALSE(r.visible("btnErase"));
            EXPECT_EQ(cue->currentFrame(), cue->frameOfLabel("right"));
            EXPECT_EQ(second->ring()->currentFrame(), 2);
        } else {
            // The wrong second operand is dropped; the first stays, picked.
            EXPECT_EQ(r.soundsWithVolume(), (std::vector<std::string>{"clickSound 1", "clickSound 1", "wrong 1"}));
            EXPECT_EQ(r.text("tf_score"), "9");
            EXPECT_EQ(r.text("formula.tf_1"), first->text());
            EXPECT_EQ(r.text("formula.tf_2"), "?");
            EXPECT_TRUE(r.visible("btnErase"));
            EXPECT_EQ(cue->currentFrame(), 2);
            EXPECT_EQ(second->ring()->currentFrame(), 1);
            EXPECT_EQ(r.game()->a_letters.size(), 1u);
            r.w.frames(19);
            EXPECT_EQ(cue->currentFrame(), 1);
            EXPECT_FALSE(cue->isPlaying());
            EXPECT_EQ(r.count("Stone"), 0);
            EXPECT_EQ(second->parent(), r.game()->gameSprite.get());
        }
        r.noErrors();
    }
}

TEST(CrushAndCount, ARightFormulaRemovesItsTilesWhenTheCueReachesFrame41) {
    Crush r("g5");
    r.start(boardWith(kL));
    r.crushL();
    // Held here: the removal lets go of them.
    auto six = hold(r.tile(3, 3));
    auto two = hold(r.tile(4, 3));
    auto* five = r.tile(3, 4);
    auto* above = r.tile(3, 2);
    ASSERT_TRUE(r.pressTile(six.get()));
    ASSERT_TRUE(r.pressTile(two.get()));
    // Each removal clears the formula and draws a target from the pool left:
    // 2 and 5 after the first (a shuffle and the operator), only 5 after the
    // second, which hides the line. Then a colour for the new block.
    r.w.draws({0.1, 0.2, colourDraw(2), colourDraw(4)});
    r.w.clearSounds();
    r.w.frames(kRightCueFrames - 1);
    EXPECT_EQ(six->parent(), r.game()->gameSprite.get());
    EXPECT_EQ(r.count("Stone"), 0);
    r.w.frames(1);
    EXPECT_EQ(r.soundsWithVolume(), std::vector<std::string>{"Stone 1"});
    auto* cue = r.w.clip("game.mcWrong");
    EXPECT_EQ(cue->currentFrame(), 1);
    EXPECT_FALSE(cue->isPlaying());
    EXPECT_EQ(six->parent(), nullptr);
    EXPECT_EQ(two->parent(), nullptr);
    EXPECT_EQ(r.tile(3, 3), above);
    EXPECT_EQ(r.tile(3, 4), five);
    EXPECT_TRUE(five->taken);
    for (auto [col, colour] : {std::pair{3, 2}, {4, 4}}) {
        auto* fresh = r.tile(col, 0);
        EXPECT_FALSE(fresh->taken);
        EXPECT_EQ(fresh->type, colour);
        EXPECT_EQ(fresh->currentFrame(), colour);
        EXPECT_EQ(fresh->y, 0);
    }
    EXPECT_EQ(r.game()->used_letters, std::vector<std::string>{"5"});
    EXPECT_FALSE(r.visible("formula"));
    EXPECT_EQ(r.text("formula.tf_res"), "");
    EXPECT_EQ(r.text("formula.tf_1"), "?");
    EXPECT_EQ(r.text("formula.tf_2"), "?");
    EXPECT_EQ(r.w.field("game.formula.tf_1")->textColor(), 0xFFFFFFu);
    EXPECT_EQ(r.text("tf_word"), "");
    EXPECT_EQ(r.text("mcScore.tf_wordscore"), "");
    EXPECT_EQ(r.text("tf_score"), "34");
    EXPECT_TRUE(r.game()->a_letters.empty());
    r.w.advance(kDropMs);
    r.expectBoardFullAndSettled();
    r.noErrors();
}

TEST(CrushAndCount, DuringTheRightCueTheFormulaIsPaidOnceAndCrushesStillWork) {
    Crush r("g5");
    r.start(boardWith(bottomRowAnd(kL)));
    r.crushL();
    ASSERT_TRUE(r.pressTile(3, 3));
    ASSERT_TRUE(r.pressTile(4, 3));
    EXPECT_EQ(r.text("tf_score"), "34");
    r.w.clearSounds();
    // The third number and the formula line wait for the cue to end.
    auto* five = r.tile(3, 4);
    ASSERT_TRUE(r.pressTile(five));
    ASSERT_TRUE(r.press("formula"));
    EXPECT_TRUE(r.w.sounds().empty());
    EXPECT_EQ(five->ring()->currentFrame(), 1);
    EXPECT_EQ(r.game()->a_letters.size(), 2u);
    EXPECT_EQ(r.text("formula.tf_1"), "6");
    EXPECT_EQ(r.text("formula.tf_2"), "2");
    EXPECT_EQ(r.text("tf_score"), "34");
    // A colour crush still works and leaves the target as it is.
    ASSERT_TRUE(r.pressTile(0, 6));
    EXPECT_EQ(r.soundsWithVolume(), std::vector<std::string>{"clickSound 1"});
    EXPECT_EQ(r.text("tf_score"), "83");
    EXPECT_EQ(r.text("formula.tf_res"), "8");
    r.w.frames(kRightCueFrames);
    EXPECT_EQ(r.count("Stone"), 1);
    EXPECT_EQ(r.text("tf_score"), "83");
    EXPECT_TRUE(five->taken);
    EXPECT_EQ(five->parent(), r.game()->gameSprite.get());
    EXPECT_EQ(r.game()->used_letters.size(), 8u);  // 5 and the seven of the bottom row
    EXPECT_FALSE(r.crush()->rightPending);
    // Afterwards numbers are picked again.
    ASSERT_TRUE(r.pressTile(five));
    EXPECT_EQ(five->ring()->currentFrame(), 2);
    r.noErrors();
}

TEST(CrushAndCount, PressingTheFormulaOrThePickAgainClearsTheFirstOperand) {
    Crush r("g5");
    r.start(boardWith(kL));
    r.crushL();
    auto* six = r.tile(3, 3);
    auto* g = r.crush();
    struct Way {
        const char* name;
        std::function<bool()> press;
        int clicks;
    } ways[] = {
        {"formula", [&] { return r.press("formula"); }, 1},
        // The erase badge takes no presses: a press on it reaches the line.
        {"badge",
         [&] {
             double x, y;
             g->btnErase->localToGlobal(0, 0, x, y);
             EXPECT_EQ(r.w.rt->targetAt(x, y), g->formula);
             r.w.rt->pointerDown(x, y);
             r.w.rt->pointerUp(x, y);
             return true;
         },
         1},
        {"pick again", [&] { return r.pressTile(six); }, 2},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        r.w.clearSounds();
        ASSERT_TRUE(r.pressTile(six));
        EXPECT_EQ(r.text("formula.tf_1"), "6");
        EXPECT_TRUE(r.visible("btnErase"));
        ASSERT_TRUE(way.press());
        EXPECT_EQ(r.text("formula.tf_1"), "?");
        EXPECT_EQ(r.text("formula.tf_2"), "?");
        EXPECT_EQ(g->nr1, 0);
        EXPECT_FALSE(r.visible("btnErase"));
        EXPECT_EQ(six->ring()->currentFrame(), 1);
        EXPECT_TRUE(g->a_letters.empty());
        EXPECT_EQ(r.count("clickSound"), way.clicks);
    }
    r.noErrors();
}

TEST(CrushAndCount, TheClockRunsThreeMinutesFrom0259AndBeepsAtTheEnd) {
    for (const char* label : {"g5", "g20"}) {
        SCOPED_TRACE(label);
        Crush r(label);
        EXPECT_EQ(r.text("tf_time"), "03:00");
        r.start(boardWith(kL));
        r.crushL();
        r.w.clearSounds();
        const std::pair<double, const char*> ticks[] = {
            {1000, "02:59"}, {58000, "02:01"}, {1000, "02:00"}, {1000, "01:59"}, {114000, "00:05"}};
        for (auto [ms, text] : ticks) {
            r.w.advance(ms);
            EXPECT_EQ(r.text("tf_time"), text);
        }
        EXPECT_EQ(r.count("secSound"), 1);
        r.w.advance(4000);
        EXPECT_EQ(r.text("tf_time"), "00:01");
        EXPECT_EQ(r.soundsWithVolume(), std::vector<std::string>(5, "secSound 2"));
        r.w.advance(1000);
        EXPECT_EQ(r.count("secSound"), 6);
        EXPECT_EQ(r.count("clickSound"), 0);
        EXPECT_EQ(r.label(), "over");
        EXPECT_EQ(r.w.main->score, 9);
        r.noErrors();
    }
}

TEST(CrushAndCount, PracticeAndUntimedHomeworkStopTheClockWhereTheGameHonoursThem) {
    struct Case {
        const char* label;
        Mode mode;
        bool clockRuns;
        bool timeShown;
        const char* timeText;
    } cases[] = {
        {"g5", practiceRound(), false, true, "00:00"},
        {"g20", practiceRound(), false, true, "00:00"},
        {"g5", homeworkRound(1000, 2), false, false, "03:00"},
        // CRUSH AND COUNT 2 keeps its clock.
        {"g20", homeworkRound(1000, 2), true, true, "03:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.mode.practice ? " practice" : " untimed homework"));
        Crush r(c.label, c.mode);
        EXPECT_EQ(r.visible("tf_time"), c.timeShown);
        EXPECT_EQ(r.text("tf_time"), c.timeText);
        r.start(boardWith(kL));
        r.crushL();
        EXPECT_EQ(r.text("tf_score"), "9");
        r.w.advance(1000);
        EXPECT_EQ(r.text("tf_time"), c.clockRuns ? "02:59" : c.timeText);
        r.w.advance(200000);
        if (c.clockRuns) {
            r.expectHomeworkFinished(false);
            continue;
        }
        ASSERT_NE(r.game(), nullptr);
        EXPECT_EQ(r.text("tf_time"), c.timeText);
        EXPECT_EQ(r.count("secSound"), 0);
        ASSERT_TRUE(r.press("btnExit"));
        if (c.mode.practice)
            EXPECT_EQ(r.label(), "menu");
        else
            r.expectHomeworkFinished(false);
        r.noErrors();
    }
}

TEST(CrushAndCount, ReachingTheHomeworkTargetEndsTheRoundAtOnce) {
    struct Case {
        const char* name;
        double target;
        bool byFormula;
    } cases[] = {{"by a crush", 9, false}, {"by a formula", 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Crush r("g5", homeworkRound(c.target));
        r.start(boardWith(kL));
        r.w.clearSounds();
        r.crushL();
        if (c.byFormula) {
            ASSERT_NE(r.game(), nullptr);
            ASSERT_TRUE(r.pressTile(3, 3));
            ASSERT_TRUE(r.pressTile(4, 3));
        }
        EXPECT_EQ(r.w.main->score, c.byFormula ? 34 : 9);
        r.expectHomeworkFinished(true);
        // No board work follows, and no removal at the cue's end.
        r.w.advance(3000);
        EXPECT_EQ(r.count("Stone"), 0);
        EXPECT_EQ(r.label(), "home");
        r.noErrors();
    }
}

TEST(CrushAndCount, DrawsOfZeroGiveColourOneAndNumberOne) {
    Crush r("g5");
    r.start(std::vector<double>(49, 0));
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 7; ++row) {
            EXPECT_EQ(r.tile(col, row)->type, 1);
            EXPECT_EQ(r.tile(col, row)->currentFrame(), 1);
        }
    r.w.draws(std::vector<double>(400, 0));
    ASSERT_TRUE(r.pressTile(0, 0));
    EXPECT_EQ(r.text("tf_score"), "2401");
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 7; ++row) EXPECT_EQ(r.tile(col, row)->text(), "1");
    EXPECT_EQ(r.text("formula.tf_res"), "2");
    r.noErrors();
}

}  // namespace
