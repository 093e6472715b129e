// What the three block board games do alike: their frames and content, the
// countdown that builds the board, the first fill, the exit at any moment and
// a round that ends once.
#include <gtest/gtest.h>

#include <set>

#include "platform/tweener.h"
#include "tests/games/board/block_round.h"

using block_test::crushStart;
using block_test::kCountInFrames;
using block_test::kDropMs;
using block_test::practiceRound;
using block_test::quietBoard;
using block_test::Round;

namespace {

// One row per game: frame label, content symbol, the gameMode it sets, board columns, tile size,
// cell spacing and the board's offsets. The last four fix where each tile lands.
struct GameCase {
    const char* label;
    const char* symbol;
    double id;
    int cols;
    double size, spacing, offsetX, offsetY;
};

// g5 and g20 share the 7-column layout and differ only in label, symbol and id; g4 is the 4-column
// game with bigger tiles.
const GameCase kGames[] = {
    {"g4", "GAME4_237", 4, 4, 80, 90, 26, 320},
    {"g5", "GAME5_245", 5, 7, 54, 55, 14, 300},
    {"g20", "KopieGAME5_377", 20, 7, 54, 55, 14, 300},
};

// Any board of the game: the seeded source fills it.
std::vector<double> someBoard(const GameCase& g) {
    // The crush games get quietBoard, where no two neighbours share a colour, so no group stands
    // ready when the round begins. The game with id 4 gets no queued draws at all.
    return g.id == 4 ? std::vector<double>{} : crushStart(quietBoard());
}

// The mute button is checked before and after the board is built, so neither the countdown nor the
// tiles may cover it.
TEST(BlockGames, EachFrameHoldsItsGameAndLeavesTheSoundSwitchPressable) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        ASSERT_NE(r.game(), nullptr);
        EXPECT_EQ(r.game()->symbolName(), g.symbol);
        EXPECT_EQ(r.w.main->gameMode, g.id);
        double x, y;
        // pressablePoint fills x and y with a point a press would reach; only its success matters
        // here.
        EXPECT_TRUE(zx::pressablePoint(*r.w.rt, r.w.at("btnMute"), x, y));
        r.start(someBoard(g));
        EXPECT_TRUE(zx::pressablePoint(*r.w.rt, r.w.at("btnMute"), x, y));
        r.noErrors();
    }
}

// Only direct children are collected, by name. Each game must have the common names plus its own
// set, and the crush games must also carry exactly one label, "game" on frame 1.
TEST(BlockGames, ContentHasEveryNameTheGamesAddress) {
    auto lib = testing_support::contentLibrary();
    auto names = [&](const std::string& symbol) {
        std::set<std::string> out;
        for (const auto& c : lib->symbol(symbol)->children) out.insert(c.name);
        return out;
    };
    const std::vector<std::string> common{"counter", "efekt", "bcc", "btnExit", "tf_score", "tf_time", "mcCurr"};
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.symbol);
        ASSERT_TRUE(lib->symbol(g.symbol));
        auto have = names(g.symbol);
        std::vector<std::string> wanted = common;
        if (g.id == 4)
            wanted.insert(wanted.end(), {"tf_res", "tf_limit"});
        else
            wanted.insert(wanted.end(), {"formula", "btnErase", "mcScore", "mcWrong", "tf_word", "joker"});
        for (const auto& n : wanted) EXPECT_TRUE(have.count(n)) << n;
        if (g.id != 4) {
            ASSERT_EQ(lib->symbol(g.symbol)->labels.size(), 1u);
            EXPECT_EQ(lib->symbol(g.symbol)->labels[0], (std::pair<std::string, int>{"game", 1}));
        }
    }
    auto block = lib->symbol("Block");
    EXPECT_EQ(block->frames, 4);
    // A child counts on a frame when the frame lies in its from..to span. Every one of the four
    // names must be on all four frames, not just somewhere in the symbol.
    for (int frame = 1; frame <= 4; ++frame) {
        std::set<std::string> on;
        for (const auto& c : block->children)
            if (frame >= c.from && frame <= c.to) on.insert(c.name);
        for (const char* n : {"bc", "cc", "ring", "tf_letter"}) EXPECT_TRUE(on.count(n)) << frame << " " << n;
    }
    for (const auto& [symbol, child] : std::vector<std::pair<std::string, std::string>>{
             {"BlockFormula", "tf_1"}, {"BlockFormula", "tf_2"}, {"BlockFormula", "tf_res"},
             {"BlockFormula", "operator"}, {"BlockPopup", "tf_score"}, {"BlockScorePopup", "tf_wordscore"}})
        EXPECT_TRUE(names(symbol).count(child)) << symbol << " " << child;
    // Sixty frames match the countdown that builds the board on its frame 60.
    EXPECT_EQ(lib->symbol("Counter_242")->frames, 60);
    auto cue = lib->symbol("KopieSymbol66_268");
    EXPECT_EQ(cue->frames, 41);
    ASSERT_EQ(cue->labels.size(), 1u);
    EXPECT_EQ(cue->labels[0].first, "right");
    // The "right" label must fall strictly inside the cue, after frame 21 and before its last
    // frame, 41.
    EXPECT_GT(cue->labels[0].second, 21);
    EXPECT_LT(cue->labels[0].second, 41);
    EXPECT_EQ(lib->symbol("BlockOperator")->frames, 3);
    EXPECT_EQ(lib->symbol("BlockFade")->frames, board::FadeEffect::kLastFrame);
}

TEST(BlockGames, TheCountdownBuildsTheWholeBoardInPlaceOnItsFrame60) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        auto* game = r.game();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(r.w.clip("game.efekt")->isPlaying());
        r.w.draws(someBoard(g));
        // Entering the frame shows the countdown on frame 1, so 58 more frames reach 59: no board
        // yet, timer idle, and the fade already stopped on its last frame. One more frame reaches
        // 60, where the board appears.
        r.w.frames(kCountInFrames - 1);
        EXPECT_FALSE(game->hasBoard());
        EXPECT_EQ(game->counter->currentFrame(), 59);
        EXPECT_FALSE(game->timer->running());
        EXPECT_EQ(r.w.clip("game.efekt")->currentFrame(), board::FadeEffect::kLastFrame);
        EXPECT_FALSE(r.w.clip("game.efekt")->isPlaying());
        r.w.frames(1);
        ASSERT_TRUE(game->hasBoard());
        EXPECT_EQ(game->counter->currentFrame(), 60);
        EXPECT_FALSE(game->counter->isPlaying());
        EXPECT_EQ(game->started, 2);
        EXPECT_TRUE(game->bcc->visible);
        EXPECT_TRUE(game->timer->running());
        EXPECT_EQ(game->numCols, g.cols);
        // Square boards: 4 × 4 = 16 tiles for g4, 7 × 7 = 49 for the others.
        EXPECT_EQ(game->gameSprite->numChildren(), g.cols * g.cols);
        r.expectBoardFullAndSettled();
        auto* corner = r.tile(g.cols - 1, g.cols - 1);
        // The bottom-right tile sits at spacing × (cols − 1) + offset. For g4 that is x = 90 × 3 +
        // 26 = 296 and y = 90 × 3 + 320 = 590. For g5 it is x = 55 × 6 + 14 = 344 and y = 330 +
        // 300 = 630.
        EXPECT_EQ(corner->x, g.spacing * (g.cols - 1) + g.offsetX);
        EXPECT_EQ(corner->y, g.spacing * (g.cols - 1) + g.offsetY);
        EXPECT_NEAR(corner->width(), g.size, 1e-9);
        EXPECT_NEAR(corner->height(), g.size, 1e-9);
        // The board lies above the authored children, the popup above the board.
        EXPECT_EQ(game->getChildIndex(game->mcCurr), game->numChildren() - 1);
        EXPECT_EQ(game->getChildIndex(game->gameSprite.get()), game->numChildren() - 2);
        EXPECT_EQ(r.text("tf_score"), "0");
        r.noErrors();
    }
}

TEST(BlockGames, AnExitDuringTheCountdownEndsTheRoundAndNoBoardFollows) {
    // Practice and scored rounds are both exited at countdown frame 30. Practice goes to the menu,
    // a scored round to the results screen with score 0.
    for (bool practice : {false, true}) {
        for (const auto& g : kGames) {
            SCOPED_TRACE(std::string(g.label) + (practice ? " practice" : ""));
            Round r(g.label, practice ? practiceRound() : block_test::Mode{});
            auto timer = r.game()->timer;
            r.w.frames(30);
            ASSERT_TRUE(r.press("btnExit"));
            EXPECT_EQ(r.w.sounds().front(), "clickSound");
            EXPECT_EQ(r.label(), practice ? "menu" : "over");
            EXPECT_EQ(r.w.main->score, 0);
            // The extra frames and 3 s run past the point where the board would have been built.
            // The timer pointer was kept before the exit, so it can still be checked afterwards.
            r.w.frames(60);
            r.w.advance(3000);
            EXPECT_FALSE(timer->running());
            EXPECT_EQ(r.label(), practice ? "menu" : "over");
            r.noErrors();
        }
    }
}

TEST(BlockGames, AfterTheEndNothingOfTheRoundActs) {
    // Ended by the exit while tiles fall, particles fly and shakes turn: the
    // timer stops, the board's tweens go, and the results run once.
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.start(someBoard(g));
        auto* game = r.game();
        auto timer = game->timer;
        // Some board work under way: a drop of new tiles and, in the crush
        // games, a shake.
        r.w.rt->dispatchTopLevel(
            [&] {
                // The bottom tile of column 0 is queued for removal inside a top-level dispatch,
                // so a drop starts the way a player's move would start one.
                game->a_letters = {std::static_pointer_cast<board::Block>(r.tile(0, g.cols - 1)->shared_from_this())};
                game->removeLetters();
                // A shake is started only in the crush games, on the tile at column 2, row 2.
                if (g.id != 4) game->shake(r.tile(2, 2));
            },
            "test");
        r.w.advance(50);
        // 50 ms in, tweens are live, which proves there is board work for the exit to stop.
        EXPECT_GT(zx::Tweener::count(), 0u);
        r.w.advance(2000);
        // The score is read from its text field before the exit, so the stored score must equal
        // what the player saw.
        double shown = zx::stringToNumber(r.text("tf_score"));
        ASSERT_TRUE(r.press("btnExit"));
        EXPECT_EQ(r.label(), "over");
        EXPECT_FALSE(timer->running());
        EXPECT_EQ(r.w.main->score, shown);
        // The total is taken once the results have run. Five more seconds must leave it unchanged
        // and play no sound, showing the results ran only once.
        auto total = r.w.storeFile("zumbrix")["total"];
        r.w.clearSounds();
        r.w.advance(5000);
        EXPECT_EQ(r.label(), "over");
        EXPECT_EQ(r.w.storeFile("zumbrix")["total"], total);
        EXPECT_TRUE(r.w.sounds().empty());
        r.noErrors();
    }
}

}  // namespace
