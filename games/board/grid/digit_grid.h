// The digit grid (HIDDEN NUMBERS, ADDING GRID, ADDING GRID - PRO and the
// digit-product game): up to 16 numbers hidden in a 9 x 9 grid of digits,
// found by dragging a straight line across them. The list beside the grid
// shows the numbers, their digit sums or their digit products; a countdown
// that is also the score runs until the list is empty.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/timer.h"

namespace shell {
class MainTimeline;
}

namespace board {

// A grid position: x is the column, y the row.
struct GridPoint {
    int x = 0, y = 0;
    bool operator==(const GridPoint&) const = default;
};

// One cell of the grid: a sprite whose first child is the digit's text.
class DigitCell : public zx::Sprite {};

// The cross-out stroke over a found item: plays once and rests on frame 10.
class CrossLine : public zx::MovieClip {
public:
    CrossLine();
};

class GAME7_285 : public zx::MovieClip {
public:
    GAME7_285();

    // ---- constants
    unsigned puzzleSize = 9, puzzleSizeY = 9;
    double spacing = 42;
    double outlineSize = 30;
    double offsetX = 7, offsetY = 236;  // top-left corner of the grid
    // Strong mid-tone colours: a bar stands out on the deep grid and the
    // white digits stay readable on it.
    std::array<uint32_t, 7> colors{0xF26B1D, 0x1E90FF, 0x3DAE2B, 0xF03EBE, 0x9B6BFF, 0xE08A00, 0x00A88F};
    zx::TextFormat letterFormat, letterFormat2;

    // ---- state
    int gameMode = 3;  // 1 numbers, 2 and 3 digit sums, 22 digit products
    double limit = 500;
    std::shared_ptr<zx::Timer> timer;
    std::vector<std::string> wordList;    // chosen items, the source for placing
    std::vector<std::string> usedWords;   // placed items still to find, as listed
    std::vector<std::string> unique;      // values accepted while choosing
    std::vector<std::vector<DigitCell*>> grid;  // [column][row]
    std::vector<zx::TextField*> listTexts;      // in the order of the placed items
    zx::Sprite* gameSprite = nullptr;
    zx::Sprite* oldOutlineSprite = nullptr;
    zx::Sprite* outlineSprite = nullptr;
    zx::Sprite* letterSprites = nullptr;
    zx::Sprite* wordsSprite = nullptr;
    std::string dragMode;
    std::optional<GridPoint> startPoint, endPoint;
    size_t sss = 0;  // digits of the last valid selection of this drag
    size_t currColor = 0;
    bool ended = false;

    // ---- children
    zx::MovieClip* bc = nullptr;
    zx::MovieClip* mcT = nullptr;
    zx::MovieClip* btnExit = nullptr;
    zx::MovieClip* h = nullptr;
    zx::MovieClip* holder = nullptr;
    zx::TextField* tf_limit = nullptr;
    zx::TextField* tf_res = nullptr;

    void frame1();

    // ---- handlers
    void clickLetter(zx::Event& e);
    void overLetter(zx::Event& e);
    void mouseRelease(zx::Event& e);
    void countDown();
    void exit(zx::Event& e);

    // ---- the round
    std::string generateNumbers(int mode);
    void chooseLang(const std::string& candidates);
    bool checkUnique(const std::string& item);
    double randomSort(const std::string& a, const std::string& b);
    void startWordSearch();
    std::vector<std::vector<std::string>> placeLetters();
    void startTimer();
    std::optional<GridPoint> findGridPoint(const zx::DisplayObject* cell) const;
    bool isValidRange(const std::optional<GridPoint>& p1, const std::optional<GridPoint>& p2) const;
    std::string getSelectedWord() const;
    void drawOutline(zx::Sprite* sprite, GridPoint p1, GridPoint p2);
    void checkWord(const std::string& selection);
    void foundWord(const std::string& value);
    void endGame();
    void cleanUp();

    // The text an item is listed and matched by in this mode: the number, its
    // digit sum or its digit product.
    std::string valueOf(const std::string& digits) const;
    // The centre of a cell in the clip.
    double centreX(int column) const { return offsetX + spacing * column + spacing / 2; }
    double centreY(int row) const { return offsetY + spacing * row + spacing / 2; }

private:
    shell::MainTimeline* main() const;
    bool practice() const;
    // Stops the clock and takes the stage listener off: nothing of the round
    // acts after it ends.
    void stopListening();
    zx::Stage* stageRef_ = nullptr;
};

// Digit sum and digit product of a text of digits.
int digitSum(const std::string& digits);
int digitProduct(const std::string& digits);

}  // namespace board
