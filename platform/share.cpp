/*
 * A MovieClip that leaves its parent when a one-shot timer fires; a new removeAfter replaces any
 * pending timer, and destruction stops it.
 */
#include "platform/share.h"

namespace zx {

TransientClip::~TransientClip() {
    if (timer_) timer_->stop();
}

void TransientClip::removeAfter(double ms) {
    if (timer_) timer_->stop();
    timer_ = Timer::create(ms, 1);
    timer_->addEventListener(TimerEvent::TIMER, this, &TransientClip::expire);
    timer_->start();
}

void TransientClip::expire() {
    if (timer_) timer_->stop();
    if (parent()) parent()->removeChild(this);
}

}  // namespace zx
