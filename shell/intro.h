// The intro played on frame 2 of the main timeline.
#pragma once

#include "platform/display.h"

namespace shell {

class Symbol152_1 : public zx::MovieClip {
public:
    Symbol152_1();
    // At its end the intro moves the stopped main timeline on to "home".
    void frame87();
};

}  // namespace shell
