/*
 * Gives the shell's link buttons and decorative clips their behaviour through frame scripts, which
 * are registered by zero-based index, so index 60 runs on frame 61. Each link button reads its
 * target from a runtime setting, hides itself when that link cannot be opened, and then re-centres
 * the home screen's bottom row. The more-games button hands over to the main timeline's overlay;
 * the other clips only stop, rewind or hide at fixed frames.
 */
#include "shell/links_and_decor.h"

#include "platform/links.h"
#include "platform/runtime.h"
#include "shell/main_timeline.h"

namespace shell {

using zx::MouseEvent;

namespace {

// Links are settings of the installation. A button whose link is empty or
// would be refused is not shown: a child never meets a button that does
// nothing.
bool linkUsable(const char* key) { return zx::isOpenableLink(zx::Runtime::current().setting(key)); }

// An unusable link opens nothing, so a click never reaches openUrl with an empty or refused
// setting.
void openSetting(const char* key) {
    if (linkUsable(key)) zx::Runtime::current().openUrl(zx::Runtime::current().setting(key));
}

// The home screen's bottom row: more games and the two link buttons. When a
// link button is hidden, the ones left are centred on the stage with the
// row's own gap, so the row never looks as if a button had fallen out.
void centreLinkRow(zx::DisplayObject* button) {
    // A button that is not yet on the stage leaves the row as it is.
    zx::DisplayObjectContainer* row = button->parent();
    zx::Stage* stage = button->stage();
    if (!row || !stage) return;
    constexpr double kGap = 16;
    std::vector<zx::DisplayObject*> shown;
    // Only visible buttons take space, so a hidden link leaves no hole in the row.
    for (const char* name : {"btnMore", "btnFollow", "btnOtherApp"})
        if (zx::DisplayObject* b = row->getChildByName(name); b && b->visible) shown.push_back(b);
    double total = 0;
    for (auto* b : shown) total += b->width();
    // There is one gap fewer than there are buttons: three buttons 100, 80 and 120 wide make 300 +
    // 32 = 332, and a 960-wide stage puts the first at x 314.
    total += kGap * (shown.size() > 1 ? shown.size() - 1 : 0);
    double x = (stage->stageWidth - total) / 2;
    for (auto* b : shown) {
        b->x = x;
        x += b->width() + kGap;
    }
}

}  // namespace

KopieSymbol1432_29::KopieSymbol1432_29() { addFrameScript(0, &KopieSymbol1432_29::frame1); }

void KopieSymbol1432_29::frame1() {
    addEventListener(MouseEvent::MOUSE_DOWN, this, &KopieSymbol1432_29::openMore);
    stop();
}

void KopieSymbol1432_29::openMore(zx::Event& e) {
    // Nothing happens when the clip is off the stage or its root is not the main timeline.
    if (MainTimeline* main = mainOf(this)) main->showOur(&e);
}

Symbol118_141::Symbol118_141() { addFrameScript(0, &Symbol118_141::frame1); }

void Symbol118_141::frame1() {
    addEventListener(MouseEvent::MOUSE_DOWN, this, &Symbol118_141::openF);
    buttonMode = true;
    // Visibility is settled before centring; each link button centres the row on its own frame 1,
    // so the one that runs later lays out both.
    visible = linkUsable("socialPage");
    centreLinkRow(this);
}

void Symbol118_141::openF(zx::Event&) { openSetting("socialPage"); }

KopiebtnSubmitcopy___loading3_452::KopiebtnSubmitcopy___loading3_452() {
    addFrameScript(0, &KopiebtnSubmitcopy___loading3_452::frame1);
}

void KopiebtnSubmitcopy___loading3_452::frame1() {
    addEventListener(MouseEvent::MOUSE_DOWN, this, &KopiebtnSubmitcopy___loading3_452::openMe);
    visible = linkUsable("otherProductPage");
    centreLinkRow(this);
}

void KopiebtnSubmitcopy___loading3_452::openMe(zx::Event&) { openSetting("otherProductPage"); }

Symbol4_68::Symbol4_68() {
    addFrameScript(60, &Symbol4_68::frame61);
    addFrameScript(118, &Symbol4_68::frame119);
}

void Symbol4_68::frame61() { stop(); }

void Symbol4_68::frame119() {
    // Hidden first, then stopped on frame 1, ready for the next result.
    visible = false;
    gotoAndStop(1);
}

Symbol66_281::Symbol66_281() {
    addFrameScript(0, &Symbol66_281::frame1);
    addFrameScript(20, &Symbol66_281::backToRest);
    addFrameScript(40, &Symbol66_281::backToRest);
}

void Symbol66_281::frame1() { stop(); }
void Symbol66_281::backToRest() { gotoAndStop(1); }

const std::vector<std::string>& stillDecorations() {
    // Built once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<std::string> names{
    "BC_286", "HH_Symbol10_421", "HH_Symbol3_420", "KopieSymbol13_310", "KopieSymbol1422_23",
    "KopieSymbol143_25", "KopieSymbol14_21", "KopieSymbol1___f_440", "KopieSymbol3copy3_186",
    "KopieSymbol592_454", "KopieSymbol67_266", "KopieSymbol98_11", "Kopiedsfdsff_176", "Kopiesssww_211",
    "Kopiessswwcopy22_212", "Kopiessswwcopy2_209", "Symbol102_6", "Symbol11_255", "Symbol12_139",
    "Symbol131_455", "Symbol14_9", "Symbol171_397", "Symbol175_66", "Symbol176_67", "Symbol22kopie3_8",
    "Symbol27_284", "Symbol2copy8_288", "Symbol3copy_278", "Symbol6copy2_275", "Symbol74kopie5copy3_309",
    "humbanils_86", "sssww_399", "ssswwcopy_400", "Symbol42rr_476",
    };
    return names;
}

const std::vector<std::string>& loopingDecorations() {
    static const std::vector<std::string> names{
    "KopieSymbol6copy32_271", "KopieSymbol6copy33_386", "KopieSymbol6copy34_376",
    "KopieSymbol6copy3_203",  "Symbol6copy_2",          "sc_Symbol6copy_153",
    };
    return names;
}

StillClip::StillClip() { addFrameScript(0, &StillClip::frame1); }

void StillClip::frame1() { stop(); }

NewBestBadge::NewBestBadge() {
    addFrameScript(0, &NewBestBadge::frame1);
    // Index kLastFrame - 1 is frame 24, the last frame, where the badge holds.
    addFrameScript(kLastFrame - 1, &NewBestBadge::frame24);
}

void NewBestBadge::frame1() { stop(); }
void NewBestBadge::frame24() { stop(); }

}  // namespace shell
