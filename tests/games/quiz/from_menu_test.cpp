// A child's whole road through each formula game: home, menu, instructions
// (and the "2" offer), the count-in, one right answer, the exit, and the
// results screen that keeps the score.
#include <gtest/gtest.h>

#include "tests/support/game_world.h"

using testing_support::GameWorld;

namespace {

struct Road {
    const char* name;
    const char* slot;         // the game button on the first menu page
    bool offer;               // take the "2" variant on the instructions screen
    const char* frame;        // the game's frame
    const char* key;          // its best score in the store
    const char* rightAnswer;  // what to press for the scripted first question
    std::vector<double> draws;
};

// The draws make the first question "3 + 2" (true, result 5) in the sum
// games and "2 * 2" (true, result 4) in the product games; the right result
// always lies on card mc1.
const Road kRoads[] = {
    {"TrueOrFalse", "btn1", false, "g1", "g1", "btnCorrect", {0, 0.5, 0.3, 0.9}},
    {"FindResult", "btn2", false, "g2", "g2", "mc1", {0, 0.5, 0.3, 0.5, 0.5, 0.5, 0.5, 0.5}},
    {"FindFormula", "btn3", false, "g3", "g3", "mc1", {}},
    {"TrueOrFalse2", "btn1", true, "g15", "g15", "btnCorrect", {0, 0.5, 0.5, 0.9}},
    {"FindResult2", "btn2", true, "g16", "g16", "mc1", {}},
    {"FindFormula2", "btn3", true, "g17", "g17", "mc1", {}},
};

class FromTheMenu : public ::testing::TestWithParam<Road> {};

TEST_P(FromTheMenu, ARoundEndsOnTheResultsScreenWithItsScoreKept) {
    const Road& road = GetParam();
    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_EQ(w.label(), "menu");
    ASSERT_TRUE(w.press(std::string("mcMenu.mcMenu.") + road.slot));
    ASSERT_EQ(w.label(), "howto");
    // These games come with the "2" offer, which asks before anything else.
    ASSERT_TRUE(w.press(road.offer ? "ask.btn2" : "ask.btn1"));
    EXPECT_FALSE(w.at("ask")->visible);
    ASSERT_TRUE(w.press("btnStart"));
    ASSERT_EQ(w.label(), road.frame);

    w.draws(road.draws);
    w.advance(3000);  // the count-in: 3, 2, 1
    ASSERT_TRUE(w.press(std::string("game.") + road.rightAnswer));
    EXPECT_EQ(w.text("game.tf_c"), "10");
    w.advance(500);
    ASSERT_TRUE(w.press("game.btnExit"));

    ASSERT_EQ(w.label(), "over");
    EXPECT_EQ(w.text("tf_score"), "10");
    auto stored = w.storeFile("zumbrix");
    EXPECT_EQ(stored[road.key], 10);
    EXPECT_EQ(stored["total"], 10);
    EXPECT_EQ(stored[std::string("progress") + (road.key + 1)], nlohmann::json::array({0, 10}));
    EXPECT_EQ(w.sounds().back(), "SuccessSound");
    // Auto-submit is on after a first start: the leaderboard opens with the score.
    ASSERT_TRUE(w.main->leader);
    EXPECT_EQ(w.main->leader->tf("score")->text(), "10");
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

INSTANTIATE_TEST_SUITE_P(Games, FromTheMenu, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FromTheMenuPractice, APracticeRoundIsLeftToTheMenuAndSavesNothing) {
    for (const char* slot : {"btn1", "btn2", "btn3"}) {
        SCOPED_TRACE(slot);
        GameWorld w;
        w.startToHome();
        ASSERT_TRUE(w.press("btnChoose"));
        ASSERT_TRUE(w.press(std::string("mcMenu.mcMenu.") + slot));
        ASSERT_TRUE(w.press("ask.btn1"));
        ASSERT_TRUE(w.press("btnPractice"));
        w.advance(3000);
        EXPECT_FALSE(w.at("game.h1")->visible);  // no hearts in practice
        w.advance(70000);                          // and no clock
        ASSERT_TRUE(w.press("game.btnExit"));
        EXPECT_EQ(w.label(), "menu");
        EXPECT_EQ(w.storeFile("zumbrix")["total"], 0);
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

}  // namespace
