// FIND FORMULA (game 3) and FIND FORMULA 2 (game 17): the target and its
// three formula cards, any card that gives the target, the answer counter
// out of 15 and the number range.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/games/quiz/quiz_round.h"

using quiz_test::kSlideMs;
using quiz_test::Round;

namespace {

// Card texts in mc1, mc2, mc3 order.
std::vector<std::string> cardTexts(const Round& r) {
    return {r.text("mc1.tf_res"), r.text("mc2.tf_res"), r.text("mc3.tf_res")};
}

// Counts the log lines equal to the given text, not the lines that merely contain it.
int traced(const Round& r, const std::string& line) {
    const auto& log = r.w.rt->traceLog();
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

struct DealCase {
    const char* what;
    const char* label;
    std::vector<double> draws;
    const char* target;
    std::vector<std::string> cards;
    std::vector<double> results;
};

TEST(FindFormula, TargetAndCardsFromTheDraws) {
    // The draws are the operator, then two operands for each card, then the shuffle. For example,
    // the sums target is 8 and only the third card, 9 + 4, misses it.
    const DealCase cases[] = {
        // operator, two operands per card, shuffle of the places
        {"sums", "g3", {0.2, 0.5, 0.3, 0.6, 0.2, 0.9, 0.4, 0.1, 0.1}, "8", {"5 + 3", "6 + 2", "9 + 4"}, {8, 8, 13}},
        {"differences", "g3", {0.7, 0.85, 0.35, 0.3, 0.8, 0.1, 0.1, 0.9, 0.1}, "5", {"9 - 4", "8 - 3", "1 - 1"},
         {5, 5, 0}},
        // The middle card shows its larger factor first, products too.
        {"products", "g17", {0.2, 0.1, 0.5, 0.1, 0.5, 0.1, 0.5, 0.1, 0.1}, "5", {"1 * 5", "5 * 1", "1 * 5"},
         {5, 5, 5}},
        {"divisions", "g17", {0.7, 0.35, 0.55, 0.55, 0.35, 0.3, 0.2, 0.1, 0.1}, "6", {"24 ÷ 4", "24 ÷ 4", "6 ÷ 2"},
         {6, 6, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Round r(c.label);
        r.launch(c.draws);
        // Zero left means the launch used up every scripted draw.
        EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
        EXPECT_EQ(r.text("tf_vzorec"), c.target);
        EXPECT_EQ(cardTexts(r), c.cards);
        auto* g = r.as<quiz::FindFormulaGame>();
        EXPECT_EQ(g->correctRes, zx::stringToNumber(c.target));
        // The results come from each card's "res" property, not from parsing its text.
        EXPECT_EQ((std::vector<double>{g->mc1->get("res").toNumber(), g->mc2->get("res").toNumber(),
                                       g->mc3->get("res").toNumber()}),
                  c.results);
        r.noErrors();
    }
}

// mc2 shows 6 + 2, which makes 8, so it counts as right even though it is not mc1.
TEST(FindFormula, AnyCardThatGivesTheTargetIsRight) {
    Round r("g3");
    r.launch({0.2, 0.5, 0.3, 0.6, 0.2, 0.9, 0.4, 0.1, 0.1});  // 8: 5 + 3, 6 + 2, 9 + 4
    EXPECT_EQ(r.text("tf_total"), "1/15");
    // One right answer adds 10 points and moves the counter from 1/15 to 2/15.
    r.answer("mc2");
    EXPECT_EQ(traced(r, "spravne"), 1);
    EXPECT_EQ(r.text("tf_c"), "10");
    EXPECT_EQ(r.text("tf_total"), "2/15");
    EXPECT_EQ(r.count("CorrectSound"), 1);
    EXPECT_EQ(r.as<quiz::GAME3_233>()->curr, 1);
    r.noErrors();
}

TEST(FindFormula, OneRightAndOneWrongCard) {
    Round r("g3");
    r.launch({0.2, 0.5, 0.3, 0.6, 0.2, 0.9, 0.4, 0.1, 0.1});
    // The second draw list deals the same question again, so mc3 is still 9 + 4 = 13 and wrong.
    // The score goes from 10 to 5, so a wrong answer costs 5 points and a heart.
    r.answer("mc1", {0.2, 0.5, 0.3, 0.6, 0.2, 0.9, 0.4, 0.1, 0.1});
    r.answer("mc3");
    EXPECT_EQ(traced(r, "spravne"), 1);
    EXPECT_EQ(r.text("tf_total"), "3/15");
    EXPECT_EQ(r.text("tf_c"), "5");
    EXPECT_EQ(r.count("WrongSound"), 1);
    EXPECT_FALSE(r.visible("h3"));
    r.noErrors();
}

// The mc3 card here shows 6 ÷ 2 = 3 against a target of 6. With the score at 0, the 5-point loss
// leaves it at 0.
TEST(FindFormula, AWrongCardAtZeroKeepsZero) {
    Round r("g17");
    r.launch({0.7, 0.35, 0.55, 0.55, 0.35, 0.3, 0.2, 0.1, 0.1});
    r.answer("mc3");
    EXPECT_EQ(r.text("tf_c"), "0");
    EXPECT_EQ(r.text("tf_total"), "2/15");
    r.noErrors();
}

TEST(FindFormula, TheCounterStaysAt15For15AndPlayGoesOn) {
    Round r("g3");
    r.launch();
    std::vector<std::string> shown;
    // shown[k] is the counter after k + 1 answers. It reads 15/15 after both the 14th and the 15th
    // answer, then 17/15.
    for (int n = 1; n <= 17; ++n) {
        r.answer("mc1");
        shown.push_back(r.text("tf_total"));
    }
    EXPECT_EQ(shown[12], "14/15");
    EXPECT_EQ(shown[13], "15/15");
    EXPECT_EQ(shown[14], "15/15");
    EXPECT_EQ(shown[15], "17/15");
    EXPECT_EQ(shown[16], "18/15");
    // Seventeen right answers at 10 points each make 170, and the game does not end after 15.
    EXPECT_EQ(r.text("tf_c"), "170");
    ASSERT_NE(r.game(), nullptr);
    EXPECT_FALSE(r.game()->end);
    r.noErrors();
}

TEST(FindFormula, PressesDuringTheSlideOutAreJudgedAgainstTheSameTarget) {
    Round r("g3");
    r.launch({0.2, 0.5, 0.3, 0.6, 0.2, 0.9, 0.4, 0.1, 0.1});
    // After one slide time the question is sliding out, and both presses below are judged against
    // the same target of 8.
    r.w.advance(kSlideMs);
    ASSERT_TRUE(r.press("mc1"));
    ASSERT_TRUE(r.press("mc2"));
    EXPECT_EQ(traced(r, "spravne"), 2);
    EXPECT_EQ(r.text("tf_c"), "20");
    EXPECT_EQ(r.text("tf_total"), "3/15");
    EXPECT_EQ(r.count("CorrectSound"), 2);
    ASSERT_TRUE(r.press("mc3"));
    // The third card misses, so the score goes from 20 to 15 and a heart is lost.
    EXPECT_EQ(r.text("tf_c"), "15");
    EXPECT_EQ(r.text("tf_total"), "4/15");
    EXPECT_EQ(r.game()->lives, 2);
    r.noErrors();
}

TEST(FindFormula, TheTargetFrameShowsAtLaunch) {
    for (const char* label : {"g3", "g17"}) {
        SCOPED_TRACE(label);
        Round r(label);
        EXPECT_FALSE(r.visible("mcRes"));
        // mcRes stays hidden through the first kCountInFrames - 1 frames and shows on the next
        // one.
        r.w.frames(quiz_test::kCountInFrames - 1);
        EXPECT_FALSE(r.visible("mcRes"));
        r.w.frames(1);
        EXPECT_TRUE(r.visible("mcRes"));
        r.noErrors();
    }
}

TEST(FindFormula, Game3RangeGrows) {
    Round r("g3");
    auto* g = r.as<quiz::GAME3_233>();
    r.launch();
    std::vector<std::pair<double, double>> seen;
    for (int k = 1; k <= 6; ++k) {
        r.answer("mc1");
        seen.emplace_back(g->min, g->max);
    }
    // These are the (min, max) pairs read after each of six right answers.
    std::vector<std::pair<double, double>> expected{{0, 10}, {0, 11}, {1, 11}, {1, 12}, {1, 12}, {2, 13}};
    EXPECT_EQ(seen, expected);
    r.noErrors();
}

TEST(FindFormula, Game17KeepsFactorsUpToTenAndItsMiddleCardLargerFirst) {
    Round r("g17");
    auto* g = r.as<quiz::KopieGAME3_373>();
    r.launch();
    for (int i = 0; i < 30; ++i) {
        auto middle = quiz_test::parseFormula(r.text("mc2.tf_res"));
        // Only the middle card is held to showing its larger factor first.
        if (middle.op == "*") {
            EXPECT_GE(middle.a, middle.b) << r.text("mc2.tf_res");
        }
        for (auto* card : {g->mc1, g->mc2, g->mc3}) {
            auto [a, b, op] = quiz_test::parseFormula(card->tf("tf_res")->text());
            double res = card->get("res").toNumber();
            if (op == "÷") {
                // A division card a ÷ b must satisfy a = b × res with res at least b. Division
                // operands may reach 100, while other operands stay at most 10.
                EXPECT_EQ(a, b * res);
                EXPECT_GE(res, b);
            } else {
                EXPECT_EQ(res, a * b);
            }
            EXPECT_LE(std::max(a, b), op == "÷" ? 100 : 10);
        }
        r.answer("mc1");
        EXPECT_EQ(g->max, 10);
    }
    r.noErrors();
}

}  // namespace
