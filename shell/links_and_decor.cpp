#include "shell/links_and_decor.h"

#include "platform/runtime.h"
#include "shell/main_timeline.h"

namespace shell {

using zx::MouseEvent;

namespace {

// Links are settings of the installation; an empty one opens nothing.
void openSetting(const char* key) {
    auto& rt = zx::Runtime::current();
    std::string url = rt.setting(key);
    if (!url.empty()) rt.openUrl(url);
}

}  // namespace

KopieSymbol1432_29::KopieSymbol1432_29() { addFrameScript(0, &KopieSymbol1432_29::frame1); }

void KopieSymbol1432_29::frame1() {
    addEventListener(MouseEvent::MOUSE_DOWN, this, &KopieSymbol1432_29::openMore);
    stop();
}

void KopieSymbol1432_29::openMore(zx::Event& e) {
    if (MainTimeline* main = mainOf(this)) main->showOur(&e);
}

Symbol118_141::Symbol118_141() { addFrameScript(0, &Symbol118_141::frame1); }

void Symbol118_141::frame1() {
    addEventListener(MouseEvent::MOUSE_DOWN, this, &Symbol118_141::openF);
    buttonMode = true;
}

void Symbol118_141::openF(zx::Event&) { openSetting("socialPage"); }

KopiebtnSubmitcopy___loading3_452::KopiebtnSubmitcopy___loading3_452() {
    addFrameScript(0, &KopiebtnSubmitcopy___loading3_452::frame1);
}

void KopiebtnSubmitcopy___loading3_452::frame1() {
    addEventListener(MouseEvent::MOUSE_DOWN, this, &KopiebtnSubmitcopy___loading3_452::openMe);
}

void KopiebtnSubmitcopy___loading3_452::openMe(zx::Event&) { openSetting("otherProductPage"); }

Symbol4_68::Symbol4_68() {
    addFrameScript(60, &Symbol4_68::frame61);
    addFrameScript(118, &Symbol4_68::frame119);
}

void Symbol4_68::frame61() { stop(); }

void Symbol4_68::frame119() {
    visible = false;
    gotoAndStop(1);
}

StillClip::StillClip() { addFrameScript(0, &StillClip::frame1); }

void StillClip::frame1() { stop(); }

NewBestBadge::NewBestBadge() {
    addFrameScript(0, &NewBestBadge::frame1);
    addFrameScript(kLastFrame - 1, &NewBestBadge::frame24);
}

void NewBestBadge::frame1() { stop(); }
void NewBestBadge::frame24() { stop(); }

}  // namespace shell
