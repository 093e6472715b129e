// LEFT OR RIGHT (game 6) and LEFT OR RIGHT 2 (game 19): the tiles dealt from
// the draws, the answers, the slide, the clock, the lives, practice and
// homework, and the end.
#include <gtest/gtest.h>

#include <cmath>

#include "games/quiz/leftright/left_or_right.h"
#include "platform/tweener.h"
#include "tests/games/quiz/quiz_round.h"

using quiz_test::Round;

namespace {

using Draws = std::vector<double>;

// Draws that deal one tile "3 + 4 = 7" (true, left) / "9 + 5 = 12" (false,
// right), light on the left.
const Draws kSumTile = {0.2, 0.2, 0.3, 0.45, 0.8, 0.6, 0.5, 0.2};

quiz::LeftOrRightEngine* engine(const Round& r) { return r.as<quiz::LeftOrRightEngine>(); }

std::string tileOf(const Round&, double which) { return "b" + zx::numberToString(which); }

// The half of the bottom tile a player who knows the answer taps, or the other.
std::string bottomHalf(const Round& r, bool right) {
    std::string t = tileOf(r, engine(r)->which);
    bool leftTrue = r.clip(t + ".bc1")->get("correct").toNumber() == 1;
    return t + (leftTrue == right ? ".bc1" : ".bc2");
}

void answer(Round& r, bool right) {
    ASSERT_TRUE(r.press(bottomHalf(r, right)));
    r.w.advance(quiz_test::kSlideMs);
}

double played(const Round& r, const std::string& sound, double* volume = nullptr) {
    int n = 0;
    for (const auto& [name, v] : r.w.rt->sound().played())
        if (name == sound) {
            ++n;
            if (volume) *volume = v;
        }
    return n;
}

struct TileCase {
    const char* what;
    const char* label;
    Draws draws;
    const char* left;
    const char* leftResult;
    const char* right;
    const char* rightResult;
    int trueHalf;  // 1 or 2
    int leftBackground;
};

TEST(LeftOrRight, TilesFromTheDraws) {
    const TileCase cases[] = {
        // side, operator, a, b, a, b, k, colours
        {"sum", "g6", kSumTile, "3 + 4", "7", "9 + 5", "12", 1, 1},
        // a < b is drawn again; the false difference may be negative.
        {"difference", "g6", {0.7, 0.7, 0.1, 0.5, 0.9, 0.2, 0.45, 0.8, 0.5, 0.7}, "6 - 7", "-3", "8 - 2", "6", 2, 2},
        // A k of 0 would make "0 + 0 = 0" true.
        {"zero draws", "g6", {0, 0, 0, 0, 0, 0, 0, 0}, "0 + 0", "0", "1 + 0", "0", 1, 1},
        // side, operator, x, y, x, y, k, colours
        {"product", "g19", {0.2, 0.2, 0.5, 0.6, 0.25, 0.75, 0.9, 0.2}, "2 * 3", "6", "4 * 3", "3", 1, 1},
        // A y of 0 would make the false product true, a d of 0 "0 ÷ 0".
        {"zero product", "g19", {0, 0, 0, 0, 0.5, 0, 0, 0}, "0 * 1", "0", "3 * 1", "2", 1, 1},
        {"zero quotient", "g19", {0, 0.9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.9}, "0 ÷ 1", "0", "0 ÷ 1", "-3", 1, 2},
        // A false quotient on the left comes from 1..8 whatever the range.
        {"false quotient left",
         "g19",
         {0.7, 0.7, 0.5, 0.9, 0.6, 0.4, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2},
         "10 ÷ 2",
         "2",
         "8 ÷ 4",
         "2",
         2,
         1},
        {"false quotient right",
         "g19",
         {0.2, 0.7, 0.5, 0.9, 0.6, 0.4, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.2},
         "8 ÷ 4",
         "2",
         "6 ÷ 2",
         "6",
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Round r(c.label, {}, c.draws);
        EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
        EXPECT_EQ(r.text("b1.bc1.tf_formula"), c.left);
        EXPECT_EQ(r.text("b1.bc1.tf_result"), c.leftResult);
        EXPECT_EQ(r.text("b1.bc2.tf_formula"), c.right);
        EXPECT_EQ(r.text("b1.bc2.tf_result"), c.rightResult);
        EXPECT_EQ(r.clip("b1.bc1")->get("correct").toNumber(), c.trueHalf == 1 ? 1 : 0);
        EXPECT_EQ(r.clip("b1.bc2")->get("correct").toNumber(), c.trueHalf == 2 ? 1 : 0);
        EXPECT_EQ(r.clip("b1.bc1.bc")->currentFrame(), c.leftBackground);
        EXPECT_EQ(r.clip("b1.bc2.bc")->currentFrame(), 3 - c.leftBackground);
        uint32_t dark = c.leftBackground == 1 ? 0x000000 : 0xFFFFFF;
        EXPECT_EQ(r.w.field("game.b1.bc1.tf_equal")->format().color, dark);
        EXPECT_EQ(r.w.field("game.b1.bc2.tf_result")->format().color, dark ^ 0xFFFFFF);
        r.noErrors();
    }
}

TEST(LeftOrRight, TheSetUpWaitsForTheFirstTap) {
    Round r("g6");
    auto* g = engine(r);
    EXPECT_EQ(g->diff, 104);
    EXPECT_EQ(r.text("tf_limit"), "45");
    EXPECT_EQ(r.text("tf_score"), "0");
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(r.clip("b" + std::to_string(i))->get("num").toNumber(), i);
    r.w.advance(5000);
    EXPECT_EQ(r.text("tf_limit"), "45");
    // The first accepted tap starts the clock, even on a tile that is not
    // judged; it hides the hint and changes nothing else.
    ASSERT_TRUE(r.press("b3.bc1"));
    EXPECT_FALSE(r.visible("help"));
    EXPECT_EQ(r.text("tf_score"), "0");
    EXPECT_EQ(g->which, 1);
    r.w.advance(1000);
    EXPECT_EQ(r.text("tf_limit"), "44");
    r.noErrors();
}

TEST(LeftOrRight, ARightAnswerPutsTheTileOnTopAndTheColumnSlides) {
    Round r("g6", {}, kSumTile);
    double y1 = r.clip("b1")->y, y2 = r.clip("b2")->y, y5 = r.clip("b5")->y;
    r.w.draws(kSumTile);  // the tile dealt anew
    ASSERT_TRUE(r.press("b1.bc1"));
    EXPECT_EQ(r.text("tf_score"), "10");
    double volume = 0;
    EXPECT_EQ(played(r, "tick", &volume), 1);
    EXPECT_EQ(volume, 3);
    EXPECT_EQ(r.clip("mcWrong")->currentFrame(), 22);
    EXPECT_EQ(r.clip("b1")->y, y5 - 104);
    EXPECT_FALSE(engine(r)->allow);
    // A tap during the slide is not taken.
    ASSERT_TRUE(r.press("b2.bc1"));
    ASSERT_TRUE(r.press("b2.bc2"));
    EXPECT_EQ(r.text("tf_score"), "10");
    EXPECT_EQ(engine(r)->which, 2);
    r.w.advance(quiz_test::kSlideMs);
    EXPECT_TRUE(engine(r)->allow);
    EXPECT_EQ(r.clip("b1")->y, y5);
    EXPECT_EQ(r.clip("b2")->y, y1);
    EXPECT_EQ(r.clip("b3")->y, y2);
    // The ranges grew after the deal: the new tile still has the old ones.
    EXPECT_EQ(r.text("b1.bc1.tf_formula"), "3 + 4");
    EXPECT_EQ(engine(r)->minNumber, 1);
    EXPECT_EQ(engine(r)->maxNumber, 9);
    // The cue returns to rest by itself.
    r.w.frames(25);
    EXPECT_EQ(r.clip("mcWrong")->currentFrame(), 1);
    r.noErrors();
}

TEST(LeftOrRight, EveryScoreOfFortyAddsTwoSeconds) {
    Round r("g6");
    ASSERT_TRUE(r.press("b5.bc1"));  // starts the clock
    for (int i = 0; i < 4; ++i) answer(r, true);
    EXPECT_EQ(r.text("tf_score"), "40");
    EXPECT_EQ(r.text("tf_limit"), "46");  // 45 - 1 s + 2 s
    // 40, wrong 35, wrong 30, right 40: two seconds again.
    answer(r, false);
    answer(r, false);
    EXPECT_EQ(r.text("tf_score"), "30");
    answer(r, true);
    EXPECT_EQ(r.text("tf_score"), "40");
    EXPECT_EQ(r.text("tf_limit"), "48");
    // Eight more, 2 s and 3.75 s after the start: two ticks, two bonuses.
    for (int i = 0; i < 8; ++i) answer(r, true);
    EXPECT_EQ(r.text("tf_score"), "120");
    EXPECT_EQ(r.text("tf_limit"), "50");
    r.noErrors();
}

TEST(LeftOrRight, WrongAnswersCostLivesAndTheThirdEndsAtOnce) {
    Round r("g6");
    ASSERT_TRUE(r.press(bottomHalf(r, false)));
    EXPECT_EQ(r.clip("mcWrong")->currentFrame(), 2);
    r.w.advance(quiz_test::kSlideMs);
    EXPECT_EQ(r.text("tf_score"), "0");  // never below 0
    EXPECT_EQ(r.count("wrong"), 1);
    EXPECT_FALSE(r.visible("l2"));
    answer(r, true);
    answer(r, false);
    EXPECT_EQ(r.text("tf_score"), "5");
    EXPECT_FALSE(r.visible("l1"));
    EXPECT_EQ(r.clip("l0")->currentFrame(), 2);
    EXPECT_TRUE(r.visible("l0"));

    auto tm = engine(r)->tm;
    ASSERT_TRUE(r.press(bottomHalf(r, false)));
    EXPECT_EQ(r.label(), "over");
    EXPECT_EQ(r.w.main->score, 0);  // 5 - 5
    EXPECT_FALSE(tm->running());
    r.noErrors();
}

TEST(LeftOrRight, TheLastLifeEndsBeforeAnyDealOrSlide) {
    Round r("g6");
    auto* g = engine(r);
    answer(r, false);
    answer(r, false);
    std::string bottom = tileOf(r, g->which);
    // Held, so that it can be looked at after the game has left the stage.
    auto tile = r.clip(bottom)->shared_from_this();
    std::string formula = r.text(bottom + ".bc1.tf_formula");
    double topY = r.clip(tileOf(r, g->which == 1 ? 5 : g->which - 1))->y;
    ASSERT_TRUE(r.press(bottomHalf(r, false)));
    EXPECT_EQ(r.label(), "over");
    EXPECT_EQ(tile->y, topY - 104);
    auto* left = static_cast<zx::MovieClip*>(tile.get())->mc("bc1");
    EXPECT_EQ(left->tf("tf_formula")->text(), formula);
    EXPECT_EQ(zx::Tweener::count(), 0u);
    r.noErrors();
}

TEST(LeftOrRight, TheClockBeepsItsLastSecondsAndEndsTheGame) {
    Round r("g6");
    auto tm = engine(r)->tm;
    answer(r, true);  // the clock starts; 250 ms pass
    r.w.advance(38750);
    EXPECT_EQ(r.text("tf_limit"), "6");
    EXPECT_EQ(r.count("secSound"), 0);
    r.w.advance(1000);
    EXPECT_EQ(r.text("tf_limit"), "5");
    EXPECT_EQ(r.count("secSound"), 1);
    r.w.advance(4000);
    EXPECT_EQ(r.text("tf_limit"), "1");
    r.w.advance(1000);
    EXPECT_EQ(r.count("secSound"), 6);  // 5, 4, 3, 2, 1 and 0
    EXPECT_EQ(r.label(), "over");
    EXPECT_EQ(r.w.main->score, 10);
    EXPECT_FALSE(tm->running());
    r.noErrors();
}

TEST(LeftOrRight, GameSixRanges) {
    Round r("g6");
    for (int n = 0; n < 30; ++n) {
        auto* g = engine(r);
        std::string bottom = tileOf(r, g->which);
        // Tiles dealt after n right answers; the first five came with 0.
        if (n >= 5) {
            double dealtAfter = n - 5;
            for (const char* half : {"bc1", "bc2"}) {
                if (r.clip(bottom + "." + half)->get("correct").toNumber() != 1) continue;
                auto f = quiz_test::parseFormula(r.text(bottom + "." + half + ".tf_formula"));
                EXPECT_GE(f.a, dealtAfter + 1);
                EXPECT_LE(f.a, dealtAfter + 8);
                EXPECT_GE(f.b, 1);
                EXPECT_LE(f.b, 8 + dealtAfter);
                if (f.op == "-") {
                    EXPECT_GE(f.a, f.b);
                }
            }
        }
        answer(r, true);
    }
    r.noErrors();
}

TEST(LeftOrRight, GameNineteenGrowsEverySecondRightAnswerUpToTen) {
    Round r("g19");
    auto* g = engine(r);
    EXPECT_EQ(g->maxNumber, 4);
    for (int n = 1; n <= 14; ++n) {
        answer(r, true);
        EXPECT_EQ(g->maxNumber, std::min(10, 4 + n / 2)) << n;
        EXPECT_EQ(g->minNumber, 0);
    }
    r.noErrors();
}

TEST(LeftOrRight, Practice) {
    Round r("g6", quiz_test::practiceRound());
    EXPECT_EQ(r.text("tf_limit"), "00:00");
    for (const char* l : {"l0", "l1", "l2"}) EXPECT_FALSE(r.visible(l));
    for (int i = 0; i < 4; ++i) answer(r, false);
    EXPECT_EQ(engine(r)->lives, 3);
    for (int i = 0; i < 4; ++i) answer(r, true);
    // The two seconds still come at 40, while the clock stands still.
    EXPECT_EQ(r.text("tf_limit"), "47");
    r.w.advance(60000);
    EXPECT_EQ(r.text("tf_limit"), "47");
    ASSERT_TRUE(r.press("btnExit"));
    EXPECT_EQ(r.label(), "menu");
    r.noErrors();
}

TEST(LeftOrRight, HomeworkEndsAtTheTarget) {
    for (int timeMode : {1, 2}) {
        SCOPED_TRACE(timeMode);
        Round r("g19", quiz_test::homeworkRound(30, timeMode));
        EXPECT_EQ(r.visible("tf_limit"), timeMode == 1);
        answer(r, true);
        r.w.advance(20000);
        EXPECT_EQ(engine(r)->limit, timeMode == 1 ? 25 : 45);
        answer(r, true);
        EXPECT_EQ(r.label(), "g19");
        EXPECT_FALSE(r.w.main->homeFinished);
        r.w.main->targetID = 12;
        ASSERT_TRUE(r.press(bottomHalf(r, true)));
        // The results screen records the homework as finished and goes home.
        EXPECT_EQ(r.label(), "home");
        EXPECT_TRUE(r.w.main->completeHomeworks->containsNumber(12));
        EXPECT_EQ(r.w.main->score, 30);
        r.noErrors();
    }
}

// The exit in every state of the round: waiting, playing, sliding, the last
// seconds. Afterwards nothing of the game acts.
TEST(LeftOrRight, AnExitInAnyStateEndsOnceAndLeavesNothingRunning) {
    enum State { Waiting, Playing, Sliding, LastSeconds };
    for (State s : {Waiting, Playing, Sliding, LastSeconds}) {
        SCOPED_TRACE(s);
        Round r("g6");
        auto* g = engine(r);
        auto tm = g->tm;
        if (s != Waiting) answer(r, true);
        if (s == Sliding) {
            ASSERT_TRUE(r.press(bottomHalf(r, true)));
        }
        if (s == LastSeconds) r.w.advance(42000);
        double score = g->score;
        ASSERT_TRUE(r.press("btnExit"));
        EXPECT_EQ(r.label(), "over");
        EXPECT_EQ(r.w.main->score, score);
        EXPECT_FALSE(tm->running());
        EXPECT_EQ(r.count("SuccessSound") + r.count("endSound"), 1);  // the results screen, once
        r.w.clearSounds();
        r.w.advance(60000);
        EXPECT_EQ(r.label(), "over");
        EXPECT_TRUE(r.w.sounds().empty());
        EXPECT_EQ(zx::Tweener::count(), 0u);
        r.noErrors();
    }
}

}  // namespace
