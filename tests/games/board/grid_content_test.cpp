// The content of the digit grid and MATH CONNECT: every frame and instance
// name their code addresses is there, on the frames the code expects.
#include <gtest/gtest.h>

#include "tests/support/game_world.h"

namespace {

const zx::ChildDef* childOn(const zx::SymbolDef& def, int frame, const std::string& name) {
    for (const auto& c : def.children)
        if (c.name == name && frame >= c.from && frame <= c.to) return &c;
    return nullptr;
}

TEST(GridContent, EveryNameTheCodeAddressesIsThere) {
    auto lib = testing_support::contentLibrary();
    struct Named {
        const char* symbol;
        int frame;
        const char* name;
        const char* of;  // the symbol it must be, or ""
    } names[] = {
        {"MainTimeline", 12, "mcGame", "GAME7_285"}, {"MainTimeline", 27, "mcGame", "GAME7_285"},
        {"MainTimeline", 16, "game", "Game_307"},     {"MainTimeline", 16, "lvlInfo", "LevelBanner"},
        {"GAME7_285", 1, "bc", ""},                   {"GAME7_285", 1, "mcT", ""},
        {"GAME7_285", 1, "btnExit", ""},              {"GAME7_285", 1, "h", ""},
        {"GAME7_285", 1, "holder", ""},               {"GAME7_285", 1, "tf_limit", ""},
        {"GAME7_285", 1, "tf_res", ""},               {"Game_307", 1, "btnExit", ""},
        {"Game_307", 1, "canvas", ""},                {"Game_307", 1, "tf_curr", ""},
        {"Game_307", 1, "tf_res", ""},                {"TileMath", 1, "bc", "TileMathBack"},
        {"TileMath", 1, "circle", ""},                {"TileMath", 1, "tf_letter", ""},
        {"TileMath", 1, "tf_points", ""},
    };
    for (const auto& n : names) {
        auto def = lib->symbol(n.symbol);
        ASSERT_TRUE(def) << n.symbol;
        const zx::ChildDef* c = childOn(*def, n.frame, n.name);
        ASSERT_NE(c, nullptr) << n.symbol << " frame " << n.frame << ": " << n.name;
        if (*n.of) {
            EXPECT_EQ(c->symbol, n.of) << n.symbol << ": " << n.name;
        }
    }
    for (const char* f : {"tf_score", "tf_total", "tf_word", "tf_double", "tf_time"})
        EXPECT_NE(childOn(*lib->symbol("MainTimeline"), 16, f), nullptr) << f;
    // The frames the code sends clips to.
    const std::pair<const char*, int> frames[] = {
        {"CrossLine", 10}, {"TileMathBack", 4}, {"Symbol40_314", 62}, {"GridTitle", 22}};
    for (auto [s, n] : frames) EXPECT_EQ(lib->symbol(s)->frames, n) << s;
    EXPECT_GE(lib->symbol(childOn(*lib->symbol("GAME7_285"), 1, "bc")->symbol)->frames, 6);
    EXPECT_EQ(childOn(*lib->symbol("GAME7_285"), 1, "mcT")->symbol, "GridTitle");
    // The placeholder's "240" is gone from the clock of "g11".
    EXPECT_EQ(childOn(*lib->symbol("MainTimeline"), 16, "tf_time")->text.text, "");
}

// The title of each mode names its task.
TEST(GridContent, EachModeHasItsTitle) {
    testing_support::GameWorld w;
    w.startToHome();
    const std::pair<double, const char*> titles[] = {
        {7, "FIND THE NUMBERS!"}, {8, "FIND DIGITS THAT ADD UP!"}, {9, "ADD UP THE DIGITS!"}, {22, "FIND THE PRODUCTS!"}};
    for (const auto& [gameId, title] : titles) {
        double id = gameId;  // a lambda may capture a variable, not a binding
        w.rt->dispatchTopLevel(
            [&] {
                w.main->gotoAndStop("home");
                w.main->gameMode = id;
                w.main->gotoAndStop(id == 22 ? "g22" : "g7");
            },
            "test");
        EXPECT_NE(w.tree().find(title), std::string::npos) << id;
    }
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

}  // namespace
