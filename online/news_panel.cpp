#include "online/news_panel.h"

namespace online {

news_holder_79::news_holder_79() {
    addFrameScript(0, &news_holder_79::frame1);
    addFrameScript(1, &news_holder_79::frame2);
}

void news_holder_79::frame1() { stop(); }

void news_holder_79::frame2() {
    zx::MovieClip* button = mc("btnClose");
    button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &news_holder_79::closeMe);
    button->buttonMode = true;
    stop();
}

void news_holder_79::closeMe(zx::Event&) { gotoAndStop(1); }

}  // namespace online
