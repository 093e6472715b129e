// Screens still to be built: each only holds its frame for now.
#include "shell/main_timeline.h"

namespace shell {

// Holds the playhead on its frame and wires nothing.
void MainTimeline::frame3() { stop(); }
void MainTimeline::frame4() { stop(); }
void MainTimeline::frame5() { stop(); }
void MainTimeline::frame31() { stop(); }
// Each handler from here on accepts its event and does nothing, so a press wired to one changes no
// state.
void MainTimeline::chooseGame(Event&) {}
void MainTimeline::Game10(Event&) {}
void MainTimeline::goHomewoks(Event&) {}
void MainTimeline::goNews(Event&) {}
void MainTimeline::startGame(Event&) {}
void MainTimeline::startGameScreens(Event&) {}
void MainTimeline::backHome(Event&) {}
void MainTimeline::backMenu(Event&) {}
void MainTimeline::exit(Event&) {}
void MainTimeline::finalStart(Event&) {}
void MainTimeline::practice(Event&) {}
void MainTimeline::showScreens(Event&) {}
void MainTimeline::openPrivacy(Event&) {}
// These take an Event pointer rather than a reference, so a caller may pass none.
void MainTimeline::showOur(Event*) {}
void MainTimeline::closeOur(Event*) {}
// The save, check and submit hooks ignore their arguments, so nothing is written to the store.
void MainTimeline::saveGame(double, double) {}
void MainTimeline::saveProgress(double, double) {}
void MainTimeline::checkTotal() {}
void MainTimeline::submitTotal(Event&) {}
void MainTimeline::submit(double) {}
void MainTimeline::showRes(Event&) {}
void MainTimeline::showResScreens(Event&) {}
void MainTimeline::closeLeaderboard(Event*) {}
void MainTimeline::saveNick(const std::string&) {}
void MainTimeline::saveConsent(const Value&) {}
void MainTimeline::again(Event&) {}
void MainTimeline::setSubmit(Event&) {}
void MainTimeline::showStats(Event&) {}

}  // namespace shell
