// The card games: FIND RESULT (game 2) and FIND RESULT 2 (game 16) show a
// formula and three result cards; FIND FORMULA (game 3) and FIND FORMULA 2
// (game 17) show a target and three formula cards. The cards change places
// for every question among the three places they have as authored.
#pragma once

#include <vector>

#include "games/quiz/formula/formula_quiz_engine.h"

namespace quiz {

class CardQuizGame : public FormulaQuizEngine {
public:
    using FormulaQuizEngine::FormulaQuizEngine;

    zx::MovieClip* mc1 = nullptr;
    zx::MovieClip* mc2 = nullptr;
    zx::MovieClip* mc3 = nullptr;
    zx::TextField* tf_total = nullptr;  // answer counter
    double t = 0;                       // answers counted
    std::vector<double> vysledky;       // the three card places (y)

protected:
    void prepare() override;
    std::vector<zx::TextField*> answerFields() const override;
    std::vector<zx::MovieClip*> cards() const { return {mc1, mc2, mc3}; }
    void fetchCards();
    // A card as a button whose presses go to `handler`.
    template <class T>
    void wireCard(zx::MovieClip* card, void (T::*handler)(zx::Event&)) {
        card->addEventListener(zx::MouseEvent::MOUSE_DOWN, static_cast<T*>(this), handler);
        card->buttonMode = true;
        card->mouseChildren = false;
    }
    zx::TextField* cardText(zx::MovieClip* card) const { return card->tf("tf_res"); }
    // New places for the cards.
    void placeCards();
};

// ------------------------------------------------------------ FIND RESULT

class FindResultGame : public CardQuizGame {
public:
    using CardQuizGame::CardQuizGame;

    double c = 0;   // score in tens
    double ca = 0;  // right answers

    // mc1 carries the right result, mc2 and mc3 wrong ones.
    void right(zx::Event& e);
    void wrong(zx::Event& e);

protected:
    void resetCounters() override;
    void wireAnswers() override;
    void generate() override;
    // Operator, operands and result of the formula.
    virtual void drawFormula() = 0;
    void showCounters();
};

class GAME2_229 : public FindResultGame {
public:
    GAME2_229();

protected:
    double startMax() const override { return 6; }
    void drawFormula() override;
    void grow() override;
};

class KopieGAME2_372 : public FindResultGame {
public:
    KopieGAME2_372();

protected:
    double startMax() const override { return 3; }
    void drawFormula() override;
    void grow() override;
};

// ----------------------------------------------------------- FIND FORMULA

class FindFormulaGame : public CardQuizGame {
public:
    using CardQuizGame::CardQuizGame;

    zx::MovieClip* mcRes = nullptr;  // frame around the target
    double score = 0;
    double correctRes = 0;  // the target of the question

    // Press on any card: right when its formula gives the target.
    void wrong(zx::Event& e);
    void right();

protected:
    void resetCounters() override;
    void wireAnswers() override;
    void prepare() override;
    void onLaunch() override;
    void generate() override;
    // The operator of all three cards.
    virtual void drawOperator() = 0;
    // Operands and result of card 1, 2 or 3.
    virtual void drawCard(int card) = 0;
    void showCounter();
};

class GAME3_233 : public FindFormulaGame {
public:
    GAME3_233();

protected:
    double startMax() const override { return 10; }
    void drawOperator() override { drawSumOperator(); }
    void drawCard(int card) override;
    void grow() override;
};

class KopieGAME3_373 : public FindFormulaGame {
public:
    KopieGAME3_373();

protected:
    double startMax() const override { return 10; }
    void drawOperator() override { drawProductOperator(); }
    void drawCard(int card) override;
    void grow() override;
};

}  // namespace quiz
