// The screens "home", "menu" and "howto" and the navigation between them.
// Every screen wires its buttons anew each time the playhead enters it.
#include <cmath>

#include "platform/runtime.h"
#include "shell/game_ids.h"
#include "shell/main_timeline.h"
#include "shell/preview_browser.h"
#include "shell/sounds.h"

namespace shell {

using zx::MouseEvent;

namespace {

// A pressable button: the press target is the button itself.
void makeButton(MovieClip* b) {
    // With children not taking the mouse, a press on any part of the button arrives as a press on
    // the button.
    b->mouseChildren = false;
    b->buttonMode = true;
}

}  // namespace

// ------------------------------------------------------------------- home

void MainTimeline::frame3() {
    MovieClip* cong = mc("mcCong");
    // homeWork marks a return from a homework round. A finished homework plays mcCong from frame 2
    // with the correct sound, an unfinished one plays its "no" label with the end sound.
    if (homeWork) {
        if (getHomeFinished()) {
            cong->gotoAndPlay(2);
            playSound(CorrectSound(), 1);
        } else {
            cong->gotoAndPlay("no");
            playSound(endSound(), 1);
        }
        cong->visible = true;
        // Cleared once the outcome has been shown.
        homeFinished = false;
    } else {
        // Without a homework round the homework list starts closed on its first frame, and mcCong
        // stays hidden.
        MovieClip* homeworks = mc("mcHomeworks");
        homeworks->visible = false;
        homeworks->gotoAndStop(1);
        cong->visible = false;
    }
    timeLimitedHomework = Value(1);
    mc("btnChoose")->buttonMode = true;
    // A practice round is undone on reaching home; only practice sets this to 1.
    relaxMode = Value(0);
    mc("btnChoose")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::chooseGame);
    mc("btnRandom")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::Game10);
    MovieClip* muteButton = mc("btnMute");
    setMute(muteButton);
    // The choice stored in an earlier run takes effect here.
    if (stored("mute").looseEquals(Value(1))) {
        muteButton->gotoAndStop(2);
        // Both the audio flag and the mixer go to zero, so the sound is off as well as the
        // button's look.
        audio = 0;
        zx::SoundMixer::setVolume(0);
    }
    stop();
    mc("btnHomework")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::goHomewoks);
    mc("btnNews")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::goNews);
    // The badge stays hidden once goNews has stored news as 1.
    if (stored("news").looseEquals(Value(1))) {
        MovieClip* badge = mc("mcNew");
        badge->visible = false;
        badge->gotoAndStop(1);
    }
}

void MainTimeline::chooseGame(Event&) {
    // Cleared so the next visit to home shows no homework outcome.
    homeWork = false;
    gotoAndStop("menu");
}

void MainTimeline::Game10(Event&) {
    homeWork = false;
    // A draw of exactly 0 would name no game; it is drawn again.
    double id = 0;
    while (id == 0) id = std::ceil(zx::Runtime::current().randomNumber() * kRandomGames);
    gameMode = id;
    // Game 6 goes straight to its own frame and skips the instructions.
    if (gameMode == 6)
        gotoAndStop("g6");
    else
        gotoAndStop("howto");
}

void MainTimeline::goHomewoks(Event&) { mc("mcHomeworks")->visible = true; }

void MainTimeline::goNews(Event&) {
    mc("news")->gotoAndStop(2);
    // Stored so later visits to home hide the badge.
    sopic->data->set("news", Value(1));
    sopic->flush();
    mc("mcNew")->visible = false;
}

// ------------------------------------------------------------------- menu

void MainTimeline::frame4() {
    mc("mcScreens")->visible = false;
    // The score from a round is cleared on entering the menu.
    score = 0;
    overall = stored("total").toNumber();
    tf("tf_overall")->setText(zx::numberToString(overall));
    MovieClip* board = mc("btnRes100");
    board->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::showRes);
    // The overall board id makes showRes list the overall leaderboard.
    board->prop("num") = Value(kOverallBoard);
    makeButton(board);
    MovieClip* home = mc("btnHome");
    home->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::backHome);
    makeButton(home);
    stop();
    setMute(mc("btnMute"));
    // Shows or hides btnSubmit against the stored best total.
    checkTotal();
    mc("btnPrivacy")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::openPrivacy);
    mc("btnPic")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::showScreens);
    // helped3 is written by showScreens; from then on this hint stays hidden.
    if (stored("helped3").toBoolean()) mc("mcHelp")->visible = false;
    // The slider rests on the page stored in current, e.g. current 3 lands on "t3".
    mc("mcMenu")->gotoAndStop("t" + current.toString());
}

// Leaving the menu while the slider rests on its first page remembers page 1.
static void rememberFirstPage(MainTimeline& main) {
    // Slider page 1 records nothing when it stops, so without this current would keep an earlier
    // page.
    if (main.mc("mcMenu")->currentLabel() == "t1") main.current = Value(1);
}

void MainTimeline::startGame(Event& e) {
    // num was set on the slot by the strip's wireSlot.
    gameMode = e.currentTarget->get("num").toNumber();
    rememberFirstPage(*this);
    gotoAndStop("howto");
}

// gameMode is already that of the preview page on show.
void MainTimeline::startGameScreens(Event&) { gotoAndStop("howto"); }

void MainTimeline::backHome(Event&) {
    rememberFirstPage(*this);
    gotoAndStop("home");
}

void MainTimeline::backMenu(Event&) { gotoAndStop("menu"); }

void MainTimeline::showScreens(Event&) {
    MovieClip* browser = mc("mcScreens");
    browser->visible = true;
    // shown() is called only when the clip really is a screens_152.
    if (auto* pages = dynamic_cast<screens_152*>(browser)) pages->shown();
    mc("mcHelp")->visible = false;
    sopic->data->set("helped3", Value(1));
    sopic->flush();
}

void MainTimeline::openPrivacy(Event&) {
    MovieClip* note = mc("mcPrivacy");
    // Each press flips between frames 1 and 2.
    note->gotoAndStop(note->currentFrame() == 1 ? 2 : 1);
}

void MainTimeline::showOur(Event*) {
    // One overlay at a time: a second press while it shows opens nothing more.
    if (OurGames && OurGames->parent() == this) return;
    // A fresh overlay is created for each opening, and closeOur drops the handle.
    OurGames = zx::Runtime::current().library().create<MovieClip>("McMore");
    OurGames->name = "OurGames";
    addChild(OurGames);
}

void MainTimeline::closeOur(Event*) {
    // The handle is cleared even if the overlay was already detached, so the next showOur builds a
    // new one.
    if (OurGames && OurGames->parent() == this) removeChild(OurGames.get());
    OurGames = nullptr;
}

// ------------------------------------------------------------------ howto

void MainTimeline::frame5() {
    MovieClip* ask = mc("ask");
    ask->visible = false;
    // The offer appears only for games that offerOf maps to a variant; for game 5 its btn2 is
    // shown on frame 2.
    if (offerOf(gameMode) != 0) {
        ask->visible = true;
        if (gameMode == 5) ask->mc("btn2")->gotoAndStop(2);
    }
    // Mapped after the offer check, so the offer is decided on the chosen slot. The help,
    // leaderboard and start then all use kPairs.
    if (gameMode == kPairsChoice) gameMode = kPairs;
    MovieClip* back = mc("btnExit");
    back->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::backMenu);
    makeButton(back);
    ask->mc("btnExit")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::backMenu);
    MovieClip* start = mc("btnStart");
    start->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::finalStart);
    makeButton(start);
    // The help page's frame number is the game id.
    mc("mcHelp")->gotoAndStop(Value(gameMode).toInt());
    setMute(mc("btnMute"));
    MovieClip* board = mc("btnRes");
    board->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::showRes);
    board->prop("num") = Value(gameMode);
    makeButton(board);
    mc("btnProgress")->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::showStats);
    MovieClip* autoSubmit = mc("btnSubmit");
    autoSubmit->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::setSubmit);
    autoSubmit->mouseEnabled = false;
    // A stored value loosely equal to 0 shows frame 1, setSubmit's off state; other values show
    // frame 2.
    autoSubmit->gotoAndStop(stored("submit").looseEquals(Value(0)) ? 1 : 2);
    if (stored("submitting").looseEquals(Value(1))) mc("mcHelp2")->visible = false;
    relaxMode = Value(0);
    MovieClip* practiceButton = mc("btnPractice");
    practiceButton->addEventListener(MouseEvent::MOUSE_DOWN, this, &MainTimeline::practice);
    // Game 12 has no practice round.
    if (gameMode == 12) practiceButton->visible = false;
}

void MainTimeline::finalStart(Event&) {
    playSound(clickSound(), 1, 0);
    // The frame is looked up from gameMode, which the offer dialog may have switched to a variant.
    gotoAndStop(frameOfGame(gameMode));
}

void MainTimeline::practice(Event& e) {
    // Set before starting, so frame31 sees a practice round through getRelax; home and howto reset
    // it to 0.
    relaxMode = Value(1);
    finalStart(e);
}

}  // namespace shell
