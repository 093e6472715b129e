// The content of LEFT OR RIGHT and MATH TEST: every name and label their code
// addresses, on the frames where the code looks for it.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/game_world.h"

namespace {

// Checks the content library against what the code of LEFT OR RIGHT and MATH TEST looks up: which
// symbol sits on each game frame of the main timeline, and that the named children, labels and
// frame counts are there. It reads symbol definitions only and never runs a world. childOn finds
// the child with a given name whose span from..to includes a frame, giving null if there is none.
// labelOf gives a label's frame.
const zx::ChildDef* childOn(const zx::SymbolDef& def, int frame, const std::string& name) {
    for (const auto& c : def.children)
        if (c.name == name && frame >= c.from && frame <= c.to) return &c;
    return nullptr;
}

// Gives 0 for a missing label, and no expected frame here is 0, so an absent label fails its
// check.
int labelOf(const zx::SymbolDef& def, const std::string& label) {
    for (const auto& [l, f] : def.labels)
        if (l == label) return f;
    return 0;
}

TEST(TilesAndTestsContent, TheGamesSitOnTheirFrames) {
    auto lib = testing_support::contentLibrary();
    auto main = lib->symbol("MainTimeline");
    // Each entry is a main-timeline frame, the child's name there and the symbol it must use: LEFT
    // OR RIGHT as game on 11 and 24, MATH TEST as g12 on 15 and 23.
    const std::tuple<int, const char*, const char*> frames[] = {
        {11, "game", "GAME6_272"}, {24, "game", "KopieGAME6_375"}, {15, "g12", "game12_292"}, {23, "g12", "g18new_374"}};
    for (auto [frame, name, symbol] : frames) {
        const auto* c = childOn(*main, frame, name);
        ASSERT_NE(c, nullptr) << frame;
        EXPECT_EQ(c->symbol, symbol);
        EXPECT_EQ(childOn(*main, frame, "mcGame"), nullptr) << "placeholder left on " << frame;
    }
}

TEST(TilesAndTestsContent, LeftOrRightHasItsTilesHalvesAndCue) {
    auto lib = testing_support::contentLibrary();
    for (const char* game : {"GAME6_272", "KopieGAME6_375"}) {
        SCOPED_TRACE(game);
        auto def = lib->symbol(game);
        for (const char* n : {"b1", "b2", "b3", "b4", "b5", "btnExit", "help", "l0", "l1", "l2", "mcWrong", "tf_limit",
                              "tf_score"})
            EXPECT_NE(childOn(*def, 1, n), nullptr) << n;
        // The tile symbol is taken from b1 alone. Each of its two halves must carry the text
        // fields and a two-frame bc clip.
        auto tile = lib->symbol(childOn(*def, 1, "b1")->symbol);
        for (const char* half : {"bc1", "bc2"}) {
            auto h = lib->symbol(childOn(*tile, 1, half)->symbol);
            for (const char* n : {"bc", "tf_formula", "tf_equal", "tf_result"}) EXPECT_NE(childOn(*h, 1, n), nullptr) << n;
            EXPECT_EQ(lib->symbol(childOn(*h, 1, "bc")->symbol)->frames, 2);
        }
        auto cue = lib->symbol(childOn(*def, 1, "mcWrong")->symbol);
        EXPECT_EQ(cue->frames, 41);
        EXPECT_EQ(labelOf(*cue, "right"), 22);
        EXPECT_EQ(lib->symbol(childOn(*def, 1, "l0")->symbol)->frames, 2);
    }
}

TEST(TilesAndTestsContent, MathTestHasItsRoundOnFrameOneOnly) {
    auto lib = testing_support::contentLibrary();
    for (const char* game : {"game12_292", "g18new_374"}) {
        SCOPED_TRACE(game);
        auto def = lib->symbol(game);
        EXPECT_EQ(def->frames, 2);
        EXPECT_EQ(labelOf(*def, "game"), 1);
        EXPECT_EQ(labelOf(*def, "next"), 2);
        // Every child ends on frame 1, so the frame labelled next holds no child at all.
        for (const auto& c : def->children) EXPECT_EQ(c.to, 1) << c.name;
        for (const char* n : {"b1", "b2", "b3", "b4", "btnCheck", "btnExit", "info", "mcLives", "tf_limit", "tf_round",
                              "tf_score", "tf_extralives"})
            EXPECT_NE(childOn(*def, 1, n), nullptr) << n;
        auto statement = lib->symbol(childOn(*def, 1, "b1")->symbol);
        for (const char* n : {"tf_word", "check", "bonus"}) EXPECT_NE(childOn(*statement, 1, n), nullptr) << n;
        EXPECT_NE(childOn(*lib->symbol(childOn(*def, 1, "btnCheck")->symbol), 1, "tf_info"), nullptr);
        auto lives = lib->symbol(childOn(*def, 1, "mcLives")->symbol);
        for (const char* n : {"l0", "l1", "l2"}) EXPECT_NE(childOn(*lives, 1, n), nullptr) << n;
        auto info = lib->symbol(childOn(*def, 1, "info")->symbol);
        EXPECT_EQ(info->frames, 6);
        // scaler appears on info's last frame, 6, and not on frame 1, and its symbol must run to
        // at least frame 61.
        const auto* scaler = childOn(*info, 6, "scaler");
        ASSERT_NE(scaler, nullptr);
        EXPECT_EQ(scaler->symbol, "Symbol16copy2_304");
        EXPECT_EQ(childOn(*info, 1, "scaler"), nullptr);
        EXPECT_GE(lib->symbol("Symbol16copy2_304")->frames, 61);
    }
}

}  // namespace
