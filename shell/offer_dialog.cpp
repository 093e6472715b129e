#include "shell/offer_dialog.h"

#include "shell/game_ids.h"
#include "shell/main_timeline.h"

namespace shell {

using zx::MouseEvent;

Kopiebc_extra2_208::Kopiebc_extra2_208() { addFrameScript(0, &Kopiebc_extra2_208::frame1); }

void Kopiebc_extra2_208::frame1() {
    mc("btn1")->addEventListener(MouseEvent::MOUSE_DOWN, this, &Kopiebc_extra2_208::closeMe);
    mc("btn2")->addEventListener(MouseEvent::MOUSE_DOWN, this, &Kopiebc_extra2_208::closeMe2);
    stop();
}

void Kopiebc_extra2_208::closeMe(zx::Event&) { visible = false; }

void Kopiebc_extra2_208::closeMe2(zx::Event&) {
    visible = false;
    MainTimeline* main = mainOf(this);
    if (!main) return;
    if (int variant = offerOf(main->gameMode)) main->gameMode = variant;
    // The screen's leaderboard button lists the variant from now on; the
    // instructions stay those of the base game.
    main->mc("btnRes")->prop("num") = zx::Value(main->gameMode);
}

}  // namespace shell
