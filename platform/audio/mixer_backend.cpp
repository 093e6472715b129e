/*
 * Opens the SDL_mixer device, then synthesizes each library sound once, converts it from mono
 * 16-bit to the device's format and keeps the bytes per effect name. A recipe that fails is
 * recorded in problems_ and skipped, so start-up carries on without it. play() looks up an effect
 * and asks chunk() for a Mix_Chunk that points into those bytes at the requested start offset;
 * chunks are cached per offset, so repeating a start reuses one. The destructor halts every
 * channel before closing the device, and does so only when open() got that far.
 */
#include "platform/audio/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/audio/synth.h"
#include "platform/library.h"

namespace zx {

namespace {

constexpr int kChannels = 16;

// Maps 0..1 onto 0..MIX_MAX_VOLUME with rounding (0.5 gives 64 of 128). Values above 1 are capped
// at full volume; zero, negatives and NaN all fail the test and give silence.
int mixerVolume(double v) {
    if (!(v > 0)) return 0;  // also NaN
    return static_cast<int>(std::lround(std::min(v, 1.0) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerBackend> MixerBackend::open(const Library& lib, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // The device may settle on another spec than the one asked for, which is why Mix_QuerySpec
    // reads the real one below.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
        why = Mix_GetError();
        // The backend is never built on this path, so its destructor cannot undo the subsystem
        // init; it is undone here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerBackend> b(new MixerBackend());
    b->opened_ = true;
    Mix_AllocateChannels(kChannels);

    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    b->rate_ = freq;
    // Bytes per sample frame: 16-bit stereo gives 2 * 2 = 4. chunk() multiplies frames by this to
    // get byte offsets.
    b->frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;

    for (const auto& [name, recipe] : lib.sounds) {
        try {
            // Synthesized at the device's own rate, so the conversion changes only sample format
            // and channel count.
            std::vector<int16_t> mono = synthesize(*recipe, freq);
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, freq, format, static_cast<Uint8>(channels), freq) < 0)
                throw std::runtime_error(SDL_GetError());
            Effect e;
            size_t bytes = mono.size() * sizeof(int16_t);
            // SDL converts in place and needs room for the converted size, which len_mult bounds;
            // mono to stereo at least doubles the bytes.
            e.data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
            std::memcpy(e.data.data(), mono.data(), bytes);
            cvt.buf = e.data.data();
            cvt.len = static_cast<int>(bytes);
            if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) throw std::runtime_error(SDL_GetError());
            // Keeps the converted length, or the mono bytes unchanged when no conversion was
            // needed.
            e.data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
            b->effects_[name] = std::move(e);
        } catch (const std::exception& ex) {
            b->problems_.push_back("sound " + name + ": " + ex.what());
        }
    }
    return b;
}

MixerBackend::~MixerBackend() {
    if (!opened_) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerBackend::chunk(Effect& e, double startMs) {
    // 250 ms at 44100 Hz is 11025 frames, 44100 bytes at 4 bytes a frame. Zero or negative starts
    // play from the beginning.
    size_t frames = startMs > 0 ? static_cast<size_t>(std::llround(startMs / 1000.0 * rate_)) : 0;
    size_t offset = frames * static_cast<size_t>(frameBytes_);
    if (offset >= e.data.size()) return nullptr;  // starts after its end: nothing to hear
    auto& c = e.chunks[offset];
    if (!c) {
        // A view into the effect's samples from the start offset on; the
        // mixer does not own the memory.
        c = std::make_unique<Mix_Chunk>();
        // With allocated 0 the mixer does not free abuf. The pointer stays valid because effect
        // data is not resized after open().
        c->allocated = 0;
        c->abuf = e.data.data() + offset;
        c->alen = static_cast<Uint32>(e.data.size() - offset);
        c->volume = MIX_MAX_VOLUME;
    }
    return c.get();
}

int MixerBackend::play(const std::string& sound, double startMs, int loops) {
    auto it = effects_.find(sound);
    if (it == effects_.end()) return -1;
    Mix_Chunk* c = chunk(it->second, startMs);
    if (!c) return -1;
    // Negative counts become 0, so a -1 cannot reach SDL_mixer as its endless loop; counts above
    // 1000 are capped.
    int repeats = std::clamp(loops, 0, 1000);
    int ch = Mix_PlayChannel(-1, c, repeats);
    if (ch < 0) {
        // Every channel busy: the oldest effect makes way.
        int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            ch = Mix_PlayChannel(oldest, c, repeats);
        }
    }
    if (ch >= 0) Mix_Volume(ch, MIX_MAX_VOLUME);  // a channel keeps the volume of its last effect otherwise
    return ch;
}

void MixerBackend::setChannelVolume(int channel, double volume) {
    // Out-of-range channels are ignored, including -1, which SDL_mixer would apply to every
    // channel.
    if (channel < 0 || channel >= kChannels) return;
    Mix_Volume(channel, mixerVolume(volume));
}

void MixerBackend::setMasterVolume(double volume) { Mix_MasterVolume(mixerVolume(volume)); }

void MixerBackend::stopAll() { Mix_HaltChannel(-1); }

}  // namespace zx
