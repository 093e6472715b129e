// LEFT OR RIGHT (game 6) and LEFT OR RIGHT 2 (game 19): a column of five
// tiles, each with two equations of which one is true. The player taps the
// true half of the bottom tile; the tile is dealt anew, put on top, and the
// column slides down one step. A 45-second clock that starts with the first
// tap and three lives end the round.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/timer.h"

namespace shell {
class MainTimeline;
}

namespace quiz {

class LeftOrRightEngine : public zx::MovieClip {
public:
    LeftOrRightEngine();

    // ---- children
    zx::MovieClip* btnExit = nullptr;
    zx::MovieClip* help = nullptr;
    zx::MovieClip* mcWrong = nullptr;
    zx::TextField* tf_limit = nullptr;
    zx::TextField* tf_score = nullptr;

    // ---- state
    double total = 5;
    double diff = 0;  // y of b1 minus y of b2
    double which = 1;
    double limit = 45;
    double score = 0;
    double lives = 3;
    double maxNumber = 8;
    double minNumber = 0;
    double counting = 0;  // right answers so far (game 19)
    bool allow = true;
    bool ended = false;
    std::shared_ptr<zx::Timer> tm;

    void frame1();
    void initTiles();
    void setFormula(double i);
    void clickTile(zx::Event& e);
    void fallDown();
    void allowPlay();
    void countdown();
    void showEnd();
    void exit();
    double randomSort(double a, double b);

protected:
    // ---- what game 6 and game 19 do differently
    virtual double startMax() const = 0;
    // Fills the two halves of a tile; trueHalf is 1 or 2.
    virtual void dealEquations(zx::MovieClip* trueHalf, zx::MovieClip* falseHalf, bool falseOnLeft,
                               bool firstOperator) = 0;
    // The growth of the ranges after a right answer.
    virtual void ramp() = 0;

    zx::MovieClip* tile(double i) const;
    void write(zx::MovieClip* half, const std::string& left, double result);

private:
    bool practice() const;
    bool untimed() const;
    shell::MainTimeline* main() const;
    void judge(zx::MovieClip* half, zx::MovieClip* tileClip);
    void homeworkTest();
};

// Game 6: sums and differences whose numbers grow with every right answer.
class GAME6_272 : public LeftOrRightEngine {
protected:
    double startMax() const override { return 8; }
    void dealEquations(zx::MovieClip* trueHalf, zx::MovieClip* falseHalf, bool falseOnLeft,
                       bool firstOperator) override;
    void ramp() override;

private:
    double firstOperand() const;
    double secondOperand() const;
};

// Game 19: products and quotients up to ten.
class KopieGAME6_375 : public LeftOrRightEngine {
protected:
    double startMax() const override { return 4; }
    void dealEquations(zx::MovieClip* trueHalf, zx::MovieClip* falseHalf, bool falseOnLeft,
                       bool firstOperator) override;
    void ramp() override;
};

// The answer cue: rests on frame 1, shows the wrong cue from frame 2 and the
// right cue from "right", and returns to frame 1 after either.
class LeftRightCue : public zx::MovieClip {
public:
    LeftRightCue();
    void frame1();
    void frameEnd();
};

}  // namespace quiz
