// FLOOD (game 12): the board that fills at a fixed pace, the sum on show,
// right and wrong taps, the widening range, and the three ways a round ends.
#include <gtest/gtest.h>

#include "games/board/small/flood.h"
#include "tests/games/board/small_round.h"

using namespace small_test;
using board::small::flood_g12_fastnumbers_315;

namespace {

// Frames from entering "g12" to the countdown's frame 62.
constexpr int kCountdownFrames = 61;
// The interval at which the board adds a tile: 3999 ms after the countdown adds none, 4000 ms adds
// the fifth tile.
constexpr double kTickMs = 4000;

// Two scripted draws for one tile's addends, n1 then n2, each within lo..hi; the defaults 1..8 are
// the range before any widening.
std::vector<double> tile(double n1, double n2, double lo = 1, double hi = 8) {
    return {rangeDraw(n1, lo, hi), rangeDraw(n2, lo, hi)};
}

// Each test builds a fresh round; keepOrder(16) scripts the draws used as the 16 cells register,
// so they stay in authored order and cell(i) is the i-th authored cell.
class Flood : public Round {
public:
    // The cells keep their authored order when the 16th registers.
    Flood() : Round("g12", false, keepOrder(16)) {}

    flood_g12_fastnumbers_315* g() const { return game<flood_g12_fastnumbers_315>("g12"); }

    // The countdown runs out; the four tiles get these addends.
    void start(const std::vector<std::pair<double, double>>& four) {
        // The draws are used in sequence, so all eight addend draws come first (tile 0's pair,
        // then tile 1's), then the four ordering draws for dealing.
        std::vector<double> d;
        for (auto [a, b] : four) d = d + tile(a, b);
        w.draws(d + keepOrder(4));
        // After 61 frames the countdown reaches frame 62, which deals the tiles; one frame fewer
        // deals nothing, as the first test checks.
        w.frames(kCountdownFrames);
    }

    // Presses and releases on a point that hit-tests to the tile; if none exists, the ASSERT
    // returns and fails the test before any pointer event.
    void tap(zx::DisplayObject* tile) {
        double x, y;
        ASSERT_TRUE(zx::pressablePoint(*w.rt, tile, x, y));
        w.rt->pointerDown(x, y);
        w.rt->pointerUp(x, y);
    }
    // Scans in a_l order and returns the first match, so with two tiles showing 3 (1+2 and 2+1)
    // the earlier one is chosen; nullptr if none matches.
    zx::MovieClip* tileShowing(double result) const {
        for (const auto& t : g()->a_l)
            if (t->get("res").toNumber() == result) return t.get();
        return nullptr;
    }
    double shown() const { return g()->res->get("num").toNumber(); }
    // A right tap with the draws of the tile that replaces it.
    void right(double n1 = 1, double n2 = 1) {
        // The count is taken before the tap because a right tap swaps one tile for a new one, so
        // the board keeps this many tiles and keepOrder(after) covers the reordering.
        size_t after = g()->a_l.size();
        // The bounds are min..max, raised by 1 and 2 when currentStep is 2; with min 1 and max 8
        // that gives 2..10, as on the third right answer in the widening test.
        w.draws(keepOrder(16) + tile(n1, n2, g()->min + (g()->currentStep == 2 ? 1 : 0),
                                     g()->max + (g()->currentStep == 2 ? 2 : 0)) +
                keepOrder(after));
        // The draws are queued before the tap because the tap itself deals the replacement tile.
        tap(tileShowing(shown()));
    }
    void wrong() {
        // Only a tile whose result differs from the shown sum counts as wrong, so duplicates of
        // the right result are skipped.
        for (const auto& t : g()->a_l)
            if (t->get("res").toNumber() != shown()) return tap(t.get());
        FAIL() << "every tile is right";
    }
    // at() throws on an index past the 16 cells instead of reading beyond them.
    zx::DisplayObject* cell(size_t i) const { return g()->blocks.at(i).get(); }
};

TEST(Flood, TheCountdownBeepsThenDealsFourTilesIntoTheFirstCells) {
    Flood r;
    EXPECT_EQ(r.text("g12.tf_level"), "LEVEL 0");
    EXPECT_EQ(r.text("g12.tf_score"), "0");
    ASSERT_EQ(r.g()->blocks.size(), 16u);
    EXPECT_EQ(r.cell(0)->x, 33);
    EXPECT_EQ(r.cell(15)->y, 568);
    // The first tile's 3 + 5 becomes the sum on show, so tf_word reads "3 + 5 =" and that tile's
    // letter shows 8.
    r.w.draws(tile(3, 5) + tile(1, 1) + tile(2, 2) + tile(4, 4) + keepOrder(4));
    r.w.frames(kCountdownFrames - 1);
    EXPECT_TRUE(r.g()->a_l.empty());
    r.w.frames(1);
    ASSERT_EQ(r.g()->a_l.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.g()->a_l[i]->x, r.cell(i)->x);
        EXPECT_EQ(r.g()->a_l[i]->y, r.cell(i)->y);
        EXPECT_FALSE(r.cell(i)->get("empty").toBoolean());
    }
    EXPECT_TRUE(r.cell(4)->get("empty").toBoolean());
    EXPECT_EQ(r.text("g12.tf_word"), "3 + 5 =");
    EXPECT_EQ(r.g()->a_l[0]->tf("tf_letter")->text(), "8");
    EXPECT_EQ(r.g()->a_l[0]->tf("tf_count")->text(), "");
    std::vector<std::pair<std::string, double>> starts;
    for (const auto& e : r.w.rt->sound().log())
        if (e.kind == zx::SoundLogEntry::Play) starts.emplace_back(e.sound, e.startMs);
    EXPECT_EQ(starts, (std::vector<std::pair<std::string, double>>{
                          {"secSound", 60}, {"secSound", 60}, {"secSound", 60}, {"StoneHit", 70}}));
    r.noErrors();
}

TEST(Flood, ATileEveryFourSecondsAndARightAnswersTileAtOnce) {
    Flood r;
    r.start({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    r.w.draws(tile(1, 1));
    r.w.advance(kTickMs - 1);
    EXPECT_EQ(r.g()->a_l.size(), 4u);
    r.w.advance(1);
    EXPECT_EQ(r.g()->a_l.size(), 5u);
    EXPECT_EQ(r.text("g12.tf_word"), "1 + 2 =");  // a tick shows no new sum

    // This puts the clock at 5 s, between the first tick (4 s) and the second (8 s).
    r.w.advance(1000);
    r.right(2, 2);
    EXPECT_EQ(r.g()->a_l.size(), 5u);
    // The freed first cell takes the new tile.
    EXPECT_FALSE(r.cell(0)->get("empty").toBoolean());
    EXPECT_EQ(r.g()->a_l.back()->x, r.cell(0)->x);
    EXPECT_EQ(r.w.main->score, 10);
    EXPECT_EQ(r.text("g12.tf_score"), "10");
    EXPECT_EQ(r.text("g12.tf_word"), "3 + 4 =");
    EXPECT_EQ(r.count("StoneHit"), 2);  // the countdown's and the right tap's

    // The right answer did not move the tick: the next one is 8 s after the start.
    r.w.draws(tile(1, 1));
    // 4000 + 1000 + 2999 = 7999 ms, one short of the second tick at 8 s.
    r.w.advance(2999);
    EXPECT_EQ(r.g()->a_l.size(), 5u);
    r.w.advance(1);
    EXPECT_EQ(r.g()->a_l.size(), 6u);
    r.noErrors();
}

TEST(Flood, AnyTileShowingTheResultIsRight) {
    // Tiles 0 and 1 (1 + 2 and 2 + 1) both show 3, so tapping either must score.
    for (size_t which : {0u, 1u}) {
        SCOPED_TRACE(which);
        Flood r;
        r.start({{1, 2}, {2, 1}, {4, 4}, {5, 5}});
        ASSERT_EQ(r.text("g12.tf_word"), "1 + 2 =");
        r.w.draws(keepOrder(16) + tile(1, 1) + keepOrder(4));
        r.tap(r.g()->a_l[which].get());
        EXPECT_EQ(r.w.main->score, 10);
        EXPECT_EQ(r.count("WrongSound"), 0);
        EXPECT_EQ(r.w.clip("g12.mcTick")->currentLabel(), "correct");
        // The other tile showing 3 is still on the board.
        EXPECT_NE(r.tileShowing(3), nullptr);
        r.noErrors();
    }
}

TEST(Flood, ThreeWrongTapsEndTheRoundWithTheScoreSoFar) {
    Flood r;
    r.start({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    r.right();
    // The timer is copied before the round ends so it can still be checked once the frame is
    // "over".
    auto timer = r.g()->tm;
    // Lives go 3 → 2 → 1, hiding the hearts L3 then L2; the third wrong tap ends the round.
    const std::pair<const char*, double> lost[] = {{"g12.L3", 2}, {"g12.L2", 1}};
    for (auto [heart, left] : lost) {
        r.wrong();
        EXPECT_FALSE(r.visible(heart));
        EXPECT_EQ(r.g()->lives, left);
        EXPECT_EQ(r.w.clip("g12.mcTick")->currentLabel(), "wrong");
        EXPECT_EQ(r.w.label(), "g12");
    }
    EXPECT_TRUE(r.visible("g12.L1"));
    r.wrong();
    EXPECT_EQ(r.count("WrongSound"), 3);
    ASSERT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.text("tf_score"), "10");
    EXPECT_FALSE(timer->running());
    auto played = r.w.sounds().size();
    // Three more ticks after the end must play no sound.
    r.w.advance(3 * kTickMs);
    EXPECT_EQ(r.w.sounds().size(), played);
    EXPECT_EQ(r.w.main->score, 10);
    r.noErrors();
}

TEST(Flood, FifteenOccupiedCellsEndTheRoundWithTheLastCellFree) {
    Flood r;
    r.start({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    auto timer = r.g()->tm;
    std::vector<double> ticks;
    // Eleven ticks of 2 draws each fill cells 4 to 14, making 15 tiles.
    for (int i = 0; i < 11; ++i) ticks = ticks + tile(2, 3);
    r.w.draws(ticks);
    r.w.advance(11 * kTickMs);
    ASSERT_EQ(r.w.label(), "g12");
    EXPECT_EQ(r.g()->a_l.size(), 15u);
    EXPECT_TRUE(r.cell(15)->get("empty").toBoolean());
    // The 12th tick (48 s) meets the 15th occupied cell before the free one.
    r.w.advance(kTickMs);
    EXPECT_EQ(r.w.label(), "over");
    // All eleven scripted tiles were used.
    EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
    EXPECT_FALSE(timer->running());
    r.noErrors();
}

TEST(Flood, TheRangeWidensEveryThirdRightAnswer) {
    Flood r;
    r.start({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    struct Step {
        double lo, hi;
    };
    // The tile dealt by right answers 1 to 6 takes its addends from these ranges.
    const Step steps[] = {{1, 8}, {1, 8}, {2, 10}, {2, 10}, {2, 10}, {3, 12}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.hi);
        // Draws of 0 and 0.9999 land on the low and high ends of the range, so n1 and n2 read the
        // bounds directly.
        r.w.draws(keepOrder(16) + std::vector<double>{0, 0.9999} + keepOrder(r.g()->a_l.size()));
        r.tap(r.tileShowing(r.shown()));
        auto* dealt = r.g()->a_l.back().get();
        auto cell = r.g()->block(dealt);
        ASSERT_TRUE(cell);
        EXPECT_EQ(dealt->get("n1").toNumber(), s.lo);
        EXPECT_EQ(dealt->get("n2").toNumber(), s.hi);
    }
    // Six right answers at 10 points each.
    EXPECT_EQ(r.w.main->score, 60);
    r.noErrors();
}

TEST(Flood, TheExitActsOnReleaseAndKeepsTheScore) {
    Flood r;
    r.start({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
    r.right();
    auto timer = r.g()->tm;
    double x, y;
    // Only pressed, so the round must still be on "g12" until the release.
    ASSERT_TRUE(r.pointDown("g12.btnExit", x, y));
    EXPECT_EQ(r.w.label(), "g12");
    r.w.rt->pointerUp(x, y);
    ASSERT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.text("tf_score"), "10");
    EXPECT_EQ(r.w.storeFile("zumbrix")["g12"], 10);
    EXPECT_FALSE(timer->running());
    r.noErrors();
}

TEST(Flood, LeavingDuringTheCountdownStartsNothing) {
    Flood r;
    // Ten frames into the 61-frame countdown, before any tile is dealt.
    r.w.frames(10);
    ASSERT_TRUE(r.press("g12.btnExit"));
    EXPECT_EQ(r.w.label(), "over");
    r.w.frames(kCountdownFrames);
    r.w.advance(2 * kTickMs);
    EXPECT_EQ(r.w.label(), "over");
    r.noErrors();
}

TEST(Flood, ACellAtXZeroTakesNoPart) {
    Flood r;
    auto stray = std::make_shared<zx::MovieClip>();
    // A freshly made clip, registered as a cell, leaves count and blocks at 16 and gets no "empty"
    // property.
    r.asEvent([&] { r.g()->initBc(stray.get()); });
    EXPECT_EQ(r.g()->count, 16);
    EXPECT_EQ(r.g()->blocks.size(), 16u);
    EXPECT_FALSE(stray->hasProp("empty"));
    r.noErrors();
}

}  // namespace
