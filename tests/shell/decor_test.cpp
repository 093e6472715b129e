// The decorative clips: every one exists and its timeline rests or loops as
// authored.
#include <gtest/gtest.h>

#include "shell/links_and_decor.h"
#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

// Creates an instance of the named symbol from the runtime's library and adds it to the main clip
// inside asEvent, returning the raw clip so tests can read its frame.
zx::MovieClip* place(GameWorld& w, const std::string& name) {
    zx::MovieClip* clip = nullptr;
    asEvent(w, [&] {
        auto c = w.rt->library().create(name);
        ASSERT_TRUE(c) << name;
        clip = c.get();
        w.main->addChild(c);
    });
    return clip;
}

// The frames a clip stands on over the next n ticks.
std::vector<int> walk(GameWorld& w, zx::MovieClip* c, int n) {
    std::vector<int> seen;
    for (int i = 0; i < n; ++i) {
        // One tick before each sample, so seen[i] is the frame shown after i + 1 ticks.
        w.frames(1);
        seen.push_back(c->currentFrame());
    }
    return seen;
}

}  // namespace

TEST(Decorations, StillClipsRestOnTheirFirstFrame) {
    GameWorld w;
    w.startToHome();
    for (const auto& name : shell::stillDecorations()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(w.rt->library().hasSymbol(name));
        zx::MovieClip* c = place(w, name);
        // A still clip must have more than one frame, or resting on frame 1 would prove nothing.
        ASSERT_GT(c->totalFrames(), 1);
        w.frames(5);
        EXPECT_EQ(c->currentFrame(), 1);
    }
}

TEST(Decorations, LoopersPlayTheirWholeTimelineAgainAndAgain) {
    GameWorld w;
    w.startToHome();
    for (const auto& name : shell::loopingDecorations()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(w.rt->library().hasSymbol(name));
        // A looper must not be bound to a class, so only its timeline moves it.
        EXPECT_FALSE(w.rt->library().hasClass(name));
        zx::MovieClip* c = place(w, name);
        int total = c->totalFrames();
        ASSERT_GT(total, 2);
        // Placed on frame 1, seen[i] is frame i + 2 until the wrap; with total = 10, seen[8] is
        // 10, seen[9] is 1 and seen[18] is 10 again, showing a second full pass.
        auto seen = walk(w, c, 2 * total);
        EXPECT_EQ(seen[total - 2], total);
        EXPECT_EQ(seen[total - 1], 1);
        EXPECT_EQ(seen[2 * total - 2], total);
    }
}

TEST(Decorations, TheFallingStarHoldsOnFrame83) {
    GameWorld w;
    w.startToHome();
    zx::MovieClip* c = place(w, "Symbol94_19");
    // 200 ticks runs well past frame 83, so the star must have stopped there instead of looping.
    w.frames(200);
    EXPECT_EQ(c->currentFrame(), 83);
}

TEST(Decorations, TheBannerRestsUntilPlayedAndComesBackToRest) {
    GameWorld w;
    w.startToHome();
    zx::MovieClip* c = place(w, "Symbol66_281");
    w.frames(5);
    EXPECT_EQ(c->currentFrame(), 1);
    asEvent(w, [&] { c->gotoAndPlay(2); });
    auto seen = walk(w, c, 30);
    // After gotoAndPlay(2), seen[i] is frame i + 3, so seen[17] is frame 20.
    EXPECT_EQ(seen[17], 20);
    EXPECT_EQ(seen[18], 1);  // frame 21 sends it back at once
    EXPECT_EQ(seen.back(), 1);
    // Starting past the jump on frame 21, the banner must still return to rest on frame 1 within
    // 30 ticks.
    asEvent(w, [&] { c->gotoAndPlay(22); });
    w.frames(30);
    EXPECT_EQ(c->currentFrame(), 1);
}

TEST(Decorations, LoadingMarksLoopFramesTwoToTwentyFive) {
    GameWorld w;
    w.startToHome();
    for (const char* name : {"preloaderr_87", "preloaderrasdas_485"}) {
        SCOPED_TRACE(name);
        zx::MovieClip* c = place(w, name);
        auto seen = walk(w, c, 80);
        // Placed on frame 1, seen[i] is frame i + 2, so seen[22] is 24.
        EXPECT_EQ(seen[22], 24);
        EXPECT_EQ(seen[23], 2);  // frame 25 plays on from frame 2
        for (int f : seen) EXPECT_TRUE(f >= 2 && f <= 25) << f;
    }
}

TEST(Decorations, TheSharePanelsGlowLoopsOnceStarted) {
    GameWorld w;
    w.startToHome();
    zx::MovieClip* c = place(w, "Symbol5_391");
    w.frames(5);
    EXPECT_EQ(c->currentFrame(), 1);
    asEvent(w, [&] { c->gotoAndPlay(2); });
    auto seen = walk(w, c, 120);
    // Once started, 120 ticks stay within frames 2 to 50, so the glow never falls back to its
    // resting frame 1.
    for (int f : seen) EXPECT_TRUE(f >= 2 && f <= 50) << f;
}
