/*
 * Runs a ten-round marking quiz whose statements come from the subclasses, and keeps score, round
 * and lives on the shell. Each round, frame1 reads fresh children and deals four statements that
 * stay hidden behind the start cue; the cue clip then calls startLimit, which shows them and
 * starts the round clock. Presses toggle marks through checkMe until goCheck, from the CHECK
 * button or from the clock reaching 0, freezes them and lets tmCheck call checkRes once per
 * statement. After the fourth, a bonus drain or the practice path reaches enableNext. goNext then
 * either ends the game or moves to the next round by way of the next frame.
 */
#include "games/quiz/mathtest/math_test_game.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "games/common/draws.h"
#include "games/common/hearts.h"
#include "platform/runtime.h"
#include "platform/value.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace quiz {

namespace {

// Seconds per round; the round's timer fires once per second, this many times.
constexpr double kRoundLimit = 59;
constexpr double kRounds = 10;
constexpr double kRightPoints = 25;
constexpr double kWrongPoints = 5;
// Each life left after round 10 is worth this much; three lives add 750.
constexpr double kLifePoints = 250;
// The info display's frames.
constexpr int kInfoPlay = 1, kInfoBonus = 2, kInfoNext = 3, kInfoNoLives = 4, kInfoLast = 5, kInfoCue = 6;

std::string num(double v) { return zx::numberToString(v); }

// Stopped, not only left without its handler: a stopped game keeps nothing
// ticking.
void stopTimer(const std::shared_ptr<zx::Timer>& t) {
    // Accepts an empty pointer, since a timer such as tmBonus may not have been created yet in
    // this round.
    if (!t) return;
    t->stop();
    t->removeAllListeners();
}

}  // namespace

MathTestEngine::MathTestEngine() {
    addFrameScript(0, &MathTestEngine::frame1);
    addFrameScript(1, &MathTestEngine::frame2);
}

shell::MainTimeline* MathTestEngine::main() const { return shell::mainOf(this); }

bool MathTestEngine::practice() const {
    auto* m = main();
    return m && m->getRelax() == 1;
}

bool MathTestEngine::untimed() const {
    auto* m = main();
    return m && m->timeLimitedHomework.looseEquals(zx::Value(2));
}

double MathTestEngine::shellScore() const {
    auto* m = main();
    return m ? m->score : 0;
}

void MathTestEngine::setShellScore(double v) {
    if (auto* m = main()) m->score = v;
    games::showText(tf_score, v);
}

double MathTestEngine::shellLives() const {
    auto* m = main();
    return m ? m->lives.toNumber() : 0;
}

void MathTestEngine::hideLife(double lives) {
    if (auto* icon = mcLives->getChildByName("l" + num(lives))) icon->visible = false;
    games::centreRow(mcLives, "l", 0, 2);
}

// Ignores both arguments and returns a fresh games::randomSort() value on each call.
double MathTestEngine::randomSort(double, double) { return games::randomSort(); }

zx::MovieClip* MathTestEngine::statementClip(double i) const {
    return dynamic_cast<zx::MovieClip*>(getChildByName("b" + num(i)));
}

void MathTestEngine::stopTimers() {
    stopTimer(tmLimit);
    stopTimer(tmBonus);
    stopTimer(tmCheck);
    stopTimer(tmLivesBonus);
    stopTimer(tmHomework);
}

// ---------------------------------------------------------- a round's set-up

void MathTestEngine::frame1() {
    // Nothing of the round before may act on this one.
    stopTimers();
    // waiting_ starts false, so goNext ignores presses until enableNext allows them.
    waiting_ = false;
    btnCheck = mc("btnCheck");
    btnExit = mc("btnExit");
    info = mc("info");
    mcLives = mc("mcLives");
    tf_limit = tf("tf_limit");
    tf_round = tf("tf_round");
    tf_score = tf("tf_score");
    tf_extralives = tf("tf_extralives");
    // After the end the clip only stops; no listener or timer of a new round is set up.
    if (ended) {
        stop();
        return;
    }

    minNumber = 0;
    total = 4;
    // With 59 seconds, tmLimit fires 59 times and countdown4 reaches 0 on the last tick. An
    // untimed round gets a repeat count of 0, which never stops, but countdown4 returns at once in
    // untimed play.
    limit = untimed() ? 0 : kRoundLimit;
    checkNum = 1;
    tmLimit = zx::Timer::create(1000, static_cast<int>(limit));
    mistake = false;

    auto* m = main();
    // The round is shown as, e.g., 3/10, with 1 used when there is no shell.
    tf_round->setText((m ? m->round.toString() : std::string("1")) + "/" + num(kRounds));
    if (untimed())
        tf_limit->setText("00");
    else
        games::showText(tf_limit, limit);
    games::showText(tf_score, shellScore());
    // A round that starts on the last life shows l0 on frame 2, as checkRes does when the loss
    // happens.
    if (shellLives() == 1) mcLives->mc("l0")->gotoAndStop(2);
    tf_extralives->setText("");

    btnCheck->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &MathTestEngine::goCheck);
    btnCheck->buttonMode = true;
    btnCheck->mouseChildren = false;
    initGame();
    stop();
    btnExit->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &MathTestEngine::endGame4);
    btnExit->buttonMode = true;

    // Practice shows a fixed 00 and hides the lives.
    if (practice()) {
        tf_limit->setText("00");
        mcLives->visible = false;
    }
}

void MathTestEngine::frame2() { gotoAndStop("game"); }

void MathTestEngine::initGame() {
    double lives = shellLives();
    for (double i : {1.0, 2.0})
        if (auto* icon = mcLives->getChildByName("l" + num(i))) icon->visible = i < lives;
    games::centreRow(mcLives, "l", 0, 2);
    for (double i = 1; i <= total; ++i) {
        auto* b = statementClip(i);
        if (!b) continue;
        // Statements stay hidden until startLimit, and their bonus marks stay hidden until
        // checkRes.
        b->visible = false;
        b->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &MathTestEngine::checkMe);
        b->buttonMode = true;
        b->mouseChildren = false;
        b->mc("bonus")->visible = false;
    }
    setWord4();
    // startLimit and goCheck both test for the cue frame, so neither the clock nor CHECK works
    // until the cue clip calls startLimit.
    info->gotoAndStop(kInfoCue);
}

void MathTestEngine::startLimit() {
    // Runs once per round, because the cue test fails after info leaves kInfoCue.
    if (ended || !tmLimit || info->currentFrame() != kInfoCue) return;
    tmLimit->addEventListener(zx::TimerEvent::TIMER, this, &MathTestEngine::countdown4);
    tmLimit->start();
    info->gotoAndStop(kInfoPlay);
    for (double i = 1; i <= total; ++i)
        if (auto* b = statementClip(i)) b->visible = true;
}

void MathTestEngine::setWord4() {
    // Called once per round after frame1 resets it to 0, so minNumber is 1 for each round's
    // statements.
    minNumber += 1;
    for (double i = 1; i <= total; ++i) {
        auto* b = statementClip(i);
        if (!b) continue;
        // Each statement is true on a coin flip. A false one shows the result moved by a shuffled
        // offset from -3 to 3 that is never 0, e.g. 7 + 5 = 10.
        bool isTrue = std::floor(games::draw() * 2) == 1;
        std::string text;
        double result = 0;
        statement(text, result);
        double shown = result;
        if (isTrue) {
            b->prop("correct") = zx::Value(1);
        } else {
            std::vector<double> offsets = {-3, -2, -1, 1, 2, 3};
            games::shuffle(offsets);
            b->prop("correct") = zx::Value(0);
            shown = result + offsets.front();
        }
        b->tf("tf_word")->setText(text + num(shown));
    }
}

// --------------------------------------------------------------- marking

void MathTestEngine::checkMe(zx::Event& e) {
    if (ended) return;
    auto* b = dynamic_cast<zx::MovieClip*>(e.currentTarget);
    if (!b) return;
    if (auto* m = main()) m->playSound(shell::clickSound(), 1, 0);
    auto* check = b->mc("check");
    // The check clip flips between frame 1 and frame 2; checkRes reads frame 2 as marked true.
    check->gotoAndStop(check->currentFrame() == 1 ? 2 : 1);
}

void MathTestEngine::countdown4() {
    if (ended || practice() || untimed()) return;
    limit -= 1;
    games::showText(tf_limit, limit);
    // When the seconds run out, CHECK is pressed on the player's behalf.
    if (limit <= 0) goCheck();
}

// --------------------------------------------------------------- judging

void MathTestEngine::goCheck() {
    // Alpha 1 means CHECK is open. It drops to 0.6 here, so a second press or the clock's last
    // tick is ignored, and nothing is checked while the cue still shows.
    if (ended || btnCheck->alpha != 1 || info->currentFrame() == kInfoCue) return;
    btnCheck->alpha = 0.6;
    btnCheck->tf("tf_info")->setText("CHECKING");
    for (double i = 1; i <= total; ++i) {
        if (auto* b = statementClip(i)) {
            // Marks are frozen: the statements lose their press listener until the next round's
            // fresh children replace them.
            b->removeEventListener(zx::MouseEvent::MOUSE_DOWN, this, &MathTestEngine::checkMe);
            b->buttonMode = false;
        }
    }
    // The clock stops but keeps limit, which the bonus drain then pays out.
    if (tmLimit) tmLimit->stop();
    // Four ticks 250 ms apart, one for each statement in order from b1 to b4.
    tmCheck = zx::Timer::create(250, static_cast<int>(total));
    tmCheck->addEventListener(zx::TimerEvent::TIMER, this, &MathTestEngine::checkRes);
    tmCheck->start();
    // CHECK stays without a listener until enableNext gives it goNext.
    btnCheck->removeEventListener(zx::MouseEvent::MOUSE_DOWN, this, &MathTestEngine::goCheck);
}

void MathTestEngine::checkRes() {
    if (ended) return;
    auto* m = main();
    if (auto* b = statementClip(checkNum)) {
        bool marked = b->mc("check")->currentFrame() == 2;
        bool isTrue = b->get("correct").toNumber() == 1;
        auto* bonus = b->mc("bonus");
        // A statement is right when its mark equals its truth, so leaving a false one unmarked
        // also earns 25. A wrong one costs 5, never going below 0, and shows bonus frame 2.
        if (marked == isTrue) {
            bonus->visible = true;
            if (m) m->playSound(shell::CorrectSound(), 1, 0);
            setShellScore(shellScore() + kRightPoints);
        } else {
            if (m) m->playSound(shell::wrong(), 0.5, 0);
            mistake = true;
            setShellScore(std::max(0.0, shellScore() - kWrongPoints));
            bonus->visible = true;
            bonus->gotoAndStop(2);
        }
    }
    checkNum += 1;
    // Only after the fourth judgement, when checkNum reaches 5, does the round's end run.
    if (checkNum != total + 1) return;

    if (practice()) {
        enableNext();
        if (!ended) tf_limit->setText("00");
        return;
    }
    // A drain with no second left still runs one tick, which pays its
    // single point; a repeat count of 0 would never stop.
    tmBonus = zx::Timer::create(5, std::max(1, static_cast<int>(limit)));
    tmBonus->addEventListener(zx::TimerEvent::TIMER, this, &MathTestEngine::addBonus);
    tmBonus->start();
    // For example, 12 seconds left with no mistake add 12 points over 12 ticks of 5 ms. After a
    // mistake the drain still runs but pays nothing, and one life goes: 3 to 2 hides l2.
    if (mistake) {
        double lives = shellLives() - 1;
        if (m) m->lives = zx::Value(lives);
        hideLife(lives);
        if (lives == 1) mcLives->mc("l0")->gotoAndStop(2);
    } else {
        btnCheck->tf("tf_info")->setText("ADDING BONUS");
        info->gotoAndStop(kInfoBonus);
    }
}

void MathTestEngine::addBonus() {
    if (ended) return;
    // Each tick moves one second into the score unless the round had a mistake; at 0 the drain
    // stops itself and opens the button.
    if (!mistake) setShellScore(shellScore() + 1);
    limit -= 1;
    games::showText(tf_limit, limit);
    if (limit <= 0) {
        stopTimer(tmBonus);
        enableNext();
        if (!ended) tf_limit->setText("00");
    }
}

// ---------------------------------------------------------- between rounds

void MathTestEngine::enableNext() {
    if (ended) return;
    auto* m = main();
    auto* label = btnCheck->tf("tf_info");
    info->gotoAndStop(kInfoNext);
    label->setText("NEXT");
    // With no lives left the button reads SUBMIT SCORE, and goNext then ends the game.
    if (shellLives() <= 0) {
        info->gotoAndStop(kInfoNoLives);
        label->setText("SUBMIT SCORE");
    } else if (m && m->round.toNumber() >= kRounds) {
        info->gotoAndStop(kInfoLast);
        label->setText("SUBMIT SCORE");
        // A practice game is left by the exit button.
        if (practice()) return;
        // One tick per life, 150 ms apart, each taking a life for 250 points. Three lives finish
        // at 450 ms, before the 500 ms homework test below.
        tmLivesBonus = zx::Timer::create(150, static_cast<int>(shellLives()));
        tmLivesBonus->addEventListener(zx::TimerEvent::TIMER, this, &MathTestEngine::addLivesBonus);
        tmLivesBonus->start();
    }
    btnCheck->alpha = 1;
    btnCheck->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &MathTestEngine::goNext);
    waiting_ = true;
    // A reached target ends the game at once. Otherwise the target is tested again after 500 ms,
    // by which time a lives bonus may have raised the score.
    if (homeworkReached()) {
        endGame4();
        return;
    }
    tmHomework = zx::Timer::create(500, 1);
    tmHomework->addEventListener(zx::TimerEvent::TIMER, this, &MathTestEngine::checkHomework);
    tmHomework->start();
}

void MathTestEngine::addLivesBonus() {
    // Stops paying at 0 lives, which also ends the loop in goNext.
    if (ended || shellLives() <= 0) return;
    double lives = shellLives() - 1;
    if (auto* m = main()) m->lives = zx::Value(lives);
    hideLife(lives);
    setShellScore(shellScore() + kLifePoints);
}

bool MathTestEngine::homeworkReached() {
    auto* m = main();
    // Sets homeFinished whenever the homework target is met; goNext calls this for that effect
    // before ending.
    if (!m || !m->getHomework() || !(m->score >= m->getTargetScore())) return false;
    m->homeFinished = true;
    return true;
}

void MathTestEngine::checkHomework() {
    if (ended) return;
    if (homeworkReached()) endGame4();
}

void MathTestEngine::goNext() {
    // waiting_ makes a press count only once; only enableNext sets it.
    if (ended || !waiting_) return;
    waiting_ = false;
    btnCheck->removeEventListener(zx::MouseEvent::MOUSE_DOWN, this, &MathTestEngine::goNext);
    auto* m = main();
    if (!m) return;
    m->playSound(shell::clickSound(), 1, 0);
    if (shellLives() <= 0) {
        endGame4();
        return;
    }
    if (m->round.toNumber() >= kRounds) {
        // The last round always ends the game, also while the lives bonus is
        // still being paid: what is left of it is paid at once, so the score
        // does not depend on how fast the button is pressed.
        stopTimer(tmLivesBonus);
        while (shellLives() > 0) addLivesBonus();
        homeworkReached();
        endGame4();
        return;
    }
    // The round number moves on the shell. The next frame holds no children and its script returns
    // to game, where frame1 builds the round anew.
    m->round = zx::Value(m->round.toNumber() + 1);
    gotoAndStop("next");
}

// ------------------------------------------------------------------ the end

void MathTestEngine::endGame4() {
    if (ended) return;
    ended = true;
    waiting_ = false;
    // A game left during the cue resets the cue's scaler clip to frame 1.
    if (info && info->currentFrame() == kInfoCue)
        if (auto* scaler = info->mc("scaler")) scaler->gotoAndStop(1);
    stopTimers();
    auto* m = main();
    if (!m) return;
    // Practice returns to the menu and other play goes to the game-over frame; score and lives are
    // already on the shell.
    m->gotoAndStop(practice() ? "menu" : "over");
}

// ------------------------------------------------------------- statements

void game12_292::statement(std::string& text, double& result) {
    // Without a shell the round counts as 1.
    double round = 1;
    if (auto* m = shell::mainOf(this)) round = m->round.toNumber();
    double x = minNumber + std::ceil(games::draw() * 9);
    // y widens with the round: in round 3, with minNumber at 1, it goes up to 1 + ceil of just
    // under 11, i.e. 12.
    double y = minNumber + std::ceil(games::draw() * (round + 8));
    if (std::floor(games::draw() * 2) == 0) {
        text = num(x) + " + " + num(y) + " = ";
        result = x + y;
    } else {
        // A difference puts the larger number first, so its result is never negative.
        text = num(std::max(x, y)) + " - " + num(std::min(x, y)) + " = ";
        result = std::abs(x - y);
    }
}

void g18new_374::statement(std::string& text, double& result) {
    // Factors of 0 would give "0 ÷ 0"; they never draw 0.
    double c = games::drawAtLeastOne(10);
    double l = games::drawAtLeastOne(10);
    double oper = std::floor(games::draw() * 2);
    zx::trace(">>>>>>>>oper:" + num(oper));
    if (oper == 0) {
        zx::trace(">>>>>>>>" + num(c) + " " + num(l));
        text = num(c) + " * " + num(l) + " = ";
        result = c * l;
    } else {
        // A quotient is written from its answer as c * l ÷ l, so it always comes out whole. For
        // example, c at 6 and l at 4 show 24 ÷ 4 with 6.
        text = num(c * l) + " ÷ " + num(l) + " = ";
        result = c;
    }
}

// -------------------------------------------------------------- small clips

Symbol16copy2_304::Symbol16copy2_304() { addFrameScript(60, &Symbol16copy2_304::frame61); }

void Symbol16copy2_304::frame61() {
    stop();
    // FLOOD's clip carries the same instance name, so only a MATH TEST clip is
    // started.
    auto* m = shell::mainOf(this);
    // Without a shell, or without a MathTestEngine named g12, the cue only stops.
    if (!m) return;
    if (auto* game = dynamic_cast<MathTestEngine*>(m->getChildByName("g12"))) game->startLimit();
}

// Clips derived from this rest on frame 1 through a frame script at index 0.
StillClip::StillClip() { addFrameScript(0, &StillClip::frame1); }
void StillClip::frame1() { stop(); }

}  // namespace quiz
