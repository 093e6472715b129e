// A round of the digit grid, entered straight on its frame of the main
// timeline with the shell state a menu, practice or homework start would
// leave, and a player's drags across it at stage points.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "games/board/grid/digit_grid.h"
#include "tests/support/game_world.h"

namespace grid_test {

struct Mode {
    bool practice = false;
    bool homework = false;
    double target = 0;
    int timeMode = 1;  // 2: untimed homework
};

// Where an item lies in the grid: its first and last cell.
struct Run {
    board::GridPoint from, to;
};

// The id of the homework being played, as the results screen records it.
inline constexpr double kHomeworkId = 42;

class GridRound {
public:
    explicit GridRound(double id, Mode mode = {}, uint64_t seed = 1) : w(seed) {
        w.startToHome();
        w.main->relaxMode = zx::Value(mode.practice ? 1 : 0);
        w.main->homeWork = mode.homework;
        w.main->targetScore = mode.target;
        w.main->targetID = kHomeworkId;
        w.main->homeFinished = false;
        w.main->timeLimitedHomework = zx::Value(mode.timeMode);
        w.main->score = 0;
        w.main->gameMode = id;
        w.clearSounds();
        w.rt->dispatchTopLevel([&] { w.main->gotoAndStop(id == 22 ? "g22" : "g7"); }, "test");
        w.clearSounds();
    }

    // On the home screen only, for tests that take the menu's road.
    struct AtHome {};
    explicit GridRound(AtHome, uint64_t seed = 1) : w(seed) { w.startToHome(); }

    board::GAME7_285* game() const { return dynamic_cast<board::GAME7_285*>(w.clip("mcGame")); }

    std::string digit(int c, int r) const {
        auto* cell = game()->grid[c][r];
        return static_cast<zx::TextField*>(cell->getChildAt(0))->text();
    }
    // The digits from one cell to another along a straight line.
    std::string digits(board::GridPoint a, board::GridPoint b) const {
        int dc = b.x - a.x, dr = b.y - a.y;
        int n = std::max(std::abs(dc), std::abs(dr));
        int sx = (dc > 0) - (dc < 0), sy = (dr > 0) - (dr < 0);
        std::string s;
        for (int j = 0; j <= n; ++j) s += digit(a.x + j * sx, a.y + j * sy);
        return s;
    }

    // Every straight run of two or more cells, in a fixed order.
    std::vector<Run> allRuns() const {
        std::vector<Run> runs;
        for (int c = 0; c < 9; ++c)
            for (int r = 0; r < 9; ++r)
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        if (!dx && !dy) continue;
                        for (int len = 2; len <= 9; ++len) {
                            int ec = c + (len - 1) * dx, er = r + (len - 1) * dy;
                            if (ec < 0 || ec > 8 || er < 0 || er > 8) break;
                            runs.push_back({{c, r}, {ec, er}});
                        }
                    }
        return runs;
    }
    // A run that reads exactly this text.
    std::optional<Run> find(const std::string& text) const {
        for (const auto& run : allRuns())
            if (digits(run.from, run.to) == text) return run;
        return std::nullopt;
    }
    // A run whose value (in the round's mode) is a listed value.
    std::optional<Run> anyMatch() const {
        for (const auto& run : allRuns()) {
            std::string v = game()->valueOf(digits(run.from, run.to));
            for (const auto& item : game()->usedWords)
                if (game()->valueOf(item) == v) return run;
        }
        return std::nullopt;
    }

    // The stage point at a cell's centre.
    void cellPoint(board::GridPoint p, double& sx, double& sy) const {
        game()->localToGlobal(game()->centreX(p.x), game()->centreY(p.y), sx, sy);
    }
    void down(board::GridPoint p) {
        double x, y;
        cellPoint(p, x, y);
        w.rt->pointerMove(x, y);
        w.rt->pointerDown(x, y);
    }
    void moveTo(board::GridPoint p) {
        double x, y;
        cellPoint(p, x, y);
        w.rt->pointerMove(x, y);
    }
    void up() { w.rt->pointerUp(w.rt->pointerX(), w.rt->pointerY()); }
    // Presses on the first cell, passes every cell of the line to the last
    // and lets go there.
    void drag(board::GridPoint a, board::GridPoint b) {
        down(a);
        int dc = b.x - a.x, dr = b.y - a.y;
        int n = std::max(std::abs(dc), std::abs(dr));
        int sx = (dc > 0) - (dc < 0), sy = (dr > 0) - (dr < 0);
        for (int j = 1; j <= n; ++j) moveTo({a.x + j * sx, a.y + j * sy});
        up();
    }
    void drag(const Run& run) { drag(run.from, run.to); }

    // Finds every listed item, one drag each.
    void solve() {
        for (int guard = 0; guard < 20 && game() && !game()->ended && !game()->usedWords.empty(); ++guard) {
            std::optional<Run> run =
                game()->gameMode == 1 ? find(game()->usedWords.front()) : anyMatch();
            ASSERT_TRUE(run.has_value());
            drag(*run);
        }
    }

    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : w.sounds()) n += s == sound;
        return n;
    }
    std::string text(const std::string& child) const { return w.text("mcGame." + child); }
    void noErrors() const { EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front(); }

    testing_support::GameWorld w;
};

}  // namespace grid_test
