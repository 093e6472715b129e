// The block board engine behind TWO NUMBERS and CRUSH AND COUNT (and its
// "2" variant): a board of square tiles in columns that the player picks
// from. Picked tiles are removed, the tiles above drop into the gap and a new
// tile falls in at the top of the column. The engine also owns the start
// countdown hand-over, the group search and burst particles of the crush
// games, the shake, the one-second clock, the homework test and the exit.
//
// Each game is one clip class below the engine and plugs in its own tile
// content, picking, target, scoring and clock.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace shell {
class MainTimeline;
}

namespace board {

// A tile of the board, and a burst particle: the authored symbol `Block`,
// frames 1 to 4 being the four block colours. Children: `bc` and `cc` (the
// colour layers), `ring` (frame 2: selected) and `tf_letter` (the number).
class Block : public zx::MovieClip {
public:
    Block();
    void frame1();

    int col = 0, row = 0;
    int type = 0;        // colour 1 to 4; 0 for a number tile or a tile already visited by a search
    bool taken = false;  // a number tile, picked for a sum or a formula
    double number = std::numeric_limits<double>::quiet_NaN();
    double xVelocity = 0, yVelocity = 0;  // a particle's speed, pixels a frame

    zx::TextField* letter() const { return findTf("tf_letter"); }
    std::string text() const;
    zx::MovieClip* ring() const { return findMc("ring"); }
    void select(bool on);
};

using BlockPtr = std::shared_ptr<Block>;

class BlockBoardEngine : public zx::MovieClip {
public:
    BlockBoardEngine();

    // ---- children used by the engine
    zx::MovieClip* counter = nullptr;  // the start countdown
    zx::MovieClip* efekt = nullptr;
    zx::MovieClip* bcc = nullptr;
    zx::MovieClip* btnExit = nullptr;
    zx::MovieClip* mcCurr = nullptr;
    zx::TextField* tf_score = nullptr;
    zx::TextField* tf_time = nullptr;

    // ---- board parameters, fixed for the round
    int numCols = 0, numRows = 0;
    double size = 0, spacing = 0, offsetX = 0, offsetY = 0;

    // ---- board state
    std::vector<std::vector<BlockPtr>> blocks;  // [col][row]; empty when there is no board
    std::shared_ptr<zx::Sprite> gameSprite;
    int started = 1;                     // 1 until the first fill is complete, then 2
    std::vector<BlockPtr> a_letters;     // the picks, in pick order
    std::vector<std::string> used_letters;  // the number pool: texts of the number tiles on the board
    double score = 0;
    std::shared_ptr<zx::Timer> timer;
    // Set first thing when the round ends; nothing of the round acts after it.
    bool ended = false;

    void frame1();
    // Builds the board and starts the round; called by the countdown.
    void initGame();
    void addBlock(int col, int row);
    // Removes every pick and refills the board.
    void removeLetters();
    void affectAbove(Block* tile);
    void addNewBlocks(int max);
    void moveBlocks();
    void zarovnej(Block* tile);
    int getBlockType(int col, int row) const;
    std::vector<BlockPtr> testBlock(int col, int row, int type);
    void explode(Block* tile);
    void ballBreaking(zx::Event& e);
    void shake(Block* tile);
    void rotBack(Block* tile);
    void exitMenu(zx::Event* e);
    void cleanUp();

    bool hasBoard() const { return !blocks.empty(); }
    Block* blockAt(int col, int row) const;
    bool isPicked(const Block* tile) const;
    // The y of a cell's origin.
    double cellY(int row) const { return spacing * row + offsetY; }
    size_t particleCount() const;

protected:
    // ---- the game's own steps
    // Board parameters, fields and the game's children; the rest of frame 1.
    virtual void setUp() = 0;
    // The content of a new tile: a number tile or a colour block.
    virtual void fillTile(Block& tile) = 0;
    // What initGame does once the board is up (TWO NUMBERS draws its target).
    virtual void onBoardBuilt() {}
    virtual void clickBlock(zx::Event& e) = 0;
    // The resets of the pick state for one removed tile, with its target draw.
    virtual void resetForRemoval() = 0;
    // What follows the removal of all picks.
    virtual void afterRemoval() {}
    virtual void clock() = 0;

    // ---- helpers for the games
    shell::MainTimeline* main() const;
    bool practice() const;
    bool untimedHomework() const;
    void sound(const zx::Sound& s, double volume) const;
    void showScore();
    // Whether a homework's target is reached.
    bool homeworkReached() const;
    // Ends the round when the homework's target is reached; true when it did.
    bool homeworkTest();
    Block* pressedTile(zx::Event& e) const;

private:
    void exitPressed(zx::Event& e) { exitMenu(&e); }
    void tick() { clock(); }
    std::vector<std::weak_ptr<Block>> particles_;
};

// Counts 3, 2, 1 over its 60 frames, then starts the board of the game it
// sits in.
class StartCountdownClip : public zx::MovieClip {
public:
    StartCountdownClip();
    void frame60();
};

// The answer cue of CRUSH AND COUNT: frame 2 on, the wrong cue, back to rest
// on frame 21; from its label "right", the right cue, which on frame 41 goes
// back to rest and has the game remove the judged tiles.
class AnswerCueClip : public zx::MovieClip {
public:
    AnswerCueClip();
    void frame1();
    void frame21();
    void frame41();
};

// A clip that rests on its first frame until code moves it.
class StillClip : public zx::MovieClip {
public:
    StillClip();
    void frame1();
};

// The fade over the game as a round is set up: rests on frame 1; played from
// its label "fade", it rests again on its last frame, kLastFrame.
class FadeEffect : public zx::MovieClip {
public:
    static constexpr int kLastFrame = 16;
    FadeEffect();
    void rest() { stop(); }
};

class Counter_242 : public StartCountdownClip {};
class KopieSymbol66_268 : public AnswerCueClip {};
class Symbol57_263 : public StillClip {};
class Symbol41_238 : public StillClip {};
class Symbol41_247 : public StillClip {};

}  // namespace board
