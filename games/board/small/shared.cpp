/*
 * Holds the helpers the small board games share: finding the shell, the practice-round test, sound
 * playback and hiding numbered clips, plus reusable clip classes. StillClip stays on its first
 * frame, and OneAnimationClip plays once then stops. TwoAnimationClip rests on frame 1 and returns
 * there after either of its animations. StartCountdownClip plays timed beeps, then stops and calls
 * go.
 */
#include "games/board/small/shared.h"

#include "platform/runtime.h"
#include "platform/value.h"
#include "shell/main_timeline.h"

namespace board::small {

shell::MainTimeline* shellOf(const zx::DisplayObject* obj) { return shell::mainOf(obj); }

bool practiceRound(const zx::DisplayObject* obj) {
    auto* m = shellOf(obj);
    // Without a shell, the round counts as a normal game.
    return m && m->getRelax() == 1;
}

void playEffect(const zx::DisplayObject* obj, const zx::Sound& s, double volume, double startMs) {
    if (auto* m = shellOf(obj)) m->playSound(s, volume, 0, startMs);
}

void hideNumbered(zx::DisplayObjectContainer* in, const std::string& prefix, double n) {
    if (!in) return;
    // E.g. prefix "L" and n 3 hide the child named "L3"; a missing child is ignored.
    if (auto* d = in->getChildByName(prefix + zx::numberToString(n))) d->visible = false;
}

StillClip::StillClip() { addFrameScript(0, &StillClip::frame1); }
void StillClip::frame1() { stop(); }

OneAnimationClip::OneAnimationClip() { addFrameScript(0, &OneAnimationClip::frame1); }

void OneAnimationClip::frame1() {
    stop();
    // The last frame is known once the content is bound, which is before the
    // first frame's script runs.
    if (!bound_ && totalFrames() > 1) {
        bound_ = true;
        // The flag makes sure the last-frame stop is added only once, however often frame 1 runs.
        addFrameScript(totalFrames() - 1, &OneAnimationClip::lastFrame);
    }
}
void OneAnimationClip::lastFrame() { stop(); }

TwoAnimationClip::TwoAnimationClip(bool traceOnFrame2) : trace_(traceOnFrame2) {
    addFrameScript(0, &TwoAnimationClip::frame1);
    addFrameScript(1, &TwoAnimationClip::frame2);
    // Frame indexes 20 and 40 end the two animations.
    addFrameScript(20, &TwoAnimationClip::backToRest);
    addFrameScript(40, &TwoAnimationClip::backToRest);
}
void TwoAnimationClip::frame1() { stop(); }
void TwoAnimationClip::frame2() {
    if (trace_) zx::trace("feedback");
}
void TwoAnimationClip::backToRest() { gotoAndStop(1); }

StartCountdownClip::StartCountdownClip(std::vector<Beep> beeps, int goFrame, Beep goSound)
    : beeps_(std::move(beeps)), goSound_(std::move(goSound)) {
    for (size_t i = 0; i < beeps_.size(); ++i)
        addFrameScript(beeps_[i].frame - 1, [this, i] { beep(beeps_[i]); });
    addFrameScript(goFrame - 1, [this] {
        stop();
        beep(goSound_);
        go();
    });
}

void StartCountdownClip::beep(const Beep& b) { playEffect(this, b.sound, b.volume, b.startMs); }

}  // namespace board::small
