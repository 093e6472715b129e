// A child's whole road through each block board game: home, menu,
// instructions (and the "2" offer), the countdown, a first score, and the
// results screen that keeps it; practice back to the menu; a homework that
// ends at its target.
#include <gtest/gtest.h>

#include "tests/games/board/block_round.h"

using namespace block_test;
using testing_support::GameWorld;

namespace {

struct Road {
    const char* name;
    const char* slot;   // the game button on the first menu page
    const char* offer;  // the answer to the "2" offer, when the game has one
    const char* frame;
    const char* key;  // its best score in the store
    double score;     // what the scripted first move scores
};

const Road kRoads[] = {
    {"TwoNumbers", "btn4", nullptr, "g4", "g4", 100},
    {"CrushAndCount", "btn5", "ask.btn1", "g5", "g5", 9},
    {"CrushAndCount2", "btn5", "ask.btn2", "g20", "g20", 9},
};

// TWO NUMBERS: +5 and +2 make the first target. CRUSH AND COUNT: an L of
// three blocks of colour 1 in a checker of 3 and 4.
std::vector<double> boardOf(const Road& road) {
    if (std::string(road.frame) == "g4")
        return twoNumbersStart({{+5, -4, +7, +9}, {+2, +6, +8, -1}, {-1, -6, +6, -2}, {-2, +1, +3, +4}});
    std::vector<std::string> rows(7, std::string(7, '3'));
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) rows[row][col] = (col + row) % 2 ? '4' : '3';
    rows[3][3] = rows[3][4] = rows[4][3] = '1';
    return crushStart(rows);
}

// The first move: a right pair, or a crush of the L.
void firstMove(GameWorld& w, const Road& road) {
    auto* game = dynamic_cast<board::BlockBoardEngine*>(w.clip("game"));
    ASSERT_NE(game, nullptr);
    std::vector<std::pair<int, int>> presses = {{3, 3}};
    if (std::string(road.frame) == "g4") presses = {{0, 0}, {0, 1}};
    for (auto [col, row] : presses) {
        double x, y;
        ASSERT_TRUE(zx::pressablePoint(*w.rt, game->blockAt(col, row), x, y));
        w.rt->pointerDown(x, y);
        w.rt->pointerUp(x, y);
    }
}

void toGame(GameWorld& w, const Road& road, const char* button) {
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_TRUE(w.press(std::string("mcMenu.mcMenu.") + road.slot));
    ASSERT_EQ(w.label(), "howto");
    if (road.offer) {
        ASSERT_TRUE(w.press(road.offer));
    } else {
        EXPECT_FALSE(w.at("ask")->visible);
    }
    ASSERT_TRUE(w.press(button));
    ASSERT_EQ(w.label(), road.frame);
}

class BlockFromTheMenu : public ::testing::TestWithParam<Road> {};

TEST_P(BlockFromTheMenu, ARoundEndsOnTheResultsScreenWithItsScoreKept) {
    const Road& road = GetParam();
    GameWorld w;
    toGame(w, road, "btnStart");
    w.draws(boardOf(road));
    w.advance(2000);  // the countdown: 3, 2, 1
    firstMove(w, road);
    EXPECT_EQ(w.text("game.tf_score"), zx::numberToString(road.score));
    w.advance(500);
    ASSERT_TRUE(w.press("game.btnExit"));

    ASSERT_EQ(w.label(), "over");
    EXPECT_EQ(w.text("tf_score"), zx::numberToString(road.score));
    auto stored = w.storeFile("zumbrix");
    EXPECT_EQ(stored[road.key], road.score);
    EXPECT_EQ(stored["total"], road.score);
    EXPECT_EQ(w.sounds().back(), "SuccessSound");
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST_P(BlockFromTheMenu, APracticeRoundIsLeftToTheMenuAndSavesNothing) {
    const Road& road = GetParam();
    GameWorld w;
    toGame(w, road, "btnPractice");
    w.draws(boardOf(road));
    w.advance(2000);
    EXPECT_EQ(w.text("game.tf_time"), "00:00");
    firstMove(w, road);
    w.advance(200000);  // no clock
    ASSERT_TRUE(w.press("game.btnExit"));
    EXPECT_EQ(w.label(), "menu");
    EXPECT_EQ(w.storeFile("zumbrix")["total"], 0);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

INSTANTIATE_TEST_SUITE_P(BlockGames, BlockFromTheMenu, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockHomework, AHomeworkStartedFromTheListEndsAtItsTarget) {
    for (const Road& road : {kRoads[0], kRoads[1]}) {
        SCOPED_TRACE(road.name);
        GameWorld w;
        w.startToHome();
        w.rt->dispatchTopLevel(
            [&] {
                w.main->startHomework(zx::Value(zx::stringToNumber(road.frame + 1)), zx::Value(road.score),
                                      zx::Value(7), zx::Value(2));
            },
            "test");
        ASSERT_EQ(w.label(), road.frame);
        w.draws(boardOf(road));
        w.advance(2000);
        firstMove(w, road);
        EXPECT_EQ(w.label(), "home");
        EXPECT_EQ(w.main->score, road.score);
        EXPECT_TRUE(w.main->completeHomeworks->containsNumber(7));
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

}  // namespace
