/*
 * Runs PLUS OR MINUS over three frames. frame1 resets the game once, frame2 builds one row, and
 * frame3 steps back so frame2 runs again for the next row. createVzorec fills the number clips
 * n1..n4 and sets a target made with a random plus or minus between each pair. The player cycles
 * the operator boxes o1..o4 with chooseOperand. checkResult then scores the row through operate
 * and correct or, once the row is solved, moves on. Four rows make a level, each level adds a
 * number, and exit, guarded by ended_, ends the game after twelve rows or the last life.
 */
#include "games/board/small/plus_minus.h"

#include <algorithm>
#include <cmath>

#include "games/common/draws.h"
#include "games/common/hearts.h"
#include "platform/runtime.h"
#include "platform/tweener.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board::small {

namespace {
constexpr double kShiftPerNumber = 56;  // keeps a longer row centred
constexpr int kRows = 12;
constexpr int kOutsideFrame = 4;  // the look of a box outside the row
// E.g. ("o", 3) gives "o3".
std::string numbered(const char* prefix, double k) { return prefix + zx::numberToString(k); }
}  // namespace

_G13_plusg13_plusminus_333::_G13_plusg13_plusminus_333() {
    addFrameScript(0, &_G13_plusg13_plusminus_333::frame1);
    addFrameScript(1, &_G13_plusg13_plusminus_333::frame2);
    addFrameScript(2, &_G13_plusg13_plusminus_333::frame3);
}

void _G13_plusg13_plusminus_333::frame1() {
    level = 1;
    count = 0;
    total = 2;
    score = 0;
    max = 15;
    lives = 3;
    currentLevel = 0;
    ended_ = false;
}

void _G13_plusg13_plusminus_333::frame2() {
    if (ended_) return;
    totalOperands = 4;
    soucet = 0;
    sum = 0;
    temp = 25;
    finished = false;
    tmLimit = 100;
    // Hearts lost on earlier rows are hidden again because the frame is rebuilt for every row.
    if (lives == 2) hideNumbered(this, "L", 3);
    if (lives == 1) {
        hideNumbered(this, "L", 3);
        hideNumbered(this, "L", 2);
    }
    games::centreRow(this, "L", 1, 3);
    tm = zx::Timer::create(1000, 100);
    tm->addEventListener(zx::TimerEvent::TIMER, this, &_G13_plusg13_plusminus_333::countdown);
    tm->start();
    // The level banner plays only on the very first row; later rows hide the info prompt instead.
    if (count == 0 && level == 1) {
        if (auto* b = findMc("mcLevel")) b->gotoAndPlay(2);
    } else if (auto* i = findMc("info")) {
        i->visible = false;
    }
    createVzorec();
    // The check button's alpha doubles as its enabled flag: 0.5 until an operator is set, 1 after.
    if (auto* c = findMc("btnCheck")) c->alpha = 0.5;
    stop();
    wireButton(findMc("btnExit"), this, &_G13_plusg13_plusminus_333::exit);
    games::showText(findTf("tf_score"), score);
    if (auto* c = findMc("btnCheck")) c->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &_G13_plusg13_plusminus_333::checkResult);
    const bool practice = practiceRound(this);
    if (practice) {
        for (const char* n : {"tf_limit", "L1", "L2", "L3"})
            if (auto* d = getChildByName(n)) d->visible = false;
    } else if (auto* f = findTf("tf_limit")) {
        // The clock writes itself only from its first tick; it starts full.
        f->setText("+" + zx::numberToString(tmLimit));
    }
}

void _G13_plusg13_plusminus_333::frame3() { prevFrame(); }

// Draws a whole number from a to b: a = 1, b = 15 and a draw of 0.5 give floor(7.5) + 1 = 8.
double _G13_plusg13_plusminus_333::generujNahodneCislo(double a, double b) {
    return std::floor(games::draw() * (b - a + 1)) + a;
}

void _G13_plusg13_plusminus_333::createVzorec() {
    playEffect(this, shell::Chalk(), 1);
    // After four rows the level rises and the row gains one more number, so the three levels use
    // 2, 3 and 4 numbers.
    if (count == 4) {
        level += 1;
        count = 0;
        if (auto* b = findMc("mcLevel")) b->gotoAndPlay(2);
        total += 1;
    }
    count += 1;
    currentLevel += 1;
    if (auto* f = findTf("tf_level")) f->setText(zx::numberToString(currentLevel) + "/12");
    std::vector<double> numbers;
    for (double k = 1; k <= totalOperands; ++k) {
        auto* n = findMc(numbered("n", k));
        auto* o = findMc(numbered("o", k));
        // Box o_k sits after number k and applies its sign to number k + 1.
        if (k <= total) {
            double v = generujNahodneCislo(1, max);
            numbers.push_back(v);
            if (n) games::showText(n->findTf("tf_n"), v);
            if (o) {
                wireButton(o, this, &_G13_plusg13_plusminus_333::chooseOperand);
                o->prop("num") = zx::Value(k);
            }
            // Each number beyond two shifts the clips left by 56, e.g. 112 with four numbers.
            if (total > 2) {
                for (auto* d : {static_cast<zx::DisplayObject*>(n), static_cast<zx::DisplayObject*>(o)})
                    if (d) d->x -= (total - 2) * kShiftPerNumber;
            }
        } else {
            if (auto* f = n ? n->findTf("tf_n") : nullptr) f->setText("");
            // At the first unused slot, the box before it would point past the last number, so
            // that box is hidden.
            if (auto* before = findMc(numbered("o", k - 1))) {
                before->visible = false;
                before->gotoAndStop(kOutsideFrame);
            }
        }
    }
    // The target starts at the first number and adds or subtracts each next one at random; e.g. 7,
    // 3, 5 with plus then minus gives 5. It may be 0 or negative.
    sum = numbers.empty() ? 0 : numbers[0];
    for (size_t i = 1; i < numbers.size(); ++i)
        sum += generujNahodneCislo(1, 2) == 1 ? numbers[i] : -numbers[i];
    if (auto* r = findMc("mcRes"))
        if (auto* f = r->findTf("tf_res")) f->setText("= " + zx::numberToString(sum));
}

void _G13_plusg13_plusminus_333::chooseOperand(zx::Event& e) {
    if (ended_) return;
    if (auto* i = findMc("info"); i && i->visible) i->visible = false;
    auto* pressed = e.target;
    if (!pressed) return;
    auto* box = findMc(numbered("o", pressed->get("num").toNumber()));
    if (!box) return;
    // Boxes cycle through frame 2 up to the second-to-last frame and never back to blank frame 1;
    // operate reads frame 2 as plus and frame 3 as minus.
    if (box->currentFrame() == box->totalFrames() - 1)
        box->gotoAndStop(2);
    else
        box->nextFrame();
    bool allBlank = true;
    // Checks boxes o1 to o6; any box that is set enables the check button.
    for (int k = 1; k <= 6; ++k)
        if (auto* o = findMc(numbered("o", k)); o && o->currentFrame() != 1) allBlank = false;
    if (!allBlank)
        if (auto* c = findMc("btnCheck")) c->alpha = 1;
    playEffect(this, shell::Chalk(), 1);
}

void _G13_plusg13_plusminus_333::checkResult() {
    if (ended_) return;
    auto* c = findMc("btnCheck");
    if (!c || c->alpha != 1) return;
    // A solved row turns the button into next, and after row twelve it ends the game.
    if (finished) {
        if (currentLevel == kRows)
            exit();
        else
            showNext();
        return;
    }
    operate();
}

double _G13_plusg13_plusminus_333::numberAt(double k) const {
    auto* n = findMc(numbered("n", k));
    auto* f = n ? n->findTf("tf_n") : nullptr;
    if (!f) return 0;
    double v = zx::stringToNumber(f->text());
    // A blank number text reads as NaN and counts as 0.
    return std::isnan(v) ? 0 : v;
}

void _G13_plusg13_plusminus_333::operate() {
    soucet = numberAt(1);
    // Walks the boxes left to right with no precedence, so 7 + 3 - 5 is evaluated as (7 + 3) - 5;
    // a box left blank adds nothing.
    for (double k = 1; k <= total; ++k) {
        auto* o = findMc(numbered("o", k));
        if (!o) continue;
        if (o->currentFrame() == 2) {
            soucet += numberAt(k + 1);
            zx::trace("plus");
        } else if (o->currentFrame() == 3) {
            soucet -= numberAt(k + 1);
            zx::trace("minus");
        }
    }
    if (soucet != sum) {
        playEffect(this, shell::WrongSound(), 1);
        hideNumbered(this, "L", lives);
        games::centreRow(this, "L", 1, 3);
        // Practice shows the wrong answer but keeps the lives, and the score never drops below 0.
        if (!practiceRound(this)) lives -= 1;
        score = std::max(0.0, score - 5);
        games::showText(findTf("tf_score"), score);
        if (lives == 0) {
            exit();
            return;
        }
        if (auto* t = findMc("mcTick")) t->gotoAndPlay(2);
        return;
    }
    correct();
}

void _G13_plusg13_plusminus_333::correct() {
    if (practiceRound(this)) {
        tmLimit = 10;
        temp = 10;
    }
    // The reward is the seconds left on the row clock plus temp, e.g. 80 + 25 = 105; practice
    // fixes both at 10.
    score += tmLimit;
    playEffect(this, shell::CorrectSound(), 1);
    stopTimer(tm, this, &_G13_plusg13_plusminus_333::countdown);
    if (auto* t = findMc("mcTick")) t->gotoAndPlay("right");
    score += temp;
    zx::Tweener::removeAllTweens();
    games::showText(findTf("tf_score"), score);
    // Operator listeners are removed so the solved row cannot be changed.
    for (int k = 1; k <= 4; ++k)
        if (auto* o = findMc(numbered("o", k)))
            o->removeEventListener(zx::MouseEvent::MOUSE_DOWN, this, &_G13_plusg13_plusminus_333::chooseOperand);
    if (auto* r = findMc("mcRes")) r->gotoAndPlay(2);
    auto* info = findMc("btnCheck") ? findMc("btnCheck")->findTf("tf_info") : nullptr;
    if (info) info->setText("NEXT ROUND");
    finished = true;
    zx::trace("level " + zx::numberToString(level) + " row " + zx::numberToString(count));
    // Level 3, row 4 is the twelfth and last row.
    if (level == 3 && count == 4) {
        zx::trace("last row");
        if (info) info->setText("SUBMIT SCORE");
    }
}

void _G13_plusg13_plusminus_333::countdown() {
    // The row clock only lowers the reward; it never ends the game when it runs out.
    if (ended_ || practiceRound(this)) return;
    tmLimit -= 1;
    if (auto* f = findTf("tf_limit")) f->setText("+" + zx::numberToString(tmLimit));
}

void _G13_plusg13_plusminus_333::showNext() {
    removeListeners();
    gotoAndStop("restart");
}

void _G13_plusg13_plusminus_333::removeListeners() {
    zx::Tweener::removeAllTweens();
    stopTimer(tm, this, &_G13_plusg13_plusminus_333::countdown);
}

void _G13_plusg13_plusminus_333::exit() {
    // The flag stops a repeat call, such as the exit button after the last life, from sending the
    // shell twice.
    if (ended_) return;
    ended_ = true;
    removeListeners();
    auto* m = shellOf(this);
    if (!m) return;
    m->score = score;
    m->gotoAndStop(practiceRound(this) ? "menu" : "over");
}

}  // namespace board::small
