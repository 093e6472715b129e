// Sound output through SDL_mixer: the content's effects synthesized once at
// start-up, played from a start offset with a repeat count, a volume per
// channel, the master volume of the sound switch, and stop-all.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound.h"

struct Mix_Chunk;

namespace zx {

class Library;

class MixerBackend : public SoundBackend {
public:
    // Opens the audio device and makes every effect of the library. Null,
    // with `why` set, when no audio device opens.
    static std::unique_ptr<MixerBackend> open(const Library& lib, std::string& why);
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    int play(const std::string& sound, double startMs, int loops) override;
    // The device takes volumes from 0 to 1; above 1 plays at full volume.
    void setChannelVolume(int channel, double volume) override;
    void setMasterVolume(double volume) override;
    void stopAll() override;

    // Effects whose recipe could not be made; they stay silent.
    const std::vector<std::string>& problems() const { return problems_; }
    bool hasEffect(const std::string& sound) const { return effects_.count(sound) > 0; }
    // The device's sample rate, and the bytes of one sample frame.
    int rate() const { return rate_; }
    int frameBytes() const { return frameBytes_; }

private:
    MixerBackend() = default;
    struct Effect {
        std::vector<unsigned char> data;  // in the device's format
        std::map<size_t, std::unique_ptr<Mix_Chunk>> chunks;  // by start offset in bytes
    };
    Mix_Chunk* chunk(Effect& e, double startMs);

    std::map<std::string, Effect> effects_;
    std::vector<std::string> problems_;
    int rate_ = 0;
    int frameBytes_ = 0;
    bool opened_ = false;
};

}  // namespace zx
