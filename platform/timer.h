// Timers on the runtime's clock.
//
// TIMER comes after each delay, measured from start; a timer with a repeat
// count stops by itself after that many; 0 runs until stopped. A running
// timer is kept by the runtime, so one that nobody holds still runs on (to
// no effect once its listeners' owners are gone).
#pragma once

#include <memory>

#include "platform/events.h"

namespace zx {

class Timer : public EventDispatcher, public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> create(double delayMs, int repeatCount = 0);

    void start();
    void stop();
    void reset();  // stop and count from 0
    bool running() const { return running_; }
    int currentCount() const { return count_; }
    double delay() const { return delayMs_; }
    int repeatCount() const { return repeat_; }
    void setDelay(double ms);

private:
    friend class Runtime;
    Timer(double delayMs, int repeatCount) : delayMs_(delayMs), repeat_(repeatCount) {}
    void fire();  // called by the runtime when due

    double delayMs_;
    int repeat_;
    int count_ = 0;
    bool running_ = false;
    int64_t dueUs_ = 0;
    uint64_t generation_ = 0;  // a restart leaves stale schedule entries behind
};

}  // namespace zx
