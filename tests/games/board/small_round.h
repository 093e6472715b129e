// A round of one of the small board games (FLOOD, PLUS OR MINUS, MATH
// BREAK, PAIRS), entered straight on its frame of the main timeline as a
// menu or practice start would leave the shell, with helpers for the draws
// that the games' shuffles and number ranges take.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/probe.h"
#include "platform/value.h"
#include "tests/support/game_world.h"

namespace small_test {

// How many comparisons the project's shuffle makes on n items when every
// answer keeps the left item first: the draws that leave the order as it is.
inline size_t keptOrderDraws(size_t n) {
    std::vector<int> v(n);
    size_t count = 0;
    zx::sortWith(v, [&](int, int) {
        ++count;
        return -1.0;
    });
    return count;
}

// Draws that leave a shuffle of n items in its order (for both comparators:
// 0.1 is below 0.5 and not above it).
inline std::vector<double> keepOrder(size_t n) { return std::vector<double>(keptOrderDraws(n), 0.1); }

// The draw that makes floor(r * (hi - lo + 1)) + lo give v.
inline double rangeDraw(double v, double lo, double hi) { return (v - lo + 0.5) / (hi - lo + 1); }
// The draw that makes ceil(r * n) give v (v from 1 to n).
inline double ceilDraw(double v, double n) { return (v - 0.5) / n; }

inline std::vector<double> operator+(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Round {
public:
    // `draws` are scripted before the frame is entered (its set-up may draw).
    explicit Round(const std::string& label, bool practice = false, const std::vector<double>& draws = {}) {
        w.startToHome();
        w.main->relaxMode = zx::Value(practice ? 1 : 0);
        w.main->homeWork = false;
        w.main->score = 0;
        w.clearSounds();
        w.draws(draws);
        w.rt->dispatchTopLevel([&] { w.main->gotoAndStop(label); }, "test");
    }

    template <class T>
    T* game(const std::string& name = "game") const {
        return dynamic_cast<T*>(w.clip(name));
    }
    bool press(const std::string& path) { return w.press(path); }
    std::string text(const std::string& path) const { return w.text(path); }
    bool visible(const std::string& path) const {
        auto* d = w.at(path);
        return d && d->visible;
    }
    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : w.sounds()) n += s == sound;
        return n;
    }
    // Pointer down, then up, on the object at a path, as two separate steps.
    bool pointDown(const std::string& path, double& x, double& y) {
        auto* d = w.at(path);
        if (!d || !zx::pressablePoint(*w.rt, d, x, y)) return false;
        w.rt->pointerDown(x, y);
        return true;
    }
    void noErrors() const {
        if (!w.rt->errors().empty()) ADD_FAILURE() << w.rt->errors().front();
    }
    // Runs code as one event of the game.
    template <class F>
    void asEvent(F f) {
        w.rt->dispatchTopLevel(f, "test");
    }

    testing_support::GameWorld w;
};

}  // namespace small_test
