/*
 * Runs PAIRS. frame1 resets the state and a one-second clock, and the start countdown clip calls
 * initVzorce for the first board. Each board stacks eight tiles: four formulas and four results,
 * each tagged with its value in res. checkRes takes two picks into n1 and n2 and compares their
 * values. A match scores and counts in done; a miss costs points and a life. checkEnd builds the
 * next, wider-ranged board after four matches, and showEnd, guarded by ended_, stops the clock and
 * hands the score to the shell.
 */
#include "games/board/small/pairs.h"

#include <algorithm>
#include <cmath>

#include "games/common/draws.h"
#include "games/common/hearts.h"
#include "platform/library.h"
#include "platform/runtime.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board::small {

namespace {
constexpr double kTileGap = 7;
constexpr double kPairPoints = 10;
constexpr double kWrongPoints = 5;
constexpr double kBoardPoints = 25;
// In practice the hearts are moved out of view rather than hidden.
constexpr double kOutOfSight = 10000;
constexpr double kTickFrom = 5;
}  // namespace

Symbol3g_FFFF_378::Symbol3g_FFFF_378() { addFrameScript(0, &Symbol3g_FFFF_378::frame1); }

double Symbol3g_FFFF_378::randomize() { return games::draw() > 0.5 ? 1 : -1; }

void Symbol3g_FFFF_378::frame1() {
    total = 8;
    vzorce.clear();
    done = 0;
    level = 1;
    maxNumber = 4;
    lives = 3;
    score = 0;
    n1 = n2 = chosen = nullptr;
    limit = 75;
    ended_ = false;
    tm = zx::Timer::create(1000, 0);
    tm->addEventListener(zx::TimerEvent::TIMER, this, &Symbol3g_FFFF_378::countdown);
    games::showText(findTf("tf_time"), limit);
    if (practiceRound(this)) {
        if (auto* f = findTf("tf_time")) f->setText("-");
        for (const char* h : {"h1", "h2", "h3"})
            if (auto* d = getChildByName(h)) d->x = kOutOfSight;
    }
    if (auto* b = findMc("btnExit")) b->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &Symbol3g_FFFF_378::showEnd);
}

void Symbol3g_FFFF_378::showScore() {
    if (auto* f = findTf("tf_score")) f->setText("SCORE: " + zx::numberToString(score));
}

void Symbol3g_FFFF_378::initVzorce() {
    if (ended_) return;
    // initVzorce runs again for every board, but only the first board starts the clock, which then
    // runs across the whole game.
    if (level == 1 && !practiceRound(this)) tm->start();
    vzorce.clear();
    done = 0;
    auto* holder = findMc("holder");
    if (!holder) return;
    auto& lib = zx::Runtime::current().library();
    // The largest drawn number grows with the level: 5 on level 1, 6 on level 2.
    auto range = maxNumber + level;
    std::vector<zx::MovieClip*> tiles;
    double y = 0;
    for (int i = 0; i < total; ++i) {
        auto t = lib.create("mcVzorec");
        t->x = 0;
        t->y = y;
        holder->addChild(t);
        y += t->height() + kTileGap;
        tiles.push_back(t.get());
    }
    for (int i = 0; i < 4; ++i) {
        double a = std::ceil(games::draw() * range);
        double b = std::ceil(games::draw() * range);
        // An operator of 0 would make a tile with no text and no value.
        double op = games::drawAtLeastOne(2);
        auto* tf = tiles[i]->findTf("tf");
        if (op == 1) {
            if (tf) tf->setText(zx::numberToString(a) + " + " + zx::numberToString(b) + " = ");
            tiles[i]->prop("res") = zx::Value(a + b);
            vzorce.push_back({a, b, 1});
        } else {
            // Subtraction puts the larger number first, so a result never goes below 0; a = 3 and
            // b = 5 show "5 - 3 = " with value 2.
            double hi = std::max(a, b), lo = std::min(a, b);
            if (tf) tf->setText(zx::numberToString(hi) + " - " + zx::numberToString(lo) + " = ");
            tiles[i]->prop("res") = zx::Value(hi - lo);
            vzorce.push_back({hi, lo, 2});
        }
        zx::sortWith(vzorce, [](const auto&, const auto&) { return randomize(); });
    }
    // The result tiles take their values from the shuffled list, so the fourth tile after the
    // formulas need not answer the fourth formula.
    for (int k = 0; k < 4; ++k) {
        const auto& v = vzorce[static_cast<size_t>(k)];
        std::string text = zx::numberToString(v[2] == 1 ? v[0] + v[1] : v[0] - v[1]);
        auto* t = tiles[static_cast<size_t>(4 + k)];
        if (auto* tf = t->findTf("tf")) tf->setText(text);
        // The value is read back from the text, so a result tile holds the same number it shows.
        t->prop("res") = zx::Value(zx::stringToNumber(text));
    }
    for (auto* t : tiles) {
        t->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &Symbol3g_FFFF_378::checkRes);
        t->mouseChildren = false;
    }
}

void Symbol3g_FFFF_378::checkRes(zx::Event& e) {
    if (ended_) return;
    auto* t = dynamic_cast<zx::MovieClip*>(e.target);
    if (!t) return;
    // Clicking the tile already picked drops the whole selection.
    if (t == chosen) {
        reset();
        return;
    }
    chosen = t;
    t->alpha = 0.3;
    if (!n1)
        n1 = t;
    else
        n2 = t;
    if (!n1 || !n2) return;
    // Any two tiles of equal value match, including two formulas or two results.
    if (n1->get("res").looseEquals(n2->get("res"))) {
        done += 1;
        score += kPairPoints;
        playEffect(this, shell::SuccessSound(), 1);
        showScore();
        for (auto* p : {n1, n2}) {
            p->gotoAndPlay(2);
            p->mouseEnabled = false;
        }
        reset();
        checkEnd();
        return;
    }
    score -= kWrongPoints;
    playEffect(this, shell::secSound(), 1);
    showScore();
    for (auto* p : {n1, n2}) {
        p->alpha = 1;
        if (auto* w = p->findMc("wrong")) w->gotoAndPlay(2);
    }
    // The heart named after the lives left is hidden before lives drops, e.g. "h3" at 3 lives.
    hideNumbered(this, "h", lives);
    if (!practiceRound(this)) {
        games::centreRow(this, "h", 1, 3);
        lives -= 1;
    }
    if (lives == 0)
        showEnd();
    else
        reset();
}

void Symbol3g_FFFF_378::reset() {
    for (auto* p : {n1, n2})
        if (p) p->alpha = 1;
    n1 = n2 = chosen = nullptr;
}

void Symbol3g_FFFF_378::checkEnd() {
    // A board is done after four matched pairs.
    if (done != 4 || ended_) return;
    if (auto* holder = findMc("holder"))
        while (holder->numChildren() > 0) holder->removeChildAt(0);
    level += 1;
    score += kBoardPoints;
    showScore();
    if (auto* f = findTf("tf_level")) f->setText("LEVEL " + zx::numberToString(level));
    initVzorce();
}

void Symbol3g_FFFF_378::countdown() {
    if (ended_ || practiceRound(this)) return;
    limit -= 1;
    games::showText(findTf("tf_time"), limit);
    // The last five seconds tick.
    if (limit <= kTickFrom) playEffect(this, shell::Tick(), 1);
    if (limit <= 0) showEnd();
}

void Symbol3g_FFFF_378::showEnd() {
    if (ended_) return;
    ended_ = true;
    stopTimer(tm, this, &Symbol3g_FFFF_378::countdown);
    auto* m = shellOf(this);
    zx::trace("score " + zx::numberToString(score));
    if (!m) return;
    if (practiceRound(this)) {
        m->gotoAndStop("menu");
        return;
    }
    m->score = score;
    m->gotoAndStop("over");
}

Symbol4g_FFFF_385::Symbol4g_FFFF_385()
    : StartCountdownClip({{1, shell::secSound(), 2, 0}, {15, shell::secSound(), 2, 0}, {30, shell::secSound(), 2, 0}},
                         45, {45, shell::Chalk(), 1, 0}) {}

// Runs on the countdown's last frame; the parent must be the game clip, or nothing starts.
void Symbol4g_FFFF_385::go() {
    if (auto* game = dynamic_cast<Symbol3g_FFFF_378*>(parent())) game->initVzorce();
}

}  // namespace board::small
