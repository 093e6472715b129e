// PAIRS (game 21): the board of four formulas and four results, pairs of
// equal value, wrong pairs and hearts, new boards and levels, the one clock
// of the game and the practice round.
#include <gtest/gtest.h>

#include "games/board/small/pairs.h"
#include "tests/games/board/small_round.h"

using namespace small_test;
using board::small::Symbol3g_FFFF_378;
using testing_support::GameWorld;

namespace {

// Frames from entering "g21" to the countdown's frame 45.
constexpr int kCountdownFrames = 44;

// One formula of a board; board() turns each of its three fields into a draw, the operator drawn
// out of 2.
struct Formula {
    double a, b, op;  // op 1: a + b, 2: the larger minus the smaller
};

// The draws of a board whose numbers run from 1 to `range`; the shuffles
// keep the results in the order of the formulas.
std::vector<double> board(const std::vector<Formula>& four, double range) {
    // Draws are laid out per formula: its a, b and operator draws, then keepOrder(i + 1), so the
    // shuffle after the first formula gets keepOrder(1) and after the fourth keepOrder(4).
    std::vector<double> d;
    for (size_t i = 0; i < four.size(); ++i)
        d = d + std::vector<double>{ceilDraw(four[i].a, range), ceilDraw(four[i].b, range), ceilDraw(four[i].op, 2)} +
            keepOrder(i + 1);
    return d;
}

// 1 + 3, 2 + 2, 5 - 2, 1 + 1: results 4, 4, 3, 2.
const std::vector<Formula> kBoard = {{1, 3, 1}, {2, 2, 1}, {2, 5, 2}, {1, 1, 1}};

// Enters "g21", queues the first board's draws and plays the countdown frames, so each test begins
// on a dealt board with the clock at 75.
class Pairs : public Round {
public:
    // The draws must be queued before the countdown ends; the first test checks that none are left
    // over once construction is done.
    explicit Pairs(bool practice = false, const std::vector<double>& first = board(kBoard, 5)) : Round("g21", practice) {
        w.draws(first);
        w.frames(kCountdownFrames);
    }
    Symbol3g_FFFF_378* g() const { return game<Symbol3g_FFFF_378>(); }
    // Children 0 to 3 of the holder are the formulas and 4 to 7 their results, in the order the
    // first test reads.
    zx::MovieClip* tile(int i) const { return dynamic_cast<zx::MovieClip*>(w.clip("game.holder")->getChildAt(i)); }
    std::string label(int i) const { return tile(i)->tf("tf")->text(); }
    // The assert stops the test when the tile has no point a press can reach.
    void tap(int i) {
        double x, y;
        ASSERT_TRUE(zx::pressablePoint(*w.rt, tile(i), x, y)) << i;
        w.rt->pointerDown(x, y);
        w.rt->pointerUp(x, y);
    }
    // Clears the board of kBoard, the next board coming with `next`.
    void clear(const std::vector<double>& next) {
        // kBoard is worth 4, 4, 3, 2: tiles 0 and 1 pair, 4 and 5 pair, and 2 and 6 pair. The next
        // board's draws are queued before 3 and 7, because that fourth pair deals the next board.
        tap(0), tap(1), tap(4), tap(5), tap(2), tap(6);
        w.draws(next);
        tap(3), tap(7);
    }
};

TEST(Pairs, TheBoardShowsFormulasAboveTheirResults) {
    Pairs r;
    EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
    EXPECT_EQ(r.w.clip("game.holder")->numChildren(), 8);
    const char* texts[] = {"1 + 3 = ", "2 + 2 = ", "5 - 2 = ", "1 + 1 = ", "4", "4", "3", "2"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.label(i), texts[i]) << i;
    // Formulas stack with a gap of 7 below each tile, so the fourth stands three steps of height +
    // 7 down.
    EXPECT_EQ(r.tile(3)->y, 3 * (r.tile(0)->height() + 7));
    EXPECT_EQ(r.text("game.tf_time"), "75");
    // Three ticks of the countdown at volume 2, then the chalk as the board is dealt.
    const std::vector<std::pair<std::string, double>> countdown = {{"secSound", 2}, {"secSound", 2}, {"secSound", 2}, {"Chalk", 1}};
    EXPECT_EQ(r.w.rt->sound().played(), countdown);
    r.noErrors();
}

TEST(Pairs, AnOperatorDrawOfZeroMakesASum) {
    // The operator draw of 0 gives "+" here; the other three formulas only fill out the board.
    Pairs r(false, std::vector<double>{ceilDraw(2, 5), ceilDraw(3, 5), 0} + board({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 5));
    EXPECT_EQ(r.label(0), "2 + 3 = ");
    EXPECT_EQ(r.tile(0)->get("res").toNumber(), 5);
    r.noErrors();
}

TEST(Pairs, AnyTwoTilesOfEqualValuePairAndFourPairsBringTheNextLevel) {
    Pairs r;
    r.tap(0);
    // An alpha of 0.3 marks the first tile of a pair while it waits.
    EXPECT_EQ(r.tile(0)->alpha, 0.3);
    r.tap(1);  // two formulas worth 4
    EXPECT_EQ(r.g()->score, 10);
    EXPECT_EQ(r.text("game.tf_score"), "SCORE: 10");
    EXPECT_EQ(r.count("SuccessSound"), 1);
    EXPECT_EQ(r.tile(0)->alpha, 1);
    EXPECT_EQ(r.tile(1)->currentFrame(), 2);
    EXPECT_FALSE(r.tile(1)->mouseEnabled);
    r.tap(4), r.tap(5);  // two results worth 4
    r.tap(6), r.tap(2);  // a result and its formula
    EXPECT_EQ(r.g()->score, 30);
    r.w.frames(12);
    EXPECT_EQ(r.tile(6)->currentFrame(), 11);  // the paired look rests
    r.w.draws(board({{6, 6, 1}, {1, 6, 2}, {3, 3, 1}, {2, 2, 2}}, 6));
    r.tap(3), r.tap(7);
    // Three pairs give 30, and the fourth brings 65: 35 more, which also raises the level.
    EXPECT_EQ(r.g()->score, 65);
    EXPECT_EQ(r.g()->level, 2);
    EXPECT_EQ(r.text("game.tf_score"), "SCORE: 65");
    EXPECT_EQ(r.text("game.tf_level"), "LEVEL 2");
    // A new board, numbers from 1 to 6.
    EXPECT_EQ(r.w.clip("game.holder")->numChildren(), 8);
    const char* texts[] = {"6 + 6 = ", "6 - 1 = ", "3 + 3 = ", "2 - 2 = ", "12", "5", "6", "0"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.label(i), texts[i]) << i;
    EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
    r.noErrors();
}

TEST(Pairs, LevelThreeDrawsFromOneToSeven) {
    Pairs r;
    r.clear(board(kBoard, 6));
    r.clear(board({{7, 7, 1}, {1, 7, 2}, {7, 1, 1}, {1, 1, 1}}, 7));
    EXPECT_EQ(r.g()->level, 3);
    EXPECT_EQ(r.label(0), "7 + 7 = ");
    EXPECT_EQ(r.label(1), "7 - 1 = ");
    // Each cleared board is worth 65, so two boards give 130.
    EXPECT_EQ(r.g()->score, 2 * 65);
    r.noErrors();
}

TEST(Pairs, TappingTheFirstTileAgainCancelsAndPairedTilesTakeNoTaps) {
    Pairs r;
    r.tap(0);
    r.tap(0);
    EXPECT_EQ(r.tile(0)->alpha, 1);
    EXPECT_EQ(r.g()->n1, nullptr);
    EXPECT_EQ(r.g()->chosen, nullptr);
    r.tap(0);
    r.tap(4);
    EXPECT_EQ(r.g()->score, 10);
    // A paired tile lets presses through to nothing.
    double x = r.tile(0)->x + 150 + r.w.clip("game.holder")->x, y = r.tile(0)->y + 33 + r.w.clip("game.holder")->y;
    r.w.rt->pointerDown(x, y);
    r.w.rt->pointerUp(x, y);
    EXPECT_EQ(r.g()->n1, nullptr);
    EXPECT_EQ(r.g()->score, 10);
    // One SuccessSound for the pair, plus the countdown's three secSounds.
    EXPECT_EQ(r.count("SuccessSound") + r.count("secSound"), 1 + 3);
    r.noErrors();
}

TEST(Pairs, WrongPairsCostFiveAndAHeartAndTheThirdEndsTheRound) {
    Pairs r;
    auto timer = r.g()->tm;
    const std::pair<const char*, double> hearts[] = {{"game.h3", -5}, {"game.h2", -10}};
    for (auto [heart, score] : hearts) {
        // Tile 0 is worth 4 and tile 2 is worth 3, so each pass is a wrong pair: -5 and one heart
        // hidden, h3 first.
        r.tap(0), r.tap(2);  // 4 and 3
        EXPECT_FALSE(r.visible(heart));
        EXPECT_EQ(r.g()->score, score);
        EXPECT_EQ(r.text("game.tf_score"), "SCORE: " + zx::numberToString(score));
        EXPECT_EQ(r.tile(0)->alpha, 1);
        EXPECT_GT(r.tile(2)->mc("wrong")->currentFrame(), 1);
    }
    EXPECT_TRUE(r.visible("game.h1"));
    r.tap(0), r.tap(2);
    ASSERT_EQ(r.w.label(), "over");
    // -15 reaches the results screen, which keeps it at 0.
    EXPECT_EQ(r.text("tf_score"), "0");
    // The stored best follows the screen's 0, not the game's -15.
    EXPECT_EQ(r.w.storeFile("zumbrix")["g21"], 0);
    EXPECT_FALSE(timer->running());
    r.noErrors();
}

TEST(Pairs, OneClockForTheWholeGame) {
    Pairs r;
    // 75 - 30 = 45 seconds shown; clearing a board leaves the clock running.
    r.w.advance(30000);
    EXPECT_EQ(r.text("game.tf_time"), "45");
    r.clear(board(kBoard, 6));
    r.w.advance(39000);
    // 39 s more leaves 6; the Tick sound plays only in the last five seconds, once each second,
    // and a sixth time as the clock reaches zero.
    EXPECT_EQ(r.text("game.tf_time"), "6");
    EXPECT_EQ(r.count("Tick"), 0);
    r.w.advance(5000);
    EXPECT_EQ(r.count("Tick"), 5);
    EXPECT_EQ(r.w.label(), "g21");
    auto timer = r.g()->tm;
    r.w.advance(1000);
    EXPECT_EQ(r.count("Tick"), 6);
    ASSERT_EQ(r.w.label(), "over");
    // The score of the one cleared board, 65, reaches the results screen.
    EXPECT_EQ(r.text("tf_score"), "65");
    EXPECT_FALSE(timer->running());
    r.noErrors();
}

TEST(Pairs, TheExitEndsTheRoundWithItsScore) {
    Pairs r;
    r.tap(0), r.tap(1);
    ASSERT_TRUE(r.press("game.btnExit"));
    EXPECT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.text("tf_score"), "10");
    EXPECT_EQ(r.w.storeFile("zumbrix")["g21"], 10);
    r.noErrors();
}

TEST(Pairs, LeavingDuringTheCountdownDealsNoBoard) {
    GameWorld w;
    w.startToHome();
    w.main->relaxMode = zx::Value(0);
    w.rt->dispatchTopLevel([&] { w.main->gotoAndStop("g21"); }, "test");
    // Twenty frames is short of the 44 the countdown needs, so no board has been dealt yet; no
    // draw or sound may follow the exit.
    w.frames(20);
    ASSERT_TRUE(w.press("game.btnExit"));
    ASSERT_EQ(w.label(), "over");
    w.clearSounds();
    w.frames(60);
    w.advance(80000);
    EXPECT_EQ(w.label(), "over");
    EXPECT_TRUE(w.sounds().empty());
    EXPECT_EQ(w.rt->random().drawCount(), 0u);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(Pairs, PracticeHasNoClockNoHeartsAndLeavesToTheMenu) {
    Pairs r(true);
    EXPECT_EQ(r.text("game.tf_time"), "-");
    // In practice the hearts are moved off the stage to x 10000 rather than hidden.
    for (const char* h : {"game.h1", "game.h2", "game.h3"}) EXPECT_EQ(r.w.at(h)->x, 10000) << h;
    // Three wrong pairs take 15 points, but in practice they take no life and do not end the
    // round.
    for (int i = 0; i < 3; ++i) r.tap(0), r.tap(2);
    EXPECT_EQ(r.g()->lives, 3);
    EXPECT_EQ(r.g()->score, -15);
    r.w.advance(80000);
    EXPECT_EQ(r.text("game.tf_time"), "-");
    EXPECT_EQ(r.w.label(), "g21");
    ASSERT_TRUE(r.press("game.btnExit"));
    EXPECT_EQ(r.w.label(), "menu");
    // A practice round leaves the stored total untouched.
    EXPECT_EQ(r.w.storeFile("zumbrix")["total"], 0);
    r.noErrors();
}

}  // namespace
