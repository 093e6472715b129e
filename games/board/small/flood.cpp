/*
 * Runs the fast-sums game on a board of 16 cells. Each FloodCell registers itself with the game
 * clip g12 on its first frame, and the count-in's go calls initStart, which places up to four
 * tiles, poses a sum and starts a 4-second timer that adds a tile per tick. Each tile shows n1 +
 * n2 and sits on a cell, with blockOf_ tying the two; the question shows a random tile's addends,
 * and clicking a tile of that sum frees its cell, scores 10 and adds one tile. Three wrong clicks
 * or a full board end the level.
 */
#include "games/board/small/flood.h"

#include <algorithm>
#include <cmath>

#include "games/common/draws.h"
#include "games/common/hearts.h"
#include "platform/library.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "platform/tweener.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board::small {

namespace {
// initBc shuffles the cells once this many have registered.
constexpr int kCells = 16;
// The walk for a free cell gives up at this many occupied cells: the board
// counts as full with its last cell in the list still free.
constexpr int kFullAt = 15;
}  // namespace

flood_g12_fastnumbers_315::flood_g12_fastnumbers_315() {
    addFrameScript(0, &flood_g12_fastnumbers_315::frame1);
}

void flood_g12_fastnumbers_315::frame1() {
    blocks.clear();
    pushed.clear();
    a_l.clear();
    blockOf_.clear();
    count = 0;
    end = false;
    left_ = false;
    lives = 3;
    max = 8;
    min = 1;
    speed = 4000;
    currentStep = 0;
    stop();
    zx::trace("tick every " + zx::numberToString(speed) + " ms");
    // Created here but started only by initStart, once the count-in ends.
    tm = zx::Timer::create(speed, 0);
    tm->addEventListener(zx::TimerEvent::TIMER, this, &flood_g12_fastnumbers_315::setLetter);
    // res is a bare clip used only to hold the current answer in its num property.
    res = std::make_shared<zx::MovieClip>();
    showScore();
    wireButton(findMc("btnExit"), this, &flood_g12_fastnumbers_315::finish, zx::MouseEvent::MOUSE_UP);
    if (auto* f = findTf("tf_level")) {
        auto* m = shellOf(this);
        f->setText("LEVEL " + (m ? m->level.toString() : std::string("0")));
    }
}

void flood_g12_fastnumbers_315::showScore() {
    if (auto* m = shellOf(this)) games::showText(findTf("tf_score"), m->score);
}

void flood_g12_fastnumbers_315::initBc(zx::MovieClip* cell) {
    // A cell at x 0 is not counted or used.
    if (!cell || cell->x == 0) return;
    cell->prop("empty") = zx::Value(true);
    blocks.push_back(std::static_pointer_cast<zx::MovieClip>(cell->shared_from_this()));
    count += 1;
    // Shuffled so the in-order search for a free cell picks cells at random.
    if (count == kCells) games::shuffle(blocks);
}

void flood_g12_fastnumbers_315::initStart() {
    if (end || left_) return;
    for (int i = 0; i < 4 && !end; ++i) setLetter();
    if (end) return;
    setVzorec();
    if (!end && !a_l.empty()) tm->start();
}

// Called by each timer tick and after each correct answer; the first free cell in the shuffled
// order gets the tile.
void flood_g12_fastnumbers_315::setLetter() {
    if (end) return;
    int occupied = 0;
    for (const auto& cell : blocks) {
        if (cell->get("empty").toBoolean()) {
            cell->prop("empty") = zx::Value(false);
            addLetter(cell);
            return;
        }
        if (++occupied == kFullAt) {
            end = true;
            stopTimer(tm, this, &flood_g12_fastnumbers_315::setLetter);
            levelFailed();
            return;
        }
    }
}

// With a 1 and b 8, a draw of 0.5 gives floor(4) + 1 = 5 and a draw of 0.99 gives 8.
double flood_g12_fastnumbers_315::randomRange(double a, double b) { return std::floor(games::draw() * (b - a + 1)) + a; }

void flood_g12_fastnumbers_315::addLetter(const std::shared_ptr<zx::MovieClip>& cell) {
    auto t = zx::Runtime::current().library().create("LetterFlood");
    t->x = cell->x;
    t->y = cell->y;
    t->scaleX = t->scaleY = 1;
    double n1 = randomRange(min, max);
    double n2 = randomRange(min, max);
    t->prop("n1") = zx::Value(n1);
    t->prop("n2") = zx::Value(n2);
    t->prop("res") = zx::Value(n1 + n2);
    games::showText(t->findTf("tf_letter"), n1 + n2);
    if (auto* f = t->findTf("tf_count")) f->setText("");
    wireButton(t.get(), this, &flood_g12_fastnumbers_315::typeLetter);
    blockOf_[t.get()] = cell;
    addChild(t);
    a_l.push_back(t);
}

std::shared_ptr<zx::MovieClip> flood_g12_fastnumbers_315::block(const zx::DisplayObject* tile) const {
    auto it = blockOf_.find(tile);
    return it == blockOf_.end() ? nullptr : it->second;
}

void flood_g12_fastnumbers_315::setVzorec() {
    if (!a_l.empty()) {
        zx::trace("new sum");
        // Shuffling first makes the question come from a random tile; any tile whose sum matches
        // counts as right, since typeLetter compares values.
        games::shuffle(a_l);
        const auto& f = a_l.front();
        double n1 = f->get("n1").toNumber(), n2 = f->get("n2").toNumber();
        res->prop("num") = zx::Value(n1 + n2);
        if (auto* w = findTf("tf_word"))
            w->setText(zx::numberToString(n1) + " + " + zx::numberToString(n2) + " =");
        return;
    }
    // No cell could take a tile: the game halts until the player leaves.
    stopTimer(tm, this, &flood_g12_fastnumbers_315::setLetter);
    if (auto* m = shellOf(this)) zx::trace("score " + zx::numberToString(m->score));
    zx::Tweener::removeAllTweens();
    zx::SoundMixer::stopAll();
}

void flood_g12_fastnumbers_315::typeLetter(zx::Event& e) {
    if (end || left_) return;
    auto* t = dynamic_cast<zx::MovieClip*>(e.target);
    if (!t) return;
    auto it = std::find_if(a_l.begin(), a_l.end(), [t](const auto& p) { return p.get() == t; });
    if (it == a_l.end()) return;
    auto* tick = findMc("mcTick");
    if (t->get("res").looseEquals(res->get("num"))) {
        if (tick) tick->gotoAndPlay("correct");
        playEffect(this, shell::StoneHit(), 2);
        pushed.push_back(*it);
        submitWord();
        return;
    }
    // Hides the heart numbered by the lives left before the decrement: at 3 lives, L3 goes.
    hideNumbered(this, "L", lives);
    games::centreRow(this, "L", 1, 3);
    lives -= 1;
    if (tick) tick->gotoAndPlay("wrong");
    playEffect(this, shell::WrongSound(), 1);
    if (lives <= 0) {
        end = true;
        stopTimer(tm, this, &flood_g12_fastnumbers_315::setLetter);
        levelFailed();
    }
}

void flood_g12_fastnumbers_315::submitWord() {
    for (const auto& t : pushed) {
        if (auto cell = block(t.get())) cell->prop("empty") = zx::Value(true);
        blockOf_.erase(t.get());
        a_l.erase(std::remove(a_l.begin(), a_l.end(), t), a_l.end());
        if (t->parent()) t->parent()->removeChild(t.get());
    }
    pushed.clear();
    if (auto* w = findTf("tf_word")) w->setText("");
    if (auto* m = shellOf(this)) m->score += 10;
    showScore();
    // Every third correct answer widens the addends: the range 1 to 8 becomes 2 to 10, then 3 to
    // 12.
    if (currentStep == 2) {
        max += 2;
        min += 1;
        currentStep = 0;
    } else {
        currentStep += 1;
    }
    // Reshuffled so the replacement tile lands on a random free cell, possibly the one just freed.
    games::shuffle(blocks);
    setLetter();
    if (end) return;
    setVzorec();
}

void flood_g12_fastnumbers_315::levelFailed() {
    end = true;
    // left_ makes finish, initStart and typeLetter ignore later calls.
    left_ = true;
    stopTimer(tm, this, &flood_g12_fastnumbers_315::setLetter);
    zx::Tweener::removeAllTweens();
    for (const auto& t : a_l)
        if (t->parent()) t->parent()->removeChild(t.get());
    if (auto* m = shellOf(this)) m->gotoAndStop("over");
}

void flood_g12_fastnumbers_315::finish() {
    if (left_) return;
    zx::Tweener::removeAllTweens();
    end = true;
    left_ = true;
    stopTimer(tm, this, &flood_g12_fastnumbers_315::setLetter);
    auto* m = shellOf(this);
    while (numChildren() > 0) removeChildAt(0);
    if (m) m->gotoAndStop("over");
}

FloodCell::FloodCell() { addFrameScript(0, &FloodCell::frame1); }

// Registers this cell with the game clip named g12 on the shell, if it is there.
void FloodCell::frame1() {
    stop();
    auto* m = shellOf(this);
    if (auto* game = m ? dynamic_cast<flood_g12_fastnumbers_315*>(m->getChildByName("g12")) : nullptr)
        game->initBc(this);
}

KopieSymbol40_332::KopieSymbol40_332()
    : StartCountdownClip({{2, shell::secSound(), 1, 60}, {21, shell::secSound(), 1, 60}, {41, shell::secSound(), 1, 60}},
                         62, {62, shell::StoneHit(), 1, 70}) {}

// The count-in's end starts the game through initStart.
void KopieSymbol40_332::go() {
    auto* m = shellOf(this);
    if (auto* game = m ? dynamic_cast<flood_g12_fastnumbers_315*>(m->getChildByName("g12")) : nullptr)
        game->initStart();
}

}  // namespace board::small
