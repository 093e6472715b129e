/*
 * Runs the news panel. Frame 2 wires the close button and starts two requests, one for the latest
 * scores and one for the featured games, each with its own loader. Frame 1 drops both loaders. The
 * reply handlers act only while open() holds. Scores become ThumbHolder rows stacked 65 apart in
 * "holder". The featured games fill buttons b1 to b4. Pressing a row or a button reaches playGame,
 * which checks the stored id again before it switches the shell's screen.
 */
#include "online/news_panel.h"

#include <cmath>

#include "online/score_protocol.h"
#include "platform/log_text.h"
#include "platform/runtime.h"
#include "platform/value.h"
#include "shell/game_ids.h"
#include "shell/main_timeline.h"

namespace online {

namespace {
constexpr double kRowStep = 65;
constexpr size_t kFeaturedButtons = 4;
}  // namespace

// At most two characters, all digits, keeps stoi in range. For example "07" gives 7, while "0",
// "23", "123" and "-5" each give 0.
int serverGameId(const std::string& text) {
    if (text.empty() || text.size() > 2) return 0;
    for (char c : text)
        if (c < '0' || c > '9') return 0;
    int id = std::stoi(text);
    return id >= 1 && id <= 22 ? id : 0;
}

news_holder_79::news_holder_79() {
    addFrameScript(0, &news_holder_79::frame1);
    addFrameScript(1, &news_holder_79::frame2);
}

std::string news_holder_79::getName(double id) {
    // A NaN or infinite id skips the lookup. A missing game or an empty title falls back to the
    // default name.
    const shell::GameId* game = std::isfinite(id) ? shell::gameInfo(id) : nullptr;
    if (!game || game->title[0] == '\0') return "TRUE OR FALSE";
    return game->title;
}

bool news_holder_79::open() const {
    auto* main = shell::mainOf(this);
    // The panel counts as open only when it is the shell's "news" child and on frame 2. A reply
    // that arrives after closing, or one for a replaced panel, does nothing.
    return main && main->findMc("news") == this && currentFrame() == 2;
}

void news_holder_79::dropLoaders() {
    // Closing abandons both feeds: nothing of this opening arrives later.
    myLoaderRes.reset();
    myLoaderRes2.reset();
}

void news_holder_79::frame1() {
    dropLoaders();
    stop();
}

void news_holder_79::frame2() {
    zx::MovieClip* button = mc("btnClose");
    button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &news_holder_79::closeMe);
    button->buttonMode = true;
    button->mouseChildren = false;

    // The reply is decoded as variables, which readRows then splits into indexed rows.
    myLoaderRes = std::make_unique<zx::URLLoader>(zx::URLLoader::Format::Variables);
    myLoaderRes->onComplete([this](const zx::URLReply& r) { onResLoad(r); });
    myLoaderRes->onIOError([this](const std::string& why) { handleLoadError(why); });
    myLoaderRes->load(latestScoresFeed(cacheBustingValue()));
    // Rows of this opening are laid out from y 0.
    spacerY = 0;
    myLoaderRes2 = std::make_unique<zx::URLLoader>(zx::URLLoader::Format::Variables);
    myLoaderRes2->onComplete([this](const zx::URLReply& r) { onResLoad2(r); });
    myLoaderRes2->onIOError([this](const std::string& why) { handleLoadError2(why); });
    myLoaderRes2->load(featuredGamesFeed(cacheBustingValue()));
    stop();
}

void news_holder_79::closeMe(zx::Event&) { gotoAndStop(1); }

void news_holder_79::onResLoad(const zx::URLReply& reply) {
    if (!open()) return;
    mc("mcLoading")->visible = false;
    zx::MovieClip* holder = mc("holder");
    auto& lib = zx::Runtime::current().library();
    for (const Row& row : readRows(reply.data, {"nick", "score", "gameMode"})) {
        int id = serverGameId(row.at("gameMode"));
        // A row with a bad game id is skipped and takes no space. With gameMode values "3", "x"
        // and "5", the two shown rows sit at y 0 and y 65.
        if (id == 0) continue;
        auto thumb = lib.create("ThumbHolder");
        if (!thumb) return;
        // The raw text is stored here and checked again in playGame.
        thumb->prop("num") = zx::Value(row.at("gameMode"));
        thumb->mouseChildren = false;
        thumb->buttonMode = true;
        thumb->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &news_holder_79::playGame);
        holder->addChild(thumb);
        thumb->y = spacerY;
        spacerY += kRowStep;
        // For example, id 7 shows the art frame "g7".
        std::string frame = "g" + std::to_string(id);
        if (zx::MovieClip* art = thumb->findMc("bc")) art->gotoAndStop(frame);
        zx::trace(zx::logValue(row.at("gameMode")));
        if (zx::TextField* title = thumb->findTf("tf")) title->setText(getName(id));
        if (zx::TextField* line = thumb->findTf("tfd"))
            line->setText(upperCase(plainText(row.at("nick")) + " scored " + plainText(row.at("score"))));
    }
    tf("tf_status")->setText(holder->numChildren() == 0 ? kNoScores : "");
}

// Where the rows would be, one line says what happened; the mark goes.
void news_holder_79::handleLoadError(const std::string&) {
    if (!open()) return;
    mc("mcLoading")->visible = false;
    tf("tf_status")->setText(kNoConnection);
}

void news_holder_79::onResLoad2(const zx::URLReply& reply) {
    if (!open()) return;
    mc("mcLoading")->visible = false;
    // Only the first four rows are read, one for each button.
    auto rows = readRows(reply.data, {"gameMode"}, kFeaturedButtons);
    auto cant = reply.data.find("cant");
    zx::trace("evt.target.data.cant:" + (cant == reply.data.end() ? std::string() : plainText(cant->second)));
    // A button the reply leaves without a game would wait for ever: hidden,
    // like the heading when no button is left.
    int shown = 0;
    for (size_t i = 0; i < kFeaturedButtons; ++i) {
        zx::MovieClip* button = findMc("b" + std::to_string(i + 1));
        // With only two usable rows, b1 and b2 are shown and b3 and b4 get id 0, so they are
        // hidden.
        int id = i < rows.size() ? serverGameId(rows[i].at("gameMode")) : 0;
        if (!button) continue;
        button->visible = id != 0;
        if (id == 0) continue;
        ++shown;
        button->gotoAndStop("g" + std::to_string(id));
        button->prop("num") = zx::Value(rows[i].at("gameMode"));
        button->mouseChildren = false;
        button->buttonMode = true;
        button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &news_holder_79::playGame);
    }
    if (zx::TextField* heading = findTf("tf_featured")) heading->visible = shown > 0;
}

// No featured games: no buttons that wait for ever, and no heading over
// nothing.
void news_holder_79::handleLoadError2(const std::string&) {
    if (!open()) return;
    // Buttons are hidden one by one through findMc, so a button that is missing is simply passed
    // over.
    for (size_t i = 1; i <= kFeaturedButtons; ++i)
        if (zx::MovieClip* button = findMc("b" + std::to_string(i))) button->visible = false;
    if (zx::TextField* heading = findTf("tf_featured")) heading->visible = false;
}

void news_holder_79::playGame(zx::Event& e) {
    auto* main = shell::mainOf(this);
    if (!main || !e.currentTarget) return;
    // The id is read from the pressed clip's "num", so rows and featured buttons share this path.
    int id = serverGameId(e.currentTarget->get("num").toString());
    if (id == 0) return;
    main->gameMode = id;
    // A game started here is never a homework round, whatever came before.
    main->homeWork = false;
    // Game 6 opens its screen directly, while every other game goes through "howto" first.
    if (id == 6)
        main->gotoAndStop("g6");
    else
        main->gotoAndStop("howto");
}

}  // namespace online
