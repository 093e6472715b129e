// The small clips of the formula games' content: the resting badge, the
// decorations that play as drawn and the two eight-frame clips.
#include <gtest/gtest.h>

#include "tests/games/quiz/quiz_round.h"

using testing_support::GameWorld;

namespace {

using quiz_test::addClip;

// Checks that some small clips of the formula games behave correctly on their own, each test on a
// fresh world at home with the clips added straight to the main timeline. Two eight-frame symbols
// rest on frame 1, and once played they stop on frame 8 without moving the main timeline. A badge
// stays still while two decorations play. The count-in cue, started on its own, ticks three times
// and halts on frame 76. Every test ends by requiring an empty runtime error log.
TEST(FormulaSmallClips, EightFrameClipsRestOnFrame1AndStopOn8DoingNothingOn6) {
    for (const char* symbol : {"Symbol15_240", "Symbol15_256"}) {
        SCOPED_TRACE(symbol);
        GameWorld w;
        w.startToHome();
        auto* clip = addClip(w, symbol);
        w.frames(5);
        EXPECT_EQ(clip->currentFrame(), 1);
        clip->play();
        w.frames(20);
        EXPECT_EQ(clip->currentFrame(), 8);
        EXPECT_FALSE(clip->isPlaying());
        // Frame 6 leaves the main timeline where it was.
        EXPECT_EQ(w.label(), "home");
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

TEST(FormulaSmallClips, TheBadgeRestsAndTheDecorationsPlay) {
    GameWorld w;
    w.startToHome();
    auto* badge = addClip(w, "Symbol40gggg_369");
    auto* stars = addClip(w, "g16_371");
    auto* balloon = addClip(w, "g16_AAAA_379");
    w.frames(10);
    EXPECT_EQ(badge->currentFrame(), 1);
    // Ten frames from frame 1 reach frame 11, so both decorations advance one frame per frame as
    // drawn, while the badge has stopped itself.
    EXPECT_EQ(stars->currentFrame(), 11);
    EXPECT_EQ(balloon->currentFrame(), 11);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(FormulaSmallClips, TheCueOutsideAGameCountsInAndStartsNothing) {
    GameWorld w;
    w.startToHome();
    auto* cue = addClip(w, "Symbol10_220");
    w.clearSounds();
    w.rt->dispatchTopLevel([&] { cue->gotoAndPlay(2); }, "test");
    w.frames(100);
    EXPECT_EQ(cue->currentFrame(), 76);
    EXPECT_EQ(w.sounds(), (std::vector<std::string>{"Tick", "Tick", "Tick"}));
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

}  // namespace
