// Small steps that the shell tests share: moving the main timeline the way a
// game or a panel would, and ending rounds.
#pragma once

#include <functional>
#include <string>

#include "tests/support/game_world.h"

namespace shell_testing {

using testing_support::GameWorld;

// Runs code as an event of the game would run it (errors reported, clips
// created meanwhile settled at the end).
inline void asEvent(GameWorld& w, const std::function<void()>& f) { w.rt->dispatchTopLevel(f, "test"); }

inline void goTo(GameWorld& w, const std::string& label) {
    asEvent(w, [&] { w.main->gotoAndStop(label); });
}

// The game of `id` is entered, then ends with `score` and sends the main
// timeline to "over", as a game does. The sounds of the game's own start are
// cleared, so the log holds what the results screen plays.
inline void playRound(GameWorld& w, double id, double score) {
    asEvent(w, [&] {
        w.main->gameMode = id;
        w.main->gotoAndStop(shell::MainTimeline::frameOfGame(id));
    });
    w.clearSounds();
    asEvent(w, [&] {
        w.main->score = score;
        w.main->gotoAndStop("over");
    });
}

// A homework round: started as the homework list starts it, ended at `score`.
inline void playHomework(GameWorld& w, double id, double target, double homework, double score) {
    asEvent(w, [&] { w.main->startHomework(zx::Value(id), zx::Value(target), zx::Value(homework), zx::Value(1)); });
    asEvent(w, [&] {
        w.main->score = score;
        if (score >= target) w.main->homeFinished = true;
        w.main->gotoAndStop("over");
    });
}

// "howto" for a game id, entered from the menu as a game button enters it.
inline void openHowto(GameWorld& w, double id) {
    asEvent(w, [&] {
        w.main->gotoAndStop("menu");
        w.main->gameMode = id;
        w.main->gotoAndStop("howto");
    });
}

inline nlohmann::json stored(GameWorld& w, const std::string& key) { return zx::toJson(w.zumbrix()->get(key)); }

inline int flushes(GameWorld& w, const std::string& store = "zumbrix") {
    return w.rt->stores().getLocal(store).flushCount();
}

// The leaderboard panels on the main timeline.
inline int openBoards(GameWorld& w) {
    int n = 0;
    for (const auto& c : w.main->children())
        if (auto* clip = dynamic_cast<zx::MovieClip*>(c.get()); clip && clip->symbolName() == "leaderboard") ++n;
    return n;
}

}  // namespace shell_testing
