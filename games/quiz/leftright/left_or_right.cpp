/*
 * Runs a quiz on a column of tiles, each holding one true and one false equation, with the
 * subclasses choosing the numbers. frame1 reads the children, sets the state and deals every tile
 * through initTiles and setFormula. A press on a half goes to clickTile, which judges only the
 * tile whose num equals which and then slides the column with fallDown; allow blocks further
 * presses until a slide finishes. The one-second timer tm drives countdown. showEnd runs once,
 * after the clock, the last life, the exit button or a reached homework target, stops everything
 * and hands the score to the shell.
 */
#include "games/quiz/leftright/left_or_right.h"

#include <cmath>
#include <vector>

#include "games/common/draws.h"
#include "games/common/hearts.h"
#include "platform/tweener.h"
#include "platform/value.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace quiz {

namespace {

constexpr double kSlideSeconds = 0.2;
constexpr double kStartLimit = 45;
// Text colours for the two paintings of a half in setFormula: black goes with frame 1 of bc, white
// with frame 2.
constexpr uint32_t kDark = 0x000000;
constexpr uint32_t kLight = 0xFFFFFF;

std::string num(double v) { return zx::numberToString(v); }

}  // namespace

LeftOrRightEngine::LeftOrRightEngine() { addFrameScript(0, &LeftOrRightEngine::frame1); }

shell::MainTimeline* LeftOrRightEngine::main() const { return shell::mainOf(this); }

bool LeftOrRightEngine::practice() const {
    auto* m = main();
    return m && m->getRelax() == 1;
}

bool LeftOrRightEngine::untimed() const {
    auto* m = main();
    return m && m->timeLimitedHomework.looseEquals(zx::Value(2));
}

// Ignores both arguments and returns a fresh games::randomSort() value on each call.
double LeftOrRightEngine::randomSort(double, double) { return games::randomSort(); }

// Tiles are the children b1 to b5; a missing one gives nullptr, which every caller skips.
zx::MovieClip* LeftOrRightEngine::tile(double i) const {
    return dynamic_cast<zx::MovieClip*>(getChildByName("b" + num(i)));
}

// ---------------------------------------------------------------- set-up

void LeftOrRightEngine::frame1() {
    btnExit = mc("btnExit");
    help = mc("help");
    mcWrong = mc("mcWrong");
    tf_limit = tf("tf_limit");
    tf_score = tf("tf_score");

    total = 5;
    // One tile step: the vertical distance from b2 to b1. fallDown moves every tile by it, and
    // judge uses it to stack a tile above the top one.
    diff = mc("b1")->y - mc("b2")->y;
    which = 1;
    limit = kStartLimit;
    score = 0;
    lives = 3;
    allow = true;
    ended = false;
    maxNumber = startMax();
    minNumber = 0;

    // A repeat count of 0 keeps the timer going without end. It is not started here: clickTile
    // starts it on the first accepted press.
    tm = zx::Timer::create(1000, 0);
    tm->addEventListener(zx::TimerEvent::TIMER, this, &LeftOrRightEngine::countdown);

    games::showText(tf_limit, limit);
    games::showText(tf_score, score);
    counting = 0;
    initTiles();

    btnExit->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &LeftOrRightEngine::exit);
    btnExit->buttonMode = true;
    stop();

    // Practice shows a fixed 00:00 and hides the three life icons, in line with judge, which takes
    // no life in practice.
    if (practice()) {
        tf_limit->setText("00:00");
        for (const char* l : {"l0", "l1", "l2"}) mc(l)->visible = false;
    }
    if (untimed()) tf_limit->visible = false;
}

void LeftOrRightEngine::initTiles() {
    for (int i = 1; i <= total; ++i) {
        auto* t = tile(i);
        if (!t) continue;
        for (const char* side : {"bc1", "bc2"}) {
            auto* half = t->mc(side);
            // Both halves of each tile take the press; with mouseChildren off, the half itself is
            // the currentTarget that clickTile casts.
            half->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &LeftOrRightEngine::clickTile);
            half->mouseChildren = false;
        }
        t->buttonMode = true;
        // The tile's place in the cycle; clickTile compares it with which so that only the tile
        // now due is judged.
        t->prop("num") = zx::Value(i);
        setFormula(i);
    }
}

void LeftOrRightEngine::write(zx::MovieClip* half, const std::string& left, double result) {
    half->tf("tf_formula")->setText(left);
    games::showText(half->tf("tf_result"), result);
}

void LeftOrRightEngine::setFormula(double i) {
    auto* t = tile(i);
    if (!t) return;
    auto* bc1 = t->mc("bc1");
    auto* bc2 = t->mc("bc2");
    // There are three independent coin flips: which half is true, which operator the subclass
    // writes, and which half is dark. falseOnLeft is passed as !trueOnLeft.
    bool trueOnLeft = std::floor(games::draw() * 2) == 0;
    bool firstOperator = std::floor(games::draw() * 2) == 0;
    auto* trueHalf = trueOnLeft ? bc1 : bc2;
    auto* falseHalf = trueOnLeft ? bc2 : bc1;
    dealEquations(trueHalf, falseHalf, !trueOnLeft, firstOperator);
    trueHalf->prop("correct") = zx::Value(1);
    falseHalf->prop("correct") = zx::Value(0);
    trueHalf->visible = true;
    falseHalf->visible = true;

    // Colours go by a draw of their own, not by which half is true.
    bool darkOnLeft = std::floor(games::draw() * 2) == 0;
    // A dark half shows frame 1 of its bc clip and black text in all three fields; the other half
    // shows frame 2 and white text.
    auto paint = [](zx::MovieClip* half, bool dark) {
        half->mc("bc")->gotoAndStop(dark ? 1 : 2);
        for (const char* f : {"tf_formula", "tf_result", "tf_equal"}) half->tf(f)->setTextColor(dark ? kDark : kLight);
    };
    paint(bc1, darkOnLeft);
    paint(bc2, !darkOnLeft);
}

// ---------------------------------------------------------------- playing

void LeftOrRightEngine::clickTile(zx::Event& e) {
    // Presses are ignored after the end and during a slide. Every accepted press starts the clock,
    // so the 45 seconds begin with the first one.
    if (ended || !allow) return;
    auto* half = dynamic_cast<zx::MovieClip*>(e.currentTarget);
    if (!half) return;
    tm->start();
    if (help && help->visible) help->visible = false;
    auto* t = dynamic_cast<zx::MovieClip*>(half->parent());
    // Only the tile whose num equals which is judged and slid. A press on any other tile changes
    // nothing, but it still runs the homework test.
    if (t && t->get("num").toNumber() == which) {
        judge(half, t);
        if (ended) return;
        fallDown();
    }
    homeworkTest();
}

void LeftOrRightEngine::judge(zx::MovieClip* half, zx::MovieClip* t) {
    // The tile before which in the cycle is the top of the column. For example, with which at 1
    // the pressed b1 is placed one step above b5, and the column then slides down. This happens on
    // a right and on a wrong answer alike.
    double prev = which == 1 ? total : which - 1;
    if (auto* top = tile(prev)) t->y = top->y - diff;
    auto* m = main();
    if (half->get("correct").toNumber() == 1) {
        mcWrong->gotoAndPlay("right");
        // The tile is dealt before ramp runs, so its new equations still use the ranges from
        // before this answer.
        setFormula(which);
        if (m) m->playSound(shell::tick(), 3, 0);
        ramp();
        // The clock gains 2 seconds only when the score lands exactly on a multiple of 40, e.g. 30
        // to 40. A score at 35 goes to 45, 55 and so on, passing over those marks.
        score += 10;
        if (std::fmod(score, 40) == 0) {
            limit += 2;
            games::showText(tf_limit, limit);
        }
        // which wraps from total back to 1.
        which = which + 1 > total ? 1 : which + 1;
        games::showText(tf_score, score);
        return;
    }
    if (m) m->playSound(shell::wrong(), 1, 0);
    mcWrong->gotoAndPlay(2);
    // A wrong answer costs 5 points, never going below 0.
    score = std::max(0.0, score - 5);
    games::showText(tf_score, score);
    if (!practice()) {
        // Outside practice a wrong answer takes a life. Going from 3 to 2 hides icon l2; going
        // from 2 to 1 hides l1 and turns l0 to its frame 2; reaching 0 ends the round before the
        // tile is dealt anew.
        lives -= 1;
        if (auto* icon = getChildByName("l" + num(lives))) icon->visible = false;
        games::centreRow(this, "l", 0, 2);
        if (lives == 1) mc("l0")->gotoAndStop(2);
        if (lives <= 0) {
            showEnd();
            return;
        }
    }
    setFormula(which);
    which = which + 1 > total ? 1 : which + 1;
}

void LeftOrRightEngine::homeworkTest() {
    if (ended) return;
    auto* m = main();
    // Only homework play with the score at or above the shell's target ends here, and homeFinished
    // is set before the end.
    if (!m || !m->getHomework() || !(score >= m->getTargetScore())) return;
    m->homeFinished = true;
    showEnd();
}

void LeftOrRightEngine::fallDown() {
    // Each of the five tweens calls allowPlay when it finishes, so presses return with the first
    // slide that completes. allowPlay also checks ended.
    allow = false;
    for (int i = 1; i <= total; ++i) {
        auto* t = tile(i);
        if (!t) continue;
        zx::TweenParams p;
        p.props = {{"y", t->y + diff}};
        p.time = kSlideSeconds;
        p.transition = "linear";
        p.onComplete = [this] { allowPlay(); };
        zx::Tweener::addTween(t, std::move(p));
    }
}

void LeftOrRightEngine::allowPlay() {
    if (ended) return;
    allow = true;
}

void LeftOrRightEngine::countdown() {
    // No second passes in practice or untimed play. From 5 seconds down, each tick plays a warning
    // sound, and reaching 0 ends the round.
    if (ended || practice() || untimed()) return;
    limit -= 1;
    games::showText(tf_limit, limit);
    if (auto* m = main(); m && limit <= 5) m->playSound(shell::secSound(), 1, 0);
    if (limit <= 0) showEnd();
}

// ------------------------------------------------------------- the end

void LeftOrRightEngine::exit() { showEnd(); }

void LeftOrRightEngine::showEnd() {
    // Guarded so the end runs only once, whichever of the clock, the lives, the exit button or the
    // homework target comes first.
    if (ended) return;
    ended = true;
    allow = false;
    // The clock is stopped, not only left without its handler: nothing of the
    // round may tick on after it.
    tm->removeEventListener(zx::TimerEvent::TIMER, this, &LeftOrRightEngine::countdown);
    tm->stop();
    for (int i = 1; i <= total; ++i)
        if (auto* t = tile(i)) zx::Tweener::removeTweens(t);
    auto* m = main();
    if (!m) return;
    // The shell takes the score, then goes to the menu in practice and to the game-over frame
    // otherwise.
    m->score = score;
    m->gotoAndStop(m->getRelax() == 1 ? "menu" : "over");
}

// ---------------------------------------------------------------- game 6

double GAME6_272::firstOperand() const { return std::ceil(minNumber + games::draw() * 8); }
// firstOperand spans minNumber to minNumber + 8, while this one goes up to maxNumber. For example,
// a draw of 0.5 with maxNumber 8 gives ceil(4) = 4.
double GAME6_272::secondOperand() const { return std::ceil(games::draw() * maxNumber); }

void GAME6_272::dealEquations(zx::MovieClip* trueHalf, zx::MovieClip* falseHalf, bool, bool firstOperator) {
    const std::string op = firstOperator ? " + " : " - ";
    // The true equation.
    double a = firstOperand();
    double b = secondOperand();
    if (!firstOperator) {
        // A true difference is never negative: draw again while a < b, a
        // bounded number of times, then take the pair the other way round.
        for (int tries = 0; a < b && tries < 50; ++tries) {
            a = firstOperand();
            b = secondOperand();
        }
        if (a < b) std::swap(a, b);
    }
    // For example, 9 - 4 shows the result 5. A difference drawn as 3 and 7 is redrawn, and if it
    // is still reversed after 50 tries it is swapped to 7 - 3.
    write(trueHalf, num(a) + op + num(b), firstOperator ? a + b : a - b);
    // The false one: the first operand raised, the result of the unraised.
    a = firstOperand();
    b = secondOperand();
    // The false equation is off by exactly k on the left: with a at 5, b at 3 and k at 2 it shows
    // 7 + 3 with the result 8.
    double k = games::drawAtLeastOne(3);
    write(falseHalf, num(a + k) + op + num(b), firstOperator ? a + b : a - b);
}

// Both ends of game 6's ranges move up by one per right answer. After 10 right answers the first
// operand is near 11 to 18 and the second goes up to 18.
void GAME6_272::ramp() {
    maxNumber += 1;
    minNumber += 1;
}

// --------------------------------------------------------------- game 19

void KopieGAME6_375::dealEquations(zx::MovieClip* trueHalf, zx::MovieClip* falseHalf, bool falseOnLeft,
                                   bool firstOperator) {
    // A factor or divisor of 0 would make "0 ÷ 0" or a false product that is
    // true after all, so those never draw 0.
    if (firstOperator) {
        // The false product multiplies x + k by y but shows x * y, so it is off by k times y,
        // which is at least 1.
        double x = std::ceil(games::draw() * maxNumber);
        double y = games::drawAtLeastOne(maxNumber);
        write(trueHalf, num(x) + " * " + num(y), x * y);
        x = std::ceil(games::draw() * maxNumber);
        y = games::drawAtLeastOne(maxNumber);
        double k = games::drawAtLeastOne(3);
        write(falseHalf, num(x + k) + " * " + num(y), x * y);
        return;
    }
    double q = std::ceil(games::draw() * maxNumber);
    double d = games::drawAtLeastOne(maxNumber);
    // A quotient is written from its answer as q * d ÷ d, so every division comes out whole. For
    // example, q at 3 and d at 4 show 12 ÷ 4 with 3.
    write(trueHalf, num(q * d) + " ÷ " + num(d), q);
    // For the false quotient, q is drawn from minNumber up to minNumber + 8 when the false half is
    // on the left, and up to maxNumber otherwise. Its shown result is q moved by a shuffled offset
    // of 1 to 3 either way, so it never matches.
    q = falseOnLeft ? std::ceil(minNumber + games::draw() * 8) : std::ceil(games::draw() * maxNumber);
    d = games::drawAtLeastOne(maxNumber);
    std::vector<double> offsets = {-3, -2, -1, 1, 2, 3};
    games::shuffle(offsets);
    write(falseHalf, num(q * d) + " ÷ " + num(d), q + offsets.front());
}

// maxNumber grows on every second right answer and stops at 10; starting from 4, it reaches 10
// after 12 right answers.
void KopieGAME6_375::ramp() {
    counting += 1;
    if (std::fmod(counting, 2) == 0) maxNumber += 1;
    if (maxNumber >= 10) maxNumber = 10;
}

// ------------------------------------------------------------- the cue

LeftRightCue::LeftRightCue() {
    // Frame script indexes are zero-based. Index 0 holds the clip at rest on frame 1, and indexes
    // 20 and 40 end the two cues and send the clip back to frame 1.
    addFrameScript(0, &LeftRightCue::frame1);
    addFrameScript(20, &LeftRightCue::frameEnd);
    addFrameScript(40, &LeftRightCue::frameEnd);
}

void LeftRightCue::frame1() { stop(); }
void LeftRightCue::frameEnd() { gotoAndStop(1); }

}  // namespace quiz
