// The shell's link buttons, and clips whose timelines rest or run once.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"

namespace shell {

// Opens the more-games overlay.
class KopieSymbol1432_29 : public zx::MovieClip {
public:
    KopieSymbol1432_29();
    void frame1();
    void openMore(zx::Event& e);
};

// Opens the maker's social-media page (setting "socialPage"); hidden when
// that link is empty or would not be opened.
class Symbol118_141 : public zx::MovieClip {
public:
    Symbol118_141();
    void frame1();
    void openF(zx::Event& e);
};

// Opens the store page of the maker's other product (setting
// "otherProductPage"); hidden when that link is empty or would not be opened.
class KopiebtnSubmitcopy___loading3_452 : public zx::MovieClip {
public:
    KopiebtnSubmitcopy___loading3_452();
    void frame1();
    void openMe(zx::Event& e);
};

// The homework result on "home": from frame 2 the passed animation, which
// holds on its frame 61; from frame 62 ("no") the not-passed one, which
// hides the clip at its end and rests on frame 1.
class Symbol4_68 : public zx::MovieClip {
public:
    Symbol4_68();
    void frame61();
    void frame119();
};

// A clip that rests on frame 1 until code moves it.
class StillClip : public zx::MovieClip {
public:
    StillClip();
    void frame1();
};

// Decorations that hold on one frame once their timeline gets there.
template <int Frame>
class StopOnFrame : public zx::MovieClip {
public:
    StopOnFrame() { addFrameScript(Frame - 1, &StopOnFrame::hold); }
    void hold() { stop(); }
};

// A banner that rests on frame 1; whoever shows it plays it from frame 2, and
// it comes back to rest at frame 21 or 41.
class Symbol66_281 : public zx::MovieClip {
public:
    Symbol66_281();
    void frame1();
    void backToRest();
};

// A clip that rests on frame 1; played from frame 2 it loops frames 2 to
// `Last` (a loading mark, a glow).
template <int Last, bool RestsFirst>
class LoopFromFrame2 : public zx::MovieClip {
public:
    LoopFromFrame2() {
        if (RestsFirst) addFrameScript(0, &LoopFromFrame2::rest);
        addFrameScript(Last - 1, &LoopFromFrame2::again);
    }
    void rest() { stop(); }
    void again() { gotoAndPlay(2); }
};

// The two loading marks: they loop frames 2 to 25 from the start.
using Preloader = LoopFromFrame2<25, false>;

// The decorative clips of the shell, by class name, as the content knows them.
const std::vector<std::string>& stillDecorations();
// These have no behaviour: they play their timelines in a loop as authored.
const std::vector<std::string>& loopingDecorations();

// The clips of the shell that rest until code moves them.
struct PrivacyNote final : StillClip {};
struct ResultsTitle final : StillClip {};
struct OfferYesButton final : StillClip {};

// The new-best badge on "over": empty on frame 1; played from frame 2 it pops
// in and holds on its last frame.
class NewBestBadge : public zx::MovieClip {
public:
    static constexpr int kLastFrame = 24;
    NewBestBadge();
    void frame1();
    void frame24();
};

}  // namespace shell
