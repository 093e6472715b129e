// TWO NUMBERS: signed number tiles, the target, picking pairs, the removal
// and refill, the time bonus, the clock, practice and homework.
#include <gtest/gtest.h>

#include "platform/tweener.h"
#include "tests/games/board/block_round.h"

using namespace block_test;

namespace {

// Rows from the top. The first target (pool in creation order) is the top
// tile of column 0 plus the one below it: +5 + +2 = 7. Every magnitude 1 to
// 9 is on the board.
const std::vector<std::vector<int>> kBoard = {
    {+5, -4, +7, +9},
    {+2, +6, +8, -1},
    {-1, -6, +6, -2},
    {-2, +1, +3, +4},
};

// The draws of a right pair's removal: each removal shuffles the pool
// (leaving it in order) and makes one new tile.
std::vector<double> removalDraws(int first, int second) {
    std::vector<double> d = keepOrder(15);
    d.push_back(valueDraw(first));
    append(d, keepOrder(15));
    d.push_back(valueDraw(second));
    return d;
}

TEST(TwoNumbers, TheFirstFillShowsSignedNumbersInTheirColoursAndTheTarget) {
    Round r("g4");
    EXPECT_EQ(r.text("tf_time"), "02:00");
    EXPECT_EQ(r.text("tf_limit"), "+100");
    EXPECT_TRUE(r.visible("tf_limit"));
    r.start(twoNumbersStart(kBoard));
    auto* g = r.two();
    struct Shown {
        int col, row;
        const char* text;
        uint32_t colour;
    } shown[] = {{1, 3, "+1", 0xFFFFFF}, {0, 2, "-1", 0xFFFFFF}, {0, 1, "+2", 0xFF0000}, {0, 3, "-2", 0xFF0000},
                 {2, 3, "+3", 0xFF9900}, {1, 0, "-4", 0x66CCFF}, {3, 3, "+4", 0x66CCFF}, {0, 0, "+5", 0x99CC00},
                 {1, 2, "-6", 0xFFFF00}, {1, 1, "+6", 0xFFFF00}, {2, 0, "+7", 0xCC00FF}, {2, 1, "+8", 0x9999FF},
                 {3, 0, "+9", 0x999999}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.text);
        auto* t = r.tile(s.col, s.row);
        EXPECT_EQ(t->text(), s.text);
        EXPECT_EQ(t->number, zx::stringToNumber(s.text));
        EXPECT_EQ(t->letter()->textColor(), s.colour);
        EXPECT_TRUE(t->taken);
        EXPECT_EQ(t->getChildByName("bc")->alpha, 0);
        EXPECT_EQ(t->getChildByName("cc")->alpha, 0);
        EXPECT_EQ(t->ring()->currentFrame(), 1);
    }
    EXPECT_EQ(g->used_letters.size(), 16u);
    EXPECT_EQ(r.text("tf_res"), "7");
    EXPECT_EQ(g->res, 7);
    r.w.advance(999);
    EXPECT_EQ(r.text("tf_time"), "02:00");
    r.w.advance(1);
    EXPECT_EQ(r.text("tf_time"), "01:59");
    EXPECT_EQ(r.text("tf_limit"), "+99");
    r.noErrors();
}

TEST(TwoNumbers, ValueDrawsSkipZeroAndNeverLoopForever) {
    Round r("g4");
    struct Case {
        std::vector<double> draws;
        const char* text;
    } cases[] = {
        {{0}, "-6"},
        {{0.999}, "+9"},
        {{0.4, 0.7}, "+5"},                        // 0.4 gives 0: drawn again
        {std::vector<double>(10, 0.4), "+1"},      // ten zeros: the nearest value
        {{0.34, 0.36}, "-1"},
    };
    for (const auto& c : cases) {
        r.w.draws(c.draws);
        EXPECT_EQ(r.two()->getLetteren(), c.text);
    }
}

TEST(TwoNumbers, PlusThreeAndMinusThreeMakeTheTargetZeroAndTheRightPairGoesAtOnce) {
    // Column 0 from the top: +3, -3, +4, -2; the targets drawn during the
    // removal (-3 + 4, then 4 - 2) are not negative.
    auto rows = kBoard;
    rows[0][0] = +3;
    rows[1][0] = -3;
    rows[2][0] = +4;
    Round r("g4");
    r.start(twoNumbersStart(rows));
    EXPECT_EQ(r.text("tf_res"), "0");
    r.w.clearSounds();
    // Held here: the removal lets go of them.
    auto plus = hold(r.tile(0, 0));
    auto minus = hold(r.tile(0, 1));
    r.w.draws(removalDraws(-3, +8));
    ASSERT_TRUE(r.pressTile(plus.get()));
    EXPECT_EQ(plus->ring()->currentFrame(), 2);
    ASSERT_TRUE(r.pressTile(minus.get()));
    const double px = r.w.rt->pointerX(), py = r.w.rt->pointerY();
    EXPECT_EQ(r.soundsWithVolume(), (std::vector<std::string>{"clickSound 1", "clickSound 1", "tick 3", "Stone 1"}));
    EXPECT_EQ(r.text("tf_score"), "100");
    EXPECT_EQ(r.text("tf_limit"), "+100");
    // Both tiles are gone at once, without a burst; new tiles enter at the top edge.
    auto* g = r.game();
    EXPECT_EQ(plus->parent(), nullptr);
    EXPECT_EQ(minus->parent(), nullptr);
    EXPECT_EQ(g->particleCount(), 0u);
    EXPECT_EQ(r.tile(0, 0)->text(), "+8");
    EXPECT_EQ(r.tile(0, 0)->y, 0);
    EXPECT_EQ(r.tile(0, 1)->text(), "-3");
    EXPECT_EQ(r.tile(0, 1)->y, 0);
    // The popup shows the points at the press and rises 100 px in a second.
    EXPECT_EQ(r.text("mcCurr.tf_score"), "+100");
    EXPECT_EQ(g->mcCurr->x, px);
    EXPECT_EQ(g->mcCurr->y, py);
    r.w.advance(500);
    EXPECT_NEAR(g->mcCurr->y, py - 50, 4);
    r.expectBoardFullAndSettled();
    r.w.advance(510);
    EXPECT_EQ(g->mcCurr->x, 2000);
    EXPECT_TRUE(g->a_letters.empty());
    r.noErrors();
}

TEST(TwoNumbers, TwoPicksInOneColumnLeaveItFullInEitherOrder) {
    // Column 1 holds -4, +6, -6, +1 from the top; +6 and +1 make the target 7.
    for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst ? "upper first" : "lower first");
        Round r("g4");
        r.start(twoNumbersStart(kBoard));
        auto* upper = r.tile(1, 1);
        auto* lower = r.tile(1, 3);
        auto* top = r.tile(1, 0);
        auto* between = r.tile(1, 2);
        r.w.draws(removalDraws(-3, +9));
        ASSERT_TRUE(r.pressTile(upperFirst ? upper : lower));
        ASSERT_TRUE(r.pressTile(upperFirst ? lower : upper));
        EXPECT_EQ(r.text("tf_score"), "100");
        // Each new tile entered at the top cell; the column ends the same way.
        auto* g = r.game();
        EXPECT_EQ(r.tile(1, 0)->text(), "+9");
        EXPECT_EQ(r.tile(1, 1)->text(), "-3");
        EXPECT_EQ(r.tile(1, 2), top);
        EXPECT_EQ(r.tile(1, 3), between);
        EXPECT_EQ(top->row, 2);
        EXPECT_EQ(between->row, 3);
        EXPECT_EQ(g->gameSprite->numChildren(), 16);
        r.w.advance(kDropMs);
        r.expectBoardFullAndSettled();
        // The pool holds the texts of the tiles on the board.
        std::multiset<std::string> onBoard, pool(g->used_letters.begin(), g->used_letters.end());
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) onBoard.insert(r.tile(c, row)->text());
        EXPECT_EQ(pool, onBoard);
        r.noErrors();
    }
}

TEST(TwoNumbers, ADropInterruptedByTheNextRemovalEndsInTheRightCell) {
    Round r("g4");
    r.start(twoNumbersStart(kBoard));
    // +3 at the foot of column 2 and +4 at the foot of column 3.
    r.w.draws(removalDraws(-3, -3));
    ASSERT_TRUE(r.pressTile(2, 3));
    ASSERT_TRUE(r.pressTile(3, 3));
    EXPECT_EQ(r.text("tf_res"), "7");  // +5 and +2 are still first in the pool
    r.w.advance(100);
    // +6 is on its way from row 2 to row 3 when it is picked with +1.
    auto* falling = r.tile(2, 3);
    ASSERT_EQ(falling->text(), "+6");
    EXPECT_GT(falling->y, r.game()->cellY(2));
    EXPECT_LT(falling->y, r.game()->cellY(3));
    ASSERT_TRUE(r.pressTile(falling));
    ASSERT_TRUE(r.pressTile(1, 3));
    EXPECT_EQ(r.text("tf_score"), "200");
    r.w.advance(kDropMs);
    r.expectBoardFullAndSettled();
    EXPECT_EQ(r.tile(2, 1)->text(), "-3");
    EXPECT_EQ(r.tile(2, 2)->text(), "+7");
    EXPECT_EQ(r.tile(2, 3)->text(), "+8");
    r.noErrors();
}

TEST(TwoNumbers, TheTargetAfterARightPairComesFromThePoolAsEachRemovalLeavesIt) {
    // Every shuffle here reverses the pool, so a target is the sum of its
    // last two entries: first -2 and +4, the foot of column 3.
    auto draws = boardDraws(kBoard, valueDraw);
    append(draws, reverseOrder(16));
    Round r("g4");
    r.start(draws);
    EXPECT_EQ(r.text("tf_res"), "2");
    // +6 and -4 make 2. The first removal draws from the fifteen tiles left;
    // its new tile -3 joins the pool after that draw, the second removal's
    // new tile +8 after the second draw. So the target that stands is the
    // first new tile plus the last tile of the pool it was shuffled with.
    std::vector<double> next = reverseOrder(15);
    next.push_back(valueDraw(-3));
    append(next, reverseOrder(15));
    next.push_back(valueDraw(+8));
    r.w.draws(next);
    ASSERT_TRUE(r.pressTile(2, 2));
    ASSERT_TRUE(r.pressTile(1, 0));
    EXPECT_EQ(r.text("tf_score"), "100");
    EXPECT_EQ(r.text("tf_res"), "1");
    EXPECT_EQ(r.two()->res, 1);
    r.noErrors();
}

TEST(TwoNumbers, TappingThePickedTileAgainDropsItWithOnlyAClick) {
    Round r("g4");
    r.start(twoNumbersStart(kBoard));
    r.w.clearSounds();
    auto* t = r.tile(0, 0);
    ASSERT_TRUE(r.pressTile(t));
    ASSERT_TRUE(r.pressTile(t));
    EXPECT_EQ(r.soundsWithVolume(), (std::vector<std::string>{"clickSound 1", "clickSound 1"}));
    EXPECT_EQ(t->ring()->currentFrame(), 1);
    EXPECT_EQ(t->ring()->alpha, 1);
    EXPECT_TRUE(r.game()->a_letters.empty());
    EXPECT_EQ(r.two()->myRes, 0);
    EXPECT_EQ(r.two()->nr1, 0);
    // The next two picks are a new pair.
    ASSERT_TRUE(r.pressTile(0, 1));
    ASSERT_TRUE(r.pressTile(t));
    EXPECT_EQ(r.text("tf_score"), "100");
    r.noErrors();
}

TEST(TwoNumbers, AWrongPairDropsBothPicksAndTheNextPressStartsANewPair) {
    Round r("g4");
    r.start(twoNumbersStart(kBoard));
    r.w.clearSounds();
    // -6 and +1 make -5, two negatives never a target; then +5 and -1.
    for (auto [a, b] : {std::pair{std::pair{1, 2}, std::pair{1, 3}}, {{0, 0}, {0, 2}}}) {
        auto* first = r.tile(a.first, a.second);
        auto* second = r.tile(b.first, b.second);
        ASSERT_TRUE(r.pressTile(first));
        ASSERT_TRUE(r.pressTile(second));
        EXPECT_EQ(first->ring()->currentFrame(), 1);
        EXPECT_EQ(second->ring()->currentFrame(), 1);
        EXPECT_TRUE(r.game()->a_letters.empty());
    }
    EXPECT_EQ(r.soundsWithVolume(), (std::vector<std::string>{"clickSound 1", "clickSound 1", "wrong 1",
                                                              "clickSound 1", "clickSound 1", "wrong 1"}));
    EXPECT_EQ(r.text("tf_score"), "0");
    ASSERT_TRUE(r.pressTile(0, 1));
    EXPECT_EQ(r.two()->nr1, 2);
    ASSERT_TRUE(r.pressTile(0, 0));
    EXPECT_EQ(r.text("tf_score"), "100");
    r.noErrors();
}

TEST(TwoNumbers, TheBonusFallsToZeroAndAPairThenScoresZeroAndResetsIt) {
    Round r("g4");
    r.start(twoNumbersStart(kBoard));
    r.w.advance(30000);
    EXPECT_EQ(r.text("tf_limit"), "+70");
    r.w.advance(70000);
    EXPECT_EQ(r.text("tf_limit"), "+0");
    r.w.advance(5000);
    EXPECT_EQ(r.text("tf_limit"), "+0");
    EXPECT_EQ(r.two()->currScore, 0);
    ASSERT_TRUE(r.pressTile(0, 0));
    ASSERT_TRUE(r.pressTile(0, 1));
    EXPECT_EQ(r.text("tf_score"), "0");
    EXPECT_EQ(r.text("mcCurr.tf_score"), "+0");
    EXPECT_EQ(r.text("tf_limit"), "+100");
    r.w.advance(1000);
    EXPECT_EQ(r.text("tf_limit"), "+99");
    r.noErrors();
}

TEST(TwoNumbers, TheLastFiveSecondsBeepAndZeroEndsTheRoundInTheSameTick) {
    Round r("g4");
    r.start(twoNumbersStart(kBoard));
    ASSERT_TRUE(r.pressTile(0, 0));
    ASSERT_TRUE(r.pressTile(0, 1));
    r.w.clearSounds();
    r.w.advance(114000);
    EXPECT_EQ(r.text("tf_time"), "00:06");
    EXPECT_EQ(r.count("secSound"), 0);
    std::vector<std::string> shown;
    for (int s = 5; s >= 1; --s) {
        r.w.advance(1000);
        shown.push_back(r.text("tf_time"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"00:05", "00:04", "00:03", "00:02", "00:01"}));
    EXPECT_EQ(r.soundsWithVolume(), std::vector<std::string>(5, "secSound 2"));
    ASSERT_NE(r.game(), nullptr);
    EXPECT_EQ(r.text("tf_time"), "00:01");
    r.w.advance(1000);
    EXPECT_EQ(r.count("secSound"), 6);
    EXPECT_EQ(r.count("clickSound"), 0);
    EXPECT_EQ(r.label(), "over");
    EXPECT_EQ(r.w.main->score, 100);
    EXPECT_EQ(r.w.storeFile("zumbrix")["g4"], 100);
    r.noErrors();
}

TEST(TwoNumbers, TimeTextsHaveTwoDigitsAndHoursOnlyWhenThereAreAny) {
    Round r("g4");
    const std::pair<double, const char*> cases[] = {
        {120, "02:00"}, {119, "01:59"}, {9, "00:09"}, {0, "00:00"}, {3661, "01:01:01"}};
    for (auto [s, text] : cases) EXPECT_EQ(r.two()->convertToHHMMSS(s), text) << s;
}

TEST(TwoNumbers, PracticeHasNoClockNoBonusTenPointsAPairAndExitsToTheMenu) {
    Round r("g4", practiceRound());
    EXPECT_EQ(r.text("tf_time"), "00:00");
    EXPECT_FALSE(r.visible("tf_limit"));
    r.start(twoNumbersStart(kBoard));
    r.w.advance(130000);
    ASSERT_NE(r.game(), nullptr);
    EXPECT_EQ(r.text("tf_time"), "00:00");
    EXPECT_EQ(r.count("secSound"), 0);
    ASSERT_TRUE(r.pressTile(0, 0));
    ASSERT_TRUE(r.pressTile(0, 1));
    EXPECT_EQ(r.text("tf_score"), "10");
    EXPECT_EQ(r.text("mcCurr.tf_score"), "+10");
    r.w.clearSounds();
    ASSERT_TRUE(r.press("btnExit"));
    EXPECT_EQ(r.w.sounds(), std::vector<std::string>{"clickSound"});
    EXPECT_EQ(r.label(), "menu");
    EXPECT_EQ(r.w.storeFile("zumbrix")["total"], 0);
    r.noErrors();
}

TEST(TwoNumbers, AnUntimedHomeworkKeepsTheFullBonusAndEndsAtItsTarget) {
    Round r("g4", homeworkRound(200, 2));
    EXPECT_EQ(r.text("tf_time"), "00:00");
    r.start(twoNumbersStart(kBoard));
    r.w.advance(60000);
    EXPECT_EQ(r.text("tf_time"), "00:00");
    EXPECT_EQ(r.text("tf_limit"), "+100");
    r.w.draws(removalDraws(-3, -3));
    ASSERT_TRUE(r.pressTile(2, 3));  // +3
    ASSERT_TRUE(r.pressTile(3, 3));  // +4
    EXPECT_EQ(r.text("tf_score"), "100");
    EXPECT_FALSE(r.w.main->homeFinished);
    r.w.clearSounds();
    ASSERT_TRUE(r.pressTile(0, 0));  // +5
    ASSERT_TRUE(r.pressTile(0, 1));  // +2
    EXPECT_EQ(r.w.main->score, 200);
    r.expectHomeworkFinished(true);
    // The end itself is silent.
    EXPECT_EQ(r.w.sounds()[3], "Stone");
    EXPECT_EQ(r.count("clickSound"), 2);
    r.noErrors();
}

TEST(TwoNumbers, ATimedHomeworkRunsTheClockToItsEnd) {
    Round r("g4", homeworkRound(1000, 1));
    EXPECT_EQ(r.text("tf_time"), "02:00");
    r.start(twoNumbersStart(kBoard));
    r.w.advance(119000);
    EXPECT_EQ(r.text("tf_time"), "00:01");
    r.w.advance(1000);
    r.expectHomeworkFinished(false);
    r.noErrors();
}

TEST(TwoNumbers, TheTargetDrawEndsEvenWhenShufflesFindNoPairAboveZero) {
    // Shuffles that keep the pool in order keep finding -1 and -1 first.
    struct Case {
        const char* name;
        int last2, last1;  // the foot of column 3 and the tile above it
        double pick;       // the draw among the pairs that are not negative
        const char* target;
        std::pair<int, int> a, b;  // a pair that makes it
    } cases[] = {
        {"last pair", 2, 1, 0.999, "3", {3, 3}, {3, 2}},
        {"first pair", 2, 1, 0.0, "0", {0, 0}, {3, 2}},
        {"none above zero", -1, -1, 0.5, "-2", {3, 3}, {3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<int>> rows(4, std::vector<int>(4, -1));
        rows[3][3] = c.last2;
        rows[2][3] = c.last1;
        if (c.last2 < 0) {
            for (auto& row : rows)
                for (auto& v : row) v = -6;
            rows[3][3] = rows[2][3] = -1;
        }
        auto draws = boardDraws(rows, valueDraw);
        for (int i = 0; i < board::TwoNumbersGame::kTargetShuffles; ++i) append(draws, keepOrder(16));
        if (c.last2 > 0) draws.push_back(c.pick);
        Round r("g4");
        r.start(draws);
        EXPECT_EQ(r.text("tf_res"), c.target);
        ASSERT_TRUE(r.pressTile(c.a.first, c.a.second));
        ASSERT_TRUE(r.pressTile(c.b.first, c.b.second));
        EXPECT_EQ(r.text("tf_score"), "100");
        r.noErrors();
    }
}

}  // namespace
