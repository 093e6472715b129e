// FLOOD: a board of 16 cells that gains a result tile every 4 seconds while
// the player taps a tile showing the result of the sum on show.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "games/board/small/shared.h"

namespace board::small {

class flood_g12_fastnumbers_315 : public zx::MovieClip {
public:
    flood_g12_fastnumbers_315();

    // ---- state
    std::vector<std::shared_ptr<zx::MovieClip>> blocks;  // cells, in the order a tile looks for a free one
    double count = 0;
    std::vector<std::shared_ptr<zx::MovieClip>> a_l;     // tiles on the board
    std::vector<std::shared_ptr<zx::MovieClip>> pushed;  // the tile being scored
    std::shared_ptr<zx::MovieClip> res;                  // `num`: the result of the sum on show
    double min = 1, max = 8;
    double currentStep = 0;
    double speed = 4000;
    double lives = 3;
    bool end = false;
    std::shared_ptr<zx::Timer> tm;

    void frame1();
    void initBc(zx::MovieClip* cell);
    void initStart();
    void setLetter();
    void addLetter(const std::shared_ptr<zx::MovieClip>& cell);
    void setVzorec();
    void typeLetter(zx::Event& e);
    void submitWord();
    void levelFailed();
    void finish();
    double randomRange(double a, double b);
    // The cell that holds a tile (null for anything else).
    std::shared_ptr<zx::MovieClip> block(const zx::DisplayObject* tile) const;

private:
    void showScore();
    bool left_ = false;  // the game has sent the shell to the results
    std::map<const zx::DisplayObject*, std::shared_ptr<zx::MovieClip>> blockOf_;
};

// A board cell: registers itself with the game on the shell's `g12`.
class FloodCell : public zx::MovieClip {
public:
    FloodCell();
    void frame1();
};
class flood_Symbol2_322 : public FloodCell {};
class Symbol2copyflood_427 : public FloodCell {};

// The start countdown: three beeps, then a hit and the game starts.
class KopieSymbol40_332 : public StartCountdownClip {
public:
    KopieSymbol40_332();

protected:
    void go() override;
};

}  // namespace board::small
