// The sound effects: recipes turned into samples, and their playing through
// SDL_mixer on the dummy audio driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio/mixer_backend.h"
#include "platform/audio/synth.h"
#include "platform/library.h"
#include "platform/sound.h"

using namespace zx;
using nlohmann::json;

namespace {

// Summary of a rendered buffer: its length in seconds, its largest absolute sample, and how many
// samples sit at either int16 limit.
struct Stats {
    double seconds = 0;
    int peak = 0;
    int clipped = 0;  // samples at full scale
};

// Divides the sample count by the rate, treating each sample as one frame. For example, 4410
// samples at a rate of 44100 give 0.1 s.
Stats statsOf(const std::vector<int16_t>& s, int rate = kSynthRate) {
    Stats st;
    st.seconds = static_cast<double>(s.size()) / rate;
    for (int16_t v : s) {
        // The abs is taken on int because -32768 has no positive int16 counterpart.
        st.peak = std::max(st.peak, std::abs(static_cast<int>(v)));
        if (v == 32767 || v == -32768) ++st.clipped;
    }
    return st;
}

// The content's own recipes.
json contentSounds() {
    std::ifstream in(std::string(ZX_CONTENT_DIR) + "/library/sounds.json");
    // The last two parse arguments keep exceptions on and allow comments in the file.
    return json::parse(in, nullptr, true, true).at("sounds");
}

// Every content recipe must last between 0.02 and 1 s and peak above a tenth of full scale, yet
// never reach full scale. 12 fixes how many recipes the content holds.
TEST(Synth, EveryEffectOfTheContentIsShortLoudEnoughAndUnclipped) {
    json sounds = contentSounds();
    EXPECT_EQ(sounds.size(), 12u);
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
        Stats st = statsOf(synthesize(it.value()));
        EXPECT_GT(st.seconds, 0.02) << it.key();
        EXPECT_LT(st.seconds, 1.0) << it.key();
        EXPECT_GT(st.peak, 32767 / 10) << it.key();
        EXPECT_EQ(st.clipped, 0) << it.key();
    }
}

TEST(Synth, TheEffectsDiffer) {
    json sounds = contentSounds();
    std::vector<std::pair<std::string, std::vector<int16_t>>> made;
    for (auto it = sounds.begin(); it != sounds.end(); ++it) made.emplace_back(it.key(), synthesize(it.value()));
    // Compares every pair of rendered buffers, so any two recipes that yield identical samples
    // fail, named by their keys.
    for (size_t i = 0; i < made.size(); ++i)
        for (size_t j = i + 1; j < made.size(); ++j)
            EXPECT_NE(made[i].second, made[j].second) << made[i].first << " and " << made[j].first;
}

// Notes without at follow one another. at starts a note at an absolute time, and the length is the
// latest end: 0.1 + 0.2 = 0.3, max(0.3, 0 + 0.1) = 0.3, and 0.5 + 0.1 = 0.6 with silence between.
TEST(Synth, DurationFollowsTheNotes) {
    struct Case {
        const char* recipe;
        double seconds;
    } cases[] = {
        {R"({"notes": [{"wave": "sine", "freq": 440, "dur": 0.1, "vol": 0.5}]})", 0.1},
        {R"({"notes": [{"freq": 440, "dur": 0.1}, {"freq": 660, "dur": 0.2}]})", 0.3},  // one after another
        {R"({"notes": [{"freq": 440, "dur": 0.3}, {"at": 0, "freq": 660, "dur": 0.1}]})", 0.3},  // overlapping
        {R"({"notes": [{"freq": 440, "dur": 0.1}, {"at": 0.5, "wave": "noise", "freq": 0, "dur": 0.1}]})", 0.6},
    };
    for (const auto& c : cases) EXPECT_NEAR(statsOf(synthesize(json::parse(c.recipe))).seconds, c.seconds, 0.001) << c.recipe;
}

// Halving vol halves the peak within 10%. Two full-volume squares at once would sum past full
// scale, so the mix must be turned down with nothing clipped, while still peaking above 30000.
TEST(Synth, LevelFollowsVolumeAndOverlapsAreTurnedDownNotClipped) {
    auto peakOf = [](const char* r) { return statsOf(synthesize(json::parse(r))).peak; };
    int half = peakOf(R"({"notes": [{"wave": "square", "freq": 200, "dur": 0.2, "vol": 0.5}]})");
    int quarter = peakOf(R"({"notes": [{"wave": "square", "freq": 200, "dur": 0.2, "vol": 0.25}]})");
    EXPECT_NEAR(half, 2 * quarter, half / 10);
    Stats loud = statsOf(synthesize(json::parse(R"({"notes": [
        {"wave": "square", "freq": 200, "dur": 0.2, "vol": 1},
        {"at": 0, "wave": "square", "freq": 200, "dur": 0.2, "vol": 1}]})")));
    EXPECT_EQ(loud.clipped, 0);
    EXPECT_GT(loud.peak, 30000);
}

TEST(Synth, TheSameRecipeGivesTheSameSamples) {
    json r = json::parse(R"({"notes": [{"wave": "noise", "freq": 0, "dur": 0.1, "vol": 0.5}]})");
    // Even a noise note renders to the same buffer on two separate calls.
    EXPECT_EQ(synthesize(r), synthesize(r));
}

// Each bad recipe throws invalid_argument whose message contains the reason. The causes are: no
// notes, an unknown wave, a negative or non-number dur, vol out of range, and a note ending at 9 +
// 5 = 14 s, past a 10 s limit.
TEST(Synth, BadRecipesAreRefusedWithAReason) {
    struct Case {
        const char* recipe;
        const char* reason;
    } cases[] = {
        {R"({})", "notes"},
        {R"({"notes": [{"wave": "organ", "dur": 0.1}]})", "organ"},
        {R"({"notes": [{"dur": -1}]})", "dur"},
        {R"({"notes": [{"dur": "long"}]})", "dur"},
        {R"({"notes": [{"vol": 3}]})", "vol"},
        {R"({"notes": [{"at": 9, "dur": 5}]})", "10 seconds"},
    };
    for (const auto& c : cases) {
        try {
            synthesize(json::parse(c.recipe));
            ADD_FAILURE() << c.recipe << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// Loads the content's sounds plus one recipe with an unknown wave, then opens the mixer on SDL's
// dummy driver so no sound device is needed.
struct Mixer : ::testing::Test {
    Library lib;
    std::unique_ptr<MixerBackend> mixer;
    void SetUp() override {
        // The last argument 0 keeps any SDL_AUDIODRIVER already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        lib.loadJson(json{{"sounds", contentSounds()}}, "sounds");
        lib.sounds["Broken"] = std::make_shared<json>(json::parse(R"({"notes": [{"wave": "organ"}]})"));
        std::string why;
        mixer = MixerBackend::open(lib, why);
        // A fatal failure in SetUp skips the test body, so no test runs against a null mixer.
        ASSERT_NE(mixer, nullptr) << why;
    }
};

// Broken fails when the effects are made. It is left out of them and reported exactly once, and
// play returns -1 for it just as for an unknown name.
TEST_F(Mixer, MakesEveryEffectAndReportsABadOne) {
    EXPECT_TRUE(mixer->hasEffect("CorrectSound"));
    EXPECT_TRUE(mixer->hasEffect("Chalk"));
    EXPECT_FALSE(mixer->hasEffect("Broken"));
    ASSERT_EQ(mixer->problems().size(), 1u);
    EXPECT_NE(mixer->problems()[0].find("Broken"), std::string::npos);
    EXPECT_EQ(mixer->play("Broken", 0, 0), -1);
    EXPECT_EQ(mixer->play("NoSuchSound", 0, 0), -1);
}

TEST_F(Mixer, PlaysFromAnOffsetAndSetsVolumes) {
    int ch = mixer->play("CorrectSound", 70, 0);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(Mix_Playing(ch));
    // The chunk starts 70 ms into the effect.
    Mix_Chunk* playing = Mix_GetChunk(ch);
    ASSERT_NE(playing, nullptr);
    int whole = mixer->play("CorrectSound", 0, 0);
    // The difference in chunk lengths is the part skipped: 0.07 s times the device rate, rounded,
    // times the bytes per frame. At a rate of 44100 with 4-byte frames, that would be 3087 × 4 =
    // 12348 bytes.
    Uint32 skipped = Mix_GetChunk(whole)->alen - playing->alen;
    EXPECT_EQ(skipped, static_cast<Uint32>(std::lround(0.07 * mixer->rate())) * mixer->frameBytes());
    // An offset past the end plays nothing.
    EXPECT_EQ(mixer->play("clickSound", 5000, 0), -1);

    struct Case {
        double volume;
        int device;
    } cases[] = {{1, MIX_MAX_VOLUME}, {0.5, MIX_MAX_VOLUME / 2}, {0, 0}, {3, MIX_MAX_VOLUME}, {-1, 0}};
    for (const auto& c : cases) {
        mixer->setChannelVolume(ch, c.volume);
        EXPECT_EQ(Mix_Volume(ch, -1), c.device) << c.volume;
        mixer->setMasterVolume(c.volume);
        EXPECT_EQ(Mix_MasterVolume(-1), c.device) << c.volume;
    }
    // Master volume is device-wide, so it is restored to full after the cases.
    mixer->setMasterVolume(1);
}

// The SoundSystem log keeps the 3 that was asked for, while the device channel holds the clamped
// maximum.
TEST_F(Mixer, TheLogKeepsAVolumeTheDeviceClamps) {
    SoundSystem sound;
    sound.setBackend(std::move(mixer));
    int ch = sound.play("CorrectSound", 0, 0);
    sound.setChannelVolume(ch, "CorrectSound", 3);
    EXPECT_EQ(sound.played().back(), (std::pair<std::string, double>("CorrectSound", 3)));
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
}

// After stopAll the same channel is handed out again. Its volume must be back at full rather than
// the 0.25 set for the previous effect.
TEST_F(Mixer, ANewEffectStartsAtFullVolumeOnAReusedChannel) {
    int ch = mixer->play("Tick", 0, 0);
    mixer->setChannelVolume(ch, 0.25);
    mixer->stopAll();
    int again = mixer->play("Tick", 0, 0);
    ASSERT_EQ(again, ch);
    EXPECT_EQ(Mix_Volume(again, -1), MIX_MAX_VOLUME);
}

TEST_F(Mixer, StopAllAndBusyChannels) {
    // All 40 plays must find a channel, and stopAll must then leave none playing.
    for (int i = 0; i < 40; ++i) EXPECT_GE(mixer->play("SuccessSound", 0, 0), 0) << "play " << i;
    EXPECT_GT(Mix_Playing(-1), 0);
    mixer->stopAll();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST(MixerWithoutDevice, SaysWhyAndGivesNoBackend) {
    Library lib;
    // Overwrite is 1 here, unlike SetUp, so the bad driver replaces dummy. It is put back right
    // after open so later tests get the dummy driver again.
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string why;
    auto mixer = MixerBackend::open(lib, why);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(mixer, nullptr);
    EXPECT_FALSE(why.empty());
}

}  // namespace
