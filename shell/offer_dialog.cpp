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
    int variant = offerOf(main->gameMode);
    if (variant) main->gameMode = variant;
    // The screen's leaderboard button lists the variant from now on, and the
    // instructions are the variant's: its own title and a times or divide
    // example, so that what the page explains is what START plays.
    main->mc("btnRes")->prop("num") = zx::Value(main->gameMode);
    if (zx::MovieClip* help = variant ? main->findMc("mcHelp") : nullptr) help->gotoAndStop(variant);
}

}  // namespace shell
