/*
 * Counts firings and dispatches TIMER for each, plus TIMER_COMPLETE on the last when repeatCount
 * is positive; zero or less repeats until stopped. start hands the timer to the runtime, and
 * generation_ changes on each start, stop and final firing.
 */
#include "platform/timer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"

namespace zx {

std::shared_ptr<Timer> Timer::create(double delayMs, int repeatCount) {
    return std::shared_ptr<Timer>(new Timer(delayMs, repeatCount));
}

void Timer::setDelay(double ms) { delayMs_ = ms; }

void Timer::start() {
    if (running_) return;
    running_ = true;
    ++generation_;
    auto& rt = Runtime::current();
    dueUs_ = rt.nowUs() + static_cast<int64_t>(std::llround(std::max(delayMs_, 1.0) * 1000.0));
    rt.scheduleTimer(shared_from_this());
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    ++generation_;
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::fire() {
    ++count_;
    bool last = repeat_ > 0 && count_ >= repeat_;
    if (last) {
        running_ = false;
        ++generation_;
    } else {
        // The next due time follows the previous one, not the present, so a late firing does not
        // push later ones back.
        dueUs_ += static_cast<int64_t>(std::llround(std::max(delayMs_, 1.0) * 1000.0));
    }
    auto keep = shared_from_this();
    Event e(TimerEvent::TIMER);
    dispatchEvent(e);
    if (last) {
        Event done(TimerEvent::TIMER_COMPLETE);
        dispatchEvent(done);
    }
}

}  // namespace zx
