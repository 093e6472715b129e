/*
 * Runs the true-or-false quizzes, where each question shows a formula with a result and the player
 * presses a true or a false button. checkRes gates the presses, checkPressed judges the statement
 * as shown and moves the score, and the engine's right or wrong step slides the statement out.
 * Game 1 draws sums and makes a false statement by shifting the operands; game 15 draws products
 * and makes one by shifting the result.
 */
#include "games/quiz/formula/true_or_false.h"

#include <cmath>
#include <utility>

#include "platform/runtime.h"

namespace quiz {

// ------------------------------------------------------------ both games

void TrueOrFalseGame::resetCounters() {
    c = 0;
    f = 0;
    correct = 0;
}

void TrueOrFalseGame::wireAnswers() {
    btnCorrect = mc("btnCorrect");
    btnFalse = mc("btnFalse");
    hands = mc("hands");
    tf_res = tf("tf_res");
    tf_f = tf("tf_f");
    for (auto* b : {btnCorrect, btnFalse}) {
        b->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &TrueOrFalseGame::checkRes);
        b->buttonMode = true;
        b->mouseChildren = false;
    }
}

void TrueOrFalseGame::prepare() {
    // The hands point at the buttons; presses go through them.
    hands->mouseEnabled = false;
    hands->mouseChildren = false;
}

// Only the result text slides along with the question and op.
std::vector<zx::TextField*> TrueOrFalseGame::answerFields() const { return {tf_res}; }

void TrueOrFalseGame::showStatement() {
    tf_vzorec->setText(formula());
    showText(tf_res, res);
}

void TrueOrFalseGame::checkRes(zx::Event& e) {
    // Only while a statement stands (or the first one arrives), never after the end.
    if (!started || end) return;
    checkPressed(e.currentTarget ? e.currentTarget->name : std::string());
    // After the wrong step that took the last heart, lives is 0 and the round has already ended,
    // so no homework test runs.
    if (lives > 0) homeworkTest();
}

void TrueOrFalseGame::checkPressed(const std::string& name) {
    // The statement is judged again as shown, not by the flag drawn in generate.
    correct = judge();
    bool saysTrue = name == "btnCorrect";
    bool saysFalse = name == "btnFalse";
    // A press from a control with any other name changes no score, though the texts are still
    // rewritten.
    if ((saysTrue && correct == 1) || (saysFalse && correct != 1)) {
        c += 1;
        right();
    } else if (saysTrue || saysFalse) {
        // Half a unit is lost, shown as 5 points; the clamp below keeps the score at 0 or more.
        c -= 0.5;
        wrong();
    }
    if (c < 0) c = 0;
    showText(tf_c, c * 10);
    showText(tf_f, f);
}

void TrueOrFalseGame::right() { rightStep(); }

void TrueOrFalseGame::wrong() { wrongStep(); }

// ----------------------------------------------------------------- game 1

G1_214::G1_214() : TrueOrFalseGame(EngineTraits{59, true, true, "0 0", false, false}) {}

void G1_214::generate() {
    drawSumOperator();
    drawSumOperands();
    // 0 or 1 at even odds; 1 keeps the statement true.
    correct = std::floor(draw() * 2);
    if (correct != 1) {
        // A false statement keeps the result and moves the operands; the
        // moves may cancel out, and the answer is judged on what is shown.
        n1 = n1 + std::ceil(draw() * 4) - 2;
        n2 = n2 + std::ceil(draw() * 4) - 2;
        // The larger operand stays first after the shift.
        if (n1 < n2) std::swap(n1, n2);
    }
    showStatement();
}

void G1_214::grow() {
    // max grows on every right answer and once more on every second one, and min grows on every
    // third; six right answers add 9 to max and 2 to min.
    max += 1;
    curr += 1;
    if (std::fmod(curr, 2) == 0) max += 1;
    if (std::fmod(curr, 3) == 0) min += 1;
}

double G1_214::judge() {
    if (operator_ == "+") return res == n1 + n2 ? 1 : 0;
    if (operator_ == "-") return res == n1 - n2 ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------- game 15

g15_370::g15_370() : TrueOrFalseGame(EngineTraits{59, false, false, "0 0", false, false}) {}

void g15_370::generate() {
    drawProductOperator();
    // floor(r * max + 1) gives whole factors from 1 to max.
    n1 = std::floor(draw() * max + 1);
    n2 = std::floor(draw() * max + 1);
    if (operator_ == "÷" && n2 > n1) std::swap(n1, n2);
    applyProduct();
    correct = std::floor(draw() * 2);
    if (correct != 1) {
        // A false statement shows a result 1 to 3 away from the true one.
        std::vector<double> offsets{-3, -2, -1, 1, 2, 3};
        shuffle(offsets);
        // No offset is 0, so a false statement always shows a wrong result.
        res += offsets.front();
    }
    showStatement();
}

void g15_370::grow() {
    max += 1;
    curr += 1;
    // max grows on every right answer and once more on every third one, and stops at 10.
    if (std::fmod(curr, 3) == 0) max += 1;
    if (max > 10) max = 10;
}

double g15_370::judge() {
    if (operator_ == "*") {
        double flag = res == n1 * n2 ? 1 : 0;
        zx::trace("correct:" + zx::numberToString(flag) + " " + zx::numberToString(res) + " " +
                  zx::numberToString(n1) + " " + zx::numberToString(n2));
        return flag;
    }
    // For ÷, n1 holds the product, so n1 / n2 gives back the true quotient.
    if (operator_ == "÷") return res == n1 / n2 ? 1 : 0;
    return 0;
}

}  // namespace quiz
