/*
 * The browser's first frame wires leafing on itself, while Play and the leaderboard button go to
 * the shell. Exit hides the shell's mcScreens and releases the held pictures. After every leaf,
 * and when shown, the browser asks its ShownPictures for the pictures of three pages. Each frame
 * of the page clip writes that page's game into the shell's gameMode, so Play and the leaderboard
 * act on the page on show.
 */
#include "shell/preview_browser.h"

#include "platform/library.h"

#include "shell/game_ids.h"
#include "shell/main_timeline.h"

namespace shell {

using zx::MouseEvent;

screens_152::screens_152() { addFrameScript(0, &screens_152::frame1); }

void screens_152::frame1() {
    mc("btnNext")->addEventListener(MouseEvent::MOUSE_DOWN, this, &screens_152::goNext);
    mc("btnPrev")->addEventListener(MouseEvent::MOUSE_DOWN, this, &screens_152::goPrev);
    if (MainTimeline* main = mainOf(this)) {
        mc("btnPlay")->addEventListener(MouseEvent::MOUSE_DOWN, main, &MainTimeline::startGameScreens);
        mc("btnRes")->addEventListener(MouseEvent::MOUSE_DOWN, main, &MainTimeline::showResScreens);
    }
    mc("btnExit")->addEventListener(MouseEvent::MOUSE_DOWN, this, &screens_152::close);
}

void screens_152::goNext(zx::Event&) {
    MovieClip* pages = mc("screens");
    // On the last page Next goes back to page 1.
    if (pages->currentFrame() == pages->totalFrames())
        pages->gotoAndStop(1);
    else
        pages->nextFrame();
    wantPictures();
}

void screens_152::goPrev(zx::Event&) {
    MovieClip* pages = mc("screens");
    // On page 1 Prev goes to the last page.
    if (pages->currentFrame() == 1)
        pages->gotoAndStop(pages->totalFrames());
    else
        pages->prevFrame();
    wantPictures();
}

void screens_152::close(zx::Event&) {
    if (MainTimeline* main = mainOf(this)) main->mc("mcScreens")->visible = false;
    pictures_.release();
}

void screens_152::shown() { wantPictures(); }

void screens_152::wantPictures() {
    // A hidden browser asks for nothing; showScreens makes it visible before calling shown().
    if (!visible) return;
    MovieClip* pages = findMc("screens");
    if (!pages) return;
    const zx::SymbolDef& def = *pages->symbol();
    // With 16 pages the list on page 16 is 16, 1, 15, and on page 1 it is 1, 2, 16. With a single
    // page, all three entries are page 1.
    int page = pages->currentFrame(), last = pages->totalFrames();
    std::vector<std::shared_ptr<zx::PictureOnDemand>> wanted;
    // The page on show first, then the next (leafing on is the usual way),
    // then the one before.
    for (int k : {page, page == last ? 1 : page + 1, page == 1 ? last : page - 1})
        for (auto& p : zx::picturesOnFrame(def, k)) wanted.push_back(std::move(p));
    pictures_.want(wanted);
}

sc_Symbol1_159::sc_Symbol1_159() {
    // One script per frame, from index 0 to 15; each captures its page number by value.
    for (int page = 1; page <= 16; ++page) addFrameScript(page - 1, [this, page] { showPage(page); });
}

void sc_Symbol1_159::showPage(int page) {
    // Only the first frame stops the clip; every page still writes its game.
    if (page == 1) stop();
    if (MainTimeline* main = mainOf(this)) main->gameMode = gameOfPreviewPage(page);
}

}  // namespace shell
