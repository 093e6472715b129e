// CRUSH AND COUNT (game 5) and CRUSH AND COUNT 2 (game 20): a 7 x 7 board of
// blocks in four colours. A group of three or more of one colour crushes into
// number tiles and scores the square of its size; two number tiles fill the
// formula line, whose target is their sum or difference (game 5) or their
// product (game 20). A right formula scores 25 and, when its cue ends, the
// two tiles go and new blocks fall in. Three minutes a round.
#pragma once

#include <string>

#include "games/board/block/block_board_engine.h"

namespace board {

class CrushAndCountGame : public BlockBoardEngine {
public:
    explicit CrushAndCountGame(bool product) : product_(product) {}

    // ---- children
    zx::MovieClip* formula = nullptr;  // the formula line, pressed as a whole
    zx::TextField* tf_1 = nullptr;     // first operand
    zx::TextField* tf_2 = nullptr;     // second operand
    zx::TextField* tf_res = nullptr;   // target
    zx::MovieClip* op = nullptr;       // the formula's `operator`: 1 +, 2 -, 3 x
    zx::MovieClip* btnErase = nullptr;
    zx::MovieClip* mcScore = nullptr;
    zx::MovieClip* mcWrong = nullptr;  // the answer cue
    zx::TextField* tf_word = nullptr;

    double minute = 2;
    double second = 60;
    double nr1 = std::numeric_limits<double>::quiet_NaN();
    double nr2 = std::numeric_limits<double>::quiet_NaN();
    // From a right formula until its tiles are removed: the formula is paid
    // and its tiles are spoken for.
    bool rightPending = false;

    // Crushes the group of the tile's colour; its size, or 0 when too small.
    int findAndRemoveMatches(Block* tile);
    std::string getLetteren();
    void generateRes();
    void writeFormula(const std::string& text);
    void erase();
    void addScore(double points);
    void hideScore();
    bool product() const { return product_; }

protected:
    void setUp() override;
    void fillTile(Block& tile) override;
    void clickBlock(zx::Event& e) override;
    void resetForRemoval() override;
    void afterRemoval() override;
    void clock() override;

private:
    void pressFormula(zx::Event& e);
    void pressNumber(Block* tile);
    void clearOperands();
    bool honoursUntimed() const { return !product_; }
    bool product_;
};

class GAME5_245 : public CrushAndCountGame {
public:
    GAME5_245() : CrushAndCountGame(false) {}
};

class KopieGAME5_377 : public CrushAndCountGame {
public:
    KopieGAME5_377() : CrushAndCountGame(true) {}
};

}  // namespace board
