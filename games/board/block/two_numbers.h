// TWO NUMBERS (game 4): a 4 x 4 board of signed numbers and a target. Two
// tiles that add up to the target score the time bonus, which falls by one a
// second from 100 until the next right pair; the pair is removed and new
// numbers fall in. Two minutes a round.
#pragma once

#include <cstdint>
#include <string>

#include "games/board/block/block_board_engine.h"

namespace board {

class TwoNumbersGame : public BlockBoardEngine {
public:
    zx::TextField* tf_res = nullptr;    // the target
    zx::TextField* tf_limit = nullptr;  // the time bonus

    double seconds = 120;
    double currScore = 100;  // what the next right pair scores
    double res = std::numeric_limits<double>::quiet_NaN();
    double myRes = 0;  // the sum of the picks since the last reset
    double nr1 = std::numeric_limits<double>::quiet_NaN();
    double nr2 = std::numeric_limits<double>::quiet_NaN();

    // How often the target draw shuffles for a pair that is not negative
    // before it picks among such pairs itself.
    static constexpr int kTargetShuffles = 10;

    // A signed value text: "+1" to "+9", "-1" to "-6".
    std::string getLetteren();
    // The text colour of a value text, by its magnitude.
    static uint32_t getColor(const std::string& text);
    void generateRes();
    void erase();
    void addScore(double points);
    void hideScore();
    std::string convertToHHMMSS(double s) const;
    static std::string doubleDigitFormat(double n);

protected:
    void setUp() override;
    void fillTile(Block& tile) override;
    void onBoardBuilt() override;
    void clickBlock(zx::Event& e) override;
    void resetForRemoval() override;
    void clock() override;

private:
    // The target when shuffling found no pair that is not negative.
    double fallbackTarget() const;
};

class GAME4_237 : public TwoNumbersGame {};

}  // namespace board
