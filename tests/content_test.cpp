// The content library as a whole: it loads, it is consistent, and every
// frame label and instance name the code addresses is there.
#include <gtest/gtest.h>

#include "shell/sounds.h"
#include "tests/support/game_world.h"

namespace {

TEST(Content, LoadsAndValidates) {
    auto lib = testing_support::contentLibrary();
    auto problems = lib->validate();
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
    EXPECT_EQ(lib->stage.fps, 30);
}

TEST(Content, MainTimelineHasItsFramesAndLabels) {
    auto lib = testing_support::contentLibrary();
    auto main = lib->symbol("MainTimeline");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frames, 31);
    std::map<std::string, int> labels(main->labels.begin(), main->labels.end());
    EXPECT_EQ(labels["home"], 3);
    EXPECT_EQ(labels["menu"], 4);
    EXPECT_EQ(labels["howto"], 5);
    EXPECT_EQ(labels["over"], 31);
    for (int id = 1; id <= 22; ++id) EXPECT_EQ(labels["g" + std::to_string(id)], 5 + id) << id;
    auto intro = lib->symbol("Symbol152_1");
    ASSERT_TRUE(intro);
    EXPECT_GE(intro->frames, 87);
}

TEST(Content, EverySoundHasARecipe) {
    auto lib = testing_support::contentLibrary();
    for (const char* s : shell::kSoundNames) EXPECT_TRUE(lib->sounds.count(s)) << s;
}

}  // namespace
