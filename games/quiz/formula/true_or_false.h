// TRUE OR FALSE (game 1) and TRUE OR FALSE 2 (game 15): a statement and a
// result; the player presses TRUE or FALSE.
#pragma once

#include <string>
#include <vector>

#include "games/quiz/formula/formula_quiz_engine.h"

namespace quiz {

class TrueOrFalseGame : public FormulaQuizEngine {
public:
    using FormulaQuizEngine::FormulaQuizEngine;

    zx::MovieClip* btnCorrect = nullptr;
    zx::MovieClip* btnFalse = nullptr;
    zx::MovieClip* hands = nullptr;
    zx::TextField* tf_res = nullptr;
    zx::TextField* tf_f = nullptr;

    double correct = 0;  // 1: the statement shown is true
    double c = 0;        // score in tens
    double f = 0;

    void checkRes(zx::Event& e);
    void checkPressed(const std::string& name);
    void right();
    void wrong();

protected:
    void resetCounters() override;
    void wireAnswers() override;
    void prepare() override;
    std::vector<zx::TextField*> answerFields() const override;
    // Whether the statement now shown is true, as 1 or 0.
    virtual double judge() = 0;
    void showStatement();
};

class G1_214 : public TrueOrFalseGame {
public:
    G1_214();

protected:
    double startMax() const override { return 6; }
    void generate() override;
    void grow() override;
    double judge() override;
};

class g15_370 : public TrueOrFalseGame {
public:
    g15_370();

protected:
    double startMax() const override { return 3; }
    void generate() override;
    void grow() override;
    double judge() override;
};

}  // namespace quiz
