#include "online/more_games.h"

#include "shell/main_timeline.h"

namespace online {

McMore::McMore() { addFrameScript(0, &McMore::frame1); }

void McMore::frame1() {
    stop();
    zx::MovieClip* button = mc("btnClose");
    button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &McMore::closeMore);
    button->buttonMode = true;
}

void McMore::closeMore(zx::Event& e) {
    if (auto* main = shell::mainOf(this)) main->closeOur(&e);
}

}  // namespace online
