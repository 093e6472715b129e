/*
 * Keeps the running tweens in the runtime's engine and moves them once a frame. addTween reads
 * each property's start value, strips those properties from older tweens of the same target,
 * stamps the start time and appends the tween. TweenEngine::step sets every property by linear
 * interpolation and fires completion callbacks. Every kind of removal only sets the dead flag;
 * entries leave the vector at the end of the next step, so all the queries skip dead entries.
 */
#include "platform/tweener.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/display.h"
#include "platform/runtime.h"
#include "platform/tween_engine.h"

namespace zx {

namespace {

// Only the eight listed names are known; any other name throws, and addTween relies on this to
// reject a property before it changes any state.
double getProp(const DisplayObject* o, const std::string& p) {
    if (p == "x") return o->x;
    if (p == "y") return o->y;
    if (p == "alpha") return o->alpha;
    if (p == "rotation") return o->rotation;
    if (p == "scaleX") return o->scaleX;
    if (p == "scaleY") return o->scaleY;
    if (p == "width") return o->width();
    if (p == "height") return o->height();
    throw std::invalid_argument("cannot tween property '" + p + "'");
}

// An unknown name is silently ignored here, which is sound only because getProp has already
// rejected it in addTween.
void setProp(DisplayObject* o, const std::string& p, double v) {
    if (p == "x") o->x = v;
    else if (p == "y") o->y = v;
    else if (p == "alpha") o->alpha = v;
    else if (p == "rotation") o->rotation = v;
    else if (p == "scaleX") o->scaleX = v;
    else if (p == "scaleY") o->scaleY = v;
    else if (p == "width") o->setWidth(v);
    else if (p == "height") o->setHeight(v);
}

TweenEngine& engine() { return Runtime::current().tweens(); }

}  // namespace

void TweenEngine::step(int64_t nowUs) {
    // Loops over a copy, so a completion callback that adds a tween does not invalidate the loop;
    // the new tween is first stepped on the next frame. The shared pointers in the copy keep each
    // tween alive during its own callback.
    auto snapshot = tweens;
    for (auto& t : snapshot) {
        if (t->dead) continue;
        // The target is a raw pointer, so the life token must be checked before it is
        // dereferenced.
        if (t->life.expired() || !t->target->onStage()) {
            t->dead = true;  // its target left the stage: no callback
            continue;
        }
        // Elapsed fraction, capped at 1. Example: start 0, duration 500000, now 250000 gives k =
        // 0.5, so a property from 10 to 30 is set to 20. A zero or negative duration jumps to the
        // end on the first step.
        double k = t->durationUs <= 0 ? 1.0 : std::min(1.0, double(nowUs - t->startUs) / t->durationUs);
        for (const auto& [name, p] : t->props) {
            // At the end the exact end value is used instead of the product, so no rounding error
            // is left over.
            double v = k >= 1.0 ? p.to : p.from + (p.to - p.from) * k;
            if (t->rounded) v = std::round(v);
            setProp(t->target, name, v);
        }
        if (k >= 1.0) {
            // Marked dead before the callback, so a callback that calls isTweening on the target
            // no longer sees this tween.
            t->dead = true;
            if (t->onComplete) {
                auto cb = t->onComplete;
                try {
                    cb();
                } catch (const std::exception& e) {
                    // Only std::exception errors are caught; they are reported and the loop goes
                    // on to the other tweens.
                    Runtime::current().reportError("tween completion", e);
                }
            }
        }
    }
    // Purges everything marked dead during this step or earlier, including tweens removed from
    // within callbacks.
    tweens.erase(std::remove_if(tweens.begin(), tweens.end(), [](const auto& t) { return t->dead; }), tweens.end());
}

namespace Tweener {

void addTween(DisplayObject* target, TweenParams params) {
    if (!target) throw std::invalid_argument("tween of no target");
    // Linear is the only transition accepted.
    if (params.transition != "linear") throw std::invalid_argument("unknown transition '" + params.transition + "'");
    auto t = std::make_shared<Tween>();
    t->life = target->lifeToken();
    t->target = target;
    // getProp throws for an unknown property at this point, before the engine is touched, so a
    // failed call leaves the running tweens unchanged.
    for (const auto& [name, to] : params.props) t->props[name] = {getProp(target, name), to};
    auto& eng = engine();
    // A newer tween takes its properties over from older tweens of the target.
    for (auto& old : eng.tweens) {
        // Expired tweens are skipped because the old raw pointer may equal a new object's address.
        if (old->dead || old->target != target || old->life.expired()) continue;
        for (const auto& [name, p] : t->props) old->props.erase(name);
        // An older tween stripped of all its properties dies without its callback.
        if (old->props.empty()) old->dead = true;
    }
    t->startUs = Runtime::current().nowUs();
    // Seconds to microseconds: 0.5 s gives 500000.
    t->durationUs = params.time * 1e6;
    t->rounded = params.rounded;
    t->onComplete = std::move(params.onComplete);
    eng.tweens.push_back(std::move(t));
}

// Marks only: the properties stay where they stand, and the entries are erased at the next step.
void removeTweens(DisplayObject* target) {
    for (auto& t : engine().tweens)
        if (t->target == target) t->dead = true;
}

void removeAllTweens() {
    for (auto& t : engine().tweens) t->dead = true;
}

// Dead entries stay in the vector until the next step, so they are filtered out here.
size_t count() {
    size_t n = 0;
    for (auto& t : engine().tweens)
        if (!t->dead) ++n;
    return n;
}

bool isTweening(const DisplayObject* target) {
    for (auto& t : engine().tweens)
        if (!t->dead && t->target == target) return true;
    return false;
}

}  // namespace Tweener

}  // namespace zx
