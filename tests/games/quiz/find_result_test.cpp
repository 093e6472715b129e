// FIND RESULT (game 2) and FIND RESULT 2 (game 16): the formula and its
// three cards, card presses at any time, the counter and the number range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/tweener.h"

#include "tests/games/quiz/quiz_round.h"

using quiz_test::kSlideMs;
using quiz_test::Round;

namespace {

// The card places as authored, top to bottom.
constexpr double kTop = 348, kMiddle = 466, kBottom = 584;

// The y of mc1, mc2 and mc3, in that order.
std::vector<double> places(const Round& r) {
    return {r.w.at("game.mc1")->y, r.w.at("game.mc2")->y, r.w.at("game.mc3")->y};
}

struct DealCase {
    const char* what;
    const char* label;
    std::vector<double> draws;
    const char* formula;
    std::vector<std::string> cards;
    std::vector<double> places;
};

TEST(FindResult, FormulaCardsAndPlacesFromTheDraws) {
    const DealCase cases[] = {
        // operator, n1, n2, card 2 above, card 3 below, shuffle of the places
        {"difference", "g2", {0.6, 0.9, 0.3, 0.2, 0.7, 0.1, 0.1}, "6 - 2 =", {"4", "5", "2"}, {kTop, kMiddle, kBottom}},
        {"sum, first two swap", "g2", {0.1, 0.2, 0.7, 0.9, 0.1, 0.1, 0.9, 0.1}, "5 + 2 =", {"7", "9", "6"},
         {kMiddle, kTop, kBottom}},
        // A draw of exactly 0 puts the right value on a wrong card.
        {"zero draws", "g2", {0.1, 0.5, 0.5, 0.0, 0.0, 0.9, 0.9, 0.1}, "3 + 3 =", {"6", "6", "6"},
         {kBottom, kTop, kMiddle}},
        {"product, reversed", "g16", {0.2, 0.5, 0.9, 0.9, 0.4, 0.9, 0.9, 0.9}, "2 * 3 =", {"6", "8", "5"},
         {kBottom, kMiddle, kTop}},
        {"division", "g16", {0.7, 0.2, 0.9, 0.4, 0.6, 0.1, 0.1}, "3 ÷ 1 =", {"3", "4", "1"}, {kTop, kMiddle, kBottom}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Round r(c.label);
        // Before launch the cards stand on the authored places in mc1, mc2, mc3 order.
        EXPECT_EQ(places(r), (std::vector<double>{kTop, kMiddle, kBottom}));
        r.launch(c.draws);
        EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
        EXPECT_EQ(r.text("tf_vzorec"), c.formula);
        EXPECT_EQ((std::vector<std::string>{r.text("mc1.tf_res"), r.text("mc2.tf_res"), r.text("mc3.tf_res")}),
                  c.cards);
        EXPECT_EQ(places(r), c.places);
        r.noErrors();
    }
}

TEST(FindResult, ACardShowingTheRightValueStillCountsAsWrong) {
    Round r("g2");
    // The two zero draws give mc2 the value 6, the same as 3 + 3.
    r.launch({0.1, 0.5, 0.5, 0.0, 0.0, 0.1, 0.1});
    ASSERT_EQ(r.text("mc2.tf_res"), "6");
    ASSERT_TRUE(r.press("mc2"));
    EXPECT_EQ(r.count("WrongSound"), 1);
    // A wrong answer still counts as given, so the counter reads 0/1.
    EXPECT_EQ(r.text("tf_total"), "0/1");
    EXPECT_FALSE(r.visible("h3"));
    r.noErrors();
}

TEST(FindResult, CounterReadsRightOverGiven) {
    Round r("g2");
    r.launch();
    r.answer("mc1");
    EXPECT_EQ(r.text("tf_total"), "1/1");
    EXPECT_EQ(r.text("tf_c"), "10");
    // After two right answers the operands run up to 7.
    r.answer("mc1", {0.6, 0.95, 0.4, 0.5, 0.5, 0.1, 0.1});
    EXPECT_EQ(r.text("tf_vzorec"), "7 - 3 =");
    // mc2 is wrong here: the score goes 10, 20, 15, and the counter reads 2 right out of 3 given.
    r.answer("mc2");
    EXPECT_EQ(r.text("tf_total"), "2/3");
    EXPECT_EQ(r.text("tf_c"), "15");
    r.noErrors();
}

TEST(FindResult, ASecondPressDuringTheSlideOutCountsAgainAndOneQuestionFollows) {
    Round r("g2");
    r.launch();
    r.w.advance(kSlideMs);
    ASSERT_TRUE(r.press("mc1"));
    // Both presses land during one slide-out and each one scores, which gives 2/2 and 20 points.
    ASSERT_TRUE(r.press("mc1"));
    EXPECT_EQ(r.text("tf_total"), "2/2");
    EXPECT_EQ(r.text("tf_c"), "20");
    EXPECT_EQ(r.count("CorrectSound"), 2);
    EXPECT_EQ(r.w.clip("game.odpocet")->currentLabel(), "correct");
    uint64_t before = r.w.rt->random().drawCount();
    r.w.draws({0.6, 0.9, 0.3, 0.2, 0.7, 0.1, 0.1});
    r.w.advance(kSlideMs * 2);
    // Exactly seven draws are taken, so the two presses bring only one new question.
    EXPECT_EQ(r.w.rt->random().drawCount() - before, 7u);
    EXPECT_EQ(r.text("tf_vzorec"), "7 - 3 =");
    // A wrong card during the slide-out costs points and a heart.
    ASSERT_TRUE(r.press("mc1"));
    ASSERT_TRUE(r.press("mc3"));
    EXPECT_EQ(r.text("tf_total"), "3/4");
    // A right press (30) and then a wrong one (25) cost 5 points and the third heart.
    EXPECT_EQ(r.text("tf_c"), "25");
    EXPECT_FALSE(r.visible("h3"));
    EXPECT_EQ(r.game()->lives, 2);
    r.noErrors();
}

TEST(FindResult, APressDuringTheSlideInIsJudgedOnTheNewQuestion) {
    Round r("g2");
    r.launch({0.6, 0.9, 0.3, 0.2, 0.7, 0.1, 0.1});
    r.w.advance(kSlideMs);
    ASSERT_TRUE(r.press("mc1"));
    // The next question puts mc2 where mc1 stood.
    r.w.draws({0.1, 0.2, 0.7, 0.9, 0.1, 0.1, 0.9, 0.1});
    // 50 ms past the slide time the new question is sliding in, which the running tween on
    // tf_vzorec confirms.
    r.w.advance(kSlideMs + 50);
    ASSERT_EQ(places(r), (std::vector<double>{kMiddle, kTop, kBottom}));
    ASSERT_TRUE(zx::Tweener::isTweening(r.w.at("game.tf_vzorec")));
    // The press lands inside the top card, which is now mc2, so it is judged wrong on the new
    // question.
    r.w.rt->pointerDown(240, kTop + 48);
    r.w.rt->pointerUp(240, kTop + 48);
    EXPECT_EQ(r.text("tf_total"), "1/2");
    EXPECT_EQ(r.count("WrongSound"), 1);
    r.noErrors();
}

TEST(FindResult, TheRightCardIsAlwaysMc1AmongTheAuthoredPlaces) {
    Round r("g2");
    r.launch();
    for (int i = 0; i < 20; ++i) {
        auto p = places(r);
        // Sorting ignores which card stands where and checks only that the three authored places
        // are used.
        std::sort(p.begin(), p.end());
        EXPECT_EQ(p, (std::vector<double>{kTop, kMiddle, kBottom}));
        r.answer("mc1");
    }
    EXPECT_EQ(r.text("tf_total"), "20/20");
    EXPECT_EQ(r.text("tf_c"), "200");
    r.noErrors();
}

TEST(FindResult, Game2RangeGrows) {
    Round r("g2");
    auto* g = r.as<quiz::GAME2_229>();
    r.launch();
    std::vector<std::pair<double, double>> seen;
    for (int k = 1; k <= 6; ++k) {
        r.answer("mc1");
        seen.emplace_back(g->min, g->max);
    }
    // The same six steps as game 3, with max four lower at each step.
    std::vector<std::pair<double, double>> expected{{0, 6}, {0, 7}, {1, 7}, {1, 8}, {1, 8}, {2, 9}};
    EXPECT_EQ(seen, expected);
    r.noErrors();
}

TEST(FindResult, Game16DividesProductsByTheSmallerFactorAndStopsGrowingAtTen) {
    Round r("g16");
    auto* g = r.as<quiz::KopieGAME2_372>();
    r.launch();
    // After eight right answers max is 5. The ninth answer, with these draws, lifts max to 6 and
    // deals 24 ÷ 4 = 6.
    for (int i = 0; i < 8; ++i) r.answer("mc1");
    EXPECT_EQ(g->max, 5);
    r.answer("mc1", {0.7, 0.6, 0.99, 0.5, 0.5, 0.1, 0.1});
    EXPECT_EQ(g->max, 6);
    EXPECT_EQ(r.text("tf_vzorec"), "24 ÷ 4 =");
    EXPECT_EQ(r.text("mc1.tf_res"), "6");
    int divisions = 0;
    // This covers answers 10 through 40. A division must satisfy a = b × res with b at least 1 and
    // res at most max, and from answer 21 on max stays at 10.
    for (int i = 10; i <= 40; ++i) {
        r.answer("mc1");
        auto [a, b, op] = quiz_test::parseFormula(r.text("tf_vzorec"));
        if (op != "÷") continue;
        ++divisions;
        double res = zx::stringToNumber(r.text("mc1.tf_res"));
        EXPECT_EQ(a, b * res) << r.text("tf_vzorec");
        EXPECT_GE(res, b);
        EXPECT_GE(b, 1);
        EXPECT_LE(res, g->max);
        if (i >= 21) {
            EXPECT_EQ(g->max, 10);
        }
    }
    // Over 31 answers, more than five must be divisions for the checks above to count.
    EXPECT_GT(divisions, 5);
    EXPECT_EQ(g->max, 10);
    r.noErrors();
}

}  // namespace
