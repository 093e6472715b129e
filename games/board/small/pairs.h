// PAIRS: a column of four formulas and their four results, shuffled; the
// player pairs tiles of equal value against one clock for the whole game.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "games/board/small/shared.h"

namespace board::small {

class Symbol3g_FFFF_378 : public zx::MovieClip {
public:
    Symbol3g_FFFF_378();

    // ---- state
    double total = 8;
    std::vector<std::array<double, 3>> vzorce;  // [first number, second number, operator 1 (+) or 2 (-)]
    double done = 0;
    double level = 1;
    double maxNumber = 4;
    double lives = 3;
    double score = 0;
    zx::MovieClip* n1 = nullptr;
    zx::MovieClip* n2 = nullptr;
    zx::MovieClip* chosen = nullptr;
    double limit = 75;
    std::shared_ptr<zx::Timer> tm;

    void frame1();
    void initVzorce();
    void checkRes(zx::Event& e);
    void reset();
    void checkEnd();
    void countdown();
    void showEnd();
    // Shuffle comparator: 1 when a fresh draw is above 0.5, else -1.
    static double randomize();

    bool ended() const { return ended_; }

private:
    void showScore();
    bool ended_ = false;
};

// The start countdown: three beeps, then the chalk and the first board.
class Symbol4g_FFFF_385 : public StartCountdownClip {
public:
    Symbol4g_FFFF_385();

protected:
    void go() override;
};

}  // namespace board::small
