#include "online/leaderboard.h"

#include <cmath>

#include "platform/runtime.h"
#include "platform/utf8.h"
#include "shell/main_timeline.h"

namespace online {

namespace {

constexpr double kOverallBoard = 100;
// How long the name entry takes no press after it opens.
constexpr double kSettleMs = 500;
constexpr size_t kNameCap = 20;
const char* const kGuest = "GUEST";

bool noGame(double mode) { return mode == 0 || std::isnan(mode); }

}  // namespace

leaderboard::leaderboard() {
    addFrameScript(0, &leaderboard::frame1);
    addFrameScript(1, &leaderboard::frame2);
}

double leaderboard::mode() const {
    if (modeTaken_) return mode_;
    auto* main = shell::mainOf(this);
    return main ? main->gameMode : std::nan("");
}

// ------------------------------------------------------------ name entry

void leaderboard::frame1() {
    // A tap meant for the round that just ended must not type into the name,
    // send it, share it or close the panel: every button on the name entry,
    // whoever listens to it, hears no press in its first moment.
    pressesFromMs = zx::Runtime::current().nowMs() + kSettleMs;
    auto* main = shell::mainOf(this);
    // The score goes under the game id of this moment, whatever happens later.
    mode_ = main ? main->gameMode : std::nan("");
    modeTaken_ = true;

    charkeys = {"",  "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D",
                "F", "G", "H", "J", "K", "L", "M", "N", "B", "V", "C", "X", "Z"};
    for (int k = 1; k <= 27; ++k) {
        zx::MovieClip* key = mc("btn" + std::to_string(k));
        key->tf("key")->setText(charkeys[static_cast<size_t>(k - 1)]);
        key->prop("letter") = zx::Value(charkeys[static_cast<size_t>(k - 1)]);
        key->mouseChildren = false;
        key->buttonMode = true;
        key->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::writeChar);
    }
    mc("btnBack")->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::erase);
    stop();
    wireClose("btnClose2");
    wireClose("btnClose");
    zx::MovieClip* submit = mc("btnSubmit");
    submit->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::submitMe);
    submit->buttonMode = true;

    zx::TextField* name = tf("tf_name");
    name->setText(main ? main->nick : "");
    name->setRestrict("a-zA-Z0-9");
    // The real keyboard types into the name too, also after a press on the
    // panel's own keys.
    if (zx::Stage* s = stage()) s->focus = name;
    addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::refocus);

    zx::MovieClip* consent = mc("consent");
    consent->mc("btnYes")->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::pressYes);
    consent->mc("btnNo")->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::closeConsent);
    consent->visible = false;
    showSending(false, "");
    wireAgain();
}

// While a score is on its way a loading mark stands in for the SEND button;
// after a failure the button comes back with a line that says why.
void leaderboard::showSending(bool sending, const std::string& line) {
    if (zx::MovieClip* mark = findMc("mcSending")) mark->visible = sending;
    if (zx::TextField* status = findTf("tf_sendStatus")) status->setText(line);
}

void leaderboard::refocus(zx::Event&) {
    zx::TextField* name = currentFrame() == 1 ? findTf("tf_name") : nullptr;
    if (zx::Stage* s = stage(); s && name) s->focus = name;
}

void leaderboard::writeChar(zx::Event& e) {
    zx::TextField* name = tf("tf_name");
    name->setText(name->text() + e.currentTarget->get("letter").toString());
}

void leaderboard::erase(zx::Event&) {
    zx::TextField* name = tf("tf_name");
    std::u32string s = zx::utf8Decode(name->text());
    if (!s.empty()) s.pop_back();
    name->setText(zx::utf8Encode(s));
}

void leaderboard::submitMe(zx::Event&) {
    auto* main = shell::mainOf(this);
    if (!main) return;
    zx::TextField* field = tf("tf_name");
    std::string name = field->text();
    main->nick = name;
    main->saveNick(name);  // as typed, before any cut
    std::u32string cps = zx::utf8Decode(name);
    if (cps.size() > kNameCap) field->setText(zx::utf8Encode(cps.substr(0, kNameCap)));
    if (field->text().empty()) {
        field->setText(kGuest);
        return;
    }
    if (main->stored("consent").toNumber() != 1) {
        mc("consent")->visible = true;
        return;
    }
    finalSubmit();
}

void leaderboard::finalSubmit(zx::Event*) {
    auto* main = shell::mainOf(this);
    if (currentFrame() != 1 || !main) return;
    main->saveConsent(zx::Value(1));
    mc("consent")->visible = false;
    submitResult(zx::stringToNumber(tf("score")->text()), tf("tf_name")->text());
}

void leaderboard::closeConsent(zx::Event&) {
    if (currentFrame() != 1) return;
    mc("consent")->visible = false;
}

void leaderboard::submitResult(double score, const std::string& name) {
    auto* main = shell::mainOf(this);
    if (!main) return;  // off the stage: nowhere to send from
    tempscore = zx::Value(score);
    // A loader of its own for each submission, kept by the shell: it runs to
    // its end even when the panel closes first, and an accepted total is
    // stored whether or not the panel is still there to hear of it. The
    // panel itself hears of the outcome only while it is alive.
    auto loader = std::make_unique<zx::URLLoader>();
    loader->setRunsToEnd(true);
    std::weak_ptr<zx::DisplayObject> self = weak_from_this();
    const bool total = mode_ == kOverallBoard;
    loader->onComplete([main, self, total, sent = tempscore](const zx::URLReply&) {
        if (total) main->totalAccepted(sent);
        if (auto panel = std::static_pointer_cast<leaderboard>(self.lock())) panel->handleLoadSuccessful();
    });
    loader->onIOError([self](const std::string&) {
        if (auto panel = std::static_pointer_cast<leaderboard>(self.lock())) panel->handleLoadError();
    });
    loader->load(scoreSubmitRequest(score, name, main->gameID, mode_));
    main->keepSubmission(std::move(loader));
    mc("btnSubmit")->visible = false;
    showSending(true, "");
}

// The total, if it was one, is already stored by the shell.
void leaderboard::handleLoadSuccessful() {
    if (!shell::mainOf(this)) return;  // closed meanwhile: nothing touches it
    redirect();
}

// The score is still there: the child can send it again.
void leaderboard::handleLoadError() {
    if (!onStage() || currentFrame() != 1) return;
    mc("btnSubmit")->visible = true;
    showSending(false, kNoConnection);
}

void leaderboard::redirect() { gotoAndStop(2); }

// ------------------------------------------------------------------ lists

void leaderboard::frame2() {
    pressesFromMs = 0;  // the lists take presses at once
    wireClose("btnClose");
    myLoaderRes = std::make_unique<zx::URLLoader>(zx::URLLoader::Format::Variables);
    myLoaderRes->onComplete([this](const zx::URLReply& r) { onResLoad(r); });
    myLoaderRes->onIOError([this](const std::string&) { onResFailed(); });
    tf("tf_status")->setText("");
    auto* main = shell::mainOf(this);
    if (!noGame(mode())) myLoaderRes->load(scoreListRequest(main ? main->gameID : std::nan(""), mode(), ListPeriod::AllTime));
    counter = 1;
    spacerY = 0;
    entries.clear();
    const struct {
        const char* name;
        void (leaderboard::*handler)(zx::Event&);
        int frame;
    } tabs[] = {{"btn1", &leaderboard::loadAll, 1}, {"btn2", &leaderboard::loadToday, 2}, {"btn3", &leaderboard::loadYesterday, 2}};
    for (const auto& t : tabs) {
        zx::MovieClip* tab = mc(t.name);
        tab->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, t.handler);
        tab->mouseChildren = false;
        tab->buttonMode = true;
        tab->gotoAndStop(t.frame);
    }
    wireAgain();
}

void leaderboard::loadAll(zx::Event& e) { loadPeriod(ListPeriod::AllTime, e); }
void leaderboard::loadToday(zx::Event& e) { loadPeriod(ListPeriod::Today, e); }
void leaderboard::loadYesterday(zx::Event& e) { loadPeriod(ListPeriod::Yesterday, e); }

void leaderboard::loadPeriod(ListPeriod period, zx::Event& e) {
    for (const char* name : {"btn1", "btn2", "btn3"}) mc(name)->gotoAndStop(2);
    if (auto* tab = dynamic_cast<zx::MovieClip*>(e.currentTarget)) tab->gotoAndStop(1);
    removeEntries();
    counter = 1;
    spacerY = 0;
    mc("mcLoading")->visible = true;
    tf("tf_status")->setText("");
    auto* main = shell::mainOf(this);
    if (myLoaderRes) myLoaderRes->load(scoreListRequest(main ? main->gameID : std::nan(""), mode(), period));
}

void leaderboard::onResLoad(const zx::URLReply& reply) {
    if (!onStage() || currentFrame() != 2) return;  // closed meanwhile
    mc("mcLoading")->visible = false;
    zx::MovieClip* holder = mc("holder");
    for (const Row& row : readRows(reply.data, {"nick", "score"})) {
        auto entry = zx::Runtime::current().library().create<zx::MovieClip>("Entry");
        holder->addChild(entry);
        entry->y = spacerY;
        std::string rank = zx::numberToString(counter) + ".";
        entry->tf("tf_id")->setText(counter < 10 ? "0" + rank : rank);
        entry->tf("tf_nick")->setText(upperCase(plainText(row.at("nick"))));
        entry->tf("tf_score")->setText(plainText(row.at("score")));
        spacerY += entry->height();
        entries.push_back(entry);
        counter += 1;
    }
    tf("tf_status")->setText(entries.empty() ? kNoScores : "");
}

// A list that could not be had: the loading mark goes, a line says so, and
// a tab tries again.
void leaderboard::onResFailed() {
    if (!onStage() || currentFrame() != 2) return;
    mc("mcLoading")->visible = false;
    tf("tf_status")->setText(kNoConnection);
}

void leaderboard::removeEntries() {
    for (auto& entry : entries)
        if (entry->parent()) entry->parent()->removeChild(entry.get());
    entries.clear();
}

// -------------------------------------------------------------- both frames

// Play again only makes sense for a game just played: not for the overall
// total, and only over the results screen.
void leaderboard::wireAgain() {
    zx::MovieClip* button = mc("btnAgain");
    auto* main = shell::mainOf(this);
    if (main && main->gameMode != kOverallBoard && main->currentLabel() == "over") {
        button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::playAgain);
        button->buttonMode = true;
    } else {
        button->alpha = 0.2;
    }
}

void leaderboard::playAgain(zx::Event& e) {
    if (auto* main = shell::mainOf(this)) main->again(e);
}

void leaderboard::wireClose(const char* name) {
    zx::MovieClip* button = mc(name);
    button->addEventListener(zx::MouseEvent::MOUSE_DOWN, this, &leaderboard::close);
    button->buttonMode = true;
}

void leaderboard::close(zx::Event& e) {
    if (auto* main = shell::mainOf(this)) main->closeLeaderboard(&e);
}

}  // namespace online
