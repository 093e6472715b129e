// PLUS OR MINUS: a row of numbers whose operator boxes the player sets to
// plus or minus until the row gives the target. Twelve rows in three levels.
#pragma once

#include <memory>

#include "games/board/small/shared.h"

namespace board::small {

class _G13_plusg13_plusminus_333 : public zx::MovieClip {
public:
    _G13_plusg13_plusminus_333();

    // ---- state
    double level = 1;
    double count = 0;         // rows of the current level built so far
    double total = 2;         // numbers in the row
    double currentLevel = 0;  // rows built so far
    double score = 0;
    double max = 15;
    double lives = 3;
    double totalOperands = 4;
    double sum = 0;
    double soucet = 0;
    double temp = 25;
    double tmLimit = 100;
    bool finished = false;
    std::shared_ptr<zx::Timer> tm;

    void frame1();
    void frame2();
    void frame3();
    void createVzorec();
    double generujNahodneCislo(double a, double b);
    void chooseOperand(zx::Event& e);
    void checkResult();
    void operate();
    void correct();
    void countdown();
    void showNext();
    void removeListeners();
    void exit();
    void startScoring() {}

private:
    bool ended_ = false;
    // The number value of the text of the number clip "n" + k (0 when missing).
    double numberAt(double k) const;
};

// The two-animation feedback clip of the game (it traces on frame 2).
class _G13_plusSymbol66_342 : public TwoAnimationClip {
public:
    _G13_plusSymbol66_342() : TwoAnimationClip(true) {}
};

}  // namespace board::small
