// MATH CONNECT: a 5 x 5 board of digit tiles in four colours. The player
// draws a chain through neighbouring tiles (diagonals too) whose digits add
// up to the target; a chain that hits it scores 5 for every tile of the first
// tile's colour, its tiles drop out, the tiles above fall and new ones fall
// in. A 240-second clock runs meanwhile.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timer.h"

namespace shell {
class MainTimeline;
}

namespace board {

// One place of the board.
struct ChainTile {
    bool taken = false;  // in the current chain
    int val = 1;         // colour number 1 to 4, the frame of the background
    std::shared_ptr<zx::MovieClip> tile;  // its TileMath clip
};

struct TilePos {
    int x = 0, y = 0;  // column, row
    bool operator==(const TilePos&) const = default;
};

// The count-in before the board appears: beeps on its frames 2, 21 and 41,
// and on frame 62 a hit and the start of the game.
class Symbol40_314 : public zx::MovieClip {
public:
    Symbol40_314();
    void beep();
    void go();
};

class Game_307 : public zx::MovieClip {
public:
    Game_307();

    // ---- constants
    int fieldWidth = 5, fieldHeight = 5;
    int tileSize = 90;
    double sensib = 1700;  // squared reach from a tile's centre, px²

    // ---- state
    double result = 0;  // the target
    double res = 0;     // the chain's sum as last shown
    // `double` of the game: tiles of the first tile's colour in the chain as
    // last shown, the first included.
    double double_ = 1;
    double score = 0;
    double time = 240;
    std::vector<std::vector<ChainTile>> tileVector;  // [column][row]
    std::vector<TilePos> visitedVector;              // the chain, in drag order
    bool drawingnow = false;
    bool ended = false;
    bool boardBuilt = false;
    std::shared_ptr<zx::Timer> clock;
    std::shared_ptr<zx::Timer> currTimer;

    // ---- children
    zx::MovieClip* btnExit = nullptr;
    zx::MovieClip* canvas = nullptr;
    zx::TextField* tf_curr = nullptr;
    zx::TextField* tf_res = nullptr;

    void frame1();
    void Main();
    void startLimit();

    // ---- handlers
    void countdown();
    void startDrawing(zx::Event& e);
    void drawing();
    void stopDrawing(zx::Event& e);
    void exitGame();
    void exitPressed(zx::Event& e);
    void hideCurr();

    // ---- board operations
    void resetTiles();
    void removeListeners();
    std::string getLetteren();
    // A new tile record with its clip at column c (y is set by the caller).
    ChainTile makeTile(int column);

    // The colour of a colour number (chain line and the sum's text).
    static uint32_t colorOf(int val);
    // The board cell under the pointer, if any.
    bool cellUnderPointer(TilePos& p) const;

private:
    shell::MainTimeline* main() const;
    bool practice() const;
    void drawTarget();
    // Draws the chain and shows its sum, count and points, from the chain as
    // it stands.
    void refreshChain();
    void moveChainEnd(const TilePos& p);
    void judgeMatch();
    void dropAndRefill();
    void scaleBack(zx::DisplayObject* tileBc);
    void zarovnej(zx::DisplayObject* tile, double y);
    // Adds a tile under the exit button, so a tile that falls in from above
    // the board never covers it.
    void addTile(const std::shared_ptr<zx::MovieClip>& tile);
    zx::MovieClip* bcOf(const ChainTile& t) const;
    zx::TextField* shellField(const char* name) const;
    zx::Stage* stageRef_ = nullptr;
};

}  // namespace board
