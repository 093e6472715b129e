#include "online/share_buttons.h"

#include "platform/links.h"
#include "platform/runtime.h"
#include "platform/value.h"

namespace online {

std::string ScoreShareText(const std::string& scoreText, const std::string& storePage) {
    std::string text = "I just scored " + scoreText + " points in " + "Zumbrix" + "! Can you beat my score?";
    if (!storePage.empty()) text += " Download now: " + storePage;
    return text;
}

std::string storePage() {
    // A page that could never be opened is no link to hand on (start-up
    // reports it once).
    std::string page = zx::Runtime::current().setting("storePage");
    return zx::isOpenableLink(page) ? page : "";
}

ShareButton::ShareButton(const char* field) : field_(field) { addFrameScript(0, &ShareButton::frame1); }

void ShareButton::frame1() {
    // The desktop's share service needs no set-up of its own.
    addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &ShareButton::share);
    buttonMode = true;
    mouseChildren = false;
}

void ShareButton::share(zx::Event&) {
    auto& rt = zx::Runtime::current();
    // The score exactly as the host shows it at the moment of the press.
    zx::TextField* shown = parent() ? parent()->findTf(field_) : nullptr;
    std::string sentence = ScoreShareText(shown ? shown->text() : "", storePage());
    // The sentence is the text and the link alike: the sheet may show either.
    rt.share(sentence, sentence);
}

Symbol5_391::Symbol5_391() {
    addFrameScript(0, &Symbol5_391::frame1);
    addFrameScript(49, &Symbol5_391::frame50);
}

void Symbol5_391::frame1() { stop(); }
void Symbol5_391::frame50() { gotoAndPlay(2); }

const std::vector<std::string>& onlineStillClips() {
    static const std::vector<std::string> names{
        "btnFree___loading_431", "btnFree___loading_447", "Symbol1__fff_439", "Symbol2copy3_411",
        "Symbol2copy4_403",      "Symbol2copy5_407",      "Symbol2copy6_409", "Symbol72_406",
    };
    return names;
}

}  // namespace online
