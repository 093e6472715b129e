// The statistics panel: the history of one game as points and a line.
#include <gtest/gtest.h>

#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

// Position of one plotted point, read back from a child of the graph clip.
struct Point {
    double x, y;
};

// Reads the plotted points in child order, which the tests compare against the order of the
// history.
std::vector<Point> points(GameWorld& w) {
    std::vector<Point> out;
    auto* graph = w.clip("mcProgress.graph1");
    for (const auto& c : graph->children()) out.push_back({c->x, c->y});
    return out;
}

// Replaces one game's stored history. The id arrives as a double and is cast to an index into
// progress.
void setHistory(GameWorld& w, double id, std::vector<zx::Value> entries) {
    w.main->progress[static_cast<size_t>(id)]->items = std::move(entries);
}

TEST(ProgressGraph, TheHistorySpreadsOverTheWidthAndTheBestReachesTheTop) {
    GameWorld w;
    w.startToHome();
    // Four entries count as three rounds played ("3x"). The x step is 390 / 3 = 130, and y scales
    // so the largest entry, 60, reaches -220; 40 therefore sits at -220 × 40 / 60 = -146.667.
    setHistory(w, 3, {0, 40, 20, 60});
    w.zumbrix()->set("g3", zx::Value(60));
    openHowto(w, 3);
    // Game 3 first offers its variant, and ask.btn1 declines it so the panel stays on game 3.
    ASSERT_TRUE(w.press("ask.btn1"));
    ASSERT_TRUE(w.press("btnProgress"));
    EXPECT_EQ(w.clip("mcProgress")->currentFrame(), 2);
    EXPECT_EQ(w.text("mcProgress.tf_played"), "3x");
    EXPECT_EQ(w.text("mcProgress.tf_best"), "60");
    auto p = points(w);
    ASSERT_EQ(p.size(), 4u);
    const Point want[] = {{0, 0}, {130, -146.667}, {260, -73.333}, {390, -220}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[i].x, want[i].x, 0.01) << i;
        EXPECT_NEAR(p[i].y, want[i].y, 0.01) << i;
    }
    // One line, drawn through the points.
    const auto& prims = w.clip("mcProgress.graph1")->graphics.primitives();
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_TRUE(prims[0].stroke);
    EXPECT_EQ(prims[0].stroke->width, 3);
    EXPECT_EQ(prims[0].stroke->color, 0x009999u);
    ASSERT_EQ(prims[0].path.size(), 5u);  // the pen's start and a segment to each point
    EXPECT_NEAR(prims[0].path.back().x, 390, 0.01);
    EXPECT_NEAR(prims[0].path.back().y, -220, 0.01);
}

TEST(ProgressGraph, ShortOrFlatHistoriesDrawWithoutDividingByZero) {
    struct Case {
        std::vector<zx::Value> history;
        const char* played;
        std::vector<Point> want;
    } cases[] = {{{0}, "0x", {{0, 0}}},
                 {{0, 0, 0}, "2x", {{0, 0}, {195, 0}, {390, 0}}},
                 {{5}, "0x", {{0, -220}}}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        setHistory(w, 4, c.history);
        openHowto(w, 4);
        ASSERT_TRUE(w.press("btnProgress"));
        EXPECT_EQ(w.text("mcProgress.tf_played"), c.played);
        auto p = points(w);
        ASSERT_EQ(p.size(), c.want.size());
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].x, c.want[i].x);
            EXPECT_EQ(p[i].y, c.want[i].y);
        }
        // The streamed message is built only when the check fails, so front() is never called on
        // an empty error list.
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

TEST(ProgressGraph, OnTheResultsScreenItShowsTheGameJustPlayed) {
    GameWorld w;
    w.startToHome();
    // With auto-submit off no panel opens after the round, so the overall board can be opened
    // straight away.
    w.zumbrix()->set("submit", zx::Value(0));
    playRound(w, 6, 30);
    ASSERT_TRUE(w.press("btnRes100"));
    ASSERT_TRUE(w.press("leader.btnClose"));
    // The overall board has set gameMode to 100, yet the progress panel opened next goes back to
    // the game just played, 6.
    EXPECT_EQ(w.main->gameMode, 100);
    ASSERT_TRUE(w.press("btnProgress"));
    EXPECT_EQ(w.main->gameMode, 6);
    EXPECT_EQ(w.text("mcProgress.tf_played"), "1x");
    EXPECT_EQ(w.text("mcProgress.tf_best"), "30");
}

TEST(ProgressGraph, PairsShowsItsOwnHistoryAndEachOpeningStartsClean) {
    GameWorld w;
    w.startToHome();
    // Game 15 opens its instructions as 21, so it is 21's history that is shown: two entries, one
    // round.
    setHistory(w, 21, {0, 10});
    setHistory(w, 15, {0, 1, 2, 3});
    openHowto(w, 15);
    ASSERT_TRUE(w.press("btnProgress"));
    EXPECT_EQ(w.text("mcProgress.tf_played"), "1x");
    ASSERT_TRUE(w.press("mcProgress.btnExit"));
    EXPECT_EQ(w.clip("mcProgress")->currentFrame(), 1);
    // Reopening after the exit again gives two points and a single line, so nothing is left over
    // from the first opening.
    ASSERT_TRUE(w.press("btnProgress"));
    EXPECT_EQ(points(w).size(), 2u);
    EXPECT_EQ(w.clip("mcProgress.graph1")->graphics.primitives().size(), 1u);
}

// A history longer than the graph is wide: one point per pixel column,
// the column's lowest and highest scores still drawn, the history kept whole.
TEST(ProgressGraph, ALongHistoryDrawsOnePointPerColumn) {
    const struct {
        size_t rounds;
        size_t points;
    } cases[] = {{390, 391}, {391, 391}, {5000, 391}, {200000, 391}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounds);
        GameWorld w;
        w.startToHome();
        std::vector<zx::Value> history{0};
        // Scores cycle through 0 to 96 so columns hold differing values. The single 500 placed at
        // index rounds / 2 must survive the reduction.
        for (size_t i = 1; i <= c.rounds; ++i) history.push_back(zx::Value(static_cast<double>(i % 97)));
        history[c.rounds / 2] = zx::Value(500);  // one high round in the middle
        setHistory(w, 3, history);
        openHowto(w, 3);
        ASSERT_TRUE(w.press("ask.btn1"));
        ASSERT_TRUE(w.press("btnProgress"));
        EXPECT_EQ(w.text("mcProgress.tf_played"), std::to_string(c.rounds) + "x");
        auto p = points(w);
        ASSERT_EQ(p.size(), c.points);
        for (size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i].x - p[i - 1].x, 0.99) << i;
        EXPECT_NEAR(p.back().x, 390, 0.01);
        // The high round reaches the top of the line.
        const auto& path = w.clip("mcProgress.graph1")->graphics.primitives()[0].path;
        // Higher scores plot at more negative y, so the highest round is the smallest y. Starting
        // at 0 also copes with a path that never rises above the baseline.
        double top = 0;
        for (const auto& q : path) top = std::min(top, q.y);
        EXPECT_NEAR(top, -220, 0.01);
        // At most the pen's start plus two segments per column, one for its lowest score and one
        // for its highest: 2 × 391 + 1 = 783.
        EXPECT_LE(path.size(), 2 * 391 + 1);
        // The stored list keeps every round plus the leading 0, whatever the drawing left out.
        EXPECT_EQ(w.main->progress[3]->size(), c.rounds + 1);  // stored whole
    }
}

}  // namespace
