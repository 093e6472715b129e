// What the four small board games (FLOOD, PLUS OR MINUS, MATH BREAK, PAIRS)
// share: the clips of their content that only stop, rest or count in, and a
// few steps every one of them takes.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace shell {
class MainTimeline;
}

namespace board::small {

// The document clip as seen from a game clip (null off the stage).
shell::MainTimeline* shellOf(const zx::DisplayObject* obj);
bool practiceRound(const zx::DisplayObject* obj);
// Plays an effect through the shell (loops 0).
void playEffect(const zx::DisplayObject* obj, const zx::Sound& s, double volume, double startMs = 0);

// A clip that takes presses for itself: MOUSE_DOWN (or another event) calls
// the owner's handler, button mode on, child mouse events off.
template <class T, class H>
void wireButton(zx::MovieClip* button, T* owner, H handler, const std::string& type = zx::MouseEvent::MOUSE_DOWN) {
    if (!button) return;
    button->addEventListener(type, owner, handler);
    button->buttonMode = true;
    button->mouseChildren = false;
}

// Hides the child named prefix + n ("L3", "h2"), when there is one.
void hideNumbered(zx::DisplayObjectContainer* in, const std::string& prefix, double n);

// Stops a timer and takes the listener off it; a null timer is left alone.
template <class T, class H>
void stopTimer(const std::shared_ptr<zx::Timer>& tm, T* owner, H handler) {
    if (!tm) return;
    tm->removeEventListener(zx::TimerEvent::TIMER, owner, handler);
    tm->stop();
}

// A clip that rests on its first frame.
class StillClip : public zx::MovieClip {
public:
    StillClip();
    void frame1();
};

// A clip that rests on frame 1 and plays one animation from frame 2 to its
// last frame, where it stops.
class OneAnimationClip : public zx::MovieClip {
public:
    OneAnimationClip();
    void frame1();
    void lastFrame();

private:
    bool bound_ = false;
};

// A feedback clip with two animations, frames 2-21 and 22-41, each coming
// back to rest on frame 1. Some write a trace line when the first starts.
class TwoAnimationClip : public zx::MovieClip {
public:
    explicit TwoAnimationClip(bool traceOnFrame2 = false);
    void frame1();
    void frame2();
    void backToRest();

private:
    bool trace_;
};

// A start countdown: a beep on given frames, and on its last frame it stops
// and starts the game it belongs to.
class StartCountdownClip : public zx::MovieClip {
public:
    struct Beep {
        int frame;
        zx::Sound sound;
        double volume;
        double startMs;
    };
    StartCountdownClip(std::vector<Beep> beeps, int goFrame, Beep goSound);

protected:
    // Starts the game; runs after the clip stopped and the last sound played.
    virtual void go() = 0;

private:
    void beep(const Beep& b);
    std::vector<Beep> beeps_;
    Beep goSound_;
};

}  // namespace board::small
