// PLUS OR MINUS (game 13): the row and its target, the operator boxes, the
// check button, the bonus clock, lives, the twelve rows in three levels and
// the practice round.
#include <gtest/gtest.h>

#include "games/board/small/plus_minus.h"
#include "tests/games/board/small_round.h"

using namespace small_test;
using board::small::_G13_plusg13_plusminus_333;

namespace {

// The draws of a row: its numbers (1 to 15), then a sign for each number
// after the first ('+' adds it to the target, '-' subtracts it).
std::vector<double> row(const std::vector<double>& numbers, const std::string& signs) {
    std::vector<double> d;
    for (double n : numbers) d.push_back(rangeDraw(n, 1, 15));
    for (char s : signs) d.push_back(s == '+' ? 0.25 : 0.75);
    return d;
}

// Authored left edges of the first number and box of a row of two, and the
// step from one number to the next.
constexpr double kN1X = 156;
constexpr double kO1X = 214;
constexpr double kPitch = 100;
// The inside of the chalkboard's frame, left to right.
constexpr double kBoardLeft = 30, kBoardRight = 450;

class PlusMinus : public Round {
public:
    explicit PlusMinus(const std::vector<double>& firstRow, bool practice = false)
        : Round("g13", practice, firstRow) {
        w.frames(1);  // frame 1 plays on into the row
    }
    _G13_plusg13_plusminus_333* g() const { return game<_G13_plusg13_plusminus_333>(); }
    zx::MovieClip* box(int k) const { return w.clip("game.o" + std::to_string(k)); }
    // Taps each box so often: 1 gives plus, 2 minus, 0 leaves it blank.
    void set(const std::vector<int>& taps) {
        for (size_t k = 0; k < taps.size(); ++k)
            for (int i = 0; i < taps[k]; ++i) ASSERT_TRUE(press("game.o" + std::to_string(k + 1)));
    }
    double checkAlpha() const { return w.clip("game.btnCheck")->alpha; }
};

TEST(PlusMinus, TheCheckWaitsForTheFirstBoxAndBoxesCycle) {
    PlusMinus r(row({5, 3}, "+"));
    EXPECT_EQ(r.text("game.n1.tf_n"), "5");
    EXPECT_EQ(r.text("game.n2.tf_n"), "3");
    EXPECT_EQ(r.text("game.mcRes.tf_res"), "= 8");
    EXPECT_EQ(r.text("game.tf_level"), "1/12");
    EXPECT_EQ(r.text("game.tf_limit"), "+100");
    EXPECT_GT(r.w.clip("game.mcLevel")->currentFrame(), 1);
    EXPECT_TRUE(r.visible("game.info"));
    EXPECT_EQ(r.checkAlpha(), 0.5);
    ASSERT_TRUE(r.press("game.btnCheck"));
    EXPECT_EQ(r.count("WrongSound") + r.count("CorrectSound"), 0);
    EXPECT_EQ(r.g()->lives, 3);
    // The box after the last number is out of the row.
    EXPECT_FALSE(r.visible("game.o2"));
    EXPECT_EQ(r.box(2)->currentFrame(), 4);

    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(r.press("game.o1"));
        frames.push_back(r.box(1)->currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 2, 3}));
    EXPECT_EQ(r.checkAlpha(), 1);
    EXPECT_FALSE(r.visible("game.info"));
    EXPECT_EQ(r.count("Chalk"), 5);  // the row's and one a tap
    r.noErrors();
}

TEST(PlusMinus, ASolvedRowScoresTheClockPlus25) {
    struct Case {
        double waitMs;
        const char* clock;
        double score;
    } cases[] = {{0, "+100", 125}, {37000, "+63", 88}, {100000, "+0", 25}, {130000, "+0", 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waitMs);
        PlusMinus r(row({5, 3}, "+"));
        r.w.advance(c.waitMs);
        EXPECT_EQ(r.text("game.tf_limit"), c.clock);
        r.set({1});
        ASSERT_TRUE(r.press("game.btnCheck"));
        EXPECT_EQ(r.g()->score, c.score);
        EXPECT_EQ(r.text("game.tf_score"), zx::numberToString(c.score));
        EXPECT_EQ(r.count("CorrectSound"), 1);
        EXPECT_EQ(r.text("game.btnCheck.tf_info"), "NEXT ROUND");
        EXPECT_EQ(r.w.clip("game.mcTick")->currentLabel(), "right");
        EXPECT_FALSE(r.g()->tm->running());
        // The row is locked.
        ASSERT_TRUE(r.press("game.o1"));
        EXPECT_EQ(r.box(1)->currentFrame(), 2);
        r.noErrors();
    }
}

TEST(PlusMinus, AWrongCheckCostsFiveNotBelowZeroAndALife) {
    PlusMinus r(row({5, 3}, "+"));
    r.set({2});  // 5 - 3 = 2, not 8
    ASSERT_TRUE(r.press("game.btnCheck"));
    EXPECT_EQ(r.count("WrongSound"), 1);
    EXPECT_EQ(r.g()->score, 0);
    EXPECT_EQ(r.g()->lives, 2);
    EXPECT_FALSE(r.visible("game.L3"));
    EXPECT_GT(r.w.clip("game.mcTick")->currentFrame(), 1);
    // The boxes stay as set and the row can still be solved.
    EXPECT_EQ(r.box(1)->currentFrame(), 3);
    r.set({1});
    ASSERT_TRUE(r.press("game.btnCheck"));
    EXPECT_EQ(r.g()->score, 125);
    r.noErrors();
}

TEST(PlusMinus, LeavingASolvedRowKeepsItsPointsAndStopsTheGame) {
    PlusMinus r(row({5, 3}, "+"));
    r.set({1});
    ASSERT_TRUE(r.press("game.btnCheck"));
    ASSERT_TRUE(r.press("game.btnExit"));
    ASSERT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.text("tf_score"), "125");
    r.w.clearSounds();
    r.w.advance(100000);
    EXPECT_EQ(r.w.label(), "over");
    EXPECT_TRUE(r.w.sounds().empty());
    r.noErrors();
}

TEST(PlusMinus, AMissingNumberCountsZero) {
    PlusMinus r(row({5, 3}, "+"));
    r.asEvent([&] { r.g()->removeChild(r.g()->getChildByName("n2")); });
    r.set({1});
    ASSERT_TRUE(r.press("game.btnCheck"));
    EXPECT_EQ(r.g()->soucet, 5);
    EXPECT_EQ(r.count("WrongSound"), 1);
    r.noErrors();
}

TEST(PlusMinus, TheThirdWrongCheckEndsTheRoundAtOnce) {
    PlusMinus r(row({5, 3}, "+"));
    r.set({2});
    ASSERT_TRUE(r.press("game.btnCheck"));  // wrong: 2 lives
    r.set({1});
    ASSERT_TRUE(r.press("game.btnCheck"));  // right: 125
    r.w.draws(row({9, 4}, "-"));
    ASSERT_TRUE(r.press("game.btnCheck"));  // the next row, target 5
    EXPECT_EQ(r.text("game.tf_level"), "2/12");
    // The row's children are new: boxes blank, two life icons.
    EXPECT_EQ(r.box(1)->currentFrame(), 1);
    EXPECT_EQ(r.checkAlpha(), 0.5);
    EXPECT_FALSE(r.visible("game.info"));
    EXPECT_FALSE(r.visible("game.L3"));
    EXPECT_TRUE(r.visible("game.L2"));
    auto timer = r.g()->tm;
    r.set({1});  // 13, not 5
    ASSERT_TRUE(r.press("game.btnCheck"));
    EXPECT_FALSE(r.visible("game.L2"));
    EXPECT_EQ(r.w.label(), "g13");
    ASSERT_TRUE(r.press("game.btnCheck"));
    ASSERT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.w.main->score, 115);
    EXPECT_EQ(r.text("tf_score"), "115");
    EXPECT_FALSE(timer->running());
    r.noErrors();
}

TEST(PlusMinus, TwelveRowsInThreeLevelsThenTheScoreIsSubmitted) {
    struct Row {
        std::vector<double> numbers;
        std::string signs;
        std::vector<int> taps;
    };
    const Row rows[] = {
        {{5, 3}, "+", {1}},
        {{15, 1}, "-", {2}},
        {{2, 9}, "+", {1}},
        {{7, 7}, "-", {2}},
        // 5 + 4 - 2 = 7, reached as 5 + 2 with the first box left blank.
        {{5, 4, 2}, "+-", {0, 1}},
        {{1, 2, 3}, "--", {2, 2}},
        {{8, 8, 8}, "+-", {1, 2}},
        {{15, 15, 15}, "++", {1, 1}},
        // The box after the fourth number is live; the empty fifth number counts 0.
        {{1, 2, 3, 4}, "+++", {1, 1, 1, 1}},
        {{4, 3, 2, 1}, "---", {2, 2, 2}},
        {{10, 5, 5, 10}, "+-+", {1, 2, 1}},
        {{6, 6, 6, 6}, "-+-", {2, 1, 2}},
    };
    PlusMinus r(row(rows[0].numbers, rows[0].signs));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i + 1);
        const Row& rw = rows[i];
        const double total = static_cast<double>(rw.numbers.size());
        EXPECT_EQ(r.text("game.tf_level"), std::to_string(i + 1) + "/12");
        EXPECT_EQ(r.w.clip("game.mcLevel")->currentFrame() > 1, i % 4 == 0);
        EXPECT_EQ(r.visible("game.info"), i == 0);
        for (size_t k = 1; k <= 4; ++k) {
            std::string n = "game.n" + std::to_string(k);
            EXPECT_EQ(r.text(n + ".tf_n"), k <= rw.numbers.size() ? zx::numberToString(rw.numbers[k - 1]) : "");
            double shift = k <= rw.numbers.size() ? (total - 2) * 56 : 0;
            EXPECT_EQ(r.w.at(n)->x, kN1X + (k - 1) * kPitch - shift);
            EXPECT_EQ(r.box(static_cast<int>(k))->x, kO1X + (k - 1) * kPitch - shift);
            // What the row shows stays inside the frame, a number clear of
            // the box after it and the box clear of the next number.
            if (k <= rw.numbers.size()) {
                const auto* num = r.w.at(n);
                const auto* box = r.box(static_cast<int>(k));
                EXPECT_GE(num->x, kBoardLeft);
                EXPECT_LE(num->x + num->width(), box->x);
                EXPECT_LE(box->x + box->width(), num->x + kPitch);
                if (box->visible) {
                    EXPECT_LE(box->x + box->width(), kBoardRight);
                }
            }
            // Boxes after the last number are out of the row, up to o3; o4
            // is never taken out.
            bool out = k >= rw.numbers.size() && k <= 3;
            EXPECT_EQ(r.visible("game.o" + std::to_string(k)), !out) << k;
            EXPECT_EQ(r.box(static_cast<int>(k))->currentFrame(), out ? 4 : 1) << k;
        }
        EXPECT_EQ(r.text("game.n5.tf_n"), "");
        r.set(rw.taps);
        ASSERT_TRUE(r.press("game.btnCheck"));
        ASSERT_EQ(r.count("WrongSound"), 0);
        EXPECT_EQ(r.g()->score, 125 * (i + 1));
        EXPECT_EQ(r.text("game.btnCheck.tf_info"), i == 11 ? "SUBMIT SCORE" : "NEXT ROUND");
        if (i < 11) {
            r.w.draws(row(rows[i + 1].numbers, rows[i + 1].signs));
            ASSERT_TRUE(r.press("game.btnCheck"));
        }
    }
    EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
    ASSERT_TRUE(r.press("game.btnCheck"));
    ASSERT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.text("tf_score"), "1500");
    EXPECT_EQ(r.w.storeFile("zumbrix")["g13"], 1500);
    r.noErrors();
}

TEST(PlusMinus, PracticeGivesTwentyARowKeepsTheLivesAndLeavesToTheMenu) {
    PlusMinus r(row({5, 3}, "+"), true);
    for (const char* hidden : {"game.tf_limit", "game.L1", "game.L2", "game.L3"}) EXPECT_FALSE(r.visible(hidden)) << hidden;
    r.w.advance(5000);
    EXPECT_EQ(r.g()->tmLimit, 100);
    r.set({1});
    ASSERT_TRUE(r.press("game.btnCheck"));
    EXPECT_EQ(r.g()->score, 20);
    r.w.draws(row({9, 4}, "-"));
    ASSERT_TRUE(r.press("game.btnCheck"));
    for (int i = 0; i < 4; ++i) {
        r.set({i == 0 ? 1 : 0});
        ASSERT_TRUE(r.press("game.btnCheck"));
    }
    EXPECT_EQ(r.g()->lives, 3);
    EXPECT_EQ(r.g()->score, 0);
    EXPECT_EQ(r.w.label(), "g13");
    ASSERT_TRUE(r.press("game.btnExit"));
    EXPECT_EQ(r.w.label(), "menu");
    EXPECT_EQ(r.w.storeFile("zumbrix")["total"], 0);
    r.noErrors();
}

}  // namespace
