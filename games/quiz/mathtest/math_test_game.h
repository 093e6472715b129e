// MATH TEST (game 10) and MATH TEST 2 (game 18): ten rounds of four
// statements. The player marks the true ones and presses CHECK (or the
// round's clock runs out); the statements are judged one every 250 ms. A
// round without a mistake turns the seconds left into points, a round with
// one costs a life, and after round 10 every life left is worth 250.
//
// Score, round and lives live on the shell. The clip has two frames: "game"
// holds the round's children, "next" holds none and sends the clip back, so
// every round starts from fresh children.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/timer.h"

namespace shell {
class MainTimeline;
}

namespace quiz {

class MathTestEngine : public zx::MovieClip {
public:
    MathTestEngine();

    // ---- children of the round (frame "game")
    zx::MovieClip* btnCheck = nullptr;
    zx::MovieClip* btnExit = nullptr;
    zx::MovieClip* info = nullptr;
    zx::MovieClip* mcLives = nullptr;
    zx::TextField* tf_limit = nullptr;
    zx::TextField* tf_round = nullptr;
    zx::TextField* tf_score = nullptr;
    zx::TextField* tf_extralives = nullptr;

    // ---- state of the round
    double total = 4;
    double limit = 59;
    double minNumber = 0;
    double checkNum = 1;
    bool mistake = false;
    bool ended = false;
    std::shared_ptr<zx::Timer> tmLimit;
    std::shared_ptr<zx::Timer> tmBonus;
    std::shared_ptr<zx::Timer> tmCheck;       // the four judgements
    std::shared_ptr<zx::Timer> tmLivesBonus;  // after round 10
    std::shared_ptr<zx::Timer> tmHomework;    // the half-second homework test

    void frame1();
    void frame2();
    void initGame();
    void startLimit();
    void setWord4();
    void checkMe(zx::Event& e);
    void goCheck();
    void checkRes();
    void addBonus();
    void enableNext();
    void addLivesBonus();
    void checkHomework();
    void goNext();
    void endGame4();
    void countdown4();
    double randomSort(double a, double b);

protected:
    // Writes one statement: its text without the result, and the true result.
    virtual void statement(std::string& text, double& result) = 0;

    zx::MovieClip* statementClip(double i) const;

private:
    shell::MainTimeline* main() const;
    bool practice() const;
    bool untimed() const;
    double shellScore() const;
    void setShellScore(double v);
    double shellLives() const;
    void hideLife(double lives);
    void stopTimers();
    bool homeworkReached();
    bool waiting_ = false;  // NEXT or SUBMIT SCORE may be pressed
};

// Game 10: sums and differences whose range grows with the round.
class game12_292 : public MathTestEngine {
protected:
    void statement(std::string& text, double& result) override;
};

// Game 18: products and quotients of numbers up to 10.
class g18new_374 : public MathTestEngine {
protected:
    void statement(std::string& text, double& result) override;
};

// The 3-2-1 start cue; on its frame 61 it starts the round of the MATH TEST
// clip on the main timeline.
class Symbol16copy2_304 : public zx::MovieClip {
public:
    Symbol16copy2_304();
    void frame61();
};

// Clips that rest on their first frame.
class StillClip : public zx::MovieClip {
public:
    StillClip();
    void frame1();
};

class Symbol10copy4_291 : public StillClip {};
class Symbol3copy3_295 : public StillClip {};
class Symbol4copy4_294 : public StillClip {};
class Symbol5copy6_301 : public StillClip {};
class Symbol16copy3_306 : public StillClip {};

}  // namespace quiz
