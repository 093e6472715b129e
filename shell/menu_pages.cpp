/*
 * Runs the menu's two clips: a page slider and, inside it, the strip of game slots. The strip's
 * first frame wires every slot that has buttons. Each slot's start and leaderboard buttons carry
 * the slot number as the "num" property, which the shell's startGame and showRes read to choose
 * the game. The page buttons play labelled moves on the shell's "mcMenu" clip. When the slider
 * stops on pages 2 to 4, it writes that page into the shell's current, which the menu screen reads
 * back to restore the page.
 */
#include "shell/menu_pages.h"

#include "shell/game_ids.h"
#include "shell/main_timeline.h"

namespace shell {

using zx::MouseEvent;

// ------------------------------------------------------------------ slider

Symbol134_91::Symbol134_91() {
    // Frame script indices count from 0, so 0 is frame 1 and 9 is frame 10.
    addFrameScript(0, &Symbol134_91::frame1);
    addFrameScript(9, &Symbol134_91::frame10);
    addFrameScript(19, &Symbol134_91::frame20);
    addFrameScript(29, &Symbol134_91::frame30);
}

// Page 1 writes nothing: the shell remembers it when the menu is left.
void Symbol134_91::frame1() { stop(); }
void Symbol134_91::frame10() { restOnPage(2); }
void Symbol134_91::frame20() { restOnPage(3); }
void Symbol134_91::frame30() { restOnPage(4); }

// The slider stops either way; without a main timeline no page is recorded.
void Symbol134_91::restOnPage(int page) {
    stop();
    if (MainTimeline* main = mainOf(this)) main->current = zx::Value(page);
}

// ------------------------------------------------------------------- strip

mcMenu_92::mcMenu_92() { addFrameScript(0, &mcMenu_92::frame1); }

void mcMenu_92::frame1() {
    // Set before initButtons, whose loop runs from 1 to total.
    total = 5;
    initButtons();
    mc("btnNext")->addEventListener(MouseEvent::MOUSE_DOWN, this, &mcMenu_92::showNext);
    mc("btnNext2")->addEventListener(MouseEvent::MOUSE_DOWN, this, &mcMenu_92::showNext2);
    initButtons2();
    mc("btnPrev")->addEventListener(MouseEvent::MOUSE_DOWN, this, &mcMenu_92::showPrev);
    mc("btnPrev2")->addEventListener(MouseEvent::MOUSE_DOWN, this, &mcMenu_92::showPrev2);
    stop();
}

// Without a main timeline the slot is left wholly unwired. Otherwise both buttons get the same
// num, so for n 3 a start press and a leaderboard press both pick game 3.
void mcMenu_92::wireSlot(int n, const std::string& bestKey) {
    MainTimeline* main = mainOf(this);
    if (!main) return;
    std::string num = std::to_string(n);
    MovieClip* start = mc("btn" + num);
    start->addEventListener(MouseEvent::MOUSE_DOWN, main, &MainTimeline::startGame);
    start->prop("num") = zx::Value(n);
    start->mouseChildren = false;
    start->buttonMode = true;
    // The best score is the stored value under bestKey, e.g. "g3" for slot 3.
    tf("best" + num)->setText(main->stored(bestKey).toString());
    MovieClip* board = mc("btnRes" + num);
    board->addEventListener(MouseEvent::MOUSE_DOWN, main, &MainTimeline::showRes);
    board->prop("num") = zx::Value(n);
    board->mouseChildren = false;
    board->buttonMode = true;
}

void mcMenu_92::initButtons() {
    for (int n = 1; n <= static_cast<int>(total); ++n) wireSlot(n, "g" + std::to_string(n));
}

void mcMenu_92::initButtons2() {
    // findMc yields null for an absent button, so missing slots are skipped instead of wired.
    for (int n = 6; n <= 22; ++n) {
        if (!findMc("btn" + std::to_string(n))) continue;  // slots 16 to 21 have no buttons
        // Slot 15 starts PAIRS, so it shows the best of PAIRS.
        wireSlot(n, n == kPairsChoice ? "g" + std::to_string(kPairs) : "g" + std::to_string(n));
    }
}

// The label plays on the shell's mcMenu clip, not on this strip.
void mcMenu_92::playSlider(const std::string& label) {
    if (MainTimeline* main = mainOf(this)) main->mc("mcMenu")->gotoAndPlay(label);
}

// Forward moves use tab1 and tab2, backward ones tab3 and tab4, with showPrev on tab4.
void mcMenu_92::showNext(zx::Event&) { playSlider("tab1"); }
void mcMenu_92::showNext2(zx::Event&) { playSlider("tab2"); }
void mcMenu_92::showPrev2(zx::Event&) { playSlider("tab3"); }
void mcMenu_92::showPrev(zx::Event&) { playSlider("tab4"); }

}  // namespace shell
