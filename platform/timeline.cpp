// Movie clip timelines.
//
// The rules, kept in this one place:
// - A child lives on a span of frames. It persists while the playhead stays
//   inside its span and is created anew, as authored and without handlers,
//   each time the span is entered; leaving the span removes it.
// - A frame's script runs on every entry to the frame, after the frame's
//   children exist and before their own scripts.
// - A go-to acts at once: when it returns, the target frame's children exist
//   and the scripts of the entry have run. Only a go-to on a clip whose own
//   frame script is running is queued until that script returns; the last
//   one queued wins.
// - A go-to to the frame the clip stands on recreates nothing and runs no
//   script. The play/stop state is set before the target's script runs, so a
//   stop() there wins.
#include <algorithm>
#include <stdexcept>

#include "platform/display.h"
#include "platform/library.h"
#include "platform/runtime.h"

namespace zx {

MovieClip::MovieClip() {
    auto def = std::make_shared<SymbolDef>();
    def->name = "MovieClip";
    symbol_ = def;
}

MovieClip::~MovieClip() = default;

const std::string& MovieClip::symbolName() const { return symbol_->name; }

int MovieClip::totalFrames() const { return std::max(1, symbol_->frames); }

std::string MovieClip::currentLabel() const {
    std::string best;
    for (const auto& [label, frame] : symbol_->labels)
        if (frame <= currentFrame_) best = label;
    return best;
}

int MovieClip::frameOfLabel(const std::string& label) const {
    for (const auto& [l, f] : symbol_->labels)
        if (l == label) return f;
    return 0;
}

int MovieClip::resolve(const std::string& label) const {
    int f = frameOfLabel(label);
    if (f == 0) throw std::invalid_argument("frame label '" + label + "' not found in '" + symbol_->name + "'");
    return f;
}

void MovieClip::play() { playing_ = true; }
void MovieClip::stop() { playing_ = false; }
void MovieClip::gotoAndStop(int frame) { gotoFrame(frame, false); }
void MovieClip::gotoAndStop(const std::string& label) { gotoFrame(resolve(label), false); }
void MovieClip::gotoAndPlay(int frame) { gotoFrame(frame, true); }
void MovieClip::gotoAndPlay(const std::string& label) { gotoFrame(resolve(label), true); }
void MovieClip::nextFrame() { gotoFrame(std::min(currentFrame_ + 1, totalFrames()), false); }
void MovieClip::prevFrame() { gotoFrame(std::max(currentFrame_ - 1, 1), false); }

void MovieClip::addFrameScript(int index, std::function<void()> script) {
    if (script)
        scripts_[index + 1] = std::move(script);
    else
        scripts_.erase(index + 1);
}

void MovieClip::gotoFrame(int frame, bool play) {
    frame = std::clamp(frame, 1, totalFrames());
    if (inScript_ > 0) {
        hasQueuedGoto_ = true;
        queuedFrame_ = frame;
        queuedPlay_ = play;
        return;
    }
    playing_ = play;
    if (frame == currentFrame_) return;
    std::vector<FrameEntry> entries;
    enterFrame(frame, entries);
    Runtime::current().runEntries(entries);
}

void MovieClip::bindSymbol(std::shared_ptr<const SymbolDef> def, std::vector<FrameEntry>& entries) {
    symbol_ = std::move(def);
    slots_.assign(symbol_->children.size(), {});
    currentFrame_ = 1;
    // Button art (frames labelled "up" and "down") rests on its first frame;
    // the runtime shows "down" while it is held.
    if (frameOfLabel("up") > 0 && frameOfLabel("down") > 0) playing_ = false;
    ++serial_;
    entries.push_back({weak_from_this(), 1, serial_});
    updateTimelineChildren(0, 1, entries);
    applyMotion(1);
}

void MovieClip::enterFrame(int frame, std::vector<FrameEntry>& entries) {
    int prev = currentFrame_;
    currentFrame_ = frame;
    ++serial_;
    entries.push_back({weak_from_this(), frame, serial_});
    updateTimelineChildren(prev, frame, entries);
    applyMotion(frame);
}

void MovieClip::advancePlayhead(std::vector<FrameEntry>& entries) {
    if (!playing_ || totalFrames() <= 1) return;
    int next = currentFrame_ >= totalFrames() ? 1 : currentFrame_ + 1;
    enterFrame(next, entries);
}

void MovieClip::updateTimelineChildren(int prev, int frame, std::vector<FrameEntry>& entries) {
    const auto& defs = symbol_->children;
    if (slots_.size() != defs.size()) slots_.resize(defs.size());
    auto inSpan = [](const ChildDef& d, int f) { return f >= d.from && f <= d.to; };

    // Children whose span the playhead left, or re-entered, go first.
    for (size_t i = 0; i < defs.size(); ++i) {
        bool inNew = inSpan(defs[i], frame);
        bool inOld = prev >= 1 && inSpan(defs[i], prev);
        if (inNew && inOld) continue;
        if (auto cur = slots_[i].lock(); cur && cur->parent() == this) removeChild(cur.get());
        slots_[i].reset();
    }
    // Then the children of spans just entered, each at its authored depth:
    // below the nearest later timeline child present, else above the nearest
    // earlier one, else at the bottom.
    for (size_t i = 0; i < defs.size(); ++i) {
        bool inNew = inSpan(defs[i], frame);
        bool inOld = prev >= 1 && inSpan(defs[i], prev);
        if (!inNew || inOld) continue;
        auto obj = Runtime::current().library().instantiate(defs[i], entries);
        int index = -1;
        for (size_t j = i + 1; j < defs.size() && index < 0; ++j)
            if (auto o = slots_[j].lock(); o && o->parent() == this) index = getChildIndex(o.get());
        if (index < 0)
            for (size_t j = i; j-- > 0 && index < 0;)
                if (auto o = slots_[j].lock(); o && o->parent() == this) index = getChildIndex(o.get()) + 1;
        if (index < 0) index = 0;
        slots_[i] = obj;
        addChildAt(obj, index);
    }
}

namespace {

double interpolate(const std::vector<MotionKey>& keys, int frame, double base,
                   const std::optional<double> MotionKey::*field) {
    const MotionKey* before = nullptr;
    const MotionKey* after = nullptr;
    for (const auto& k : keys) {
        if (!(k.*field)) continue;
        if (k.frame <= frame) before = &k;
        if (k.frame >= frame && !after) after = &k;
    }
    if (!before && !after) return base;
    if (!before) return *(after->*field);
    if (!after || after == before || after->frame == before->frame) return *(before->*field);
    double t = double(frame - before->frame) / double(after->frame - before->frame);
    return *(before->*field) + (*(after->*field) - *(before->*field)) * t;
}

}  // namespace

void MovieClip::applyMotion(int frame) {
    const auto& defs = symbol_->children;
    for (size_t i = 0; i < defs.size() && i < slots_.size(); ++i) {
        const auto& d = defs[i];
        if (d.keys.empty()) continue;
        auto obj = slots_[i].lock();
        if (!obj || obj->parent() != this) continue;
        obj->takeTimelineTransform(interpolate(d.keys, frame, d.x, &MotionKey::x),
                                   interpolate(d.keys, frame, d.y, &MotionKey::y),
                                   interpolate(d.keys, frame, d.scaleX, &MotionKey::scaleX),
                                   interpolate(d.keys, frame, d.scaleY, &MotionKey::scaleY),
                                   interpolate(d.keys, frame, d.rotation, &MotionKey::rotation),
                                   interpolate(d.keys, frame, d.alpha, &MotionKey::alpha));
    }
}

void MovieClip::runEntry(const FrameEntry& e) {
    if (e.serial != serial_) return;  // the clip has entered another frame since
    // A clip cut off from its tree (it, or an ancestor, was removed) runs
    // nothing more.
    const DisplayObject* top = this;
    while (top->parent()) top = top->parent();
    if (top->removedFromParent_) return;

    auto it = scripts_.find(e.frame);
    if (it != scripts_.end()) {
        auto script = it->second;  // a script may replace the registrations
        ++inScript_;
        try {
            script();
        } catch (const std::exception& ex) {
            Runtime::current().reportError("frame " + std::to_string(e.frame) + " of '" + symbol_->name + "'", ex);
        }
        --inScript_;
    }
    if (inScript_ == 0 && hasQueuedGoto_) {
        hasQueuedGoto_ = false;
        gotoFrame(queuedFrame_, queuedPlay_);
    }
}

}  // namespace zx
