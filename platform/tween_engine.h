// The running tweens, stepped once a frame by the runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zx {

class DisplayObject;

struct Tween {
    std::weak_ptr<int> life;     // the target's life token
    DisplayObject* target = nullptr;
    struct Prop {
        double from, to;
    };
    std::map<std::string, Prop> props;
    int64_t startUs = 0;
    double durationUs = 0;
    bool rounded = false;
    std::function<void()> onComplete;
    bool dead = false;
};

struct TweenEngine {
    std::vector<std::shared_ptr<Tween>> tweens;
    void step(int64_t nowUs);
};

}  // namespace zx
