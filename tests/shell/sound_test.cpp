// Sound effects and the sound switch: the mixer volume is the truth, the
// stored choice comes back at the first home screen.
#include <gtest/gtest.h>

#include "shell/sounds.h"
#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

// Each playSound call logs a play entry and then a channel-volume entry, so two calls give four
// entries; the first call's arguments come out as volume 3, loops 0 and a 70 ms offset, and the
// volume 3 is kept as given.
TEST(Sound, PlaySoundGivesTheEffectItsOffsetLoopsAndVolumeUnchanged) {
    GameWorld w;
    w.startToHome();
    w.clearSounds();
    w.main->playSound(shell::StoneHit(), 3, 0, 70);
    w.main->playSound(shell::Tick(), 0.5);
    const auto& log = w.rt->sound().log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].sound, "StoneHit");
    EXPECT_EQ(log[0].startMs, 70);
    EXPECT_EQ(log[0].loops, 0);
    EXPECT_EQ(log[1].kind, zx::SoundLogEntry::ChannelVolume);
    EXPECT_EQ(log[1].volume, 3);
    EXPECT_EQ(log[2].startMs, 0);
    EXPECT_EQ(log[3].volume, 0.5);
}

TEST(Sound, TheSwitchTogglesTheMixerAndRemembersWithoutFlushing) {
    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    // btnChoose leads to the screen holding btnMute; the count taken here shows the choice reaches
    // the in-memory store without a flush to the file.
    int before = flushes(w);
    ASSERT_TRUE(w.press("btnMute"));
    EXPECT_EQ(zx::SoundMixer::volume(), 0);
    EXPECT_EQ(w.main->audio, 0);
    EXPECT_EQ(w.clip("btnMute")->currentFrame(), 2);
    EXPECT_EQ(stored(w, "mute"), 1);
    EXPECT_EQ(flushes(w), before);
    EXPECT_FALSE(w.storeFile("zumbrix").contains("mute"));
    // The next screen shows the switch as the mixer stands.
    ASSERT_TRUE(w.press("mcMenu.mcMenu.btn4"));
    EXPECT_EQ(w.clip("btnMute")->currentFrame(), 2);
    ASSERT_TRUE(w.press("btnMute"));
    EXPECT_EQ(zx::SoundMixer::volume(), 1);
    EXPECT_EQ(w.main->audio, 1);
    EXPECT_EQ(w.clip("btnMute")->currentFrame(), 1);
    EXPECT_EQ(stored(w, "mute"), 0);
}

// The mute is set after start() but before home, so the volume checks show it is applied at the
// first home, not while the intro plays; g4 shows it lasting past home.
TEST(Sound, AStoredMuteTakesEffectAtTheFirstHome) {
    GameWorld w;
    w.start();
    w.zumbrix()->set("mute", zx::Value(1));
    w.frames(10);
    EXPECT_EQ(zx::SoundMixer::volume(), 1);  // the intro still plays with sound
    ASSERT_TRUE(w.runUntilLabel("home"));
    EXPECT_EQ(zx::SoundMixer::volume(), 0);
    EXPECT_EQ(w.main->audio, 0);
    EXPECT_EQ(w.clip("btnMute")->currentFrame(), 2);
    goTo(w, "g4");
    EXPECT_EQ(w.clip("btnMute")->currentFrame(), 2);
    EXPECT_EQ(w.main->audio, 0);
}

TEST(Sound, NoStoredChoiceLeavesTheSoundOn) {
    // -1 stands for no stored key at all and 0 for a stored choice of sound on; both must leave
    // volume 1 and the switch on frame 1.
    for (int mute : {0, -1}) {
        GameWorld w;
        w.start();
        if (mute >= 0) w.zumbrix()->set("mute", zx::Value(mute));
        ASSERT_TRUE(w.runUntilLabel("home"));
        EXPECT_EQ(zx::SoundMixer::volume(), 1);
        EXPECT_EQ(w.clip("btnMute")->currentFrame(), 1);
    }
}

}  // namespace
