// MATH BREAK: a 7 x 7 wall of numbered, coloured tiles broken from the
// outside in by picking chains of tiles that add up to the target.
#pragma once

#include <memory>
#include <vector>

#include "games/board/small/shared.h"

namespace board::small {

class g144_354 : public zx::MovieClip {
public:
    g144_354();

    // ---- state
    std::vector<std::vector<double>> map;  // [posY][posX]: 0 open, 1 a tile in place
    double size = 9, high = 9;
    double spacer = 0;
    std::vector<std::shared_ptr<zx::MovieClip>> all;    // every tile, in creation order
    std::vector<std::shared_ptr<zx::MovieClip>> retez;  // the chain, in picking order
    double soucet = 0;
    double number = 0;
    double color = 0;
    bool bonus = true;
    double score = 0;
    double limit = 30;
    double maxlimit = 30;
    std::shared_ptr<zx::Timer> tm;

    void frame1();
    void buildMap();
    void disable();
    void generateNumber();
    void clickTile(zx::Event& e);
    void submit();
    void erase();
    void countdown();
    void initGame();
    void showEnd();

    bool ended() const { return ended_; }

private:
    bool ended_ = false;
    zx::MovieClip* holder() const { return findMc("holder"); }
};

// A "+10" that rises over a tile of a colour chain and removes itself.
class bonusScoreBreak : public zx::MovieClip {
public:
    bonusScoreBreak();
    void frame25();
};

// The feedback clip of the game (it traces on frame 2).
class _G14_plusSymbol66_361 : public TwoAnimationClip {
public:
    _G14_plusSymbol66_361() : TwoAnimationClip(true) {}
};

}  // namespace board::small
