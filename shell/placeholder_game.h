// The clip on a game frame whose game has not landed yet: the game's title
// and a way back to the menu.
#pragma once

#include "platform/display.h"

namespace shell {

class GamePlaceholder : public zx::MovieClip {
public:
    GamePlaceholder();
    void frame1();
    void leave(zx::Event& e);
};

}  // namespace shell
