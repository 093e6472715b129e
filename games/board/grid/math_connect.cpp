/*
 * Runs MATH CONNECT. The count-in calls Main, which fills tileVector, starts the one-second clock
 * outside practice and hooks the stage's press and per-frame events; frame1 must have run first,
 * as Main and the handlers use the children it looks up. A press opens a chain in visitedVector
 * and marks its tile taken. Each frame the chain is redrawn and may grow by a neighbour or shrink
 * by a step back, and the release judges it. A chain whose digit sum equals the target scores, its
 * tiles leave the board, the columns drop and new tiles fall in.
 */
#include "games/board/grid/math_connect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "games/common/draws.h"
#include "platform/runtime.h"
#include "platform/tweener.h"
#include "platform/value.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board {

namespace {

// Seconds on the clock; countdown takes one off per tick.
constexpr double kClockStart = 240;
// Points per tile of the first tile's colour in a matched chain: a chain coloured 2, 2, 3 has
// double_ of 2 and scores 10.
constexpr double kPointsPerTile = 5;
constexpr double kRestingScale = 0.83;
constexpr double kPressedScale = 0.7;
constexpr double kPulseSeconds = 0.1;
constexpr double kFallSeconds = 0.3;
constexpr double kCurrShownMs = 500;
constexpr double kLineWidth = 10;

}  // namespace

// ---------------------------------------------------------------- count-in

Symbol40_314::Symbol40_314() {
    // Frame scripts are indexed from 0, so these run on frames 2, 21 and 41, and go on frame 62.
    for (int frame : {2, 21, 41}) addFrameScript(frame - 1, &Symbol40_314::beep);
    addFrameScript(61, &Symbol40_314::go);
}

void Symbol40_314::beep() {
    if (auto* m = shell::mainOf(this)) m->playSound(shell::secSound(), 1, 0, 60);
}

void Symbol40_314::go() {
    stop();
    auto* m = shell::mainOf(this);
    if (!m) return;
    m->playSound(shell::StoneHit(), 1, 0, 70);
    // Starts the round on the clip named game; Main ignores a second call, so a replay of this
    // frame builds no second board.
    if (auto* game = dynamic_cast<Game_307*>(m->findMc("game"))) game->Main();
}

// ---------------------------------------------------------------- set-up

Game_307::Game_307() { addFrameScript(0, &Game_307::frame1); }

shell::MainTimeline* Game_307::main() const { return shell::mainOf(this); }

bool Game_307::practice() const {
    auto* m = main();
    return m && m->getRelax() == 1;
}

zx::TextField* Game_307::shellField(const char* name) const {
    auto* m = main();
    return m ? m->findTf(name) : nullptr;
}

// Colour numbers 1 to 3 have their own colour; 4 and any other value take the default.
uint32_t Game_307::colorOf(int val) {
    switch (val) {
        case 1: return 0x0066FF;
        case 2: return 0xFF47C9;
        case 3: return 0xFF9406;
        default: return 0x99CC00;
    }
}

// bc is the tile's background clip; its frame is the colour shown, which a chain may repaint and
// resetTiles restores.
zx::MovieClip* Game_307::bcOf(const ChainTile& t) const { return t.tile ? t.tile->findMc("bc") : nullptr; }

void Game_307::frame1() {
    btnExit = mc("btnExit");
    canvas = mc("canvas");
    tf_curr = tf("tf_curr");
    tf_res = tf("tf_res");
    btnExit->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &Game_307::exitPressed);
    btnExit->buttonMode = true;
    btnExit->mouseChildren = false;
    canvas->mouseEnabled = false;
    canvas->mouseChildren = false;
    stop();

    score = 0;
    time = kClockStart;
    ended = false;
    tf_curr->setText("");
    tf_res->setText("");
    drawTarget();
    if (practice())
        if (auto* f = shellField("tf_time")) f->setText("00:00");
}

void Game_307::drawTarget() {
    // 7 to 20; a draw of exactly 0 would give a 6.
    result = games::drawAtLeastOne(14) + 6;
    games::showText(shellField("tf_score"), result);
}

std::string Game_307::getLetteren() { return zx::numberToString(games::drawAtLeastOne(9)); }

// If the library cannot create the clip, the record comes back with a null tile, and every caller
// skips placing it.
ChainTile Game_307::makeTile(int column) {
    ChainTile t;
    t.taken = false;
    t.val = static_cast<int>(games::drawAtLeastOne(4));
    t.tile = zx::Runtime::current().library().create("TileMath");
    if (!t.tile) return t;
    if (auto* bc = t.tile->findMc("bc")) bc->gotoAndStop(t.val);
    auto* letter = t.tile->findTf("tf_letter");
    if (letter) letter->setTextColor(0xFFFFFF);
    t.tile->cacheAsBitmap = true;
    t.tile->setWidth(tileSize);
    t.tile->setHeight(tileSize);
    t.tile->x = tileSize * column;
    std::string digit = getLetteren();
    if (letter) letter->setText(digit);
    t.tile->prop("letter") = zx::Value(digit);
    if (auto* points = t.tile->findTf("tf_points")) points->setText("");
    t.tile->buttonMode = true;
    t.tile->mouseChildren = false;
    return t;
}

// The stage is kept in stageRef_ so removeListeners can take every listener off it later.
void Game_307::Main() {
    if (ended || boardBuilt) return;
    boardBuilt = true;
    time = kClockStart;
    tileVector.assign(fieldWidth, std::vector<ChainTile>(fieldHeight));
    for (int c = 0; c < fieldWidth; ++c) {
        for (int r = 0; r < fieldHeight; ++r) {
            ChainTile t = makeTile(c);
            if (t.tile) {
                t.tile->y = tileSize * r;
                addTile(t.tile);
            }
            tileVector[c][r] = t;
        }
    }
    if (!practice()) {
        games::showText(shellField("tf_time"), time);
        startLimit();
    }
    if (zx::Stage* s = stage()) {
        stageRef_ = s;
        s->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &Game_307::startDrawing);
        s->addEventListener(zx::EventType::ENTER_FRAME, this, &Game_307::drawing);
    }
}

// ---------------------------------------------------------------- clock

void Game_307::startLimit() {
    clock = zx::Timer::create(1000, 0);
    clock->addEventListener(zx::TimerEvent::TIMER, this, &Game_307::countdown);
    clock->start();
}

// The clock holds while timeLimitedHomework loosely equals 2. The tick sound plays on the last
// five seconds, 5 down to 1, as time is checked after the decrement.
void Game_307::countdown() {
    if (ended || practice()) return;
    auto* m = main();
    if (!m || m->timeLimitedHomework.looseEquals(zx::Value(2))) return;
    time -= 1;
    games::showText(shellField("tf_time"), time);
    // At zero the game ends here, handing the score to the shell, without going through exitGame.
    if (time <= 0) {
        ended = true;
        removeListeners();
        m->score = score;
        m->gotoAndStop("over");
        return;
    }
    if (time <= 5) m->playSound(shell::secSound(), 1, 0);
}

// ---------------------------------------------------------------- chains

bool Game_307::cellUnderPointer(TilePos& p) const {
    // A real floor: a pointer just left of or above the board is outside it.
    int c = static_cast<int>(std::floor(mouseX() / tileSize));
    int r = static_cast<int>(std::floor(mouseY() / tileSize));
    if (c < 0 || c >= fieldWidth || r < 0 || r >= fieldHeight) return false;
    p = {c, r};
    return true;
}

// Presses count only once the lvlInfo banner reaches its end label. The release listener is added
// per press and removed by stopDrawing.
void Game_307::startDrawing(zx::Event&) {
    if (ended || !boardBuilt) return;
    auto* m = main();
    zx::MovieClip* banner = m ? m->findMc("lvlInfo") : nullptr;
    if (!banner || banner->currentLabel() != "end") return;
    TilePos p;
    if (!cellUnderPointer(p)) return;
    // A press while a chain is still open (its release never came) frees it.
    if (drawingnow) resetTiles();
    if (stageRef_) stageRef_->addEventListener(zx::MouseEvent::MOUSE_UP, this, &Game_307::stopDrawing);
    drawingnow = true;
    visitedVector.assign(1, p);
    tileVector[p.x][p.y].taken = true;
}

// Rebuilt from the whole chain on each call, so popping or pushing a tile needs no undo of the
// drawing; the first tile's colour comes from its background frame, or val when it has no bc.
void Game_307::refreshChain() {
    canvas->graphics.clear();
    double_ = 1;
    double sum = 0;
    int first = 1;
    uint32_t colour = colorOf(1);
    zx::TextField* word = shellField("tf_word");
    for (size_t i = 0; i < visitedVector.size(); ++i) {
        const TilePos& p = visitedVector[i];
        ChainTile& t = tileVector[p.x][p.y];
        if (t.tile) sum += t.tile->get("letter").toNumber();
        double cx = tileSize * p.x + tileSize / 2.0, cy = tileSize * p.y + tileSize / 2.0;
        zx::MovieClip* bc = bcOf(t);
        if (i == 0) {
            first = bc ? bc->currentFrame() : t.val;
            colour = colorOf(first);
            if (word) word->setTextColor(colour);
            canvas->graphics.moveTo(cx, cy);
            continue;
        }
        // double_ counts tiles whose own colour number matches the first tile's, though every
        // later tile's background is repainted in the first colour below: chain colours 1, 3, 1
        // all show as 1 but give double_ 2.
        if (t.val == first) double_ += 1;
        canvas->graphics.lineStyle(kLineWidth, colour, 1, zx::Caps::Round);
        if (bc) bc->gotoAndStop(first);
        canvas->graphics.lineTo(cx, cy);
    }
    res = sum;
    games::showText(shellField("tf_double"), double_);
    games::showText(word, res);
    tf_curr->setText("+" + zx::numberToString(double_ * kPointsPerTile));
}

// The chain is shown before it moves, so a tile added now appears on the next frame's refresh.
void Game_307::drawing() {
    if (ended || !drawingnow || visitedVector.empty()) return;
    TilePos p;
    if (!cellUnderPointer(p)) return;
    refreshChain();
    moveChainEnd(p);
}

void Game_307::moveChainEnd(const TilePos& p) {
    double dx = mouseX() - (tileSize * p.x + tileSize / 2.0);
    double dy = mouseY() - (tileSize * p.y + tileSize / 2.0);
    // Only a disc of about 41 px, the square root of sensib, around the cell's centre counts, less
    // than the 45 px to a 90 px cell's edge, so a diagonal drag can cross a corner without
    // catching the side cell.
    if (!(dx * dx + dy * dy < sensib)) return;
    const TilePos last = visitedVector.back();
    if (p == last) return;
    if (std::abs(p.x - last.x) > 1 || std::abs(p.y - last.y) > 1) return;
    // Stepping back onto the second-to-last cell undoes the last step: the tile leaves the chain,
    // is freed and gets its own colour back.
    if (visitedVector.size() >= 2 && p == visitedVector[visitedVector.size() - 2]) {
        ChainTile& l = tileVector[last.x][last.y];
        visitedVector.pop_back();
        l.taken = false;
        if (auto* bc = bcOf(l)) bc->gotoAndStop(l.val);
        return;
    }
    ChainTile& t = tileVector[p.x][p.y];
    if (t.taken) return;
    t.taken = true;
    visitedVector.push_back(p);
    if (auto* m = main()) m->playSound(shell::clickSound(), 1, 0);
    if (zx::MovieClip* bc = bcOf(t)) {
        zx::TweenParams tw;
        tw.props = {{"scaleX", kPressedScale}, {"scaleY", kPressedScale}};
        tw.time = kPulseSeconds;
        tw.transition = "linear";
        tw.onComplete = [this, bc] { scaleBack(bc); };
        zx::Tweener::addTween(bc, tw);
    }
}

void Game_307::scaleBack(zx::DisplayObject* tileBc) {
    zx::TweenParams tw;
    tw.props = {{"scaleX", kRestingScale}, {"scaleY", kRestingScale}};
    tw.time = kPulseSeconds;
    tw.transition = "linear";
    zx::Tweener::addTween(tileBc, tw);
}

void Game_307::zarovnej(zx::DisplayObject* tile, double y) { tile->y = y; }

void Game_307::addTile(const std::shared_ptr<zx::MovieClip>& tile) {
    // Inserting at the exit button's index puts the tile just under it; if the button is not this
    // clip's child, the tile goes on top.
    int under = btnExit && btnExit->parent() == this ? getChildIndex(btnExit) : numChildren();
    addChildAt(tile, under);
}

void Game_307::stopDrawing(zx::Event&) {
    if (stageRef_) stageRef_->removeEventListener(zx::MouseEvent::MOUSE_UP, this, &Game_307::stopDrawing);
    if (ended || !drawingnow) return;
    drawingnow = false;
    canvas->graphics.clear();
    zx::TextField* word = shellField("tf_word");
    if (visitedVector.size() < 2) {
        if (word) word->setText("");
        tf_curr->setText("");
        for (const auto& p : visitedVector) tileVector[p.x][p.y].taken = false;
        visitedVector.clear();
        return;
    }
    // Judge the chain as it stands now: a tile that joined after the last
    // frame's refresh counts in the sum as it counts in what is removed.
    refreshChain();
    canvas->graphics.clear();
    if (res != result) {
        tf_curr->setText("");
        if (word) word->setText("");
        resetTiles();
        tf_res->setText("");
        visitedVector.clear();
        return;
    }
    judgeMatch();
}

// Runs only when the chain's sum equals the target; double_ comes from the refresh stopDrawing
// just made. The new target is drawn before scoring.
void Game_307::judgeMatch() {
    auto* m = main();
    drawTarget();
    if (auto* word = shellField("tf_word")) word->setText("");
    if (m) m->playSound(shell::StoneHit(), 1, 0, 70);
    tf_curr->setText("+" + zx::numberToString(double_ * kPointsPerTile));
    // A pending hide from an earlier match is stopped so it cannot clear the new text early.
    if (currTimer) currTimer->stop();
    currTimer = zx::Timer::create(kCurrShownMs, 1);
    currTimer->addEventListener(zx::TimerEvent::TIMER, this, &Game_307::hideCurr);
    currTimer->start();
    score += double_ * kPointsPerTile;
    games::showText(shellField("tf_total"), score);
    if (m && m->getHomework() && score >= m->getTargetScore()) {
        m->homeFinished = true;
        exitGame();
        return;
    }
    // Each chain cell is left as an empty record with a null tile, which is what dropAndRefill
    // fills.
    for (auto it = visitedVector.rbegin(); it != visitedVector.rend(); ++it) {
        ChainTile& t = tileVector[it->x][it->y];
        if (t.tile) removeChild(t.tile.get());
        t = ChainTile{};
        t.tile = nullptr;
    }
    visitedVector.clear();
    dropAndRefill();
    canvas->graphics.clear();
    tf_res->setText("");
    resetTiles();
}

void Game_307::dropAndRefill() {
    // Each fall ends with zarovnej setting y to the row exactly.
    auto fall = [this](const std::shared_ptr<zx::MovieClip>& clip, double y) {
        zx::TweenParams tw;
        tw.props = {{"y", y}};
        tw.time = kFallSeconds;
        tw.transition = "linear";
        tw.rounded = true;
        zx::DisplayObject* target = clip.get();
        tw.onComplete = [this, target, y] { zarovnej(target, y); };
        zx::Tweener::addTween(target, tw);
    };
    // Drop: each empty cell takes the nearest tile above it. The tile falls
    // to its row's own position, not by a distance from where it is: it may
    // still be falling in from an earlier refill.
    for (int r = fieldHeight - 1; r >= 1; --r) {
        for (int c = fieldWidth - 1; c >= 0; --c) {
            if (tileVector[c][r].tile) continue;
            for (int above = r - 1; above >= 0; --above) {
                if (!tileVector[c][above].tile) continue;
                tileVector[c][r] = tileVector[c][above];
                tileVector[c][above] = ChainTile{};
                fall(tileVector[c][r].tile, tileSize * r);
                break;
            }
        }
    }
    // Refill: every new tile falls the same number of rows, from above the
    // board, the lowest empty cell deciding how many.
    int shift = 0;
    // shift is one more than the lowest row holding an empty cell; in the example above it is 2,
    // so new tiles start at rows -2 and -1 and fall two rows.
    for (int r = fieldHeight - 1; r >= 0 && shift == 0; --r)
        for (int c = fieldWidth - 1; c >= 0; --c)
            if (!tileVector[c][r].tile) {
                shift = r + 1;
                break;
            }
    for (int r = fieldHeight - 1; r >= 0; --r) {
        for (int c = fieldWidth - 1; c >= 0; --c) {
            if (tileVector[c][r].tile) continue;
            ChainTile t = makeTile(c);
            tileVector[c][r] = t;
            if (!t.tile) continue;
            t.tile->y = tileSize * r - tileSize * shift;
            addTile(t.tile);
            fall(t.tile, tileSize * r);
        }
    }
}

void Game_307::resetTiles() {
    for (auto& column : tileVector) {
        for (auto& t : column) {
            t.taken = false;
            if (auto* bc = bcOf(t)) bc->gotoAndStop(t.val);
        }
    }
}

void Game_307::hideCurr() {
    if (ended) return;
    tf_curr->setText("");
}

// ---------------------------------------------------------------- end

void Game_307::removeListeners() {
    if (clock) {
        clock->stop();
        clock->removeEventListener(zx::TimerEvent::TIMER, this, &Game_307::countdown);
    }
    if (currTimer) currTimer->stop();
    if (stageRef_) {
        stageRef_->removeEventListener(zx::MouseEvent::MOUSE_DOWN, this, &Game_307::startDrawing);
        stageRef_->removeEventListener(zx::EventType::ENTER_FRAME, this, &Game_307::drawing);
        stageRef_->removeEventListener(zx::MouseEvent::MOUSE_UP, this, &Game_307::stopDrawing);
    }
    stageRef_ = nullptr;
    drawingnow = false;
}

void Game_307::exitPressed(zx::Event&) { exitGame(); }

// The ended guard lets this run once; practice returns to the menu, otherwise to the over screen.
void Game_307::exitGame() {
    if (ended) return;
    ended = true;
    removeListeners();
    auto* m = main();
    if (!m) return;
    m->score = score;
    m->gotoAndStop(practice() ? "menu" : "over");
}

}  // namespace board
