// The preview browser on "menu": one picture page per game, leafed through
// with wrap-around at both ends; Play and the leaderboard act on the game of
// the page on show.
#pragma once

#include "platform/display.h"
#include "platform/shown_pictures.h"

namespace shell {

// The pictures of the pages are decoded only while the browser shows: the
// page on show and the pages either side of it, so that leafing on finds
// the next one ready. Closed or gone, it holds none.
class screens_152 : public zx::MovieClip {
public:
    screens_152();
    void frame1();
    void goNext(zx::Event& e);
    void goPrev(zx::Event& e);
    void close(zx::Event& e);
    // The browser has been shown: the pictures around the page are wanted.
    void shown();

private:
    void wantPictures();
    zx::ShownPictures pictures_{*this};
};

// The pages: reaching page k selects its game on the shell.
class sc_Symbol1_159 : public zx::MovieClip {
public:
    sc_Symbol1_159();
    void showPage(int page);
};

}  // namespace shell
