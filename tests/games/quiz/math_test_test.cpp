// MATH TEST (game 10) and MATH TEST 2 (game 18): the statements drawn, the
// start cue, marking and judging, the time bonus, lives, the ten rounds and
// the lives bonus, practice and homework, and the end in every state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "games/quiz/mathtest/math_test_game.h"
#include "tests/games/quiz/quiz_round.h"

using quiz_test::homeworkRound;
using quiz_test::practiceRound;
using quiz_test::Round;

namespace {

using Draws = std::vector<double>;

Round* makeRound(const std::string& label, quiz_test::Mode mode = {}, const Draws& onEntry = {}) {
    return new Round(label, mode, onEntry, "g12");
}

quiz::MathTestEngine* engine(const Round& r) { return r.as<quiz::MathTestEngine>(); }

std::string b(int i) { return "b" + std::to_string(i); }

// Runs the start cue to its end (about two seconds).
void runCue(Round& r) {
    for (int i = 0; i < 90 && r.clip("info")->currentFrame() == 6; ++i) r.w.frames(1);
    ASSERT_EQ(r.clip("info")->currentFrame(), 1);
}

// Marks the statements as a player would: every true one, except that the
// last `mistakes` statements are judged the wrong way.
void mark(Round& r, int mistakes = 0) {
    for (int i = 1; i <= 4; ++i) {
        bool isTrue = r.clip(b(i))->get("correct").toNumber() == 1;
        bool wrongly = i > 4 - mistakes;
        if (isTrue != wrongly) {
            ASSERT_TRUE(r.press(b(i)));
        }
    }
}

// Presses CHECK and lets the four judgements pass.
void check(Round& r) {
    ASSERT_TRUE(r.press("btnCheck"));
    r.w.advance(1000);
}

// A whole round: cue, marks, check, the drain.
void playRound(Round& r, int mistakes = 0) {
    runCue(r);
    mark(r, mistakes);
    check(r);
    r.w.advance(400);
}

double volumeOf(const Round& r, const std::string& sound) {
    double v = -1;
    for (const auto& [name, volume] : r.w.rt->sound().played())
        if (name == sound) v = volume;
    return v;
}

struct StatementsCase {
    const char* label;
    Draws draws;
    std::vector<std::string> texts;
    std::vector<int> correct;
};

TEST(MathTest, StatementsFromTheDraws) {
    const Draws falseLow = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};           // offset -3
    const Draws falseHigh = {0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9};  // offset +3
    auto cat = [](std::initializer_list<Draws> parts) {
        Draws all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const StatementsCase cases[] = {
        // truth, x, y, operator[, offsets]
        {"g10",
         cat({{0.7, 0.5, 0.3, 0.2}, {0.2, 0.1, 0.9, 0.7}, falseLow, {0.9, 0.3, 0.3, 0.9}, {0.4, 0.99, 0.99, 0.1},
              falseHigh}),
         {"6 + 4 = 10", "10 - 2 = 5", "4 - 4 = 0", "10 + 10 = 23"},
         {1, 0, 1, 0}},
        // truth, c, l, operator[, offsets]; draws of 0 give factors of 1.
        {"g18",
         cat({{0.7, 0.3, 0.7, 0.2}, {0.6, 0.3, 0.7, 0.7}, {0.1, 0.05, 0.05, 0.9}, falseLow, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}),
         {"3 * 7 = 21", "21 ÷ 7 = 3", "1 ÷ 1 = -2", "1 * 1 = -2"},
         {1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<Round> r(makeRound(c.label, {}, c.draws));
        EXPECT_EQ(r->w.rt->random().scriptedLeft(), 0u);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(r->text(b(i) + ".tf_word"), c.texts[i - 1]) << i;
            EXPECT_EQ(r->clip(b(i))->get("correct").toNumber(), c.correct[i - 1]) << i;
            // Hidden, unmarked and unjudged until the cue has ended.
            EXPECT_FALSE(r->visible(b(i)));
            EXPECT_EQ(r->clip(b(i) + ".check")->currentFrame(), 1);
            EXPECT_FALSE(r->visible(b(i) + ".bonus"));
        }
        r->noErrors();
    }
    std::unique_ptr<Round> r(makeRound("g18", {}, cat({{0.7, 0.3, 0.7, 0.2}})));
    const auto& trace = r->w.rt->traceLog();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_NE(std::find(trace.begin(), trace.end(), ">>>>>>>>oper:0"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), ">>>>>>>>3 7"), trace.end());
}

TEST(MathTest, TheSecondOperandGrowsWithTheRound) {
    std::unique_ptr<Round> r(makeRound("g10"));
    auto* g = engine(*r);
    r->w.main->round = zx::Value(5);
    for (auto [draw, y] : {std::pair{0.001, 2.0}, std::pair{0.99, 14.0}}) {
        // true sums of 1 + y (an x draw of 0 gives 1)
        r->w.draws({0.9, 0, draw, 0, 0.9, 0, draw, 0, 0.9, 0, draw, 0, 0.9, 0, draw, 0});
        r->w.rt->dispatchTopLevel([&] {
            g->minNumber = 0;
            g->setWord4();
        }, "test");
        EXPECT_EQ(r->text("b1.tf_word"), "1 + " + zx::numberToString(y) + " = " + zx::numberToString(1 + y));
    }
    r->noErrors();
}

TEST(MathTest, TheStartCueShowsTheStatementsAndStartsTheClock) {
    std::unique_ptr<Round> r(makeRound("g10"));
    EXPECT_EQ(r->text("tf_round"), "1/10");
    EXPECT_EQ(r->text("tf_limit"), "59");
    EXPECT_EQ(r->clip("info")->currentFrame(), 6);
    // CHECK does nothing before the cue has ended.
    ASSERT_TRUE(r->press("btnCheck"));
    EXPECT_EQ(r->text("btnCheck.tf_info"), "CHECK");
    r->w.frames(59);
    EXPECT_EQ(r->clip("info")->currentFrame(), 6);
    r->w.frames(1);
    EXPECT_EQ(r->clip("info")->currentFrame(), 1);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(r->visible(b(i)));
    r->w.advance(3000);
    EXPECT_EQ(r->text("tf_limit"), "56");
    // A mark toggles.
    ASSERT_TRUE(r->press("b2"));
    EXPECT_EQ(r->clip("b2.check")->currentFrame(), 2);
    ASSERT_TRUE(r->press("b2"));
    EXPECT_EQ(r->clip("b2.check")->currentFrame(), 1);
    EXPECT_EQ(r->count("clickSound"), 2);
    r->noErrors();
}

TEST(MathTest, FourRightsWithTwentySecondsLeftEarn120) {
    std::unique_ptr<Round> r(makeRound("g10"));
    runCue(*r);
    r->w.advance(39000);
    EXPECT_EQ(r->text("tf_limit"), "20");
    mark(*r);
    ASSERT_TRUE(r->press("btnCheck"));
    EXPECT_EQ(r->text("btnCheck.tf_info"), "CHECKING");
    EXPECT_EQ(r->clip("btnCheck")->alpha, 0.6);
    // Marks are taken no more, and CHECK not a second time.
    int before = r->clip("b1.check")->currentFrame();
    ASSERT_TRUE(r->press("b1"));
    EXPECT_EQ(r->clip("b1.check")->currentFrame(), before);
    r->w.advance(250);
    EXPECT_EQ(r->w.main->score, 25);
    EXPECT_TRUE(r->visible("b1.bonus"));
    EXPECT_FALSE(r->visible("b2.bonus"));
    r->w.advance(750);
    EXPECT_EQ(r->w.main->score, 100);
    EXPECT_EQ(r->count("CorrectSound"), 4);
    EXPECT_EQ(r->text("btnCheck.tf_info"), "ADDING BONUS");
    EXPECT_EQ(r->clip("info")->currentFrame(), 2);
    r->w.advance(100);  // 20 ticks of 5 ms
    EXPECT_EQ(r->w.main->score, 120);
    EXPECT_EQ(r->text("tf_score"), "120");
    EXPECT_EQ(r->text("tf_limit"), "00");
    EXPECT_EQ(r->text("btnCheck.tf_info"), "NEXT");
    EXPECT_EQ(r->clip("info")->currentFrame(), 3);
    EXPECT_EQ(r->clip("btnCheck")->alpha, 1);
    EXPECT_EQ(r->w.main->lives.toNumber(), 3);
    r->w.advance(5000);
    EXPECT_EQ(r->w.main->score, 120);
    // NEXT: a fresh round 2 with the score kept.
    ASSERT_TRUE(r->press("btnCheck"));
    EXPECT_EQ(r->text("tf_round"), "2/10");
    EXPECT_EQ(r->text("tf_score"), "120");
    EXPECT_EQ(r->text("btnCheck.tf_info"), "CHECK");
    EXPECT_EQ(r->clip("info")->currentFrame(), 6);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(r->clip(b(i) + ".check")->currentFrame(), 1);
    r->noErrors();
}

TEST(MathTest, OneWrongJudgementEarns70AndCostsOneLife) {
    for (int mistakes : {1, 4}) {
        SCOPED_TRACE(mistakes);
        std::unique_ptr<Round> r(makeRound("g18"));
        runCue(*r);
        r->w.advance(39000);
        mark(*r, mistakes);
        check(*r);
        EXPECT_EQ(r->w.main->score, mistakes == 1 ? 70 : 0);  // never below 0
        EXPECT_EQ(r->count("wrong"), mistakes);
        EXPECT_EQ(volumeOf(*r, "wrong"), 0.5);
        EXPECT_EQ(r->clip("b4.bonus")->currentFrame(), 2);
        EXPECT_TRUE(r->visible("b4.bonus"));
        // Several wrong judgements cost one life only.
        EXPECT_EQ(r->w.main->lives.toNumber(), 2);
        EXPECT_FALSE(r->visible("mcLives.l2"));
        EXPECT_TRUE(r->visible("mcLives.l1"));
        EXPECT_EQ(r->text("btnCheck.tf_info"), "CHECKING");
        r->w.advance(200);  // the seconds drain and earn nothing
        EXPECT_EQ(r->w.main->score, mistakes == 1 ? 70 : 0);
        EXPECT_EQ(r->text("btnCheck.tf_info"), "NEXT");
        r->noErrors();
    }
}

TEST(MathTest, TheLastLifeTurnsTheButtonIntoSubmit) {
    std::unique_ptr<Round> r(makeRound("g10"));
    playRound(*r, 1);
    ASSERT_TRUE(r->press("btnCheck"));
    playRound(*r, 1);
    EXPECT_EQ(r->text("btnCheck.tf_info"), "NEXT");
    EXPECT_FALSE(r->visible("mcLives.l1"));
    EXPECT_EQ(r->clip("mcLives.l0")->currentFrame(), 2);
    ASSERT_TRUE(r->press("btnCheck"));
    // A round starting with one life shows it so at once.
    EXPECT_EQ(r->clip("mcLives.l0")->currentFrame(), 2);
    EXPECT_FALSE(r->visible("mcLives.l1"));
    EXPECT_FALSE(r->visible("mcLives.l2"));
    playRound(*r, 1);
    EXPECT_EQ(r->text("btnCheck.tf_info"), "SUBMIT SCORE");
    EXPECT_EQ(r->clip("info")->currentFrame(), 4);
    EXPECT_FALSE(r->visible("mcLives.l0"));
    double score = r->w.main->score;
    ASSERT_TRUE(r->press("btnCheck"));
    EXPECT_EQ(r->label(), "over");
    EXPECT_EQ(r->w.text("tf_score"), zx::numberToString(score));
    r->noErrors();
}

// Plays rounds 1 to 9 and round 10 without a mistake, pressing CHECK right
// after each cue, up to the moment round 10's drain has ended and the button
// reads SUBMIT SCORE.
void playToTheLastButton(Round& r) {
    for (int round = 1; round <= 10; ++round) {
        ASSERT_EQ(r.text("tf_round"), std::to_string(round) + "/10");
        runCue(r);
        mark(r);
        check(r);
        if (round == 10) break;
        r.w.advance(400);
        ASSERT_EQ(r.text("btnCheck.tf_info"), "NEXT");
        ASSERT_TRUE(r.press("btnCheck"));
    }
    for (int i = 0; i < 400 && r.text("btnCheck.tf_info") != "SUBMIT SCORE"; ++i) r.w.advance(5);
    ASSERT_EQ(r.text("btnCheck.tf_info"), "SUBMIT SCORE");
}

TEST(MathTest, AfterRoundTenEveryLifeIsWorth250) {
    std::unique_ptr<Round> r(makeRound("g10"));
    playToTheLastButton(*r);
    EXPECT_EQ(r->clip("info")->currentFrame(), 5);
    double score = r->w.main->score;
    r->w.advance(450);
    EXPECT_EQ(r->w.main->score, score + 750);
    EXPECT_EQ(r->w.main->lives.toNumber(), 0);
    for (const char* l : {"mcLives.l0", "mcLives.l1", "mcLives.l2"}) EXPECT_FALSE(r->visible(l)) << l;
    r->w.advance(1000);
    EXPECT_EQ(r->w.main->score, score + 750);
    ASSERT_TRUE(r->press("btnCheck"));
    EXPECT_EQ(r->label(), "over");
    EXPECT_EQ(r->w.main->round.toNumber(), 10);
    EXPECT_EQ(r->w.storeFile("zumbrix")["g10"], score + 750);
    r->noErrors();
}

// The button reads SUBMIT SCORE while the lives are still being paid. A press
// then ends the game (it would otherwise start an eleventh round while lives
// kept going), and whatever is unpaid is paid at once: the final score does
// not depend on how fast the child presses.
TEST(MathTest, SubmitDuringTheLivesBonusEndsWithEveryLifePaid) {
    for (double wait : {0.0, 160.0, 310.0}) {
        SCOPED_TRACE(wait);
        std::unique_ptr<Round> r(makeRound("g18"));
        playToTheLastButton(*r);
        double score = r->w.main->score;
        auto bonus = engine(*r)->tmLivesBonus;
        r->w.advance(wait);
        ASSERT_TRUE(r->press("btnCheck"));
        EXPECT_EQ(r->label(), "over");
        EXPECT_EQ(r->w.main->score, score + 750);
        EXPECT_EQ(r->w.main->lives.toNumber(), 0);
        EXPECT_EQ(r->w.main->round.toNumber(), 10);
        EXPECT_FALSE(bonus->running());
        r->w.advance(2000);
        EXPECT_EQ(r->w.main->lives.toNumber(), 0);
        EXPECT_EQ(r->w.storeFile("zumbrix")["g18"], score + 750);
        r->noErrors();
    }
}

// The exit in every state of a round. Afterwards nothing of the game acts:
// the results screen comes once and the shell's values stay as they were.
TEST(MathTest, AnExitInAnyStateEndsOnceAndLeavesNothingRunning) {
    enum State { Cue, Marking, Judging, Draining, Waiting, LivesBonus };
    for (State s : {Cue, Marking, Judging, Draining, Waiting, LivesBonus}) {
        SCOPED_TRACE(s);
        std::unique_ptr<Round> r(makeRound("g10"));
        auto* g = engine(*r);
        std::shared_ptr<zx::DisplayObject> scaler;
        if (s == Cue) {
            r->w.frames(30);
            scaler = r->clip("info.scaler")->shared_from_this();
        } else if (s == LivesBonus) {
            playToTheLastButton(*r);
            r->w.advance(160);
        } else {
            runCue(*r);
            mark(*r);
            if (s != Marking) {
                ASSERT_TRUE(r->press("btnCheck"));
                r->w.advance(s == Judging ? 500 : s == Draining ? 1100 : 1400);
            }
        }
        ASSERT_EQ(r->label(), "g10");
        std::vector<std::shared_ptr<zx::Timer>> timers = {g->tmLimit, g->tmBonus, g->tmCheck, g->tmLivesBonus,
                                                          g->tmHomework};
        r->w.clearSounds();
        ASSERT_TRUE(r->press("btnExit"));
        EXPECT_EQ(r->label(), "over");
        double score = r->w.main->score;
        double lives = r->w.main->lives.toNumber();
        EXPECT_EQ(r->count("SuccessSound") + r->count("endSound"), 1);
        for (const auto& t : timers) EXPECT_TRUE(!t || !t->running());
        if (scaler) {
            auto* cue = static_cast<zx::MovieClip*>(scaler.get());
            EXPECT_EQ(cue->currentFrame(), 1);
            EXPECT_FALSE(cue->isPlaying());
        }
        r->w.clearSounds();
        r->w.advance(5000);
        EXPECT_EQ(r->label(), "over");
        EXPECT_EQ(r->w.main->score, score);
        EXPECT_EQ(r->w.main->lives.toNumber(), lives);
        EXPECT_TRUE(r->w.sounds().empty());
        r->noErrors();
    }
}

// FLOOD's clip carries the name g12 too; the cue starts only a MATH TEST.
TEST(MathTest, TheCueStartsOnlyAMathTest) {
    testing_support::GameWorld w;
    w.startToHome();
    w.rt->dispatchTopLevel([&] { w.main->gotoAndStop("g12"); }, "test");
    auto* cue = quiz_test::addClip(w, "Symbol16copy2_304");
    w.frames(70);
    EXPECT_EQ(cue->currentFrame(), 61);
    EXPECT_FALSE(cue->isPlaying());
    EXPECT_EQ(w.label(), "g12");
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(MathTest, TheStillClipsRestOnTheirFirstFrame) {
    testing_support::GameWorld w;
    w.startToHome();
    for (const char* symbol :
         {"Symbol10copy4_291", "Symbol3copy3_295", "Symbol4copy4_294", "Symbol5copy6_301", "Symbol16copy3_306"}) {
        auto* clip = quiz_test::addClip(w, symbol);
        w.frames(5);
        EXPECT_EQ(clip->currentFrame(), 1) << symbol;
    }
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(MathTest, NextPressedTwiceCountsOneRound) {
    std::unique_ptr<Round> r(makeRound("g10"));
    playRound(*r);
    auto* g = engine(*r);
    ASSERT_TRUE(r->press("btnCheck"));
    EXPECT_EQ(r->w.main->round.toNumber(), 2);
    r->w.rt->dispatchTopLevel([&] { g->goNext(); }, "test");
    EXPECT_EQ(r->w.main->round.toNumber(), 2);
    EXPECT_EQ(r->text("tf_round"), "2/10");
    r->noErrors();
}

TEST(MathTest, WhenTheClockRunsOutTheMarksSoFarAreJudged) {
    // Four false statements, none marked.
    Draws d;
    for (int i = 0; i < 4; ++i) {
        Draws one = {0.2, 0.5, 0.5, 0.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
        d.insert(d.end(), one.begin(), one.end());
    }
    std::unique_ptr<Round> r(makeRound("g10", {}, d));
    runCue(*r);
    r->w.advance(58000);
    EXPECT_EQ(r->text("tf_limit"), "1");
    r->w.advance(1000);
    EXPECT_EQ(r->text("btnCheck.tf_info"), "CHECKING");
    r->w.advance(1000);
    EXPECT_EQ(r->w.main->score, 100);
    r->w.advance(5);
    // No second was left, and still the drain pays its single point.
    EXPECT_EQ(r->w.main->score, 101);
    EXPECT_EQ(r->text("btnCheck.tf_info"), "NEXT");
    EXPECT_FALSE(engine(*r)->tmBonus->running());
    r->noErrors();
}

TEST(MathTest, UntimedHomeworkHasNoClockAndOnePointOfBonus) {
    std::unique_ptr<Round> r(makeRound("g10", homeworkRound(5000, 2)));
    EXPECT_EQ(r->text("tf_limit"), "00");
    runCue(*r);
    r->w.advance(120000);
    EXPECT_EQ(r->text("tf_limit"), "00");
    EXPECT_EQ(r->clip("btnCheck")->alpha, 1);
    mark(*r);
    check(*r);
    auto drain = engine(*r)->tmBonus;
    r->w.advance(100);
    EXPECT_EQ(r->w.main->score, 101);
    // One tick, not a timer that runs for good.
    EXPECT_EQ(drain->repeatCount(), 1);
    EXPECT_FALSE(drain->running());
    EXPECT_EQ(r->text("btnCheck.tf_info"), "NEXT");
    r->noErrors();
}

TEST(MathTest, AHomeworkEndsAtItsTarget) {
    std::unique_ptr<Round> r(makeRound("g18", homeworkRound(100)));
    r->w.main->targetID = 7;
    runCue(*r);
    mark(*r);
    check(*r);
    EXPECT_EQ(r->label(), "g18");  // 100 is reached; the test comes after the drain
    r->w.advance(400);
    EXPECT_EQ(r->label(), "home");
    EXPECT_TRUE(r->w.main->completeHomeworks->containsNumber(7));
    EXPECT_EQ(r->w.main->score, 159);
    r->noErrors();
}

// Half a second after the last button shows, the homework is tested again:
// by then the lives bonus has paid up to three lives.
TEST(MathTest, TheLivesBonusCanReachAHomeworkTarget) {
    std::unique_ptr<Round> r(makeRound("g10", homeworkRound(100000)));
    r->w.main->targetID = 9;
    playToTheLastButton(*r);
    r->w.main->targetScore = r->w.main->score + 500;
    r->w.advance(450);
    EXPECT_EQ(r->label(), "g10");
    r->w.advance(100);
    EXPECT_EQ(r->label(), "home");
    EXPECT_TRUE(r->w.main->completeHomeworks->containsNumber(9));
    r->noErrors();
}

TEST(MathTest, Practice) {
    std::unique_ptr<Round> r(makeRound("g10", practiceRound()));
    EXPECT_EQ(r->text("tf_limit"), "00");
    EXPECT_FALSE(r->visible("mcLives"));
    for (int round = 1; round <= 10; ++round) {
        runCue(*r);
        r->w.advance(70000);  // no clock
        EXPECT_EQ(r->text("tf_limit"), "00");
        mark(*r, 1);
        check(*r);
        r->w.advance(400);
        EXPECT_EQ(r->w.main->lives.toNumber(), 3);
        if (round < 10) {
            EXPECT_EQ(r->text("btnCheck.tf_info"), "NEXT");
            ASSERT_TRUE(r->press("btnCheck"));
        }
    }
    // No bonus of any kind: 70 a round.
    EXPECT_EQ(r->w.main->score, 700);
    // After round 10 the button reads SUBMIT SCORE but stays dimmed.
    EXPECT_EQ(r->text("btnCheck.tf_info"), "SUBMIT SCORE");
    EXPECT_EQ(r->clip("btnCheck")->alpha, 0.6);
    ASSERT_TRUE(r->press("btnCheck"));
    EXPECT_EQ(r->label(), "g10");
    r->w.advance(2000);
    EXPECT_EQ(r->w.main->score, 700);
    ASSERT_TRUE(r->press("btnExit"));
    EXPECT_EQ(r->label(), "menu");
    r->noErrors();
}

}  // namespace
