// Tweening of numeric display properties over time, linear.
//
// Each property moves from its value at the call to its end value in
// proportion to the time elapsed, updated once a frame. A newer tween of a
// property takes it over from an older tween of the same target; an older
// tween left with no property ends without its completion callback. A tween
// of a target that has left the stage is dropped without its callback.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace zx {

class DisplayObject;

struct TweenParams {
    std::map<std::string, double> props;  // x, y, alpha, rotation, scaleX, scaleY, width, height
    double time = 0;                      // seconds
    std::string transition = "linear";
    bool rounded = false;                 // whole numbers at every step
    std::function<void()> onComplete;     // with its parameters bound in
};

namespace Tweener {
// Throws std::invalid_argument for an unknown property or transition.
void addTween(DisplayObject* target, TweenParams params);
// Ends every tween of the target where it stands, without callbacks.
void removeTweens(DisplayObject* target);
void removeAllTweens();
// How many tweens are running (for tests).
size_t count();
bool isTweening(const DisplayObject* target);
}  // namespace Tweener

}  // namespace zx
