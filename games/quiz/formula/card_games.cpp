/*
 * Runs the card quizzes on the formula engine. The three cards take the three authored y
 * positions, reshuffled for each question. FIND RESULT wires mc1 as the right card and the others
 * as wrong, and writes the true result on mc1 and near misses on the others. FIND FORMULA sends
 * every card to one handler, which compares the result stored on the pressed card with the target.
 * Each variant supplies its own formula draw and its own growth of the operand range after a right
 * answer.
 */
#include "games/quiz/formula/card_games.h"

#include <cmath>
#include <utility>

#include "platform/runtime.h"

namespace quiz {

// ------------------------------------------------------------ card games

void CardQuizGame::fetchCards() {
    mc1 = mc("mc1");
    mc2 = mc("mc2");
    mc3 = mc("mc3");
    tf_total = tf("tf_total");
}

// The authored y positions are taken once; placeCards only permutes these values, so the set of
// places never changes.
void CardQuizGame::prepare() { vysledky = {mc1->y, mc2->y, mc3->y}; }

std::vector<zx::TextField*> CardQuizGame::answerFields() const {
    return {cardText(mc1), cardText(mc2), cardText(mc3)};
}

void CardQuizGame::placeCards() {
    // Shuffling the places rather than the cards keeps mc1 the right card in FIND RESULT while it
    // turns up in any place.
    shuffle(vysledky);
    mc1->y = vysledky[0];
    mc2->y = vysledky[1];
    mc3->y = vysledky[2];
}

// ------------------------------------------------------------ FIND RESULT

void FindResultGame::resetCounters() {
    c = 0;
    t = 0;
    ca = 0;
}

void FindResultGame::wireAnswers() {
    fetchCards();
    wireCard(mc1, &FindResultGame::right);
    wireCard(mc2, &FindResultGame::wrong);
    wireCard(mc3, &FindResultGame::wrong);
}

void FindResultGame::generate() {
    drawFormula();
    tf_vzorec->setText(formula() + " =");
    showText(cardText(mc1), res);
    // For any nonzero draw, mc2 shows the result plus 1 or 2 and mc3 the result minus 1 or 2, each
    // from its own draw.
    showText(cardText(mc2), res + std::ceil(draw() * 2));
    showText(cardText(mc3), res - std::ceil(draw() * 2));
    placeCards();
}

void FindResultGame::showCounters() {
    // Shows right answers over all answers, for example "4/6".
    tf_total->setText(zx::numberToString(ca) + "/" + zx::numberToString(t));
}

void FindResultGame::right(zx::Event&) {
    // A card pressed during the count-in would stop the cue before it starts the game.
    if (!launched) return;
    ca += 1;
    t += 1;
    showCounters();
    // The score counts whole units and is shown times ten, so three right answers show 30.
    c += 1;
    showText(tf_c, c * 10);
    // A reached homework target ends the round here, so no next question slides in.
    if (homeworkTest()) return;
    rightStep();
}

void FindResultGame::wrong(zx::Event&) {
    if (!launched) return;
    t += 1;
    showCounters();
    // A wrong press costs half a unit (5 points shown), clamped at 0.
    c -= 0.5;
    if (c < 0) c = 0;
    showText(tf_c, c * 10);
    wrongStep();
}

GAME2_229::GAME2_229() : FindResultGame(EngineTraits{60, true, true, "00", false, false}) {}

void GAME2_229::drawFormula() {
    drawSumOperator();
    drawSumOperands();
}

void GAME2_229::grow() {
    curr += 1;
    // Every second right answer widens the range and every third raises the lowest operand.
    // Starting from max 6, six right answers give max 9 and min 2.
    if (std::fmod(curr, 2) == 0) max += 1;
    if (std::fmod(curr, 3) == 0) min += 1;
}

KopieGAME2_372::KopieGAME2_372() : FindResultGame(EngineTraits{60, false, false, "00", false, false}) {}

void KopieGAME2_372::drawFormula() {
    drawProductOperator();
    // Both factors run from 1 to max. A division puts the larger factor first, so n1 2 and n2 5
    // become "10 ÷ 2" with result 5.
    n1 = std::ceil(draw() * max);
    n2 = std::ceil(draw() * max);
    if (operator_ == "÷" && n2 > n1) std::swap(n1, n2);
    applyProduct();
}

void KopieGAME2_372::grow() {
    curr += 1;
    // max grows once every third right answer and stops at 10; from 3 it reaches 10 after 21 right
    // answers.
    if (std::fmod(curr, 3) == 0) max += 1;
    if (max > 10) max = 10;
}

// ----------------------------------------------------------- FIND FORMULA

void FindFormulaGame::resetCounters() {
    score = 0;
    // t is the number of the question being asked, so the first answer moves it to 2 and the
    // counter reads "2/15".
    t = 1;
    correctRes = 0;
}

void FindFormulaGame::wireAnswers() {
    fetchCards();
    // All three cards go to one handler; which card is right is decided on each press from the
    // result stored on that card.
    for (auto* card : cards()) wireCard(card, &FindFormulaGame::wrong);
}

void FindFormulaGame::prepare() {
    mcRes = mc("mcRes");
    // The frame around the target stays hidden during the count-in and appears at launch.
    mcRes->visible = false;
    CardQuizGame::prepare();
}

void FindFormulaGame::onLaunch() { mcRes->visible = true; }

void FindFormulaGame::generate() {
    drawOperator();
    int index = 1;
    for (auto* card : cards()) {
        // Each card draws its own formula, and only card 1's result becomes the target; another
        // card counts as right only if its result happens to match.
        drawCard(index);
        if (index == 1) {
            showText(tf_vzorec, res);
            correctRes = res;
        }
        cardText(card)->setText(formula());
        // Stored on the card so that the press handler can compare it with correctResult.
        card->prop("res") = zx::Value(res);
        ++index;
    }
    placeCards();
}

void FindFormulaGame::showCounter() {
    // The counter stops at 15/15 for the answer after the fifteenth.
    tf_total->setText(t == 16 ? "15/15" : zx::numberToString(t) + "/15");
}

void FindFormulaGame::wrong(zx::Event& e) {
    // A card pressed during the count-in would stop the cue before it starts the game.
    if (!launched) return;
    auto* card = e.currentTarget;
    // Any card whose stored result equals the target is taken as right, not only card 1.
    if (card && card->get("res").toNumber() == correctRes) {
        zx::trace("spravne");
        right();
        return;
    }
    t += 1;
    showCounter();
    // A wrong press costs 5 points, clamped at 0.
    score -= 5;
    if (score < 0) score = 0;
    showText(tf_c, score);
    wrongStep();
}

void FindFormulaGame::right() {
    t += 1;
    showCounter();
    score += 10;
    showText(tf_c, score);
    if (homeworkTest()) return;
    rightStep();
}

GAME3_233::GAME3_233() : FindFormulaGame(EngineTraits{60, true, true, "00", true, true}) {}

void GAME3_233::drawCard(int) { drawSumOperands(); }

void GAME3_233::grow() {
    curr += 1;
    if (std::fmod(curr, 2) == 0) max += 1;
    if (std::fmod(curr, 3) == 0) min += 1;
}

KopieGAME3_373::KopieGAME3_373() : FindFormulaGame(EngineTraits{60, false, false, "00", true, true}) {}

void KopieGAME3_373::drawCard(int card) {
    n1 = std::ceil(draw() * max);
    n2 = std::ceil(draw() * max);
    // The middle card always shows its larger factor first, products too.
    bool swapIt = card == 2 ? n2 > n1 : operator_ == "÷" && n2 > n1;
    if (swapIt) std::swap(n1, n2);
    applyProduct();
}

void KopieGAME3_373::grow() {
    curr += 1;
    // max starts at 10 in this game, so the clamp keeps it there.
    if (std::fmod(curr, 2) == 0) max += 1;
    if (max > 10) max = 10;
}

}  // namespace quiz
