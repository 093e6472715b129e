/*
 * Runs the more-games overlay. Frame 1 wires btnMore and starts a one-shot timer that arms the two
 * close buttons; btnMore jumps to frame 2, whose script steps straight back to frame 1, so the
 * whole set-up runs again. A release on a close button starts a second one-shot timer, and exit
 * stops both timers before asking the shell to close the overlay.
 */
#include "online/more_games.h"

#include "shell/main_timeline.h"

namespace online {

namespace {
// A repeat count of 1 makes each timer fire once: arming waits 500 ms and closing waits 250 ms.
constexpr double kArmMs = 500;
constexpr double kCloseMs = 250;
}  // namespace

McMore::McMore() {
    addFrameScript(0, &McMore::frame1);
    addFrameScript(1, &McMore::frame2);
}

// Stopping both timers here keeps either one from calling back into this clip after it is
// destroyed.
McMore::~McMore() { stopTimers(); }

void McMore::stopTimers() {
    if (tm) tm->stop();
    if (closing) closing->stop();
}

void McMore::frame1() {
    stop();
    zx::MovieClip* more = mc("btnMore");
    more->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &McMore::loadMore);
    more->buttonMode = true;
    more->mouseChildren = false;
    // A reload re-arms the close buttons from the start.
    for (const char* name : {"btnClose", "btnClose2"}) {
        if (zx::MovieClip* b = findMc(name)) b->removeEventListener(zx::MouseEvent::MOUSE_UP, this, &McMore::closeMore);
    }
    // Each load keeps one pending arming, so a reload inside the half second starts the wait over.
    if (tm) tm->stop();
    tm = zx::Timer::create(kArmMs, 1);
    tm->addEventListener(zx::TimerEvent::TIMER, this, &McMore::initButtons);
    tm->start();
}

// Going back one frame re-runs frame 1's script, which is how a reload rebuilds the overlay.
void McMore::frame2() { prevFrame(); }

void McMore::loadMore(zx::Event&) { gotoAndStop(2); }

void McMore::initButtons() {
    for (const char* name : {"btnClose", "btnClose2"}) {
        zx::MovieClip* b = findMc(name);
        if (!b) continue;
        b->addEventListener(zx::MouseEvent::MOUSE_UP, this, &McMore::closeMore);
        b->buttonMode = true;
        b->mouseChildren = false;
    }
}

void McMore::closeMore(zx::Event&) {
    // A second release while the overlay is already closing changes nothing.
    if (closing) return;
    closing = zx::Timer::create(kCloseMs, 1);
    closing->addEventListener(zx::TimerEvent::TIMER, this, &McMore::exit);
    closing->start();
}

void McMore::exit() {
    stopTimers();
    if (auto* main = shell::mainOf(this)) main->closeOur();
}

}  // namespace online
