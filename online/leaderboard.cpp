#include "online/leaderboard.h"

#include "shell/main_timeline.h"

namespace online {

leaderboard::leaderboard() {
    addFrameScript(0, &leaderboard::frame1);
    addFrameScript(1, &leaderboard::frame2);
}

void leaderboard::frame1() {
    wireClose();
    wireAgain();
    stop();
}

void leaderboard::frame2() {
    wireClose();
    wireAgain();
    stop();
}

// Play again only makes sense for a game just played: not for the overall
// total, and only over the results screen.
void leaderboard::wireAgain() {
    zx::MovieClip* button = mc("btnAgain");
    auto* main = shell::mainOf(this);
    if (main && main->gameMode != 100 && main->currentLabel() == "over") {
        button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::playAgain);
        button->buttonMode = true;
    } else {
        button->alpha = 0.2;
    }
}

void leaderboard::playAgain(zx::Event& e) {
    if (auto* main = shell::mainOf(this)) main->again(e);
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
