// MATH CONNECT (game 11): the count-in, chains drawn with the pointer, what
// a release scores, the drop and refill, the clock and the ends of the round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/board/grid/math_connect.h"
#include "tests/support/game_world.h"

using board::TilePos;

namespace {

// Round settings copied into the main clip by the constructor. In the cases below, a timeMode of 2
// goes with the untimed homework and 1 with a running clock.
struct Mode {
    bool practice = false;
    bool homework = false;
    double target = 0;
    int timeMode = 1;
};

// The homework id set as the target id; the homework test looks for this same number among the
// completed homeworks.
constexpr double kHomeworkId = 42;

// The board every round here starts with, rows from the top.
const char* const kDigits[5] = {"12345", "67891", "23456", "78912", "34567"};
// Each tile's colour, 1 to 4, indexed like kDigits. The tests expect it both as the tile's val and
// as the frame of its "bc" clip.
const char* const kColours[5] = {"11223", "11234", "34412", "12341", "41234"};

// Strings are rows and characters are columns, so the row index goes first: digitAt(0, 3) reads
// kDigits[3][0], the character '7', and gives 7.
int digitAt(int c, int r) { return kDigits[r][c] - '0'; }
int colourAt(int c, int r) { return kColours[r][c] - '0'; }

// The draw that gives a target, a colour or a digit.
double targetDraw(int t) { return (t - 6 - 0.5) / 14; }
// Each value sits in the middle of its quarter of the range. Colour 1 is 0.125 and colour 4 is
// 0.875.
double colourDraw(int v) { return (v - 0.5) / 4; }
// The middle of the ninth that belongs to the digit: digitDraw(9) = 8.5 / 9, about 0.944.
double digitDraw(int d) { return (d - 0.5) / 9; }

// Starts a game-11 round on a fresh world with a scripted board, and drives the pointer over tiles
// in board coordinates.
class ConnectRound {
public:
    // The draws are queued before the round is entered, so the count-in consumes them in this
    // order: the target, then a colour and a digit per tile.
    explicit ConnectRound(int target, Mode mode = {}) {
        w.startToHome();
        w.main->relaxMode = zx::Value(mode.practice ? 1 : 0);
        w.main->homeWork = mode.homework;
        w.main->targetScore = mode.target;
        w.main->targetID = kHomeworkId;
        w.main->homeFinished = false;
        w.main->timeLimitedHomework = zx::Value(mode.timeMode);
        // The target draw comes first. The board follows column by column, each column from top to
        // bottom, with the colour draw before the digit draw of each tile.
        std::vector<double> d{targetDraw(target)};
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                d.push_back(colourDraw(colourAt(c, r)));
                d.push_back(digitDraw(digitAt(c, r)));
            }
        w.draws(d);
        w.clearSounds();
        // The mode and the frame change run as one top-level dispatch.
        w.rt->dispatchTopLevel(
            [&] {
                w.main->gameMode = 11;
                w.main->gotoAndStop("g11");
            },
            "test");
        // Holds its own reference to the game clip. A test can still read the game through it once
        // the round has ended and "game" no longer finds it.
        keep = w.main->sharedChild(game());
    }
    // The count-in to its last frame, where the board is built.
    void countIn() {
        // Sixty frames leave the board unbuilt; the sixty-first builds it, as the first test
        // shows.
        w.frames(61);
        ASSERT_TRUE(game()->boardBuilt);
        // All 51 scripted draws are used up by then: one for the target and two for each of the 25
        // tiles.
        EXPECT_EQ(w.rt->random().scriptedLeft(), 0u);
        // Clears the count-in's beeps, so a test counts only the sounds that its own moves make.
        w.clearSounds();
    }

    // Gives nullptr once the "game" clip is gone. The homework test uses that to see that the
    // round has ended.
    board::Game_307* game() const { return dynamic_cast<board::Game_307*>(w.clip("game")); }
    board::ChainTile& tile(int c, int r) const { return game()->tileVector[c][r]; }

    void point(TilePos p, double dx, double dy, double& sx, double& sy) const {
        // Tiles lie 90 px apart, and a tile's centre is 45 px into its cell. For (1, 1) with no
        // offset that is (135, 135) in game coordinates, turned into stage coordinates here.
        game()->localToGlobal(90 * p.x + 45 + dx, 90 * p.y + 45 + dy, sx, sy);
    }
    void down(TilePos p) {
        double x, y;
        point(p, 0, 0, x, y);
        // The pointer moves before the press, so pointerX and pointerY already hold the press
        // point when up() reuses them.
        w.rt->pointerMove(x, y);
        w.rt->pointerDown(x, y);
        w.frames(1);
    }
    // Moves to a point of a tile and lets one frame run (the chain's end moves).
    void to(TilePos p, double dx = 0, double dy = 0) {
        double x, y;
        point(p, dx, dy, x, y);
        w.rt->pointerMove(x, y);
        w.frames(1);
    }
    // Releases where the pointer is and runs no frame. The tests read the score right after this
    // call, so the release must be judged at once.
    void up() { w.rt->pointerUp(w.rt->pointerX(), w.rt->pointerY()); }
    // Presses the first tile, passes the others and lets one more frame show
    // the whole chain.
    void draw(const std::vector<TilePos>& path) {
        down(path.front());
        for (size_t i = 1; i < path.size(); ++i) to(path[i]);
        // The extra frame is needed because the sum in tf_word lags a frame behind the chain, as
        // the quick-release test shows.
        w.frames(1);
    }

    std::string shell(const std::string& name) const { return w.text(name); }
    int count(const std::string& sound) const {
        int n = 0;
        // Counts only entries equal to the whole name.
        for (const auto& s : w.sounds()) n += s == sound;
        return n;
    }
    // The failure message, with the first error, is built only when the assertion fails, that is
    // when the list is not empty.
    void noErrors() const { EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front(); }
    // Every tile stands on its own place of the board.
    void tilesInPlace() const {
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 5; ++r) {
                // Every cell must hold a tile clip before its position is read.
                ASSERT_TRUE(tile(c, r).tile) << c << "," << r;
                // A resting tile's corner stands at 90 times its column and row, 45 px up and left
                // of the centre that point() aims at.
                EXPECT_EQ(tile(c, r).tile->x, 90 * c) << c << "," << r;
                EXPECT_EQ(tile(c, r).tile->y, 90 * r) << c << "," << r;
            }
    }

    testing_support::GameWorld w;
    // Owns the game clip for as long as the round object lives.
    std::shared_ptr<zx::DisplayObject> keep;
};

TEST(MathConnect, TheCountInBuildsTheBoard) {
    ConnectRound r(12);
    // The target shows before the count-in ends, while the clock text is still empty.
    EXPECT_EQ(r.shell("tf_score"), "12");
    EXPECT_EQ(r.shell("tf_time"), "");
    r.w.frames(60);
    EXPECT_FALSE(r.game()->boardBuilt);
    r.w.frames(1);
    ASSERT_TRUE(r.game()->boardBuilt);
    std::vector<std::pair<std::string, double>> played;
    // Collects only plays from the sound log, each with its start offset.
    for (const auto& e : r.w.rt->sound().log())
        if (e.kind == zx::SoundLogEntry::Play) played.push_back({e.sound, e.startMs});
    EXPECT_EQ(played, (std::vector<std::pair<std::string, double>>{
                          {"secSound", 60}, {"secSound", 60}, {"secSound", 60}, {"StoneHit", 70}}));
    EXPECT_EQ(r.shell("tf_time"), "240");
    for (int c = 0; c < 5; ++c)
        for (int row = 0; row < 5; ++row) {
            auto* t = r.tile(c, row).tile.get();
            // The digit shows in the tile's text field and is also kept in its "letter" value.
            EXPECT_EQ(t->tf("tf_letter")->text(), std::to_string(digitAt(c, row)));
            EXPECT_EQ(t->get("letter").toString(), std::to_string(digitAt(c, row)));
            EXPECT_EQ(t->mc("bc")->currentFrame(), colourAt(c, row));
            EXPECT_EQ(r.tile(c, row).val, colourAt(c, row));
        }
    r.tilesInPlace();
    r.noErrors();
}

TEST(MathConnect, DrawsOfZeroGiveTheLeastValues) {
    // Never a target of 6, a colour 0 or a digit 0.
    testing_support::GameWorld w;
    w.startToHome();
    w.main->relaxMode = zx::Value(0);
    w.main->homeWork = false;
    // Fifty-one zeros: one for the target and one for each colour and each digit.
    w.draws(std::vector<double>(51, 0.0));
    w.rt->dispatchTopLevel([&] { w.main->gotoAndStop("g11"); }, "test");
    w.frames(61);
    auto* g = dynamic_cast<board::Game_307*>(w.clip("game"));
    ASSERT_TRUE(g && g->boardBuilt);
    EXPECT_EQ(w.text("tf_score"), "7");
    for (const auto& column : g->tileVector)
        for (const auto& t : column) {
            EXPECT_EQ(t.val, 1);
            EXPECT_EQ(t.tile->mc("bc")->currentFrame(), 1);
            EXPECT_EQ(t.tile->get("letter").toString(), "1");
        }
    EXPECT_TRUE(w.rt->errors().empty());
}

TEST(MathConnect, APressOffTheBoardStartsNothing) {
    // Just left of or above the board is outside it, not column or row 0.
    const std::pair<double, double> points[] = {{-10, 45}, {45, -10}, {455, 45}, {45, 455}, {-0.5, -0.5}};
    ConnectRound r(12);
    r.countIn();
    for (auto [x, y] : points) {
        double sx, sy;
        r.game()->localToGlobal(x, y, sx, sy);
        r.w.rt->pointerMove(sx, sy);
        r.w.rt->pointerDown(sx, sy);
        r.w.frames(1);
        EXPECT_FALSE(r.game()->drawingnow) << x << "," << y;
        // Releases after each press, so the next point is judged as a new press.
        r.w.rt->pointerUp(sx, sy);
    }
    r.down({0, 0});
    EXPECT_TRUE(r.game()->drawingnow);
    r.noErrors();
}

TEST(MathConnect, AReleaseJudgesTheChain) {
    struct Case {
        const char* what;
        int target;
        std::vector<TilePos> path;
        // In these cases a chain whose tiles all share one colour scores 5 for each tile: three
        // tiles give 15 and two give 10. A chain with other colours in it scores 5.
        int points;  // 0: no match
    } cases[] = {
        {"one tile, even equal to the target", 7, {{0, 3}}, 0},
        {"a miss", 7, {{0, 0}, {1, 0}}, 0},
        {"three of one colour", 10, {{0, 0}, {1, 0}, {1, 1}}, 15},
        {"later tiles of other colours", 9, {{0, 2}, {1, 2}, {2, 2}}, 5},
        {"a diagonal step", 8, {{0, 0}, {1, 1}}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectRound r(c.target);
        r.countIn();
        r.draw(c.path);
        int sum = 0;
        for (auto p : c.path) sum += digitAt(p.x, p.y);
        // A single tile shows no sum, so the text is checked only for longer chains.
        if (c.path.size() > 1) {
            EXPECT_EQ(r.shell("tf_word"), std::to_string(sum));
        }
        r.w.clearSounds();
        // Queued for the new target after a match. A miss leaves it unused and keeps the old
        // target on show.
        r.w.draws({targetDraw(12)});
        r.up();
        EXPECT_EQ(r.shell("tf_word"), "");
        // The drawn line is wiped on every release, match or miss.
        EXPECT_TRUE(r.game()->canvas->graphics.empty());
        EXPECT_FALSE(r.game()->drawingnow);
        if (c.points == 0) {
            EXPECT_EQ(r.w.sounds(), std::vector<std::string>{});
            EXPECT_EQ(r.shell("tf_score"), std::to_string(c.target));
            EXPECT_EQ(r.game()->score, 0);
            EXPECT_EQ(r.game()->tf_curr->text(), "");
            // A miss leaves every tile free and back in its own colour.
            for (int col = 0; col < 5; ++col)
                for (int row = 0; row < 5; ++row) {
                    EXPECT_FALSE(r.tile(col, row).taken);
                    EXPECT_EQ(r.tile(col, row).tile->mc("bc")->currentFrame(), colourAt(col, row));
                }
        } else {
            ASSERT_EQ(r.w.sounds(), std::vector<std::string>{"StoneHit"});
            // The match sound starts 70 ms in, like the one at the end of the count-in.
            EXPECT_EQ(r.w.rt->sound().log().front().startMs, 70);
            EXPECT_EQ(r.shell("tf_score"), "12");
            EXPECT_EQ(r.game()->score, c.points);
            EXPECT_EQ(r.shell("tf_total"), std::to_string(c.points));
            EXPECT_EQ(r.game()->tf_curr->text(), "+" + std::to_string(c.points));
            r.w.advance(500);
            EXPECT_EQ(r.game()->tf_curr->text(), "");
        }
        r.noErrors();
    }
}

TEST(MathConnect, ATileJoinsOnlyWithinReachOfItsCentre) {
    struct Case {
        double dx, dy;
        bool joins;
    } cases[] = {{29, 29, true}, {-29, -29, true}, {30, 30, false}, {0, 41.3, false}, {41, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        ConnectRound r(12);
        r.countIn();
        r.down({0, 0});
        r.to({1, 1}, c.dx, c.dy);
        // The chain still holds the pressed tile when the move does not join.
        EXPECT_EQ(r.game()->visitedVector.size(), c.joins ? 2u : 1u);
        EXPECT_EQ(r.tile(1, 1).taken, c.joins);
        EXPECT_EQ(r.count("clickSound"), c.joins ? 1 : 0);
        r.noErrors();
    }
}

TEST(MathConnect, MovingBackShortensTheChainByOne) {
    ConnectRound r(20);
    r.countIn();
    // A square: (0,0) (1,0) (1,1) (0,1).
    r.draw({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_EQ(r.game()->visitedVector.size(), 4u);
    EXPECT_EQ(r.shell("tf_double"), "4");
    EXPECT_EQ(r.w.field("tf_word")->textColor(), 0x0066FFu);  // the first tile's colour
    // Onto tiles of the chain other than the one before the last: nothing.
    r.to({0, 0});
    r.to({1, 0});
    EXPECT_EQ(r.game()->visitedVector.size(), 4u);
    // Onto the one before the last: the last leaves.
    r.w.clearSounds();
    r.to({1, 1});
    ASSERT_EQ(r.game()->visitedVector.size(), 3u);
    // (0, 1), the tile that left, is free again.
    EXPECT_FALSE(r.tile(0, 1).taken);
    // A tile of another colour shows the chain's colour while in it, and its
    // own again when it leaves, back at its resting size.
    r.to({2, 1});
    // A further frame passes before the colour is read.
    r.w.frames(1);
    EXPECT_EQ(r.tile(2, 1).tile->mc("bc")->currentFrame(), 1);
    r.to({1, 1});
    EXPECT_EQ(r.game()->visitedVector.size(), 3u);
    EXPECT_EQ(r.tile(2, 1).tile->mc("bc")->currentFrame(), 2);
    r.w.advance(300);
    EXPECT_DOUBLE_EQ(r.tile(2, 1).tile->mc("bc")->scaleX, 0.83);
    // One click: the join of (2, 1); leaving makes no sound.
    EXPECT_EQ(r.w.sounds(), std::vector<std::string>{"clickSound"});
    r.noErrors();
}

TEST(MathConnect, AQuickReleaseJudgesTheChainAsItStands) {
    // 1 + 2 + 7: the last tile joins in the frame just before the release,
    // so no frame has shown the sum with it yet.
    ConnectRound r(10);
    r.countIn();
    r.down({0, 0});
    r.to({1, 0});
    r.w.frames(1);
    EXPECT_EQ(r.shell("tf_word"), "3");
    r.to({1, 1});
    EXPECT_EQ(r.game()->visitedVector.size(), 3u);
    EXPECT_EQ(r.shell("tf_word"), "3");
    r.w.draws({targetDraw(12)});
    r.up();
    // The chain 1 + 2 + 7 is judged with all three tiles, all of colour 1, so it scores 15 even
    // though tf_word never showed 10. Then 12 becomes the new target.
    EXPECT_EQ(r.game()->score, 15);
    EXPECT_EQ(r.shell("tf_score"), "12");
    r.noErrors();
}

// (0,3) 7 and (0,4) 3 make 10: they go, and two new tiles, 9 and 8, fall in.
void matchInColumnZero(ConnectRound& r) {
    // Both tiles are in column 0, rows 3 and 4.
    r.draw({{0, 3}, {0, 4}});
    // The new target is 11. The new tiles take their colour and digit draws from the bottom up:
    // colour 2 with 9 for row 1, then colour 3 with 8 for row 0.
    r.w.draws({targetDraw(11), colourDraw(2), digitDraw(9), colourDraw(3), digitDraw(8)});
    r.up();
}

TEST(MathConnect, AMatchDropsTheTilesAboveAndFillsFromTheTop) {
    ConnectRound r(10);
    r.countIn();
    // (0,3) 7 and (0,4) 3 go; (0,0) to (0,2) fall two rows, two new tiles
    // fall in from two rows above.
    std::vector<std::shared_ptr<zx::MovieClip>> above{r.tile(0, 0).tile, r.tile(0, 1).tile, r.tile(0, 2).tile};
    matchInColumnZero(r);
    // The two tiles have colours 1 and 3, so the chain scores 5.
    EXPECT_EQ(r.game()->score, 5);
    // The match used up every queued draw, so nothing is left to shift a later draw.
    EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
    // Each tile above keeps its clip and moves down two rows: rows 0 to 2 become rows 2 to 4.
    EXPECT_EQ(r.tile(0, 2).tile, above[0]);
    EXPECT_EQ(r.tile(0, 3).tile, above[1]);
    EXPECT_EQ(r.tile(0, 4).tile, above[2]);
    // The refill goes from the bottom row up: (0, 1) first, then (0, 0).
    EXPECT_EQ(r.tile(0, 1).tile->tf("tf_letter")->text(), "9");
    EXPECT_EQ(r.tile(0, 1).val, 2);
    EXPECT_EQ(r.tile(0, 0).tile->tf("tf_letter")->text(), "8");
    EXPECT_EQ(r.tile(0, 0).val, 3);
    // The new tiles start 180 px, two rows, above their own places.
    EXPECT_EQ(r.tile(0, 1).tile->y, 90 - 180);
    EXPECT_EQ(r.tile(0, 0).tile->y, 0 - 180);
    // After 400 ms every tile has landed and none is left taken.
    r.w.advance(400);
    r.tilesInPlace();
    for (int c = 0; c < 5; ++c)
        for (int row = 0; row < 5; ++row) EXPECT_FALSE(r.tile(c, row).taken);
    r.noErrors();
}

// The back button stands at the top left, as in every game, and a tile that
// falls in from above the board passes under it.
TEST(MathConnect, TheBackButtonIsTopLeftAboveEveryTile) {
    ConnectRound r(10);
    r.countIn();
    matchInColumnZero(r);
    auto* game = r.game();
    auto* back = game->mc("btnExit");
    double x, y;
    back->localToGlobal(0, 0, x, y);
    EXPECT_LT(x, 40);
    EXPECT_LT(y, 40);
    int backIndex = game->getChildIndex(back);
    for (int c = 0; c < 5; ++c)
        for (int row = 0; row < 5; ++row) EXPECT_LT(game->getChildIndex(r.tile(c, row).tile.get()), backIndex);
    r.noErrors();
}

TEST(MathConnect, TilesStillFallingLandOnTheirPlaces) {
    ConnectRound r(10);
    r.countIn();
    matchInColumnZero(r);
    // At once, while column 0 still falls: (0,4) is now the 2 from (0,2);
    // 2 + 4 + 5 along the bottom row.
    EXPECT_EQ(r.tile(0, 4).tile->get("letter").toString(), "2");
    // 2 + 4 + 5 = 11 is the target that matchInColumnZero drew. The colours are 3, 1 and 2, so
    // this scores 5 and brings the total to 10.
    r.draw({{0, 4}, {1, 4}, {2, 4}});
    EXPECT_NE(r.tile(0, 1).tile->y, 90);  // the new tile above is still on its way
    r.up();
    EXPECT_EQ(r.game()->score, 10);
    r.w.advance(1000);
    r.tilesInPlace();
    r.noErrors();
}

TEST(MathConnect, TheClockBeepsAtTheEndAndEndsTheRound) {
    ConnectRound r(20);
    r.countIn();
    // The score is set directly so the test can check that it reaches the main clip.
    r.game()->score = 35;
    // 234 s of the 240 leaves 6 on the clock.
    r.w.advance(234000);
    EXPECT_EQ(r.shell("tf_time"), "6");
    EXPECT_EQ(r.count("secSound"), 0);
    r.w.advance(5000);
    EXPECT_EQ(r.shell("tf_time"), "1");
    // One beep for each of the seconds 5 down to 1.
    EXPECT_EQ(r.count("secSound"), 5);
    EXPECT_EQ(r.w.label(), "g11");
    r.w.clearSounds();
    r.w.advance(1000);
    EXPECT_EQ(r.w.label(), "over");
    EXPECT_EQ(r.w.main->score, 35);
    // The last second ends the round without a beep.
    EXPECT_EQ(r.count("secSound"), 0);
    r.noErrors();
}

TEST(MathConnect, PracticeAndUntimedHomeworkHaveNoRunningClock) {
    struct Case {
        const char* what;
        Mode mode;
        const char* shown;
        const char* exitTo;
    } cases[] = {
        {"practice", {true}, "00:00", "menu"},
        {"untimed homework", {false, true, 500, 2}, "240", "home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectRound r(12, c.mode);
        r.countIn();
        r.w.advance(300000);
        EXPECT_EQ(r.w.label(), "g11");
        EXPECT_EQ(r.shell("tf_time"), c.shown);
        // The time value stays at 240 because the clock never ran.
        EXPECT_EQ(r.game()->time, 240);
        ASSERT_TRUE(r.w.press("game.btnExit"));
        // The change of screen takes two frames after the press.
        r.w.frames(2);
        EXPECT_EQ(r.w.label(), c.exitTo);
        r.noErrors();
    }
}

TEST(MathConnect, AHomeworkEndsWhenItsTargetIsReached) {
    struct Case {
        double target;
        bool finished;
    } cases[] = {{15, true}, {16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ConnectRound r(10, {false, true, c.target, 1});
        r.countIn();
        r.draw({{0, 0}, {1, 0}, {1, 1}});
        r.up();
        EXPECT_EQ(r.game() == nullptr, c.finished);
        if (c.finished) {
            // The results screen records the homework and goes home.
            EXPECT_EQ(r.w.main->score, 15);
            EXPECT_EQ(r.w.label(), "home");
            EXPECT_TRUE(r.w.main->completeHomeworks->containsNumber(kHomeworkId));
        } else {
            EXPECT_EQ(r.w.label(), "g11");
        }
        r.noErrors();
    }
}

TEST(MathConnect, AfterTheEndNothingOfTheRoundActs) {
    // Left during the count-in, during a drag, and after the clock ran out.
    struct Case {
        const char* what;
        bool countIn, dragging;
        double ms;
    } cases[] = {{"count-in", false, false, 0}, {"drag", true, true, 0}, {"clock", true, false, 240000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectRound r(12);
        if (c.countIn) r.countIn();
        if (c.dragging) r.draw({{0, 0}, {1, 0}});
        if (c.ms > 0)
            r.w.advance(c.ms);
        else
            ASSERT_TRUE(r.w.press("game.btnExit"));
        // The round is read through keep, since its clip has left the stage.
        auto* g = static_cast<board::Game_307*>(r.keep.get());
        EXPECT_TRUE(g->ended);
        EXPECT_EQ(r.w.label(), "over");
        // The stage has no more listeners from the round, so pointer moves and frames can no
        // longer reach it.
        EXPECT_FALSE(r.w.rt->stage().hasEventListener(zx::MouseEvent::MOUSE_DOWN));
        EXPECT_FALSE(r.w.rt->stage().hasEventListener(zx::EventType::ENTER_FRAME));
        EXPECT_FALSE(r.w.rt->stage().hasEventListener(zx::MouseEvent::MOUSE_UP));
        EXPECT_TRUE(!g->clock || !g->clock->running());
        double score = r.w.main->score;
        // Time keeps running after the end, to show that nothing changes.
        r.w.frames(90);
        r.w.advance(5000);
        // A round left during the count-in never builds its board later.
        EXPECT_FALSE(g->boardBuilt && !c.countIn);
        EXPECT_EQ(r.w.main->score, score);
        r.noErrors();
    }
}

TEST(MathConnect, FromTheMenuToTheResults) {
    testing_support::GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btn11"));
    ASSERT_EQ(w.label(), "howto");
    // The ask panel may or may not show; the test answers it only when it does.
    if (w.at("ask")->visible) {
        ASSERT_TRUE(w.press("ask.btn1"));
    }
    std::vector<double> d{targetDraw(10)};
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r) {
            d.push_back(colourDraw(colourAt(c, r)));
            d.push_back(digitDraw(digitAt(c, r)));
        }
    w.draws(d);
    ASSERT_TRUE(w.press("btnStart"));
    ASSERT_EQ(w.label(), "g11");
    // 2.5 s covers the count-in.
    w.advance(2500);
    auto* g = dynamic_cast<board::Game_307*>(w.clip("game"));
    ASSERT_TRUE(g && g->boardBuilt);
    // 1, 2 and 7 of colour 1, drawn with the pointer.
    for (auto [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}}) {
        double x, y;
        g->localToGlobal(90 * c + 45, 90 * r + 45, x, y);
        w.rt->pointerMove(x, y);
        // Only the first point presses; the next two are moves with the button held.
        if (c == 0) w.rt->pointerDown(x, y);
        w.frames(1);
    }
    // The chain 1 + 2 + 7 meets the target of 10 and, all of colour 1, scores 15.
    w.rt->pointerUp(w.rt->pointerX(), w.rt->pointerY());
    EXPECT_EQ(w.text("tf_total"), "15");
    ASSERT_TRUE(w.press("game.btnExit"));
    ASSERT_EQ(w.label(), "over");
    EXPECT_EQ(w.text("tf_score"), "15");
    // The results screen stores the round's score under the key "g11".
    EXPECT_EQ(w.storeFile("zumbrix")["g11"], 15);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

}  // namespace
