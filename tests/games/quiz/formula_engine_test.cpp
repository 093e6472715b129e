// What the six formula games do alike, and where they differ in it: the
// count-in, the clock, practice and untimed homework, the hearts, the slides,
// the homework target, the end of the round and the exit button.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/tweener.h"
#include "tests/games/quiz/quiz_round.h"

using quiz_test::homeworkRound;
using quiz_test::kCountInFrames;
using quiz_test::kSlideMs;
using quiz_test::practiceRound;
using quiz_test::Round;

namespace {

// One row per formula game; every test loops over kGames and checks the running game against these
// expectations.
struct GameCase {
    const char* label;
    const char* symbol;
    // Compared with main->gameMode once the game's frame is shown.
    double id;
    const char* firstTick;     // the clock one second after launch
    bool padded;               // "09" below ten seconds
    // Whether an untimed homework round (time mode 2) really stops the clock; only the base games
    // do.
    bool honoursUntimed;
    const char* practiceText;  // the clock in a practice round
    // Card games answer on mc1..mc3 and show tf_total; the others use btnCorrect/btnFalse, tf_res,
    // hands and tf_f. The content, slide and homework-sound checks all branch on this.
    bool cards;
    // True only for the two find-formula rows, which also need an mcRes child.
    bool practiceEndsInMenu;   // where the end step goes in practice
};

// Each base game (1, 2, 3) is paired with its variant (15, 16, 17); only base rows pad the clock
// and honour untimed homework.
const GameCase kGames[] = {
    {"g1", "G1_214", 1, "58", true, true, "0 0", false, false},
    {"g15", "g15_370", 15, "58", false, false, "0 0", false, false},
    {"g2", "GAME2_229", 2, "59", true, true, "00", true, false},
    {"g16", "KopieGAME2_372", 16, "59", false, false, "00", true, false},
    {"g3", "GAME3_233", 3, "59", true, true, "00", true, true},
    {"g17", "KopieGAME3_373", 17, "59", false, false, "00", true, true},
};

// The mute button must keep a pressable point while a game frame is on stage; pressablePoint
// reports it through x and y.
TEST(FormulaGames, EachFrameHoldsItsGameAndLeavesTheSoundSwitchPressable) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        ASSERT_NE(r.game(), nullptr);
        EXPECT_EQ(r.game()->symbolName(), g.symbol);
        EXPECT_EQ(r.w.main->gameMode, g.id);
        double x, y;
        EXPECT_TRUE(zx::pressablePoint(*r.w.rt, r.w.at("btnMute"), x, y));
        r.noErrors();
    }
}

// Reads the content library's symbols directly, without a Round, and checks that each game symbol
// has the child names the games look up.
TEST(FormulaGames, ContentHasEveryNameTheGamesAddress) {
    auto lib = testing_support::contentLibrary();
    auto names = [&](const std::string& symbol) {
        std::set<std::string> out;
        for (const auto& c : lib->symbol(symbol)->children) out.insert(c.name);
        return out;
    };
    const std::vector<std::string> common{"odpocet", "h1", "h2", "h3", "btnExit", "tf_c", "tf_counter", "tf_vzorec", "op"};
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.symbol);
        ASSERT_TRUE(lib->symbol(g.symbol));
        auto have = names(g.symbol);
        std::vector<std::string> wanted = common;
        // Card games need the three cards and the total; button games need the result field, both
        // buttons, the hands and tf_f.
        if (g.cards)
            wanted.insert(wanted.end(), {"mc1", "mc2", "mc3", "tf_total"});
        else
            wanted.insert(wanted.end(), {"tf_res", "btnCorrect", "btnFalse", "hands", "tf_f"});
        if (g.practiceEndsInMenu) wanted.push_back("mcRes");
        for (const auto& n : wanted) EXPECT_TRUE(have.count(n)) << n;
    }
    EXPECT_TRUE(names("QuizCard").count("tf_res"));
    // The cue symbol's labels must lie inside the ranges the feedback test relies on: "correct"
    // before frame 87, "wrong" between 87 and the 97th frame.
    auto cue = lib->symbol("Symbol10_220");
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->frames, 97);
    std::map<std::string, int> labels(cue->labels.begin(), cue->labels.end());
    EXPECT_GT(labels["correct"], 76);
    EXPECT_LT(labels["correct"], 87);
    EXPECT_GT(labels["wrong"], 87);
    EXPECT_LT(labels["wrong"], 97);
    for (const char* s : {"Symbol15_240", "Symbol15_256"}) EXPECT_EQ(lib->symbol(s)->frames, 8) << s;
}

// Traces the count-in along the cue's frames. It starts on frame 2 with one Tick already played.
// Twenty-three frames bring it to 25 with no new tick, and one more gives the second. Twenty-five
// more reach 51 and the third tick. Twenty-four more reach 75, still unlaunched with no formula.
// One more frame reaches 76, which launches the game and stops the cue there.
TEST(FormulaGames, CountInTicksThreeTimesThenTheClockStartsAtTheCuesFrame76) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        auto* cue = r.w.clip("game.odpocet");
        EXPECT_EQ(cue->currentFrame(), 2);
        EXPECT_EQ(r.count("Tick"), 1);
        r.w.frames(23);  // cue frame 25
        EXPECT_EQ(r.count("Tick"), 1);
        r.w.frames(1);
        EXPECT_EQ(r.count("Tick"), 2);
        r.w.frames(25);  // cue frame 51
        EXPECT_EQ(r.count("Tick"), 3);
        r.w.frames(24);  // cue frame 75
        EXPECT_FALSE(r.game()->launched);
        EXPECT_EQ(r.text("tf_vzorec"), "");
        r.w.frames(1);
        EXPECT_TRUE(r.game()->launched);
        EXPECT_EQ(cue->currentFrame(), 76);
        EXPECT_FALSE(cue->isPlaying());
        EXPECT_NE(r.text("tf_vzorec"), "");
        std::string before = r.text("tf_counter");
        // The clock keeps its first value for 999 ms and changes only when a full second is
        // reached, to the row's firstTick.
        r.w.advance(999);
        EXPECT_EQ(r.text("tf_counter"), before);
        r.w.advance(1);
        EXPECT_EQ(r.text("tf_counter"), g.firstTick);
        EXPECT_EQ(r.count("Tick"), 3);
        r.noErrors();
    }
}

// The hearts left after a wrong answer stand in the middle of their row.
TEST(FormulaGames, TheHeartsLeftStayCentred) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.launch();
        // The midpoint of the full row is taken before any answer. After one wrong answer the two
        // hearts left are centred on it; after two, h1 sits on it alone.
        double middle = (r.w.at("game.h1")->x + r.w.at("game.h3")->x) / 2;
        r.answer(r.wrongChild());
        ASSERT_FALSE(r.visible("h3"));
        EXPECT_DOUBLE_EQ((r.w.at("game.h1")->x + r.w.at("game.h2")->x) / 2, middle);
        r.answer(r.wrongChild());
        ASSERT_FALSE(r.visible("h2"));
        EXPECT_DOUBLE_EQ(r.w.at("game.h1")->x, middle);
        r.noErrors();
    }
}

TEST(FormulaGames, LastSixSecondsTickAndZeroEndsTheRoundMidSlide) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.launch();
        r.answer(r.rightChild());
        // A right answer is worth 10.
        EXPECT_EQ(r.text("tf_c"), "10");
        double limit = r.game()->limit;
        // Advances to the point where the counter reads 10, leaving nine whole seconds.
        r.w.advance(1000 * (limit - 10) - kSlideMs * 2);
        EXPECT_EQ(r.text("tf_counter"), "10");
        std::vector<std::string> shown;
        for (int s = 9; s >= 1; --s) {
            r.w.advance(1000);
            shown.push_back(r.text("tf_counter"));
        }
        // Of the nine seconds shown, only the last five tick, on top of the three count-in ticks.
        EXPECT_EQ(r.count("Tick"), 3 + 5);
        std::vector<std::string> expected;
        // Padded games show "09".."01", the others "9".."1".
        for (int s = 9; s >= 1; --s) expected.push_back((g.padded ? "0" : "") + std::to_string(s));
        EXPECT_EQ(shown, expected);
        // An answer just before the last second: its slide-out is under way when time runs out.
        r.w.advance(900);
        ASSERT_TRUE(r.press(r.rightChild()));
        r.w.advance(100);
        EXPECT_EQ(r.count("Tick"), 3 + 6);
        EXPECT_EQ(r.label(), "over");
        EXPECT_EQ(r.w.main->score, 20);
        EXPECT_EQ(zx::Tweener::count(), 0u);
        r.noErrors();
    }
}

// In practice the hearts are hidden and the counter stays fixed. Four wrong answers cost no lives,
// and 90 s pass without a tick beyond the count-in. The exit plays only the click and hands the
// shown tf_c, parsed as a number, to the menu.
TEST(FormulaGames, PracticeHidesHeartsStopsTheClockAndExitsToTheMenu) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label, practiceRound());
        EXPECT_FALSE(r.visible("h1"));
        EXPECT_FALSE(r.visible("h2"));
        EXPECT_FALSE(r.visible("h3"));
        EXPECT_EQ(r.text("tf_counter"), g.practiceText);
        r.launch();
        r.answer(r.rightChild());
        for (int i = 0; i < 4; ++i) r.answer(r.wrongChild());
        EXPECT_EQ(r.game()->lives, 3);
        r.w.advance(90000);
        EXPECT_EQ(r.text("tf_counter"), g.practiceText);
        EXPECT_EQ(r.count("Tick"), 3);
        ASSERT_NE(r.game(), nullptr);
        std::string shown = r.text("tf_c");
        r.w.clearSounds();
        ASSERT_TRUE(r.press("btnExit"));
        EXPECT_EQ(r.w.sounds(), std::vector<std::string>{"clickSound"});
        EXPECT_EQ(r.label(), "menu");
        EXPECT_EQ(r.w.main->score, zx::stringToNumber(shown));
        r.noErrors();
    }
}

// homeworkRound(1000, 2) gives an out-of-reach target in time mode 2. Base games show "0 0" and
// keep running. Variants show a clock ("59" for game 15, "60" otherwise) that runs out within 61
// s, plays six end ticks and goes home.
TEST(FormulaGames, UntimedHomeworkStopsTheClockOnlyInTheBaseGames) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label, homeworkRound(1000, 2));
        EXPECT_EQ(r.text("tf_counter"), g.honoursUntimed ? "0 0" : (g.id == 15 ? "59" : "60"));
        r.launch();
        r.w.advance(61000);
        if (g.honoursUntimed) {
            EXPECT_EQ(r.text("tf_counter"), "0 0");
            EXPECT_EQ(r.count("Tick"), 3);
            EXPECT_NE(r.game(), nullptr);
        } else {
            // The clock ran out; a homework round's results lead back home.
            EXPECT_EQ(r.label(), "home");
            EXPECT_EQ(r.count("Tick"), 3 + 6);
        }
        r.noErrors();
    }
}

// Trace: two right answers give 20, each wrong answer costs 5, so the hearts fall at 15 and 10.
// The third wrong answer ends the round.
TEST(FormulaGames, ThirdWrongAnswerHidesTheLastHeartAndEndsAtOnce) {
    // The score handed over is the one on show when the round ends; TRUE OR
    // FALSE shows an answer's score after its feedback, so its last penalty
    // comes too late to count.
    const double finalScore[] = {10, 10, 5, 5, 5, 5};
    int i = 0;
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.launch();
        r.answer(r.rightChild());
        r.answer(r.rightChild());
        EXPECT_EQ(r.text("tf_c"), "20");
        r.answer(r.wrongChild());
        EXPECT_FALSE(r.visible("h3"));
        EXPECT_TRUE(r.visible("h2"));
        r.answer(r.wrongChild());
        EXPECT_FALSE(r.visible("h2"));
        EXPECT_TRUE(r.visible("h1"));
        EXPECT_EQ(r.text("tf_c"), "10");
        ASSERT_TRUE(r.press(r.wrongChild()));
        EXPECT_EQ(r.label(), "over");
        EXPECT_EQ(r.w.main->score, finalScore[i++]);
        EXPECT_EQ(zx::Tweener::count(), 0u);
        // A lost round does not mark homework finished.
        EXPECT_FALSE(r.w.main->homeFinished);
        r.noErrors();
    }
}

// The exit is pressed while the second right answer is still sliding out, so its 20 points are
// already on show. Leaving clears every tween.
TEST(FormulaGames, ExitPlaysTheClickAndHandsTheShownScoreToTheResults) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.launch();
        r.answer(r.rightChild());
        ASSERT_TRUE(r.press(r.rightChild()));  // leaves during the slide-out
        r.w.clearSounds();
        ASSERT_TRUE(r.press("btnExit"));
        ASSERT_FALSE(r.w.sounds().empty());
        EXPECT_EQ(r.w.sounds().front(), "clickSound");  // then the results screen's own sound
        EXPECT_EQ(r.label(), "over");
        EXPECT_EQ(r.w.main->score, 20);
        EXPECT_EQ(zx::Tweener::count(), 0u);
        r.noErrors();
    }
}

// Thirty frames into the count-in the exit gives 0 points. Five more seconds show the count-in
// does not launch the game behind the results screen.
TEST(FormulaGames, ExitDuringTheCountInLeavesWithNothing) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.w.frames(30);
        ASSERT_TRUE(r.press("btnExit"));
        EXPECT_EQ(r.label(), "over");
        EXPECT_EQ(r.w.main->score, 0);
        r.w.advance(5000);
        EXPECT_EQ(r.label(), "over");
        r.noErrors();
    }
}

// With a target of 20, one right answer leaves the round running. The second reaches it and
// finishes homework 12.
TEST(FormulaGames, ReachingTheHomeworkTargetFinishesTheHomework) {
    // TRUE OR FALSE tests the target after the answer's feedback has
    // started; the card games before it, so the last right card is silent.
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label, homeworkRound(20));
        r.launch();
        r.answer(r.rightChild());
        EXPECT_NE(r.game(), nullptr);
        EXPECT_FALSE(r.w.main->homeFinished);
        // The target id is set between the two answers, so 12 is the id the results screen
        // records.
        r.w.main->targetID = 12;
        ASSERT_TRUE(r.press(r.rightChild()));
        // The results screen records the homework as finished and goes home,
        // where the passed animation and its sound play.
        EXPECT_EQ(r.label(), "home");
        EXPECT_TRUE(r.w.main->completeHomeworks->containsNumber(12));
        EXPECT_NE(r.w.clip("mcCong")->currentLabel(), "no");
        EXPECT_EQ(r.w.main->score, 20);
        // The card games' last right answer plays no CorrectSound, TRUE OR FALSE plays both; the
        // extra one comes from the passed animation at home.
        EXPECT_EQ(r.count("CorrectSound"), (g.cards ? 1 : 2) + 1);
        r.noErrors();
    }
}

TEST(FormulaGames, TheEndStepOfAPracticeRoundLeadsToTheMenuInFindFormulaOnly) {
    // A homework target met in a practice round runs the end step.
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        // One right answer, 10 points, meets this round's target and runs the end step.
        Round r(g.label, quiz_test::Mode{true, true, 10, 1});
        r.launch();
        ASSERT_TRUE(r.press(r.rightChild()));
        // "over" sends a homework round on home.
        EXPECT_EQ(r.label(), g.practiceEndsInMenu ? "menu" : "home");
        // Only checked on the way home, since "menu" resets the score.
        if (!g.practiceEndsInMenu) {
            EXPECT_EQ(r.w.main->score, 10);  // "menu" resets it
        }
        r.noErrors();
    }
}

// Where the slides under way end: from each field's x at their start and
// after some frames.
std::vector<double> slideTargets(Round& r, const std::vector<std::string>& fields) {
    // Projects where each field's slide ends. It records x, steps two frames, takes k as the
    // elapsed share of a 200 ms slide and divides the distance moved by k. Example: 50 ms elapsed
    // gives k = 0.25, so a 100 px move projects to 400 px from the start. This assumes linear
    // motion.
    std::vector<double> from;
    for (const auto& f : fields) from.push_back(r.w.at("game." + f)->x);
    double t0 = r.w.rt->nowMs();
    r.w.frames(2);
    double k = (r.w.rt->nowMs() - t0) / 200.0;
    std::vector<double> to;
    for (size_t i = 0; i < fields.size(); ++i) to.push_back(from[i] + (r.w.at("game." + fields[i])->x - from[i]) / k);
    return to;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    // Projected ends must match to 1e-6.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST(FormulaGames, QuestionsSlideInFromTheLeftAndOutToTheRightOrTheLeft) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        std::vector<std::string> fields{"tf_vzorec", "op"};
        if (g.cards)
            fields.insert(fields.end(), {"mc1.tf_res", "mc2.tf_res", "mc3.tf_res"});
        else
            fields.push_back("tf_res");
        // Before launch every question field waits at -300. One slide after launch they rest at
        // -1.5, with op at 1.5.
        for (const auto& f : fields) EXPECT_EQ(r.w.at("game." + f)->x, -300) << f;
        r.launch();
        r.w.advance(kSlideMs);
        for (const auto& f : fields) EXPECT_EQ(r.w.at("game." + f)->x, f == "op" ? 1.5 : -1.5) << f;

        ASSERT_TRUE(r.press(r.rightChild()));
        // After a right answer every field, op included, heads for 398.5.
        std::vector<double> right(fields.size(), 398.5);
        expectNear(slideTargets(r, fields), right);
        r.w.advance(kSlideMs * 2);

        ASSERT_TRUE(r.press(r.wrongChild()));
        std::vector<double> left(fields.size(), -401.5);
        // fields[1] is always "op", which ends at -398.5 after a wrong answer while the others end
        // at -401.5.
        left[1] = -398.5;
        expectNear(slideTargets(r, fields), left);
        r.w.advance(kSlideMs * 2);
        // After the slide-out and the next slide-in, the fields are back at rest.
        for (const auto& f : fields) EXPECT_EQ(r.w.at("game." + f)->x, f == "op" ? 1.5 : -1.5) << f;
        r.noErrors();
    }
}

// Each mark plays from its label and stops: "correct" at frame 87 and "wrong" at frame 97, within
// twenty frames.
TEST(FormulaGames, FeedbackMarksPlayFromTheirLabelsAndStop) {
    for (const auto& g : kGames) {
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.launch();
        auto* cue = r.w.clip("game.odpocet");
        ASSERT_TRUE(r.press(r.rightChild()));
        EXPECT_EQ(cue->currentLabel(), "correct");
        EXPECT_EQ(r.w.sounds().back(), "CorrectSound");
        r.w.frames(20);
        EXPECT_EQ(cue->currentFrame(), 87);
        EXPECT_FALSE(cue->isPlaying());
        ASSERT_TRUE(r.press(r.wrongChild()));
        EXPECT_EQ(cue->currentLabel(), "wrong");
        EXPECT_EQ(r.w.sounds().back(), "WrongSound");
        r.w.frames(20);
        EXPECT_EQ(cue->currentFrame(), 97);
        EXPECT_FALSE(cue->isPlaying());
        r.noErrors();
    }
}

// Runs the card games only. Cards pressed during the count-in give no sound and no score. tf_total
// reads "1/15" in the find-formula games and "0/0" otherwise.
TEST(FormulaGames, CardsPressedDuringTheCountInAreNotTakenAndTheGameStillStarts) {
    for (const auto& g : kGames) {
        if (!g.cards) continue;
        SCOPED_TRACE(g.label);
        Round r(g.label);
        r.w.frames(10);
        for (const char* card : {"mc1", "mc2", "mc3"}) ASSERT_TRUE(r.press(card));
        EXPECT_EQ(r.count("CorrectSound") + r.count("WrongSound"), 0);
        EXPECT_EQ(r.text("tf_c"), "0");
        EXPECT_EQ(r.text("tf_total"), g.id == 3 || g.id == 17 ? "1/15" : "0/0");
        EXPECT_TRUE(r.visible("h3"));
        // The rest of the count-in still launches the game with the cue on frame 76.
        r.w.frames(kCountInFrames - 10);
        EXPECT_TRUE(r.game()->launched);
        EXPECT_EQ(r.w.clip("game.odpocet")->currentFrame(), 76);
        r.noErrors();
    }
}

// The two button games refuse both buttons during the count-in in the same way, and still launch
// afterwards.
TEST(FormulaGames, ButtonsPressedDuringTheCountInAreRefused) {
    for (const char* label : {"g1", "g15"}) {
        SCOPED_TRACE(label);
        Round r(label);
        r.w.frames(10);
        ASSERT_TRUE(r.press("btnCorrect"));
        ASSERT_TRUE(r.press("btnFalse"));
        EXPECT_EQ(r.text("tf_c"), "0");
        EXPECT_EQ(r.count("CorrectSound") + r.count("WrongSound"), 0);
        r.w.frames(kCountInFrames - 10);
        EXPECT_TRUE(r.game()->launched);
        r.noErrors();
    }
}

}  // namespace
