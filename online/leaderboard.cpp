#include "online/leaderboard.h"

#include "shell/main_timeline.h"

namespace online {

leaderboard::leaderboard() {
    addFrameScript(0, &leaderboard::frame1);
    addFrameScript(1, &leaderboard::frame2);
}

void leaderboard::frame1() {
    wireClose();
    stop();
}

void leaderboard::frame2() {
    wireClose();
    stop();
}

void leaderboard::wireClose() {
    zx::MovieClip* button = mc("btnClose");
    button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::close);
    button->buttonMode = true;
}

void leaderboard::close(zx::Event& e) {
    if (auto* main = shell::mainOf(this)) main->closeLeaderboard(&e);
}

}  // namespace online
