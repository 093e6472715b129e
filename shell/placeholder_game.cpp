/*
 * Stops on the clip's first frame and shows the title that gameInfo gives for the shell's
 * gameMode. It then wires btnExit to send the main timeline back to "menu".
 */
#include "shell/placeholder_game.h"

#include "shell/game_ids.h"
#include "shell/main_timeline.h"

namespace shell {

GamePlaceholder::GamePlaceholder() { addFrameScript(0, &GamePlaceholder::frame1); }

void GamePlaceholder::frame1() {
    stop();
    MainTimeline* main = mainOf(this);
    // With no main timeline, or a gameMode gameInfo does not know, the title field is set empty.
    const GameId* game = main ? gameInfo(main->gameMode) : nullptr;
    tf("tf_title")->setText(game ? game->title : "");
    MovieClip* back = mc("btnExit");
    back->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &GamePlaceholder::leave);
    back->mouseChildren = false;
    back->buttonMode = true;
}

void GamePlaceholder::leave(zx::Event&) {
    if (MainTimeline* main = mainOf(this)) main->gotoAndStop("menu");
}

}  // namespace shell
