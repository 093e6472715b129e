// TRUE OR FALSE (game 1) and TRUE OR FALSE 2 (game 15): the statements drawn,
// how a press is judged, the score and the growth of the number range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/games/quiz/quiz_round.h"

using quiz_test::kSlideMs;
using quiz_test::Round;

namespace {

struct StatementCase {
    const char* what;
    const char* label;
    std::vector<double> draws;
    const char* statement;
    const char* result;
    const char* rightButton;
};

// Each case launches a round from scripted draws and checks the statement, the offered result and
// which button judges it right.
TEST(TrueOrFalse, StatementsFromTheDraws) {
    // In the g15 false cases the shown result is the true one moved by the named offset: 6 ÷ 2 = 3
    // is shown as 0 for -3 or 4 for +1, and 3 * 3 = 9 is shown as 12 for +3.
    const StatementCase cases[] = {
        // operator, n1, n2, true or false[, moves]
        {"true difference", "g1", {0.6, 0.9, 0.3, 0.9}, "6 - 2", "4", "btnCorrect"},
        {"true sum", "g1", {0.1, 0.2, 0.7, 0.5}, "5 + 2", "7", "btnCorrect"},
        // Moves of 0 and 0 leave a statement drawn as false true after all.
        {"false that stays true", "g1", {0.1, 0.5, 0.3, 0.2, 0.4, 0.4}, "3 + 2", "5", "btnCorrect"},
        // Moves of -1 and +2 turn 3 + 3 into 2 + 5, shown larger first.
        {"false, reordered", "g1", {0.1, 0.5, 0.5, 0.2, 0.1, 0.9}, "5 + 2", "6", "btnFalse"},
        // operator, n1, n2, true or false[, shuffle of the offsets]
        {"true division", "g15", {0.7, 0.5, 0.9, 0.9}, "6 ÷ 2", "3", "btnCorrect"},
        {"true product", "g15", {0.2, 0.5, 0.9, 0.6}, "2 * 3", "6", "btnCorrect"},
        {"false, offset -3", "g15", {0.7, 0.5, 0.9, 0.2, 0.1, 0.1, 0.1, 0.1, 0.1}, "6 ÷ 2", "0", "btnFalse"},
        {"false, offset +1", "g15", {0.7, 0.5, 0.9, 0.2, 0.1, 0.1, 0.1, 0.1, 0.9, 0.1, 0.1, 0.1}, "6 ÷ 2", "4", "btnFalse"},
        {"false, offset +3",
         "g15",
         {0.2, 0.9, 0.9, 0.3, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9},
         "3 * 3",
         "12",
         "btnFalse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Round r(c.label);
        r.launch(c.draws);
        // Every scripted draw must be used up, so a change in how many draws the game takes, or in
        // their order, fails here even when the text happens to match.
        EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
        EXPECT_EQ(r.text("tf_vzorec"), c.statement);
        EXPECT_EQ(r.text("tf_res"), c.result);
        ASSERT_TRUE(r.press(c.rightButton));
        EXPECT_EQ(r.text("tf_c"), "10");
        EXPECT_EQ(r.count("CorrectSound"), 1);
        r.noErrors();
    }
}

// A press on the wrong button plays WrongSound once and leaves the score at 0.
TEST(TrueOrFalse, TheOtherButtonIsWrong) {
    Round r("g1");
    r.launch({0.6, 0.9, 0.3, 0.9});  // 6 - 2 = 4
    ASSERT_TRUE(r.press("btnFalse"));
    EXPECT_EQ(r.count("WrongSound"), 1);
    EXPECT_EQ(r.text("tf_c"), "0");
    EXPECT_FALSE(r.visible("h3"));
    r.noErrors();
}

TEST(TrueOrFalse, TheFirstOperandIsNeverSmaller) {
    Round r("g1");
    r.launch();
    // Forty right answers in a row also widen the range, so the check covers statements drawn from
    // ranges of many sizes.
    for (int i = 0; i < 40; ++i) {
        auto f = quiz_test::parseFormula(r.text("tf_vzorec"));
        EXPECT_GE(f.a, f.b) << r.text("tf_vzorec");
        r.answer(r.rightChild());
    }
    r.noErrors();
}

TEST(TrueOrFalse, ScoreTensAndHalves) {
    Round r("g1");
    r.launch();
    r.answer(r.wrongChild());
    EXPECT_EQ(r.text("tf_c"), "0");
    EXPECT_EQ(r.text("tf_f"), "0");
    r.answer(r.rightChild());
    r.answer(r.rightChild());
    EXPECT_EQ(r.text("tf_c"), "20");
    EXPECT_EQ(r.text("tf_f"), "0");
    r.answer(r.wrongChild());
    // A wrong answer takes off 5, half of a right answer's 10, so 20 becomes 15. The first wrong
    // answer at 0 showed that the score never drops below 0.
    EXPECT_EQ(r.text("tf_c"), "15");
    EXPECT_EQ(r.text("tf_f"), "0");
    r.noErrors();
}

TEST(TrueOrFalse, PressesAreRefusedWhileAStatementSlidesOutOrIn) {
    Round r("g1");
    r.launch({0.6, 0.9, 0.3, 0.9});
    // The very first statement is taken while it still slides in.
    ASSERT_TRUE(r.press("btnCorrect"));
    EXPECT_EQ(r.text("tf_c"), "10");
    // Sliding out.
    ASSERT_TRUE(r.press("btnCorrect"));
    ASSERT_TRUE(r.press("btnFalse"));
    EXPECT_EQ(r.text("tf_c"), "10");
    // The next statement's draws are queued before the slide-out ends, so the statement that
    // slides in is 6 - 2 again and btnCorrect stays the right button.
    r.w.draws({0.6, 0.9, 0.3, 0.9});
    r.w.advance(kSlideMs);
    // Sliding in.
    ASSERT_TRUE(r.press("btnCorrect"));
    EXPECT_EQ(r.text("tf_c"), "10");
    EXPECT_EQ(r.count("CorrectSound"), 1);
    EXPECT_EQ(r.count("WrongSound"), 0);
    // Only a second slide time brings the statement fully in, and only then does a press count,
    // taking the score to 20.
    r.w.advance(kSlideMs);
    ASSERT_TRUE(r.press("btnCorrect"));
    EXPECT_EQ(r.text("tf_c"), "20");
    r.noErrors();
}

TEST(TrueOrFalse, TheHandsLetPressesThroughToTheButtons) {
    Round r("g1");
    r.launch({0.6, 0.9, 0.3, 0.9});
    // A fingertip lies on the lower edge of TRUE.
    auto* hands = r.w.clip("game.hands");
    EXPECT_FALSE(hands->mouseEnabled);
    EXPECT_FALSE(hands->mouseChildren);
    // The hands take no mouse events, so at this point the hit test must reach btnCorrect. A real
    // pointer down and up there then scores like a press.
    EXPECT_EQ(r.w.rt->targetAt(135, 666), r.w.at("game.btnCorrect"));
    r.w.rt->pointerDown(135, 666);
    r.w.rt->pointerUp(135, 666);
    EXPECT_EQ(r.text("tf_c"), "10");
    r.noErrors();
}

TEST(TrueOrFalse, Game1RangeGrowsWithEveryRightAnswer) {
    Round r("g1");
    auto* g = r.as<quiz::G1_214>();
    r.launch();
    std::vector<std::pair<double, double>> seen;
    for (int k = 1; k <= 6; ++k) {
        r.answer(r.rightChild());
        seen.emplace_back(g->min, g->max);
    }
    // The maximum rises by 2 and then 1 in turn, and the minimum creeps up more slowly. Each pair
    // is read right after its answer.
    std::vector<std::pair<double, double>> expected{{0, 7}, {0, 9}, {1, 10}, {1, 12}, {1, 13}, {2, 15}};
    EXPECT_EQ(seen, expected);
    // A wrong answer leaves the range alone.
    r.answer(r.wrongChild());
    EXPECT_EQ(g->max, 15);
    r.noErrors();
}

TEST(TrueOrFalse, Game1DrawsFromTheGrownRange) {
    Round r("g1");
    r.launch();
    // After one right answer operands run from 1 to 7.
    r.answer(r.rightChild(), {0.6, 0.95, 0.4, 0.9});
    EXPECT_EQ(r.text("tf_vzorec"), "7 - 3");
    EXPECT_EQ(r.text("tf_res"), "4");
    r.noErrors();
}

TEST(TrueOrFalse, Game15RangeGrowsToTenAndStays) {
    Round r("g15");
    auto* g = r.as<quiz::g15_370>();
    r.launch();
    std::vector<double> seen;
    for (int k = 1; k <= 8; ++k) {
        r.answer(r.rightChild());
        seen.push_back(g->max);
        EXPECT_EQ(g->min, 0);
    }
    // The maximum stops at 10 from the sixth right answer on, while the minimum stays 0
    // throughout.
    EXPECT_EQ(seen, (std::vector<double>{4, 5, 7, 8, 9, 10, 10, 10}));
    r.noErrors();
}

TEST(TrueOrFalse, Game15DivisionsShowAProductOverItsSmallerFactor) {
    Round r("g15");
    auto* g = r.as<quiz::g15_370>();
    r.launch();
    // Twelve right answers are more than enough to reach the cap of 10.
    for (int i = 0; i < 12; ++i) r.answer(r.rightChild());
    ASSERT_EQ(g->max, 10);
    // 5 and 4 drawn, larger first: 20 ÷ 4 with 5 as the true result.
    r.answer(r.rightChild(), {0.7, 0.35, 0.45, 0.9});
    EXPECT_EQ(r.text("tf_vzorec"), "20 ÷ 4");
    EXPECT_EQ(r.text("tf_res"), "5");
    // A false one: the result moved by 1 to 3.
    int divisions = 0;
    for (int i = 0; i < 60; ++i) {
        r.answer(r.rightChild());
        auto [a, b, op] = quiz_test::parseFormula(r.text("tf_vzorec"));
        if (op != "÷") continue;
        ++divisions;
        double shown = zx::stringToNumber(r.text("tf_res"));
        EXPECT_EQ(std::fmod(a, b), 0) << r.text("tf_vzorec");
        double truth = a / b;
        // The divisor is always the smaller factor, so the quotient is never below it: 20 ÷ 4
        // gives 5, and 5 ≥ 4.
        EXPECT_GE(truth, b);
        double off = std::abs(shown - truth);
        // A shown result is either the true quotient or moved off it by 1 to 3. It is never off by
        // a fraction.
        EXPECT_TRUE(off == 0 || (off >= 1 && off <= 3)) << r.text("tf_vzorec") << " = " << shown;
    }
    EXPECT_GT(divisions, 10);
    r.noErrors();
}

TEST(TrueOrFalse, Game15TracesTheJudgingOfAProduct) {
    Round r("g15");
    r.launch({0.2, 0.5, 0.9, 0.6});  // 2 * 3 = 6
    ASSERT_TRUE(r.press("btnCorrect"));
    const auto& log = r.w.rt->traceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "correct:1 6 2 3"), log.end());
    // A division is judged without a trace line.
    size_t lines = log.size();
    // A division is queued for the next statement, and two slide times cover both the slide-out
    // and the slide-in.
    r.w.draws({0.7, 0.5, 0.9, 0.9});
    r.w.advance(kSlideMs * 2);
    ASSERT_TRUE(r.press("btnCorrect"));
    EXPECT_EQ(r.text("tf_c"), "20");
    EXPECT_EQ(r.w.rt->traceLog().size(), lines);
    r.noErrors();
}

}  // namespace
