/*
 * Runs MATH BREAK. frame1 lays out a 9 x 9 map with an open border and a tile in each of the inner
 * 7 x 7 cells. buildMap then creates the tiles, and generateNumber picks a target. Only tiles with
 * an open neighbour are shown, so the wall is broken from the outside in. clickTile builds the
 * chain in retez and keeps its running sum in soucet. When two or more tiles reach the target,
 * submit removes them and opens their cells, and disable reveals the tiles they exposed. A
 * one-second timer counts the chain reward down, and showEnd, guarded by ended_, hands the score
 * to the shell.
 */
#include "games/board/small/math_break.h"

#include <algorithm>
#include <cmath>

#include "games/common/draws.h"
#include "platform/library.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "platform/tweener.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board::small {

namespace {
constexpr double kFadeSeconds = 0.2;
constexpr double kWallFadeSeconds = 0.5;
constexpr double kBonusPerTile = 10;
// Replaces the clock reward in practice rounds, where the clock never counts down.
constexpr double kPracticeReward = 10;
constexpr uint32_t kPickedPoint = 0x333333;

// Joins column then row with no separator, e.g. posX 3 and posY 5 give "t_35"; names stay unique
// because both values stay within 1..7.
std::string tileName(double posX, double posY) {
    return "t_" + zx::numberToString(posX) + zx::numberToString(posY);
}

void fadeIn(zx::DisplayObject* d, double seconds) {
    zx::TweenParams p;
    p.props = {{"alpha", 1}};
    p.time = seconds;
    p.transition = "linear";
    zx::Tweener::addTween(d, std::move(p));
}

// A tile without the named child is left as it is.
void showFrame(zx::MovieClip* tile, const char* child, double frame) {
    if (auto* c = tile->findMc(child)) c->gotoAndStop(static_cast<int>(frame));
}
}  // namespace

g144_354::g144_354() { addFrameScript(0, &g144_354::frame1); }

void g144_354::frame1() {
    retez.clear();
    map.clear();
    all.clear();
    score = 0;
    spacer = 0;
    soucet = 0;
    number = 0;
    size = 9;
    high = 9;
    limit = 30;
    maxlimit = 30;
    bonus = true;
    ended_ = false;
    // Border cells (index 0 or 8) start at 0, so every tile of the outer ring has an open
    // neighbour; inner cells start at 1.
    for (int i = 0; i < size; ++i) {
        map.emplace_back();
        for (int j = 0; j < high; ++j) map.back().push_back(i == 0 || j == 0 || i == size - 1 || j == high - 1 ? 0 : 1);
    }
    tm = zx::Timer::create(1000, 0);
    tm->addEventListener(zx::TimerEvent::TIMER, this, &g144_354::countdown);
    // What the score and the clock read until the first chain and tick.
    games::showText(findTf("tf_score"), score);
    if (auto* f = findTf("tf_limit")) f->setText("+" + zx::numberToString(limit));
    buildMap();
    // generateNumber inside buildMap may already have ended the game if fewer than two tiles are
    // on show; the input listeners and the timer are then never started.
    if (ended_) return;
    if (auto* b = findMc("bcc")) b->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &g144_354::erase);
    if (auto* b = findMc("btnExit")) {
        b->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &g144_354::showEnd);
        b->buttonMode = true;
    }
    initGame();
    if (practiceRound(this))
        if (auto* f = findTf("tf_limit")) f->visible = false;
}

void g144_354::buildMap() {
    auto* h = holder();
    if (!h) return;
    h->alpha = 0;
    auto& lib = zx::Runtime::current().library();
    // u is the row and A the column, both 1..7, which matches map[posY][posX] and the name built
    // from (posX, posY).
    for (double u = 1; u <= 7; ++u) {
        for (double A = 1; A <= 7; ++A) {
            auto t = lib.create("TileBreak");
            h->addChild(t);
            t->x = u * (t->height() + spacer);
            t->y = A * (t->height() + spacer);
            t->prop("posY") = zx::Value(u);
            t->prop("posX") = zx::Value(A);
            // A draw of 0.35 gives ceil(3.15) + 1 = 5.
            double n = std::ceil(games::draw() * 9) + 1;
            t->prop("number") = zx::Value(n);
            games::showText(t->findTf("tf_letter"), n);
            wireButton(t.get(), this, &g144_354::clickTile);
            t->name = tileName(A, u);
            t->prop("removed") = zx::Value(false);
            // A colour of 0 would leave the tile without a colour to match.
            double f = games::drawAtLeastOne(4);
            t->prop("f") = zx::Value(f);
            showFrame(t.get(), "bc", f);
            showFrame(t.get(), "carka", 1);
            all.push_back(t);
        }
    }
    // Runs before the first target so that generateNumber counts only the outer ring that disable
    // makes visible.
    disable();
    fadeIn(h, kWallFadeSeconds);
    generateNumber();
}

void g144_354::disable() {
    auto* h = holder();
    if (!h) return;
    for (int i = 1; i <= 7; ++i) {
        for (int j = 1; j <= 7; ++j) {
            if (map[i][j] == 0) continue;
            auto* t = h->findMc(tileName(j, i));
            if (!t) continue;
            // A tile shows once any of its four neighbours is open, and the border of zeros keeps
            // i ± 1 and j ± 1 inside the map. The tile at row 1 always shows because map[0][j] is
            // 0, while row 4, column 4 stays hidden until a neighbour is broken.
            if (map[i - 1][j] == 0 || map[i + 1][j] == 0 || map[i][j - 1] == 0 || map[i][j + 1] == 0) {
                t->visible = true;
                fadeIn(t, kFadeSeconds);
            } else {
                t->alpha = 0;
                t->visible = false;
                showFrame(t, "carka", 1);
            }
        }
    }
}

void g144_354::generateNumber() {
    // Tiles that the last move opened are still fading in; they count, so
    // the game never ends while tiles that could make a target are on show.
    std::vector<std::shared_ptr<zx::MovieClip>> candidates;
    for (const auto& t : all)
        if (!t->get("removed").toBoolean() && t->visible) candidates.push_back(t);
    zx::trace("candidates " + std::to_string(candidates.size()));
    if (candidates.size() < 2) {
        showEnd();
        return;
    }
    games::shuffle(candidates);
    // The target is the sum of two visible tiles, so a two-tile chain can always reach it; e.g.
    // tiles showing 4 and 7 give 11.
    number = candidates[0]->get("number").toNumber() + candidates[1]->get("number").toNumber();
    games::showText(findTf("tf_number"), number);
}

void g144_354::clickTile(zx::Event& e) {
    if (ended_) return;
    auto* t = dynamic_cast<zx::MovieClip*>(e.target);
    if (!t || t->name.find("t_") == std::string::npos) {
        erase();
        return;
    }
    const double f = t->get("f").toNumber();
    // The first tile of a chain sets the colour that later picks are compared against.
    if (soucet == 0)
        color = f;
    else
        bonus = f == color;
    // Tiles still fading in cannot be picked.
    if (t->alpha != 1) return;
    const double n = t->get("number").toNumber();
    auto* mark = t->findMc("carka");
    // Frame 2 of the mark means the tile is already in the chain; a second click takes it out and
    // subtracts its number.
    if (mark && mark->currentFrame() == 2) {
        mark->gotoAndStop(1);
        t->prop("chosen") = zx::Value(false);
        showFrame(t, "bc", f);
        retez.erase(std::remove_if(retez.begin(), retez.end(), [t](const auto& p) { return p.get() == t; }), retez.end());
        soucet -= n;
        return;
    }
    const double before = soucet;
    t->prop("chosen") = zx::Value(true);
    soucet += n;
    playEffect(this, shell::clickSound(), 1);
    if (mark) mark->gotoAndStop(2);
    if (auto* p = t->findTf("tf_point")) p->setTextColor(kPickedPoint);
    retez.push_back(std::static_pointer_cast<zx::MovieClip>(t->shared_from_this()));
    // A chain needs at least two tiles and an exact sum; an overshoot stays picked until erase
    // runs or tiles are deselected.
    if (before == 0 || soucet != number) return;

    if (bonus) {
        auto& lib = zx::Runtime::current().library();
        for (const auto& c : retez) {
            auto pop = lib.create("bonusScoreBreak");
            pop->x = c->x;
            pop->y = c->y;
            if (auto* h = holder()) h->addChild(pop);
        }
        bonus = true;
        score += kBonusPerTile * static_cast<double>(retez.size());
    }
    zx::SoundMixer::stopAll();
    submit();
    // The reward is whatever is left on the clock, e.g. 18 when the chain lands with 18 seconds
    // left; the clock is then refilled to maxlimit.
    if (practiceRound(this)) limit = kPracticeReward;
    score += limit;
    games::showText(findTf("tf_score"), score);
    if (auto* tick = findMc("mcTick")) tick->gotoAndPlay("right");
    playEffect(this, shell::StoneHit(), 2);
    limit = maxlimit;
    if (auto* fl = findTf("tf_limit")) fl->setText("+" + zx::numberToString(limit));
    soucet = 0;
    generateNumber();
}

void g144_354::submit() {
    for (const auto& t : retez) {
        showFrame(t.get(), "bc", t->get("f").toNumber());
        t->prop("removed") = zx::Value(true);
        // Scaling to 0 hides a broken tile that stays in all, and the removed flag keeps it out of
        // later targets.
        t->scaleX = t->scaleY = 0;
        // Opening the cell lets disable reveal the tiles around it.
        map[static_cast<size_t>(t->get("posY").toNumber())][static_cast<size_t>(t->get("posX").toNumber())] = 0;
    }
    disable();
    retez.clear();
}

void g144_354::erase() {
    if (ended_) return;
    for (const auto& t : retez) {
        showFrame(t.get(), "bc", t->get("f").toNumber());
        showFrame(t.get(), "carka", 1);
    }
    soucet = 0;
    disable();
    retez.clear();
}

void g144_354::countdown() {
    if (ended_ || practiceRound(this)) return;
    limit -= 1;
    if (auto* f = findTf("tf_limit")) f->setText("+" + zx::numberToString(limit));
    // If the clock reaches zero before a chain is completed, the game ends.
    if (limit <= 0) showEnd();
}

void g144_354::initGame() { tm->start(); }

void g144_354::showEnd() {
    // The exit button, the clock and running out of targets all lead here; the flag lets only the
    // first call count.
    if (ended_) return;
    ended_ = true;
    if (auto* b = findMc("bcc")) b->removeEventListener(zx::MouseEvent::MOUSE_DOWN, this, &g144_354::erase);
    stopTimer(tm, this, &g144_354::countdown);
    if (auto* h = holder()) {
        zx::Tweener::removeTweens(h);
        // Tweens are removed so no fade keeps running on the tiles after the game leaves.
        for (const auto& t : all) zx::Tweener::removeTweens(t.get());
    }
    auto* m = shellOf(this);
    if (!m) return;
    m->score = score;
    m->gotoAndStop(practiceRound(this) ? "menu" : "over");
    zx::trace("score " + zx::numberToString(score));
}

bonusScoreBreak::bonusScoreBreak() {
    mouseEnabled = false;
    mouseChildren = false;
    // Frame index 24 is the 25th frame, where the popup removes itself.
    addFrameScript(24, &bonusScoreBreak::frame25);
}

void bonusScoreBreak::frame25() {
    if (parent()) parent()->removeChild(this);
    stop();
}

}  // namespace board::small
