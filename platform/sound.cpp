/*
 * Routes every sound call through SoundSystem, which appends a log entry stamped with the runtime
 * clock and then forwards the call to the backend when one is set. Without a backend, play returns
 * the log's new size as a channel id, so ids stay distinct in tests. The stamp stays 0 when no
 * runtime is current. Sound, SoundChannel and SoundMixer all reach the current runtime's
 * SoundSystem.
 */
#include "platform/sound.h"

#include "platform/runtime.h"

namespace zx {

int SoundSystem::play(const std::string& sound, double startMs, int loops) {
    SoundLogEntry e{SoundLogEntry::Play, sound, 1, loops, startMs, 0};
    if (auto* rt = Runtime::currentOrNull()) e.atMs = rt->nowMs();
    log_.push_back(e);
    return backend_ ? backend_->play(sound, startMs, loops) : static_cast<int>(log_.size());
}

void SoundSystem::setChannelVolume(int channel, const std::string& sound, double volume) {
    SoundLogEntry e{SoundLogEntry::ChannelVolume, sound, volume, 0, 0, 0};
    if (auto* rt = Runtime::currentOrNull()) e.atMs = rt->nowMs();
    log_.push_back(e);
    // A negative channel from a failed play is logged but not forwarded.
    if (backend_ && channel >= 0) backend_->setChannelVolume(channel, volume);
}

void SoundSystem::setMasterVolume(double v) {
    // Stored even without a backend, so SoundMixer::volume() reads it back.
    master_ = v;
    SoundLogEntry e{SoundLogEntry::MasterVolume, "", v, 0, 0, 0};
    if (auto* rt = Runtime::currentOrNull()) e.atMs = rt->nowMs();
    log_.push_back(e);
    if (backend_) backend_->setMasterVolume(v);
}

void SoundSystem::stopAll() {
    SoundLogEntry e{SoundLogEntry::StopAll, "", 0, 0, 0, 0};
    if (auto* rt = Runtime::currentOrNull()) e.atMs = rt->nowMs();
    log_.push_back(e);
    if (backend_) backend_->stopAll();
}

std::vector<std::pair<std::string, double>> SoundSystem::played() const {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& e : log_) {
        // Each play starts at volume 1.0.
        if (e.kind == SoundLogEntry::Play) out.emplace_back(e.sound, 1.0);
        // A volume change applies only when it names the sound of the latest play: Play "hit" then
        // ChannelVolume "hit" 0.5 gives ("hit", 0.5), while that change after Play "miss" is
        // ignored.
        if (e.kind == SoundLogEntry::ChannelVolume && !out.empty() && out.back().first == e.sound)
            out.back().second = e.volume;
    }
    return out;
}

void SoundChannel::setVolume(double v) { Runtime::current().sound().setChannelVolume(id_, sound_, v); }

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops) const {
    int id = Runtime::current().sound().play(name_, startMs, loops);
    return std::make_shared<SoundChannel>(id, name_);
}

namespace SoundMixer {
double volume() { return Runtime::current().sound().masterVolume(); }
void setVolume(double v) { Runtime::current().sound().setMasterVolume(v); }
void stopAll() { Runtime::current().sound().stopAll(); }
}  // namespace SoundMixer

}  // namespace zx
