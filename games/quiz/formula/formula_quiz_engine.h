// The engine of the six formula games (TRUE OR FALSE, FIND RESULT, FIND
// FORMULA and their multiplication variants): the set-up on frame 1, the
// count-in, one question at a time sliding in from the left and out to the
// right (right answer) or left (wrong answer), the one-second clock, three
// hearts, the homework target and the end of the round.
//
// Each game is one clip class; what a question is and how the score moves
// are the game's own steps, overridden below the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace shell {
class MainTimeline;
}

namespace quiz {

// Where the six games differ in how the engine runs them.
struct EngineTraits {
    double startLimit = 60;             // seconds on the clock
    bool padClock = true;               // "09" rather than "9" below ten seconds
    bool honoursUntimed = true;         // untimed homework stops the clock
    const char* practiceClock = "00";   // what the clock reads in a practice round
    bool practiceEndsInMenu = false;    // the end of a practice round goes to "menu"
    bool exitRunsEndStep = false;       // the exit button ends the round like the clock does
};

class FormulaQuizEngine : public zx::MovieClip {
public:
    explicit FormulaQuizEngine(EngineTraits traits);

    // ---- children
    zx::MovieClip* odpocet = nullptr;  // the count-in cue, then the right/wrong mark
    zx::MovieClip* h1 = nullptr;
    zx::MovieClip* h2 = nullptr;
    zx::MovieClip* h3 = nullptr;
    zx::MovieClip* btnExit = nullptr;
    zx::TextField* tf_c = nullptr;        // score
    zx::TextField* tf_counter = nullptr;  // clock
    zx::TextField* tf_vzorec = nullptr;   // question
    zx::TextField* op = nullptr;          // slides with the question, text as authored

    // ---- state
    std::shared_ptr<zx::Timer> tm;
    double limit = 0;
    double lives = 3;
    double min = 0;
    double max = 0;
    double curr = 0;
    bool started = false;
    bool end = false;
    // Set when the count-in hands over; answers before that are not taken.
    bool launched = false;
    double n1 = 0, n2 = 0, res = 0;
    std::string operator_;  // "+", "-", "*" or "÷"

    void launchGame();
    void countdown();
    void allowPlay();
    void setVzorec();
    void moveLeft();
    void showEnd();
    void exit();
    // Comparator for shuffling: ignores its elements and answers at random.
    double randomSort(double a, double b);
    void frame1();

protected:
    // ---- the game's own steps
    virtual double startMax() const = 0;
    // Score and answer counters at the start.
    virtual void resetCounters() = 0;
    // The answer buttons or cards, wired for presses.
    virtual void wireAnswers() = 0;
    // Anything more of the set-up, after the texts are parked.
    virtual void prepare() {}
    // The texts that slide with the question besides tf_vzorec and op.
    virtual std::vector<zx::TextField*> answerFields() const = 0;
    // Fills the question and answer texts.
    virtual void generate() = 0;
    // curr + 1 and the growth of the operand range after a right answer.
    virtual void grow() = 0;
    // What the launch shows besides the first question.
    virtual void onLaunch() {}

    // ---- engine steps for the games
    void rightStep();  // mark, sound, slide-out to the right
    void wrongStep();  // mark, sound, slide-out to the left, a heart lost
    // Ends the round when a homework's target is reached; true when it did.
    bool homeworkTest();
    bool practice() const;
    shell::MainTimeline* main() const;
    void sound(const zx::Sound& s) const;
    double draw() const;  // the next uniform random number
    // The operator of the sums: "+" or "-".
    void drawSumOperator();
    // Operands from min + 1 to min + max, the larger first, and their result.
    void drawSumOperands();
    // The operator of the products: "*" or "÷".
    void drawProductOperator();
    // res from n1 and n2; a division shows the product divided by n2.
    void applyProduct();
    std::string formula() const;  // "n1 op n2"
    // Shuffles with randomSort.
    void shuffle(std::vector<double>& v);
    void showText(zx::TextField* f, double v) const;

private:
    void slide(zx::DisplayObject* d, double x, std::function<void()> done = {});
    void slideAll(double texts, double opX, std::function<void()> done);
    void parkTexts();
    void stopClock();

    EngineTraits traits_;
};

}  // namespace quiz
