// The leaderboard panel, opened by the shell on its name entry (frame 1) or
// its lists (frame 2). For now it shows the score the shell wrote, closes
// through the shell and, over the results screen, plays the game again.
#pragma once

#include "platform/display.h"

namespace online {

class leaderboard : public zx::MovieClip {
public:
    leaderboard();
    void frame1();
    void frame2();
    void close(zx::Event& e);
    void playAgain(zx::Event& e);

private:
    void wireClose();
    void wireAgain();
};

}  // namespace online
