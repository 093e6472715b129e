// The preview browser on "menu": one picture page per game, leafed through
// with wrap-around at both ends; Play and the leaderboard act on the game of
// the page on show.
#pragma once

#include "platform/display.h"

namespace shell {

class screens_152 : public zx::MovieClip {
public:
    screens_152();
    void frame1();
    void goNext(zx::Event& e);
    void goPrev(zx::Event& e);
    void close(zx::Event& e);
};

// The pages: reaching page k selects its game on the shell.
class sc_Symbol1_159 : public zx::MovieClip {
public:
    sc_Symbol1_159();
    void showPage(int page);
};

}  // namespace shell
