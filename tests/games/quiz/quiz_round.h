// A round of one of the formula games, entered straight on its frame of the
// main timeline with the shell state a menu, practice or homework start
// would leave.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "games/quiz/formula/card_games.h"
#include "games/quiz/formula/true_or_false.h"
#include "tests/support/game_world.h"

namespace quiz_test {

struct Mode {
    bool practice = false;
    bool homework = false;
    double target = 0;
    int timeMode = 1;  // 2: untimed homework
};

inline Mode practiceRound() { return Mode{true, false, 0, 1}; }
inline Mode homeworkRound(double target, int timeMode = 1) { return Mode{false, true, target, timeMode}; }

// A formula as the games show it: "a op b", with or without " =".
struct Formula {
    double a = 0, b = 0;
    std::string op;
};
inline Formula parseFormula(const std::string& text) {
    Formula f;
    std::istringstream(text) >> f.a >> f.op >> f.b;
    return f;
}

// A new instance of a symbol, added to the main timeline.
inline zx::MovieClip* addClip(testing_support::GameWorld& w, const std::string& symbol) {
    zx::MovieClip* clip = nullptr;
    w.rt->dispatchTopLevel(
        [&] {
            auto c = w.rt->library().create(symbol);
            clip = c.get();
            w.main->addChild(c);
        },
        "test");
    return clip;
}

// Frames from entering the game frame (the cue on its frame 2) to the cue's
// frame 76, where the game starts.
inline constexpr int kCountInFrames = 74;
// Long enough for a 0.2 s slide to finish.
inline constexpr double kSlideMs = 250;

class Round {
public:
    // onEntry: the draws that the game's set-up takes on entering its frame.
    explicit Round(const std::string& label, Mode mode = {}, const std::vector<double>& onEntry = {},
                   std::string clipName = "game")
        : clip_(std::move(clipName)) {
        w.startToHome();
        w.main->relaxMode = zx::Value(mode.practice ? 1 : 0);
        w.main->homeWork = mode.homework;
        w.main->targetScore = mode.target;
        w.main->homeFinished = false;
        w.main->timeLimitedHomework = zx::Value(mode.timeMode);
        w.main->score = 0;
        w.clearSounds();
        w.draws(onEntry);
        w.rt->dispatchTopLevel([&] { w.main->gotoAndStop(label); }, "test");
    }

    quiz::FormulaQuizEngine* game() const { return dynamic_cast<quiz::FormulaQuizEngine*>(w.clip("game")); }
    template <class T>
    T* as() const {
        return dynamic_cast<T*>(w.clip(clip_));
    }

    // Runs the count-in to its end, with the draws of the first question.
    void launch(const std::vector<double>& firstQuestion = {}) {
        w.draws(firstQuestion);
        w.frames(kCountInFrames);
        ASSERT_NE(game(), nullptr);
        ASSERT_TRUE(game()->launched);
    }

    bool press(const std::string& child) { return w.press(clip_ + "." + child); }
    // Presses, then lets the slide-out end and the next question arrive with
    // its draws.
    void answer(const std::string& child, const std::vector<double>& next = {}) {
        ASSERT_TRUE(press(child)) << child;
        w.draws(next);
        w.advance(kSlideMs);
        w.advance(kSlideMs);
    }

    // The answer a player who knows it would press, and a wrong one.
    std::string rightChild() const { return answerChild(true); }
    std::string wrongChild() const { return answerChild(false); }

    std::string text(const std::string& child) const { return w.text(clip_ + "." + child); }
    bool visible(const std::string& child) const { return w.at(clip_ + "." + child)->visible; }
    zx::MovieClip* clip(const std::string& child) const { return w.clip(clip_ + "." + child); }
    std::string label() const { return w.label(); }
    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : w.sounds()) n += s == sound;
        return n;
    }
    void noErrors() const { EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front(); }

    testing_support::GameWorld w;

private:
    std::string clip_;
    // Whether the statement of TRUE OR FALSE as shown is true.
    bool statementTrue() const {
        auto [a, b, op] = parseFormula(text("tf_vzorec"));
        double shown = zx::stringToNumber(text("tf_res"));
        if (op == "+") return shown == a + b;
        if (op == "-") return shown == a - b;
        if (op == "*") return shown == a * b;
        return shown == a / b;
    }
    std::string answerChild(bool right) const {
        if (as<quiz::TrueOrFalseGame>()) return statementTrue() == right ? "btnCorrect" : "btnFalse";
        if (as<quiz::FindResultGame>()) return right ? "mc1" : "mc2";
        auto* g = as<quiz::FindFormulaGame>();
        for (auto* card : {g->mc1, g->mc2, g->mc3})
            if ((card->get("res").toNumber() == g->correctRes) == right) return card->name;
        return "";
    }
};

}  // namespace quiz_test
