/*
 * Drives one formula quiz from its first frame to its end. Frame 1 fetches the children, resets
 * the counters through the game's hooks and plays the count-in, whose last frame calls launchGame
 * to start the one-second timer and the first question. Each question slides from the parked spot
 * to rest, and the right or wrong step slides it out before moveLeft brings the next one in. The
 * clock running out, the third lost heart, a reached homework target or the exit button each lead
 * to the end, which stops the tweens and the timer and hands the score to the main timeline.
 */
#include "games/quiz/formula/formula_quiz_engine.h"

#include <cmath>
#include <utility>

#include "games/common/draws.h"
#include "games/common/hearts.h"
#include "platform/runtime.h"
#include "platform/tweener.h"
#include "platform/value.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace quiz {

namespace {

// Where the question rests, where it waits off the stage and where it leaves.
constexpr double kRestX = -1.5;
constexpr double kOpRestX = 1.5;
constexpr double kParkedX = -300;
constexpr double kOutRightX = 398.5;
constexpr double kOutLeftX = -401.5;
constexpr double kOpOutLeftX = -398.5;
constexpr double kSlideSeconds = 0.2;

}  // namespace

FormulaQuizEngine::FormulaQuizEngine(EngineTraits traits) : traits_(traits) {
    addFrameScript(0, &FormulaQuizEngine::frame1);
}

shell::MainTimeline* FormulaQuizEngine::main() const { return shell::mainOf(this); }

bool FormulaQuizEngine::practice() const {
    auto* m = main();
    return m && m->getRelax() == 1;
}

void FormulaQuizEngine::sound(const zx::Sound& s) const {
    if (auto* m = main()) m->playSound(s, 1, 0);
}

double FormulaQuizEngine::draw() const { return games::draw(); }

double FormulaQuizEngine::randomSort(double, double) { return games::randomSort(); }

void FormulaQuizEngine::shuffle(std::vector<double>& v) { games::shuffle(v); }

void FormulaQuizEngine::showText(zx::TextField* f, double v) const { games::showText(f, v); }

std::string FormulaQuizEngine::formula() const {
    return zx::numberToString(n1) + " " + operator_ + " " + zx::numberToString(n2);
}

void FormulaQuizEngine::drawSumOperator() { operator_ = std::floor(draw() * 2) == 0 ? "+" : "-"; }

void FormulaQuizEngine::drawSumOperands() {
    // Each operand lies between min + 1 and min + max; with min 0 and max 6 that is 1 to 6. The
    // larger goes first, so a difference is never negative.
    n1 = min + std::ceil(draw() * max);
    n2 = min + std::ceil(draw() * max);
    if (n1 < n2) std::swap(n1, n2);
    res = operator_ == "+" ? n1 + n2 : n1 - n2;
}

void FormulaQuizEngine::drawProductOperator() { operator_ = std::floor(draw() * 2) == 0 ? "*" : "÷"; }

void FormulaQuizEngine::applyProduct() {
    if (operator_ == "*") {
        res = n1 * n2;
    } else {
        // A division is built from a product so it always comes out whole: n1 3 and n2 4 show "12
        // ÷ 4" with result 3.
        res = n1;
        n1 = n1 * n2;
    }
}

// ---------------------------------------------------------------- set-up

void FormulaQuizEngine::frame1() {
    limit = traits_.startLimit;
    // A repeat count of 0 keeps the timer firing every second until it is stopped. It is created
    // here but only started at launch.
    tm = zx::Timer::create(1000, 0);
    tm->addEventListener(zx::TimerEvent::TIMER, this, &FormulaQuizEngine::countdown);

    odpocet = mc("odpocet");
    h1 = mc("h1");
    h2 = mc("h2");
    h3 = mc("h3");
    btnExit = mc("btnExit");
    tf_c = tf("tf_c");
    tf_counter = tf("tf_counter");
    tf_vzorec = tf("tf_vzorec");
    op = tf("op");

    resetCounters();
    curr = 0;
    lives = 3;
    min = 0;
    max = startMax();
    // The cue rests on frame 1, then plays from frame 2, where the count-in with its ticks begins.
    odpocet->gotoAndStop(1);
    wireAnswers();
    // The score text as the game shows it, 0 at the start.
    showText(tf_c, 0);
    odpocet->gotoAndPlay(2);
    // The texts wait off the stage until the first question slides them in.
    parkTexts();
    prepare();
    end = false;
    started = false;
    btnExit->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &FormulaQuizEngine::exit);
    btnExit->buttonMode = true;
    btnExit->mouseChildren = false;
    stop();

    auto* m = main();
    if (!m) return;
    // A practice round hides the hearts and shows a fixed clock text; countdown also skips
    // practice rounds.
    if (m->getRelax() == 1) {
        h1->visible = false;
        h2->visible = false;
        h3->visible = false;
        tf_counter->setText(traits_.practiceClock);
    }
    // When timeLimitedHomework loosely equals 2, games that honour it show a frozen clock, and
    // countdown leaves it alone.
    if (traits_.honoursUntimed && m->timeLimitedHomework.looseEquals(zx::Value(2))) tf_counter->setText("0 0");
}

void FormulaQuizEngine::parkTexts() {
    tf_vzorec->x = kParkedX;
    for (auto* f : answerFields()) f->x = kParkedX;
    op->x = kParkedX;
}

// ---------------------------------------------------------------- playing

void FormulaQuizEngine::launchGame() {
    // From here on the card handlers accept presses.
    launched = true;
    tm->start();
    setVzorec();
    started = true;
    onLaunch();
}

void FormulaQuizEngine::slide(zx::DisplayObject* d, double x, std::function<void()> done) {
    zx::TweenParams p;
    p.props = {{"x", x}};
    p.time = kSlideSeconds;
    p.transition = "linear";
    p.onComplete = std::move(done);
    zx::Tweener::addTween(d, std::move(p));
}

void FormulaQuizEngine::slideAll(double texts, double opX, std::function<void()> done) {
    // Only op's tween carries the completion callback; all the slides take the same time, so it
    // fires when the whole set is out.
    slide(tf_vzorec, texts);
    for (auto* f : answerFields()) slide(f, texts);
    slide(op, opX, std::move(done));
}

void FormulaQuizEngine::setVzorec() {
    // Presses wait while the question slides in; allowPlay, run when the question text's tween
    // completes, lets them through again.
    started = false;
    slide(tf_vzorec, kRestX, [this] { allowPlay(); });
    for (auto* f : answerFields()) slide(f, kRestX);
    slide(op, kOpRestX);
    // The texts are filled right after the slides start, while they are still at the parked spot.
    generate();
}

void FormulaQuizEngine::allowPlay() { started = true; }

void FormulaQuizEngine::rightStep() {
    // The range grows before the next question is drawn.
    grow();
    odpocet->gotoAndPlay("correct");
    sound(shell::CorrectSound());
    started = false;
    slideAll(kOutRightX, kOutRightX, [this] { moveLeft(); });
}

void FormulaQuizEngine::wrongStep() {
    started = false;
    odpocet->gotoAndPlay("wrong");
    sound(shell::WrongSound());
    slideAll(kOutLeftX, kOpOutLeftX, [this] { moveLeft(); });
    // In practice the slide-out still runs, but no heart is lost and lives never end the round.
    if (practice()) return;
    // The heart named after the lives left is hidden: h3 at 3 lives, then h2, then h1.
    if (auto* heart = getChildByName("h" + zx::numberToString(lives))) heart->visible = false;
    games::centreRow(this, "h", 1, 3);
    lives -= 1;
    // On the last heart showEnd removes all tweens, including the slide-out whose completion would
    // call moveLeft.
    if (lives == 0) showEnd();
}

void FormulaQuizEngine::moveLeft() {
    // A completion that arrives after the end brings no new question.
    if (end) return;
    parkTexts();
    setVzorec();
}

void FormulaQuizEngine::countdown() {
    auto* m = main();
    if (!m || m->getRelax() == 1) return;
    if (traits_.honoursUntimed && m->timeLimitedHomework.looseEquals(zx::Value(2))) return;
    limit -= 1;
    std::string text = zx::numberToString(limit);
    // With padClock, 9 seconds show as "09".
    if (traits_.padClock && limit < 10) text = "0" + text;
    tf_counter->setText(text);
    // The last five seconds tick audibly.
    if (limit <= 5) sound(shell::Tick());
    if (limit <= 0) showEnd();
}

bool FormulaQuizEngine::homeworkTest() {
    auto* m = main();
    if (!m || !m->getHomework()) return false;
    // The target is compared with the shown score text, so in FIND RESULT it is measured against
    // the score times ten.
    if (!(zx::stringToNumber(tf_c->text()) >= m->getTargetScore())) return false;
    m->homeFinished = true;
    showEnd();
    return true;
}

// ------------------------------------------------------------- the end

void FormulaQuizEngine::stopClock() {
    tm->removeEventListener(zx::TimerEvent::TIMER, this, &FormulaQuizEngine::countdown);
    // Nothing listens any more; a timer left running would tick on for good.
    tm->stop();
}

void FormulaQuizEngine::showEnd() {
    end = true;
    // Removing every tween keeps pending slide completions from starting another question.
    zx::Tweener::removeAllTweens();
    stopClock();
    auto* m = main();
    if (!m) return;
    m->score = zx::stringToNumber(tf_c->text());
    // The round goes to "menu" only in practice and only for games whose traits ask for it;
    // otherwise it goes to "over".
    m->gotoAndStop(traits_.practiceEndsInMenu && m->getRelax() == 1 ? "menu" : "over");
}

void FormulaQuizEngine::exit() {
    sound(shell::clickSound());
    zx::Tweener::removeAllTweens();
    stopClock();
    if (traits_.exitRunsEndStep) {
        showEnd();
        return;
    }
    auto* m = main();
    if (!m) return;
    m->score = zx::stringToNumber(tf_c->text());
    // This path sets no end flag; it passes the score on and goes to "menu" in practice or to
    // "over" otherwise.
    m->gotoAndStop(m->getRelax() == 1 ? "menu" : "over");
}

}  // namespace quiz
