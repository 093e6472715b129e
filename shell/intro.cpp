/*
 * Moves the main timeline on one frame when the intro reaches frame 87.
 */
#include "shell/intro.h"

namespace shell {

Symbol152_1::Symbol152_1() { addFrameScript(86, &Symbol152_1::frame87); }

void Symbol152_1::frame87() {
    if (auto* main = root()) main->nextFrame();
}

}  // namespace shell
