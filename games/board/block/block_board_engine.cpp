/*
 * Runs the shared board of the block games. frame1 reads the children, resets the round and calls
 * the game's setUp; the countdown's last frame calls initGame, which fills blocks[col][row] and
 * starts the one-second timer whose ticks reach the game's clock. removeLetters takes out each
 * pick in a_letters: affectAbove closes the gap in its column, addNewBlocks adds one tile, and
 * moveBlocks tweens every tile that is above its cell down into it. The ended flag, set by
 * cleanUp, and an empty grid stop callbacks that arrive after the round, such as tween completions
 * and cue frames.
 */
#include "games/board/block/block_board_engine.h"

#include "games/common/draws.h"
#include "platform/runtime.h"
#include "platform/tweener.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board {

namespace {

// The drop tween is linear and always lasts this long, so a tile entering at the top edge falls
// faster than one that drops a single row.
constexpr double kDropSeconds = 0.2;
constexpr double kShakeSeconds = 0.2;
// The tile's bc layer turns this many degrees, and rotBack then turns it back to 0; each half
// lasts kShakeSeconds.
constexpr double kShakeAngle = 60;
constexpr double kParticleGravity = 3;
constexpr double kParticleFloor = 700;  // below this a particle is gone

}  // namespace

// ------------------------------------------------------------------ Block

Block::Block() {
    // A tile rests on frame 1, both here and through its frame 1 script, until code sends it to a
    // colour frame with gotoAndStop.
    stop();
    addFrameScript(0, &Block::frame1);
}

void Block::frame1() { stop(); }

std::string Block::text() const {
    auto* f = letter();
    return f ? f->text() : std::string();
}

void Block::select(bool on) {
    if (auto* r = ring()) {
        r->gotoAndStop(on ? 2 : 1);
        if (!on) r->alpha = 1;
    }
}

// ----------------------------------------------------------------- engine

BlockBoardEngine::BlockBoardEngine() { addFrameScript(0, &BlockBoardEngine::frame1); }

shell::MainTimeline* BlockBoardEngine::main() const { return shell::mainOf(this); }

bool BlockBoardEngine::practice() const {
    auto* m = main();
    return m && m->getRelax() == 1;
}

bool BlockBoardEngine::untimedHomework() const {
    auto* m = main();
    return m && m->timeLimitedHomework.looseEquals(zx::Value(2));
}

void BlockBoardEngine::sound(const zx::Sound& s, double volume) const {
    if (auto* m = main()) m->playSound(s, volume, 0);
}

void BlockBoardEngine::showScore() { games::showText(tf_score, score); }

// The children must be read before setUp runs, because the game's setUp uses bcc, tf_time and the
// others. The round state is reset here too, so each entry starts with an empty board and a score
// of 0.
void BlockBoardEngine::frame1() {
    counter = mc("counter");
    efekt = mc("efekt");
    bcc = mc("bcc");
    btnExit = mc("btnExit");
    mcCurr = mc("mcCurr");
    tf_score = tf("tf_score");
    tf_time = tf("tf_time");

    btnExit->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &BlockBoardEngine::exitPressed);
    btnExit->buttonMode = true;
    btnExit->mouseChildren = false;
    efekt->gotoAndPlay("fade");

    score = 0;
    started = 1;
    ended = false;
    a_letters.clear();
    used_letters.clear();
    blocks.clear();
    // The timer fires every 1000 ms. It is only started by initGame, so the clock does not run
    // during the countdown.
    timer = zx::Timer::create(1000, 0);
    timer->addEventListener(zx::TimerEvent::TIMER, this, &BlockBoardEngine::tick);
    setUp();
    stop();
}

void BlockBoardEngine::initGame() {
    // The countdown runs on its own; an exit during it ends the round for good.
    if (ended || hasBoard()) return;
    bcc->visible = true;
    blocks.assign(numCols, std::vector<BlockPtr>(numRows));
    gameSprite = std::make_shared<zx::Sprite>();
    for (int col = 0; col < numCols; ++col)
        for (int row = 0; row < numRows; ++row) addBlock(col, row);
    // Set only after the first fill. While started is 1, addBlock places tiles straight in their
    // cells; after that, new tiles enter at y 0 and moveBlocks drops them.
    started = 2;
    addChild(gameSprite);
    // The popup lies above the board.
    if (auto popup = sharedChild(mcCurr)) addChild(popup);
    onBoardBuilt();
    showScore();
    timer->start();
}

void BlockBoardEngine::addBlock(int col, int row) {
    auto tile = zx::Runtime::current().library().create<Block>("Block");
    if (!tile) throw std::runtime_error("the content has no Block tile");
    tile->setWidth(size);
    tile->setHeight(size);
    tile->col = col;
    tile->row = row;
    fillTile(*tile);
    // With spacing 55 and offsetX 14, column 3 sits at x 179. With offsetY 300, cellY gives row 3
    // a y of 465.
    tile->x = spacing * col + offsetX;
    // The first fill is placed; later tiles enter at the top edge and fall.
    tile->y = started == 1 ? cellY(row) : 0;
    gameSprite->addChild(tile);
    blocks[col][row] = tile;
    tile->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &BlockBoardEngine::clickBlock);
    tile->buttonMode = true;
    tile->mouseChildren = false;
}

Block* BlockBoardEngine::blockAt(int col, int row) const {
    if (!hasBoard() || col < 0 || col >= numCols || row < 0 || row >= numRows) return nullptr;
    return blocks[col][row].get();
}

bool BlockBoardEngine::isPicked(const Block* tile) const {
    for (const auto& p : a_letters)
        if (p.get() == tile) return true;
    return false;
}

Block* BlockBoardEngine::pressedTile(zx::Event& e) const { return dynamic_cast<Block*>(e.currentTarget); }

void BlockBoardEngine::removeLetters() {
    // A right cue may end after the round did: there is no board to work on.
    if (ended || !hasBoard()) return;
    sound(shell::Stone(), 1);
    // The loop runs over a copy, so changes the game makes to a_letters during the loop cannot
    // disturb it.
    const auto picks = a_letters;
    for (const auto& tile : picks) {
        const std::string text = tile->text();
        // Only the first equal text leaves the pool. Two tiles showing 5 put 5 in twice, and
        // removing one of them leaves the other's entry.
        for (auto it = used_letters.begin(); it != used_letters.end(); ++it)
            if (*it == text) {
                used_letters.erase(it);
                break;
            }
        // This runs after the tile's text has left the pool. The target drawn for the last pick
        // therefore comes only from numbers still on the board.
        resetForRemoval();
        if (tile->parent() == gameSprite.get()) gameSprite->removeChild(tile.get());
        affectAbove(tile.get());
        // When the board is otherwise full, the only empty cell is the top of this column. A gap
        // found earlier when scanning from the right and the bottom would take the tile instead.
        addNewBlocks(1);
        moveBlocks();
    }
    a_letters.clear();
    showScore();
    afterRemoval();
}

void BlockBoardEngine::affectAbove(Block* tile) {
    // Only a tile that still holds its cell leaves a gap to close.
    if (blockAt(tile->col, tile->row) != tile) return;
    auto& column = blocks[tile->col];
    column[tile->row].reset();
    // Working upward from the gap, each tile moves one row down together with its row field.
    // Removing row 4 moves rows 3, 2, 1 and 0 to rows 4, 3, 2 and 1, and leaves row 0 empty.
    for (int n = tile->row - 1; n >= 0; --n) {
        if (!column[n]) continue;
        column[n]->row += 1;
        column[n + 1] = column[n];
        column[n].reset();
    }
}

void BlockBoardEngine::addNewBlocks(int max) {
    int added = 0;
    for (int col = numCols - 1; col >= 0; --col)
        for (int row = numRows - 1; row >= 0; --row)
            if (!blocks[col][row] && added < max) {
                addBlock(col, row);
                ++added;
            }
}

void BlockBoardEngine::moveBlocks() {
    if (!hasBoard()) return;
    for (int row = 0; row < numRows; ++row)
        for (int col = 0; col < numCols; ++col) {
            const BlockPtr& tile = blocks[col][row];
            // Tiles already in their cell or below it get no tween, so calling this again does not
            // restart tiles that are at rest.
            if (!tile || !(tile->y < cellY(row))) continue;
            zx::TweenParams p;
            p.props = {{"y", cellY(row)}};
            p.time = kDropSeconds;
            p.transition = "linear";
            p.rounded = true;
            p.onComplete = [this, weak = std::weak_ptr<Block>(tile)] {
                if (auto t = weak.lock()) zarovnej(t.get());
            };
            zx::Tweener::addTween(tile.get(), std::move(p));
        }
}

void BlockBoardEngine::zarovnej(Block* tile) {
    if (ended) return;
    // The row the tile has now: a drop interrupted by a later removal still
    // ends in the right cell.
    tile->y = cellY(tile->row);
}

// ----------------------------------------------------------- group search

int BlockBoardEngine::getBlockType(int col, int row) const {
    Block* tile = blockAt(col, row);
    return tile ? tile->type : 0;
}

// Flood fill over the four neighbours. Each matching tile's type is set to 0 before its neighbours
// are searched, so no tile joins the group twice, and the caller must restore or replace those
// types. The recursion can reach as deep as the group is large.
std::vector<BlockPtr> BlockBoardEngine::testBlock(int col, int row, int type) {
    std::vector<BlockPtr> group;
    if (getBlockType(col, row) == 0) return group;
    BlockPtr tile = blocks[col][row];
    if (tile->type != type) return group;
    tile->type = 0;  // visited
    group.push_back(tile);
    for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        auto more = testBlock(col + dc, row + dr, type);
        group.insert(group.end(), more.begin(), more.end());
    }
    return group;
}

// -------------------------------------------------------------- particles

void BlockBoardEngine::explode(Block* tile) {
    // The burst is a fresh copy showing the tile's frame; the tile itself stays on the board.
    auto particle = zx::Runtime::current().library().create<Block>("Block");
    if (!particle) return;
    addChild(particle);
    particle->x = tile->x;
    particle->y = tile->y;
    particle->gotoAndStop(tile->currentFrame());
    if (auto* r = particle->ring()) r->visible = false;
    particle->mouseEnabled = false;
    particle->mouseChildren = false;
    particle->cacheAsBitmap = true;
    // For a draw between 0 and 1, the particle starts rising at 8 to 16 pixels a frame and drifts
    // up to 6 pixels a frame either way.
    particle->yVelocity = games::draw() * 8 - 16;
    particle->xVelocity = games::draw() * -12 + 6;
    particle->addEventListener(zx::EventType::ENTER_FRAME, this, &BlockBoardEngine::ballBreaking);
    // Held weakly, so the list does not keep a particle alive; it only lets cleanUp and
    // particleCount reach the particles still present.
    particles_.push_back(particle);
}

void BlockBoardEngine::ballBreaking(zx::Event& e) {
    auto* p = dynamic_cast<Block*>(e.currentTarget);
    if (!p) return;
    p->y += p->yVelocity;
    p->x += p->xVelocity;
    p->yVelocity += kParticleGravity;
    if (p->y > kParticleFloor) {
        p->removeEventListener(zx::EventType::ENTER_FRAME, this, &BlockBoardEngine::ballBreaking);
        if (p->parent() == this) removeChild(p);
    }
}

size_t BlockBoardEngine::particleCount() const {
    size_t n = 0;
    for (const auto& w : particles_)
        if (auto p = w.lock(); p && p->parent() == this) ++n;
    return n;
}

// ------------------------------------------------------------------ shake

void BlockBoardEngine::shake(Block* tile) {
    zx::DisplayObject* body = tile->getChildByName("bc");
    if (!body) return;
    zx::TweenParams p;
    p.props = {{"rotation", kShakeAngle}};
    p.time = kShakeSeconds;
    p.transition = "linear";
    p.onComplete = [this, weak = std::weak_ptr<zx::DisplayObject>(tile->shared_from_this())] {
        if (auto t = weak.lock()) rotBack(static_cast<Block*>(t.get()));
    };
    zx::Tweener::addTween(body, std::move(p));
}

void BlockBoardEngine::rotBack(Block* tile) {
    if (ended) return;
    zx::DisplayObject* body = tile->getChildByName("bc");
    if (!body) return;
    zx::TweenParams p;
    p.props = {{"rotation", 0}};
    p.time = kShakeSeconds;
    p.transition = "linear";
    zx::Tweener::addTween(body, std::move(p));
}

// --------------------------------------------------------------- homework

bool BlockBoardEngine::homeworkReached() const {
    auto* m = main();
    return m && m->getHomework() && score >= m->getTargetScore();
}

bool BlockBoardEngine::homeworkTest() {
    if (ended || !homeworkReached()) return false;
    main()->homeFinished = true;
    exitMenu(nullptr);
    return true;
}

// --------------------------------------------------------------- the end

void BlockBoardEngine::exitMenu(zx::Event* e) {
    // Runs once. A second exit, a late homework test or a timer tick after the end does nothing.
    if (ended) return;
    if (e) sound(shell::clickSound(), 1);
    cleanUp();
    auto* m = main();
    if (!m) return;
    m->score = score;
    // The score is handed over first. A practice round (relax 1) goes back to the menu, and any
    // other round goes to the game-over screen.
    m->gotoAndStop(m->getRelax() == 1 ? "menu" : "over");
}

void BlockBoardEngine::cleanUp() {
    // Set before any teardown, so callbacks set off while cleaning up already see the round as
    // over.
    ended = true;
    if (timer) {
        timer->removeEventListener(zx::TimerEvent::TIMER, this, &BlockBoardEngine::tick);
        // Nothing listens any more; a timer left running would tick on for good.
        timer->stop();
    }
    // An exit during the countdown: the board is never built.
    if (counter) counter->stop();
    for (const auto& column : blocks)
        for (const auto& tile : column)
            if (tile) {
                zx::Tweener::removeTweens(tile.get());
                if (auto* body = tile->getChildByName("bc")) zx::Tweener::removeTweens(body);
            }
    blocks.clear();
    if (gameSprite && gameSprite->parent() == this) removeChild(gameSprite.get());
    gameSprite.reset();
    for (const auto& w : particles_)
        if (auto p = w.lock()) {
            p->removeEventListener(zx::EventType::ENTER_FRAME, this, &BlockBoardEngine::ballBreaking);
            if (p->parent() == this) removeChild(p.get());
        }
    particles_.clear();
    // The popups' tweens.
    for (const auto& child : children()) zx::Tweener::removeTweens(child.get());
}

// ------------------------------------------------------------ small clips

StartCountdownClip::StartCountdownClip() { addFrameScript(59, &StartCountdownClip::frame60); }

void StartCountdownClip::frame60() {
    stop();
    // Script index 59 is frame 60, the countdown's last frame. The board is started only when the
    // clip's parent is the engine.
    if (auto* game = dynamic_cast<BlockBoardEngine*>(parent())) game->initGame();
}

AnswerCueClip::AnswerCueClip() {
    addFrameScript(0, &AnswerCueClip::frame1);
    addFrameScript(20, &AnswerCueClip::frame21);
    addFrameScript(40, &AnswerCueClip::frame41);
}

void AnswerCueClip::frame1() { stop(); }
void AnswerCueClip::frame21() { gotoAndStop(1); }

void AnswerCueClip::frame41() {
    gotoAndStop(1);
    // The removal waits until the right cue has played to its end, so the judged tiles stay in
    // view throughout the cue.
    if (auto* game = dynamic_cast<BlockBoardEngine*>(parent())) game->removeLetters();
}

StillClip::StillClip() {
    stop();
    addFrameScript(0, &StillClip::frame1);
}

void StillClip::frame1() { stop(); }

FadeEffect::FadeEffect() {
    stop();
    addFrameScript(0, &FadeEffect::rest);
    addFrameScript(kLastFrame - 1, &FadeEffect::rest);
}

}  // namespace board
