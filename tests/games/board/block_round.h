// A round of one of the block board games, entered straight on its frame of
// the main timeline with the shell state a menu, practice or homework start
// would leave, and the draws that build a board of given tiles.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/board/block/crush_and_count.h"
#include "games/board/block/two_numbers.h"
#include "platform/probe.h"
#include "tests/support/game_world.h"

namespace block_test {

struct Mode {
    bool practice = false;
    bool homework = false;
    double target = 0;
    int timeMode = 1;  // 2: untimed homework
};

inline Mode practiceRound() { return Mode{true, false, 0, 1}; }
inline Mode homeworkRound(double target, int timeMode = 1) { return Mode{false, true, target, timeMode}; }

// Frames from entering the game frame (the countdown on its frame 1) to the
// countdown's frame 60, where the board is built.
inline constexpr int kCountInFrames = 59;
// Long enough for a 0.2 s drop to end.
inline constexpr double kDropMs = 250;

// ---- draws

// The draw that makes a TWO NUMBERS tile of value v (-6 to 9).
inline double valueDraw(int v) { return (v + 6 + 0.5) / 16; }
// The draw that makes a block of colour c (1 to 4).
inline double colourDraw(int c) { return (c - 0.5) / 4; }
// The draw that makes a number tile of n (1 to 8) in a crush.
inline double numberDraw(int n) { return (n - 0.5) / 8; }

// The draws of a shuffle of n items that leaves them in order (every
// comparison keeps the left item first) or reverses them.
inline std::vector<double> shuffleDraws(size_t n, bool keep) {
    std::vector<int> items(n);
    size_t comparisons = 0;
    zx::sortWith(items, [&](int, int) {
        ++comparisons;
        return keep ? -1 : 1;
    });
    return std::vector<double>(comparisons, keep ? 0.1 : 0.9);
}
inline std::vector<double> keepOrder(size_t n) { return shuffleDraws(n, true); }
inline std::vector<double> reverseOrder(size_t n) { return shuffleDraws(n, false); }

inline void append(std::vector<double>& to, const std::vector<double>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The draws of a board given as rows from the top, the tiles being made
// column by column from the left, each column from the top.
template <class Draw>
std::vector<double> boardDraws(const std::vector<std::vector<int>>& rows, Draw draw) {
    std::vector<double> out;
    for (size_t col = 0; col < rows[0].size(); ++col)
        for (const auto& row : rows) out.push_back(draw(row[col]));
    return out;
}

// A TWO NUMBERS board and the shuffle of its first target, which keeps the
// pool in order: the target is the top tile of column 0 plus the one below.
inline std::vector<double> twoNumbersStart(const std::vector<std::vector<int>>& rows) {
    auto d = boardDraws(rows, valueDraw);
    append(d, keepOrder(16));
    return d;
}

// A CRUSH AND COUNT board from seven strings of colours "1" to "4".
inline std::vector<double> crushStart(const std::vector<std::string>& rows) {
    std::vector<std::vector<int>> v;
    for (const auto& r : rows) {
        v.emplace_back();
        for (char c : r) v.back().push_back(c - '0');
    }
    return boardDraws(v, colourDraw);
}

// A board on which no two neighbours share a colour, not even diagonally.
inline std::vector<std::string> quietBoard() {
    return {"1234123", "3412341", "1234123", "3412341", "1234123", "3412341", "1234123"};
}

// A tile kept alive past its removal, to look at it afterwards.
inline board::BlockPtr hold(board::Block* t) { return std::static_pointer_cast<board::Block>(t->shared_from_this()); }

class Round {
public:
    explicit Round(const std::string& label, Mode mode = {}) {
        w.startToHome();
        w.main->relaxMode = zx::Value(mode.practice ? 1 : 0);
        w.main->homeWork = mode.homework;
        w.main->targetScore = mode.target;
        w.main->homeFinished = false;
        w.main->targetID = kHomeworkId;
        w.main->timeLimitedHomework = zx::Value(mode.timeMode);
        w.main->score = 0;
        w.clearSounds();
        w.rt->dispatchTopLevel([&] { w.main->gotoAndStop(label); }, "test");
    }

    board::BlockBoardEngine* game() const { return dynamic_cast<board::BlockBoardEngine*>(w.clip("game")); }
    board::TwoNumbersGame* two() const { return dynamic_cast<board::TwoNumbersGame*>(w.clip("game")); }
    board::CrushAndCountGame* crush() const { return dynamic_cast<board::CrushAndCountGame*>(w.clip("game")); }

    // Runs the countdown to its end with the draws of the board.
    void start(const std::vector<double>& boardDraws) {
        w.draws(boardDraws);
        w.frames(kCountInFrames);
        ASSERT_NE(game(), nullptr);
        ASSERT_TRUE(game()->hasBoard());
    }

    board::Block* tile(int col, int row) const { return game() ? game()->blockAt(col, row) : nullptr; }

    // Presses a tile where a player's press reaches it.
    bool pressTile(board::Block* t) {
        double x, y;
        if (!t || !zx::pressablePoint(*w.rt, t, x, y)) return false;
        w.rt->pointerDown(x, y);
        w.rt->pointerUp(x, y);
        return true;
    }
    bool pressTile(int col, int row) { return pressTile(tile(col, row)); }

    bool press(const std::string& child) { return w.press("game." + child); }
    std::string text(const std::string& child) const { return w.text("game." + child); }
    bool visible(const std::string& child) const { return w.at("game." + child)->visible; }
    std::string label() const { return w.label(); }
    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : w.sounds()) n += s == sound;
        return n;
    }
    // The sounds with their volumes, "tick 3", since the last clear.
    std::vector<std::string> soundsWithVolume() const {
        std::vector<std::string> out;
        std::vector<std::string> names;
        std::vector<double> volumes;
        for (const auto& e : w.rt->sound().log()) {
            if (e.kind == zx::SoundLogEntry::Play) {
                names.push_back(e.sound);
                volumes.push_back(1);
            } else if (e.kind == zx::SoundLogEntry::ChannelVolume && !names.empty() && e.sound == names.back()) {
                volumes.back() = e.volume;
            }
        }
        for (size_t i = 0; i < names.size(); ++i) out.push_back(names[i] + " " + zx::numberToString(volumes[i]));
        return out;
    }
    // Every cell holds a tile that knows its cell and rests on it.
    void expectBoardFullAndSettled() const {
        auto* g = game();
        ASSERT_NE(g, nullptr);
        for (int col = 0; col < g->numCols; ++col)
            for (int row = 0; row < g->numRows; ++row) {
                auto* t = g->blockAt(col, row);
                ASSERT_NE(t, nullptr) << col << "," << row;
                EXPECT_EQ(t->col, col);
                EXPECT_EQ(t->row, row);
                EXPECT_EQ(t->y, g->cellY(row)) << col << "," << row;
                EXPECT_EQ(t->x, g->spacing * col + g->offsetX);
                EXPECT_EQ(t->parent(), g->gameSprite.get());
            }
    }
    // After a homework round: the results screen recorded it as finished (or
    // not) and went home.
    void expectHomeworkFinished(bool finished) const {
        EXPECT_EQ(label(), "home");
        EXPECT_EQ(w.main->completeHomeworks->containsNumber(kHomeworkId), finished);
    }
    static constexpr double kHomeworkId = 12;

    void noErrors() const { EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front(); }

    testing_support::GameWorld w;
};

}  // namespace block_test
