// The game menu: a page slider whose child strip holds the game slots and
// the page buttons. The slider tells the shell which page it came to rest on.
#pragma once

#include "platform/display.h"

namespace shell {

// The page slider: resting frames 1, 10, 20 and 30 ("t1" to "t4"); the
// labels "tab1" to "tab4" start the moves between pages.
class Symbol134_91 : public zx::MovieClip {
public:
    Symbol134_91();
    void frame1();
    void frame10();
    void frame20();
    void frame30();

private:
    void restOnPage(int page);
};

// The strip of game slots (start button, best score, leaderboard button).
class mcMenu_92 : public zx::MovieClip {
public:
    mcMenu_92();

    double total = 5;  // slots wired by the first pass

    void frame1();
    void initButtons();
    void initButtons2();
    void showNext(zx::Event& e);
    void showNext2(zx::Event& e);
    void showPrev(zx::Event& e);
    void showPrev2(zx::Event& e);

private:
    void wireSlot(int n, const std::string& bestKey);
    void playSlider(const std::string& label);
};

}  // namespace shell
