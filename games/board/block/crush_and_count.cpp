/*
 * Plays CRUSH AND COUNT on the block board. Clicking a colour tile crushes its same-colour group
 * of three or more into number tiles, and their numbers join the pool from which generateRes draws
 * a sum, difference or product target. Clicking number tiles fills the two operands through
 * pressNumber and writeFormula. A right result pays 25 points and plays the right cue, at whose
 * end the engine removes the picks; a wrong result drops the second operand. The clock counts down
 * from 02:59 and then ends the round.
 */
#include "games/board/block/crush_and_count.h"

#include <algorithm>
#include <cmath>

#include "games/common/draws.h"
#include "platform/tweener.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace board {

namespace {

constexpr int kMinGroup = 3;
constexpr size_t kMaxPicks = 10;
constexpr double kFormulaPoints = 25;
constexpr double kPopupSeconds = 1;
constexpr double kOutOfView = 2000;
constexpr uint32_t kEmptyOperandColour = 0xFFFFFF;
const char* const kEmpty = "?";

enum OperatorFrame { kPlus = 1, kMinus = 2, kTimes = 3 };

}  // namespace

void CrushAndCountGame::setUp() {
    formula = mc("formula");
    tf_1 = formula->tf("tf_1");
    tf_2 = formula->tf("tf_2");
    tf_res = formula->tf("tf_res");
    op = formula->mc("operator");
    btnErase = mc("btnErase");
    mcScore = mc("mcScore");
    mcWrong = mc("mcWrong");
    tf_word = tf("tf_word");

    // Seven by seven tiles, 54 pixels each at a 55-pixel pitch: columns run from x 14 to 344 and
    // rows from y 300 to 630.
    numCols = 7;
    numRows = 7;
    size = 54;
    spacing = 55;
    offsetX = 14;
    offsetY = 300;
    // With second at 60, the first tick shows 02:59, and the round ends at 00:00 after 180 ticks.
    minute = 2;
    second = 60;
    rightPending = false;

    formula->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &CrushAndCountGame::pressFormula);
    formula->buttonMode = true;
    formula->mouseChildren = false;
    formula->visible = false;
    btnErase->visible = false;
    mcScore->mouseEnabled = false;
    mcScore->mouseChildren = false;
    bcc->visible = false;

    if (practice()) tf_time->setText("00:00");
    if (honoursUntimed() && untimedHomework()) tf_time->visible = false;
}

// ------------------------------------------------------------------ tiles

void CrushAndCountGame::fillTile(Block& tile) {
    // Never colour 0, even for a draw of exactly 0.
    tile.type = static_cast<int>(games::drawAtLeastOne(4));
    tile.gotoAndStop(tile.type);
}

// The number is never 0, because writeFormula reads 0 as an empty operand.
std::string CrushAndCountGame::getLetteren() { return zx::numberToString(games::drawAtLeastOne(8)); }

void CrushAndCountGame::clickBlock(zx::Event& e) {
    Block* tile = pressedTile(e);
    if (ended || !tile || !hasBoard()) return;
    if (tile->taken) {
        pressNumber(tile);
        return;
    }
    int crushed = findAndRemoveMatches(tile);
    // findAndRemoveMatches returns 0 for a failed crush, so that case plays secSound and a real
    // crush plays the click.
    if (crushed < kMinGroup)
        sound(shell::secSound(), 2);
    else
        sound(shell::clickSound(), 1);
    // A crush that completes the homework ends the round: no board is left.
    if (homeworkTest()) return;
    // Nothing moved; tiles still falling get a fresh drop.
    moveBlocks();
}

int CrushAndCountGame::findAndRemoveMatches(Block* tile) {
    const int colour = tile->type;
    auto group = testBlock(tile->col, tile->row, colour);
    const int n = static_cast<int>(group.size());
    // testBlock set each member's type to 0, so every tile of a small group gets its colour back
    // before it shakes.
    if (n < kMinGroup) {
        for (const auto& g : group) {
            g->type = colour;
            shake(g.get());
        }
        return 0;
    }
    // Crushed tiles keep their cells and become number tiles. Their colour layers go transparent,
    // and taken together with type 0 keeps them out of later groups.
    for (const auto& g : group) {
        explode(g.get());
        std::string text = getLetteren();
        if (auto* f = g->letter()) f->setText(text);
        for (const char* layer : {"bc", "cc"})
            if (auto* d = g->getChildByName(layer)) d->alpha = 0;
        g->taken = true;
        used_letters.push_back(text);
    }
    generateRes();
    // Points are the group size squared: a group of 3 pays 9, and a group of 5 pays 25.
    addScore(n * n);
    return n;
}

// ---------------------------------------------------------------- formula

void CrushAndCountGame::generateRes() {
    // A target once shown stands until its formula is solved.
    const std::string& shown = tf_res->text();
    if (!shown.empty() && shown != "??") return;
    games::shuffle(used_letters);
    if (used_letters.size() < 2) {
        formula->visible = false;
        tf_res->setText("");
        clearOperands();
        return;
    }
    const double a = zx::stringToNumber(used_letters[0]);
    const double b = zx::stringToNumber(used_letters[1]);
    double target = a * b;
    int frame = kTimes;
    if (!product_) {
        // When products are off, a coin toss chooses between sum and difference. The difference is
        // larger minus smaller; for 3 and 7, the sum is 10, the difference 4 and the product 21.
        if (std::floor(games::draw() * 2) == 0) {
            target = a + b;
            frame = kPlus;
        } else {
            target = std::max(a, b) - std::min(a, b);
            frame = kMinus;
        }
    }
    op->gotoAndStop(frame);
    games::showText(tf_res, target);
    formula->visible = true;
}

void CrushAndCountGame::clearOperands() {
    nr1 = nr2 = 0;
    for (auto* f : {tf_1, tf_2}) {
        f->setText(kEmpty);
        f->setTextColor(kEmptyOperandColour);
    }
    btnErase->visible = false;
}

void CrushAndCountGame::pressNumber(Block* tile) {
    // A right formula is paid once: its tiles wait for the cue to end.
    if (rightPending) return;
    if (a_letters.size() >= kMaxPicks) return;
    sound(shell::clickSound(), 1);
    // Pressing a picked tile again undoes through erase instead of picking it twice.
    if (isPicked(tile)) {
        erase();
        return;
    }
    a_letters.push_back(std::static_pointer_cast<Block>(tile->shared_from_this()));
    tile->select(true);
    btnErase->visible = true;
    writeFormula(tile->text());
    if (homeworkReached()) {
        mcWrong->gotoAndStop(1);
        homeworkTest();
    }
}

void CrushAndCountGame::writeFormula(const std::string& text) {
    const double number = zx::stringToNumber(text);
    if (tf_1->text() == kEmpty) {
        nr1 = number;
        tf_1->setText(text);
    } else if (tf_2->text() == kEmpty) {
        nr2 = number;
        tf_2->setText(text);
    }
    if (std::isnan(nr1) || std::isnan(nr2) || nr1 == 0 || nr2 == 0) return;
    double made = nr1 * nr2;
    if (op->currentFrame() == kPlus) made = nr1 + nr2;
    // Here the difference is first minus second. For a target of 4, picking 7 then 3 is right, but
    // picking 3 then 7 gives -4 and counts as wrong.
    if (op->currentFrame() == kMinus) made = nr1 - nr2;
    if (made == zx::stringToNumber(tf_res->text())) {
        btnErase->visible = false;
        mcWrong->gotoAndPlay("right");
        sound(shell::tick(), 2);
        rightPending = true;
        addScore(kFormulaPoints);
    } else {
        mcWrong->gotoAndPlay(2);
        // tf_2 is filled at this point, so erase drops only the second pick and the first operand
        // stays for another try.
        erase();
        sound(shell::wrong(), 1);
    }
}

void CrushAndCountGame::pressFormula(zx::Event&) {
    if (ended || rightPending) return;
    erase();
}

void CrushAndCountGame::erase() {
    if (tf_2->text() == kEmpty) {
        for (const auto& tile : a_letters) tile->select(false);
        a_letters.clear();
        clearOperands();
        return;
    }
    if (!a_letters.empty()) {
        a_letters.back()->select(false);
        a_letters.pop_back();
    }
    tf_2->setText(kEmpty);
    nr2 = 0;
}

// Runs once per removed tile. Emptying the target makes generateRes draw a new one each time, and
// only the last draw remains.
void CrushAndCountGame::resetForRemoval() {
    clearOperands();
    tf_res->setText("");
    generateRes();
}

void CrushAndCountGame::afterRemoval() {
    rightPending = false;
    tf_word->setText("");
    if (auto* f = mcScore->findTf("tf_wordscore")) f->setText("");
}

// ---------------------------------------------------------------- scoring

void CrushAndCountGame::addScore(double points) {
    score += points;
    showScore();
    if (auto* f = mcCurr->findTf("tf_score")) f->setText(zx::numberToString(points));
    if (auto* f = mcScore->findTf("tf_wordscore")) f->setText("+" + zx::numberToString(points));
    // Stopping the running fade restarts the popup at full alpha, so each score in a quick run
    // stays visible for the full second.
    zx::Tweener::removeTweens(mcScore);
    mcScore->alpha = 1;
    zx::TweenParams p;
    p.props = {{"alpha", 0}};
    p.time = kPopupSeconds;
    p.transition = "linear";
    p.onComplete = [this] { hideScore(); };
    zx::Tweener::addTween(mcScore, std::move(p));
}

void CrushAndCountGame::hideScore() {
    if (ended || currentLabel() != "game") return;
    mcCurr->x = kOutOfView;
    mcScore->alpha = 1;
    if (auto* f = mcScore->findTf("tf_wordscore")) f->setText("");
}

// ------------------------------------------------------------------ clock

void CrushAndCountGame::clock() {
    if (ended || practice() || (honoursUntimed() && untimedHomework())) return;
    second -= 1;
    tf_time->setText("0" + zx::numberToString(minute) + ":" + (second < 10 ? "0" : "") + zx::numberToString(second));
    if (minute == 0 && second < 6) sound(shell::secSound(), 2);
    if (minute == 0 && second == 0) {
        exitMenu(nullptr);
        return;
    }
    // At a minute boundary, 02:00 is shown, then minute drops and second goes back to 60, so the
    // next tick shows 01:59.
    if (second == 0) {
        minute -= 1;
        second = 60;
    }
}

}  // namespace board
