/*
 * Runs the TWO NUMBERS board. Each tile gets a signed value, and its text is logged in
 * used_letters. The target is drawn as the sum of two logged values. Picks add up in myRes, and
 * the second pick is judged against res: a match scores the current bonus and removes the pair,
 * while a miss clears the picks. Each clock call lowers the seconds and the bonus and leaves
 * through exitMenu at zero; practice and untimed homework skip it.
 */
#include "games/board/block/two_numbers.h"

#include <cmath>

#include "games/common/draws.h"
#include "platform/tweener.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board {

namespace {

constexpr double kStartSeconds = 120;
constexpr double kFullBonus = 100;
constexpr double kPracticePoints = 10;
constexpr double kPopupRise = 100;
constexpr double kPopupSeconds = 1;
constexpr double kOutOfView = 2000;
// A value draw of "0" is drawn again, this many times at most.
constexpr int kValueTries = 10;

double valueOf(const std::string& text) { return zx::stringToNumber(text); }

}  // namespace

// Resets the bonus, picks and clock for a new round. Practice hides the bonus field, and untimed
// homework shows "00:00" because clock() returns at once there.
void TwoNumbersGame::setUp() {
    tf_res = tf("tf_res");
    tf_limit = tf("tf_limit");
    numCols = 4;
    numRows = 4;
    size = 80;
    spacing = 90;
    offsetX = 26;
    offsetY = 320;
    currScore = kFullBonus;
    myRes = 0;
    nr1 = nr2 = std::numeric_limits<double>::quiet_NaN();
    seconds = kStartSeconds;
    tf_time->setText(convertToHHMMSS(seconds));
    if (practice()) tf_limit->visible = false;
    if (untimedHomework()) tf_time->setText("00:00");
}

// ------------------------------------------------------------------ tiles

std::string TwoNumbersGame::getLetteren() {
    double v = 0;
    // floor(draw * 16) - 6 spans -6 to 9 for draws in [0, 1). A 0 is drawn again, which keeps 0
    // free to mean "no first pick" in clickBlock.
    for (int i = 0; i < kValueTries && v == 0; ++i) v = std::floor(games::draw() * 16) - 6;
    // Ten zeros in a row (only a scripted source does that): the nearest value.
    if (v == 0) v = 1;
    std::string text = zx::numberToString(v);
    return v > 0 ? "+" + text : text;
}

uint32_t TwoNumbersGame::getColor(const std::string& text) {
    static const uint32_t colours[] = {0xFFFFFF, 0xFF0000, 0xFF9900, 0x66CCFF, 0x99CC00,
                                       0xFFFF00, 0xCC00FF, 0x9999FF, 0x999999};
    // The colour goes by magnitude: "-3" and "+3" both take colours[2], and magnitudes outside 1
    // to 9 fall back to colours[0].
    int magnitude = static_cast<int>(std::fabs(valueOf(text)));
    if (magnitude < 1 || magnitude > 9) return colours[0];
    return colours[magnitude - 1];
}

void TwoNumbersGame::fillTile(Block& tile) {
    tile.taken = true;
    std::string text = getLetteren();
    tile.number = valueOf(text);
    if (auto* f = tile.letter()) {
        f->setText(text);
        f->setTextColor(getColor(text));
    }
    for (const char* layer : {"bc", "cc"})
        if (auto* d = tile.getChildByName(layer)) d->alpha = 0;
    // Every value placed is logged here, and generateRes draws the target only from this log.
    used_letters.push_back(text);
}

// ----------------------------------------------------------------- target

void TwoNumbersGame::onBoardBuilt() { generateRes(); }

void TwoNumbersGame::generateRes() {
    // Fewer than two logged values give no pair, so the previous target stays.
    if (used_letters.size() < 2) return;
    double target = -1;
    // Shuffles until the first two values sum to 0 or more. For example, "+3", "-5" gives -2 and
    // shuffles again, while "+3", "-1" gives 2 and stops.
    for (int i = 0; i < kTargetShuffles && target < 0; ++i) {
        games::shuffle(used_letters);
        target = valueOf(used_letters[0]) + valueOf(used_letters[1]);
    }
    if (target < 0) target = fallbackTarget();
    games::showText(tf_res, target);
    res = target;
}

double TwoNumbersGame::fallbackTarget() const {
    // One draw among the pairs that are not negative; with none, the pair
    // with the largest sum, which the board can still make.
    std::vector<double> sums;
    double best = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < used_letters.size(); ++i)
        for (size_t j = i + 1; j < used_letters.size(); ++j) {
            double s = valueOf(used_letters[i]) + valueOf(used_letters[j]);
            if (s >= 0) sums.push_back(s);
            best = std::max(best, s);
        }
    if (sums.empty()) return best;
    // Picks one sum that is not negative, uniformly. With three such sums and a draw of 0.7,
    // floor(2.1) = 2 takes the third. The min keeps a draw of exactly 1 in range.
    size_t pick = static_cast<size_t>(std::floor(games::draw() * static_cast<double>(sums.size())));
    return sums[std::min(pick, sums.size() - 1)];
}

// --------------------------------------------------------------- picking

void TwoNumbersGame::clickBlock(zx::Event& e) {
    Block* tile = pressedTile(e);
    if (ended || !tile || !hasBoard()) return;
    sound(shell::clickSound(), 1);
    myRes += tile->number;
    if (isPicked(tile)) {
        erase();
        return;
    }
    a_letters.push_back(std::static_pointer_cast<Block>(tile->shared_from_this()));
    tile->select(true);
    // nr1 is NaN before any pick and 0 after erase. Tile values are never 0, so either one means
    // this is the first pick.
    if (std::isnan(nr1) || nr1 == 0) {
        nr1 = tile->number;
        return;
    }
    nr2 = tile->number;
    // Only the sum is judged: with target 4, picks +7 then -3 give myRes 4 and score.
    if (myRes != res) {
        sound(shell::wrong(), 1);
        erase();
        return;
    }
    sound(shell::tick(), 3);
    addScore(currScore);
    currScore = kFullBonus;
    tf_limit->setText("+" + zx::numberToString(currScore));
    removeLetters();
    homeworkTest();
}

void TwoNumbersGame::erase() {
    for (const auto& tile : a_letters) tile->select(false);
    a_letters.clear();
    myRes = 0;
    nr1 = nr2 = 0;
}

void TwoNumbersGame::resetForRemoval() {
    nr1 = nr2 = 0;
    generateRes();
    myRes = 0;
}

// ---------------------------------------------------------------- scoring

void TwoNumbersGame::addScore(double points) {
    // Practice pays a flat 10, whatever the bonus is.
    if (practice()) points = kPracticePoints;
    score += points;
    showScore();
    if (auto* f = mcCurr->findTf("tf_score")) f->setText("+" + zx::numberToString(points));
    // The popup starts at the pointer and rises 100 over one second; then hideScore parks it at x
    // = 2000, unless the round has ended.
    mcCurr->x = mouseX();
    mcCurr->y = mouseY();
    zx::TweenParams p;
    p.props = {{"y", mcCurr->y - kPopupRise}};
    p.time = kPopupSeconds;
    p.transition = "linear";
    p.onComplete = [this] { hideScore(); };
    zx::Tweener::addTween(mcCurr, std::move(p));
}

void TwoNumbersGame::hideScore() {
    if (ended) return;
    mcCurr->x = kOutOfView;
}

// ------------------------------------------------------------------ clock

void TwoNumbersGame::clock() {
    if (ended || practice() || untimedHomework()) return;
    seconds -= 1;
    tf_time->setText(convertToHHMMSS(seconds));
    if (seconds < 6) sound(shell::secSound(), 2);
    // The bonus drops only while time remains, and never below 0. At 0 the round leaves through
    // exitMenu.
    if (seconds != 0) {
        currScore = std::max(0.0, currScore - 1);
        tf_limit->setText("+" + zx::numberToString(currScore));
    }
    if (seconds == 0) exitMenu(nullptr);
}

std::string TwoNumbersGame::convertToHHMMSS(double s) const {
    if (practice()) return "00:00";
    // For example, 3725 gives hours 1, minutes 2 and secs 5, so "01:02:05". Hours show only when
    // nonzero, so 120 gives "02:00".
    double hours = std::floor(s / 3600);
    double minutes = std::floor(std::fmod(s, 3600) / 60);
    double secs = std::fmod(s, 60);
    std::string text = hours != 0 ? doubleDigitFormat(hours) + ":" : "";
    return text + doubleDigitFormat(minutes) + ":" + doubleDigitFormat(secs);
}

std::string TwoNumbersGame::doubleDigitFormat(double n) {
    // Pads a single digit with a leading 0: 9 gives "09", and 10 gives "10".
    return n > 9 ? zx::numberToString(n) : "0" + zx::numberToString(n);
}

}  // namespace board
