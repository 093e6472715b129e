// Sound effects: playing an effect of the content, the volume of one playing
// channel, the global mixer volume and stop-all.
//
// Everything goes through a backend (SDL_mixer in the program, none in tests)
// and is written to a log that tests read.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zx {

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Returns a channel handle, or -1 when the effect could not be played.
    virtual int play(const std::string& sound, double startMs, int loops) = 0;
    virtual void setChannelVolume(int channel, double volume) = 0;
    virtual void setMasterVolume(double volume) = 0;
    virtual void stopAll() = 0;
};

struct SoundLogEntry {
    enum Kind { Play, ChannelVolume, MasterVolume, StopAll } kind;
    std::string sound;  // Play, ChannelVolume: the effect
    double volume = 1;  // ChannelVolume, MasterVolume
    int loops = 0;      // Play
    double startMs = 0; // Play
    double atMs = 0;    // clock time of the call
};

class SoundSystem {
public:
    void setBackend(std::unique_ptr<SoundBackend> b) { backend_ = std::move(b); }
    int play(const std::string& sound, double startMs, int loops);
    void setChannelVolume(int channel, const std::string& sound, double volume);
    double masterVolume() const { return master_; }
    void setMasterVolume(double v);
    void stopAll();

    const std::vector<SoundLogEntry>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    // The effects played, in order, with the volume each channel was given.
    std::vector<std::pair<std::string, double>> played() const;

private:
    std::unique_ptr<SoundBackend> backend_;
    double master_ = 1;
    std::vector<SoundLogEntry> log_;
};

class SoundChannel {
public:
    SoundChannel(int id, std::string sound) : id_(id), sound_(std::move(sound)) {}
    void setVolume(double v);  // the channel's sound transform
private:
    int id_;
    std::string sound_;
};

// An effect of the content, named by its class.
class Sound {
public:
    explicit Sound(std::string name) : name_(std::move(name)) {}
    virtual ~Sound() = default;
    const std::string& name() const { return name_; }
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0) const;

private:
    std::string name_;
};

namespace SoundMixer {
double volume();
// Replaces the global sound transform (volume, panning 0).
void setVolume(double v);
void stopAll();
}  // namespace SoundMixer

}  // namespace zx
