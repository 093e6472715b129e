// A child's whole road through LEFT OR RIGHT, MATH TEST and their "2"
// variants: from the menu (and SURPRISE ME! for id 6) through one answer to
// the results screen that keeps the score; practice back to the menu; and
// a homework started from the homework list that ends at its target.
#include <gtest/gtest.h>

#include "tests/games/quiz/quiz_round.h"

using testing_support::GameWorld;

namespace {

struct Road {
    const char* name;
    const char* slot;
    bool offer;
    const char* frame;
    double id;
};

const Road kRoads[] = {
    {"LeftOrRight", "btn6", false, "g6", 6},
    {"LeftOrRight2", "btn6", true, "g19", 19},
    {"MathTest", "btn10", false, "g10", 10},
    {"MathTest2", "btn10", true, "g18", 18},
};

bool isMathTest(const Road& r) { return r.id == 10 || r.id == 18; }

// One scoring step: the true half of the bottom tile, or a round of four
// right marks with its bonus.
void scoreOnce(GameWorld& w, const Road& road) {
    if (!isMathTest(road)) {
        // The bottom tile is the one lowest on the stage.
        std::string tile;
        double lowest = -1;
        for (int i = 1; i <= 5; ++i) {
            auto* t = w.clip("game.b" + std::to_string(i));
            if (t->y > lowest) {
                lowest = t->y;
                tile = "game.b" + std::to_string(i);
            }
        }
        bool left = w.clip(tile + ".bc1")->get("correct").toNumber() == 1;
        ASSERT_TRUE(w.press(tile + (left ? ".bc1" : ".bc2")));
        w.advance(300);
        return;
    }
    w.advance(2100);  // the start cue
    for (int i = 1; i <= 4; ++i) {
        std::string b = "g12.b" + std::to_string(i);
        if (w.clip(b)->get("correct").toNumber() == 1) {
            ASSERT_TRUE(w.press(b));
        }
    }
    ASSERT_TRUE(w.press("g12.btnCheck"));
    w.advance(1500);
}

std::string exitOf(const Road& road) { return isMathTest(road) ? "g12.btnExit" : "game.btnExit"; }

// Home, the menu, the game's slot, the "2" offer answered, then `button`
// ("btnStart" or "btnPractice") on the instructions screen.
void openFromTheMenu(GameWorld& w, const Road& road, const char* button) {
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_TRUE(w.press(std::string("mcMenu.mcMenu.") + road.slot));
    ASSERT_EQ(w.label(), "howto");
    ASSERT_TRUE(w.press(road.offer ? "ask.btn2" : "ask.btn1"));
    ASSERT_TRUE(w.press(button));
    ASSERT_EQ(w.label(), road.frame);
}

class TilesAndTests : public ::testing::TestWithParam<Road> {};

TEST_P(TilesAndTests, ARoundEndsOnTheResultsScreenWithItsScoreKept) {
    const Road& road = GetParam();
    GameWorld w;
    ASSERT_NO_FATAL_FAILURE(openFromTheMenu(w, road, "btnStart"));
    scoreOnce(w, road);
    double score = w.main->score;
    if (!isMathTest(road)) score = 10;
    EXPECT_GT(score, 0);
    ASSERT_TRUE(w.press(exitOf(road)));
    ASSERT_EQ(w.label(), "over");
    EXPECT_EQ(w.text("tf_score"), zx::numberToString(score));
    EXPECT_EQ(w.storeFile("zumbrix")[road.frame], score);
    EXPECT_EQ(w.sounds().back(), "SuccessSound");
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST_P(TilesAndTests, PracticeLeadsBackToTheMenuAndSavesNothing) {
    const Road& road = GetParam();
    GameWorld w;
    ASSERT_NO_FATAL_FAILURE(openFromTheMenu(w, road, "btnPractice"));
    scoreOnce(w, road);
    w.advance(70000);
    EXPECT_EQ(w.label(), road.frame);  // no clock ends a practice round
    ASSERT_TRUE(w.press(exitOf(road)));
    EXPECT_EQ(w.label(), "menu");
    EXPECT_EQ(w.storeFile("zumbrix")["total"], 0);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST_P(TilesAndTests, AHomeworkFromTheListEndsAtItsTarget) {
    const Road& road = GetParam();
    for (int timeMode : {1, 2}) {
        SCOPED_TRACE(timeMode);
        GameWorld w;
        w.startToHome();
        double target = isMathTest(road) ? 100 : 20;
        w.rt->dispatchTopLevel(
            [&] { w.main->startHomework(zx::Value(road.id), zx::Value(target), zx::Value(4), zx::Value(timeMode)); },
            "test");
        ASSERT_EQ(w.label(), road.frame);
        scoreOnce(w, road);
        if (!isMathTest(road)) scoreOnce(w, road);
        EXPECT_EQ(w.label(), "home");
        EXPECT_TRUE(w.main->completeHomeworks->containsNumber(4));
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

INSTANTIATE_TEST_SUITE_P(Games, TilesAndTests, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TilesAndTestsSurprise, SurpriseMeGoesStraightToLeftOrRight) {
    GameWorld w;
    w.startToHome();
    w.draws({0.5});
    ASSERT_TRUE(w.press("btnRandom"));
    ASSERT_EQ(w.label(), "g6");
    scoreOnce(w, kRoads[0]);
    ASSERT_TRUE(w.press("game.btnExit"));
    ASSERT_EQ(w.label(), "over");
    EXPECT_EQ(w.storeFile("zumbrix")["g6"], 10);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

}  // namespace
