#include "homework/homework_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "homework/dialog.h"
#include "homework/records.h"
#include "platform/runtime.h"
#include "platform/utf8.h"
#include "shell/main_timeline.h"

namespace homework {

using zx::MouseEvent;
using zx::Value;

namespace {

constexpr int kRowsPerPage = 6;
constexpr double kColumnStep = 175;
constexpr double kLineStep = 170;
// The characters the target field takes from the keyboard.
constexpr const char* kTargetCharacters = "0-9\\-\\^\\\\";

template <class T>
void wire(zx::MovieClip* b, T* owner, void (T::*m)(zx::Event&)) {
    if (!b) return;
    b->addEventListener(MouseEvent::MOUSE_DOWN, owner, m);
    b->mouseChildren = false;
    b->buttonMode = true;
}

zx::StoreManager& stores() { return zx::Runtime::current().stores(); }

// Store keys of the wrong-PIN wait.
constexpr const char* kWrongPinsKey = "wrongPins";
constexpr const char* kPinWaitKey = "pinWaitUntil";
// The most wrong PINs counted; the wait is the longest long before.
constexpr double kMostWrongPins = 1e6;

bool isWholeIn(const Value& v, double lowest, double highest) {
    if (!v.isNumber()) return false;
    const double d = v.toNumber();
    return d >= lowest && d <= highest && d == std::floor(d);
}

// The count as it is written here: a whole number up to the cap.
bool usableWrongPins(const Value& v) { return isWholeIn(v, 0, kMostWrongPins); }
// The end of a wait as it is written here: whole wall-clock milliseconds,
// within the range where they are exact.
bool usablePinWait(const Value& v) { return isWholeIn(v, 0, kMaxHomeworkId); }
// Where neither PIN setting is given, a sample cannot be removed yet.
constexpr const char* kNoPinLine = "No PIN set yet: a parent adds one in settings.json";

// Wall-clock milliseconds on the runtime's clock: the wall clock read once a
// run, then the runtime's time since (so tests move it exactly).
double clockMs() {
    static const zx::Runtime* anchoredTo = nullptr;
    static uint64_t anchoredGeneration = 0;
    static double anchor = 0;
    auto& rt = zx::Runtime::current();
    if (anchoredTo != &rt || anchoredGeneration != sourcesGeneration()) {
        anchoredTo = &rt;
        anchoredGeneration = sourcesGeneration();
        anchor = (sources().wallMs ? sources().wallMs() : 0) - rt.nowMs();
    }
    return anchor + rt.nowMs();
}

}  // namespace

homewor_mcHomework_31::homewor_mcHomework_31() {
    addFrameScript(0, &homewor_mcHomework_31::frame1);
    addFrameScript(1, &homewor_mcHomework_31::frame2);
}

homewor_Symbol9_43* homewor_mcHomework_31::info() const { return dynamic_cast<homewor_Symbol9_43*>(findMc("mcInfo")); }

// ------------------------------------------------------------ the store

void homewor_mcHomework_31::openStore() {
    lastID = 0;
    currentPage = 0;
    homeworks = zx::makeArray();
    sopic = &stores().getLocal("homeworks43");
    auto& data = *sopic->data;
    Value stored = data.get("homeworks");
    Value storedLast = data.get("lastID");
    // A lastID that is no whole number up to 2^53 - 1 is damaged: past that,
    // lastID + 1 is lastID again and one id would be given out twice.
    double keep = isHomeworkId(storedLast) ? storedLast.toNumber() : 0;
    if (stored.isMissing()) {
        seed(keep);
    } else if (!stored.isArray()) {
        stores().report("homeworks43: \"homeworks\" is not a list; the sample homework is written again");
        seed(keep);
    } else {
        currentPage = data.get("currentPage").toNumber();
    }
    if (auto list = data.get("homeworks").asArray()) homeworks = list;
    repairIds(keep);
    mendPinWait();
}

void homewor_mcHomework_31::repairIds(double storedLastID) {
    // Ids are never given out twice, even when `lastID` was lost or damaged:
    // the next one is past every good id in the list. A record whose id is
    // damaged too, or the same as an earlier one's, gets a fresh id.
    std::set<double> seen;
    std::vector<zx::ArrayPtr> damaged;
    double highest = 0;
    for (const auto& v : homeworks->items) {
        auto r = asRecord(v);
        if (!r) continue;
        const Value& id = r->at(4);
        if (isHomeworkId(id) && seen.insert(id.toNumber()).second)
            highest = std::max(highest, id.toNumber());
        else
            damaged.push_back(r);
    }
    lastID = std::max(storedLastID, highest);
    if (damaged.empty()) return;
    size_t given = 0;
    for (auto& r : damaged) {
        if (lastID + 1 > kMaxHomeworkId) break;
        lastID += 1;
        (*r)[4] = Value(lastID);
        ++given;
    }
    if (given < damaged.size())
        stores().report("homeworks43: no fresh id is left for " + std::to_string(damaged.size() - given) +
                        " homework with a damaged id");
    if (given == 0) return;
    stores().report("homeworks43: " + std::to_string(given) + " homework with a damaged or repeated id got a new id");
    sopic->data->set("lastID", Value(lastID));
    sopic->flush();
}

void homewor_mcHomework_31::seed(double keepLastID) {
    auto& data = *sopic->data;
    data.set("homeworks", Value(sampleHomeworks()));
    data.set("lastID", Value(std::max(64.0, keepLastID)));
    data.set("currentPage", Value(0));
    sopic->flush();
}

std::vector<zx::ArrayPtr> homewor_mcHomework_31::shownRecords() const {
    std::vector<zx::ArrayPtr> out;
    if (!homeworks) return out;
    for (auto it = homeworks->items.rbegin(); it != homeworks->items.rend(); ++it)
        if (auto r = asRecord(*it)) out.push_back(r);
    return out;
}

void homewor_mcHomework_31::clampPage() {
    const double n = static_cast<double>(shownRecords().size());
    const double last = n > 0 ? std::floor((n - 1) / kRowsPerPage) * kRowsPerPage : 0;
    double page = currentPage;
    if (!(page >= 0) || !std::isfinite(page)) page = 0;
    page = std::min(std::floor(page / kRowsPerPage) * kRowsPerPage, last);
    if (page == currentPage) return;
    currentPage = page;
    sopic->data->set("currentPage", Value(currentPage));
    sopic->flush();
}

bool homewor_mcHomework_31::addHomework(const Value& game, const std::string& target, const std::string& pin,
                                        const Value& timeMode) {
    auto field = makePinField(pin);
    if (!field) return false;
    return appendRecord(game, target, *field, timeMode);
}

bool homewor_mcHomework_31::appendRecord(const Value& game, const std::string& target, const std::string& field,
                                         const Value& timeMode) {
    if (!sopic) openStore();
    auto& data = *sopic->data;
    if (!(lastID + 1 <= kMaxHomeworkId)) {
        stores().report("homeworks43: no fresh homework id is left; the homework was not added");
        return false;
    }
    std::string date = sources().today ? sources().today() : localDate();
    homeworks->push(Value(zx::makeArray(
        {Value(game.toNumber()), Value(target), Value(date), Value(0), Value(lastID + 1), Value(field), timeMode})));
    const Value lastBefore = data.get("lastID");
    data.set("lastID", Value(lastID + 1));
    data.set("homeworks", Value(homeworks));
    if (!sopic->fits()) {
        // Refused here rather than by the writer, so that the list shows
        // what is stored.
        homeworks->items.pop_back();
        data.set("lastID", lastBefore);
        stores().report("homeworks43: the homework list is full; the homework was not added");
        return false;
    }
    lastID = lastID + 1;
    sopic->flush();
    return true;
}

zx::ArrayPtr homewor_mcHomework_31::findRecord(double id, const std::string& field) const {
    // By id and PIN field together: should two records ever share an id,
    // the one asked for is still the one found.
    if (!homeworks) return nullptr;
    for (const auto& v : homeworks->items) {
        auto r = asRecord(v);
        if (r && r->at(4).isNumber() && r->at(4).toNumber() == id && r->at(5).toString() == field) return r;
    }
    return nullptr;
}

void homewor_mcHomework_31::removeRecord(double id, const std::string& field) {
    auto& data = *sopic->data;
    if (auto list = data.get("homeworks").asArray()) homeworks = list;
    auto& items = homeworks->items;
    zx::ArrayPtr target = findRecord(id, field);
    auto hit = std::find_if(items.begin(), items.end(), [&](const Value& v) { return target && v.asArray() == target; });
    if (hit != items.end()) items.erase(hit);
    // A page left empty by the removal gives way to the one before it.
    if (currentPage > 0 && static_cast<double>(shownRecords().size()) <= currentPage) {
        currentPage = std::max(0.0, currentPage - kRowsPerPage);
        data.set("currentPage", Value(currentPage));
    }
    data.set("homeworks", Value(homeworks));
    sopic->flush();
}

// ------------------------------------------------------- wrong PINs

double homewor_mcHomework_31::waitAfter(double wrongPins) {
    if (!(wrongPins >= kFreeTries)) return 0;
    return std::min(kLongestWaitMs, kFirstWaitMs * std::pow(2.0, std::min(wrongPins - kFreeTries, 20.0)));
}

void homewor_mcHomework_31::mendPinWait() {
    // A count or an end that is no number this panel writes (text, null, a
    // list, a time past any clock, a count past the cap), or an end without
    // its count, is damage, and damage counts as the longest wait. It is
    // written back at once as a wait like any other, one hour from now, so
    // that it ends, here and after a restart.
    auto& data = *sopic->data;
    const bool hasCount = data.has(kWrongPinsKey);
    const bool hasWait = data.has(kPinWaitKey);
    if (!hasCount && !hasWait) return;
    const bool damaged = (hasCount && !usableWrongPins(data.get(kWrongPinsKey))) ||
                         (hasWait && !usablePinWait(data.get(kPinWaitKey))) || (hasWait && !hasCount);
    if (!damaged) return;
    double count = kFreeTries;
    while (waitAfter(count) < kLongestWaitMs) count += 1;
    data.set(kWrongPinsKey, Value(count));
    data.set(kPinWaitKey, Value(std::floor(clockMs() + kLongestWaitMs)));
    stores().report("homeworks43: the wait after wrong PINs was damaged; it is now the longest, one hour from now");
    sopic->flush();
}

double homewor_mcHomework_31::pinWaitLeftMs() {
    if (!sopic) return 0;
    mendPinWait();
    auto& data = *sopic->data;
    Value until = data.get(kPinWaitKey);
    if (until.isMissing()) return 0;
    const double now = clockMs();
    // A wall clock set back makes the end seem further off than it can be:
    // the wait is then the whole wait again from now, never more and never
    // nothing.
    double longest = waitAfter(data.get(kWrongPinsKey).toNumber());
    if (longest <= 0) longest = kLongestWaitMs;
    // To the microsecond: the runtime's clock is no finer, and the sum of a
    // wall-clock anchor and it may be off by less.
    double left = std::round((until.toNumber() - now) * 1000) / 1000;
    if (left > longest) {
        left = longest;
        data.set(kPinWaitKey, Value(std::floor(now + left)));
        sopic->flush();
    }
    return std::max(0.0, left);
}

void homewor_mcHomework_31::countWrongPin() {
    auto& data = *sopic->data;
    Value count = data.get(kWrongPinsKey);
    double wrong = (count.isNumber() && count.toNumber() >= 0 ? std::floor(count.toNumber()) : 0) + 1;
    wrong = std::min(wrong, kMostWrongPins);
    data.set(kWrongPinsKey, Value(wrong));
    if (double wait = waitAfter(wrong); wait > 0) data.set(kPinWaitKey, Value(std::floor(clockMs() + wait)));
    sopic->flush();
}

void homewor_mcHomework_31::clearWrongPins() {
    auto& props = sopic->data->props;
    if (props.erase(kWrongPinsKey) + props.erase(kPinWaitKey) > 0) sopic->flush();
}

void homewor_mcHomework_31::showPinNote() {
    homewor_Symbol9_43* dialog = info();
    zx::TextField* note = dialog ? dialog->findTf("tf_note") : nullptr;
    if (!note) return;
    const double left = pinWaitLeftMs();
    std::string text;
    if (left > 0) {
        const long seconds = static_cast<long>(std::ceil(left / 1000));
        char buf[64];
        std::snprintf(buf, sizeof buf, "Too many wrong PINs: wait %ld:%02ld", seconds / 60, seconds % 60);
        text = buf;
        // The next look comes as the time shown changes, the last one as
        // the wait ends.
        if (!noteTimer_) {
            noteTimer_ = zx::Timer::create(1000, 1);
            noteTimer_->addEventListener(zx::TimerEvent::TIMER, this, &homewor_mcHomework_31::tickPinNote);
        }
        noteTimer_->reset();
        noteTimer_->setDelay(left - static_cast<double>(seconds - 1) * 1000);
        noteTimer_->start();
        dialog->setWaiting(true);
    } else {
        if (noteTimer_) noteTimer_->stop();
        dialog->setWaiting(false);
        auto& rt = zx::Runtime::current();
        auto r = findRecord(idToRemove, pass);
        if (r && isSample(*r) && pinSetting(rt, kSamplePinSetting).empty() && pinSetting(rt, kMasterPinSetting).empty())
            text = kNoPinLine;
    }
    note->setText(text);
}

void homewor_mcHomework_31::tickPinNote(zx::Event&) {
    homewor_Symbol9_43* dialog = info();
    if (!dialog || !dialog->asksRemovalPin()) {
        if (noteTimer_) noteTimer_->stop();
        return;
    }
    showPinNote();
}

// ------------------------------------------------------- the list screen

void homewor_mcHomework_31::frame1() {
    posX = 0;
    counter = 0;
    posY = 0;
    openStore();
    wire(mc("btnAdd"), this, &homewor_mcHomework_31::goAdd);
    stop();
    anim = false;
    if (sopic->data->get("justadded").looseEquals(Value(1))) {
        currentPage = 0;
        sopic->data->set("justadded", Value(0));
        sopic->data->set("currentPage", Value(0));
        sopic->flush();
        anim = true;
    }
    clampPage();
    wire(mc("btnNext"), this, &homewor_mcHomework_31::setNext);
    wire(mc("btnPrev"), this, &homewor_mcHomework_31::setPrev);
    setInfo();
    updatePaging();
    homewor_Symbol9_43* dialog = info();
    dialog->visible = false;
    auto* main = shell::mainOf(this);
    if (main && main->sopic_complete && !main->sopic_complete->data->get("welcome").looseEquals(Value(1))) {
        dialog->visible = true;
        dialog->gotoAndStop("welcome");
    }
    wire(mc("btnExit"), this, &homewor_mcHomework_31::hideHomeworks);
}

void homewor_mcHomework_31::setInfo() {
    const std::vector<zx::ArrayPtr> shown = shownRecords();
    zx::MovieClip* holder = mc("holder");
    auto* main = shell::mainOf(this);
    zx::ArrayPtr finished = main && main->sopic_complete ? main->sopic_complete->data->get("finished").asArray()
                                                         : nullptr;
    auto& lib = zx::Runtime::current().library();
    const double first = currentPage;
    for (int slot = 0; slot < kRowsPerPage; ++slot) {
        const double c = first + slot;
        if (!(c >= 0) || c >= static_cast<double>(shown.size())) continue;
        const zx::ArrayPtr& r = shown[static_cast<size_t>(c)];
        auto row = lib.create("HomeWork");
        row->name = "row" + std::to_string(slot);
        row->tf("tf_date")->setText(r->at(2).toString());
        row->tf("tf_game")->setText(getName(r->at(0)));
        row->prop("password") = Value(r->at(5).toString());
        Value mode = r->at(6);
        if (mode.isMissing()) {
            row->prop("timeLimited") = Value(1);
        } else {
            row->prop("timeLimited") = mode;
            if (mode.looseEquals(Value(2))) row->mc("mcClock")->visible = false;
        }
        const std::string target = r->at(1).toString();
        row->tf("tf_points")->setText(target);
        zx::MovieClip* bc = row->mc("bc");
        bc->gotoAndStop(r->at(3).toInt());
        const Value id = r->at(4);
        row->tf("tf_id")->setText("#" + id.toString());
        const double game = getGameMode(r->at(0));
        const double goal = zx::stringToNumber(target);
        // A record the code cannot play (no such game, no target above 0, no
        // id to record it by) keeps its GO button inert.
        const bool playable = game != 0 && std::isfinite(goal) && goal > 0 && std::isfinite(id.toNumber());
        zx::MovieClip* go = row->mc("btnGo");
        if (finished && finished->containsNumber(id.toNumber())) {
            bc->gotoAndStop(2);
        } else if (playable) {
            wire(go, this, &homewor_mcHomework_31::startHomework);
        }
        if (!go->hasEventListener(MouseEvent::MOUSE_DOWN)) go->alpha = 0.45;  // GO that starts nothing looks it
        wire(row->mc("btnRemove"), this, &homewor_mcHomework_31::removeHomework);
        row->prop("id") = id;
        row->prop("gameMode") = Value(game);
        row->x = posX;
        row->y = posY;
        zx::MovieClip* added = static_cast<zx::MovieClip*>(holder->addChild(row));
        counter += 1;
        posX += kColumnStep;
        if (anim) {
            if (c == 0) anim = false;
            if (auto* glow = added->mc("bc")->findMc("bc")) glow->gotoAndPlay(2);
        }
        if (counter == 2) {
            counter = 0;
            posX = 0;
            posY += kLineStep;
        }
    }
}

void homewor_mcHomework_31::rebuild() {
    zx::MovieClip* holder = mc("holder");
    while (holder->numChildren() > 0) holder->removeChildAt(0);
    counter = 0;
    posX = 0;
    posY = 0;
    setInfo();
    updatePaging();
}

void homewor_mcHomework_31::updatePaging() {
    const double n = static_cast<double>(shownRecords().size());
    mc("btnPrev")->visible = currentPage > 0;
    mc("btnNext")->visible = n > currentPage + kRowsPerPage;
}

void homewor_mcHomework_31::goAdd(zx::Event&) { gotoAndStop(2); }

void homewor_mcHomework_31::setNext(zx::Event&) {
    if (static_cast<double>(shownRecords().size()) <= currentPage + kRowsPerPage) return;
    currentPage += kRowsPerPage;
    sopic->data->set("currentPage", Value(currentPage));
    sopic->flush();
    rebuild();
}

void homewor_mcHomework_31::setPrev(zx::Event&) {
    if (!(currentPage > 0)) return;
    currentPage = std::max(0.0, currentPage - kRowsPerPage);
    sopic->data->set("currentPage", Value(currentPage));
    sopic->flush();
    rebuild();
}

void homewor_mcHomework_31::startHomework(zx::Event& e) {
    auto* button = e.currentTarget;
    auto* row = button ? button->parent() : nullptr;
    auto* main = shell::mainOf(this);
    if (!row || !main) return;
    const double target = zx::stringToNumber(row->tf("tf_points")->text());
    main->startHomework(row->get("gameMode"), Value(target), Value(row->get("id").toNumber()),
                        Value(row->get("timeLimited").toNumber()));
}

void homewor_mcHomework_31::removeHomework(zx::Event& e) {
    homewor_Symbol9_43* dialog = info();
    zx::DisplayObject* button = e.currentTarget;
    if (!dialog || !button) return;
    if (button->parent() == dialog) {
        // The second step: only the dialog's own remove button, on its
        // removal frame, checks the PIN.
        if (!dialog->asksRemovalPin()) return;
        if (pinWaitLeftMs() > 0) {  // no try counts, right or wrong, until the wait is over
            showPinNote();
            return;
        }
        const std::string typed = dialog->tf("tf_pass")->text();
        auto& rt = zx::Runtime::current();
        const std::string master = pinSetting(rt, kMasterPinSetting);
        zx::ArrayPtr record = findRecord(idToRemove, pass);
        const bool accepted = record ? removalAccepted(typed, *record, pinSetting(rt, kSamplePinSetting), master)
                                     : pinAccepted(typed, pass, master);
        if (accepted) {
            clearWrongPins();
            removeRecord(idToRemove, pass);
            pass.clear();
            rebuild();
            dialog->gotoAndPlay("removed");
        } else {
            countWrongPin();
            dialog->wrong();
            showPinNote();
        }
        return;
    }
    // A row's press while the dialog shows is no second step.
    if (dialog->visible) return;
    zx::DisplayObject* row = button->parent();
    if (!row) return;
    dialog->gotoAndStop(3);
    dialog->visible = true;
    dialog->focusPin();
    pass = row->get("password").toString();
    idToRemove = row->get("id").toNumber();
    showPinNote();
}

void homewor_mcHomework_31::hideHomeworks(zx::Event&) {
    if (currentFrame() == 2) {
        gotoAndStop(1);
        return;
    }
    if (auto* main = shell::mainOf(this)) main->homeWork = false;
    visible = false;
}

// -------------------------------------------------------- the add screen

void homewor_mcHomework_31::frame2() {
    charkeys = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    initNumbers();
    wire(mc("btnBack"), this, &homewor_mcHomework_31::erase);
    chosen = 1;
    showBest();
    wire(mc("btnExit"), this, &homewor_mcHomework_31::goBack);
    wire(mc("btnSubmit"), this, &homewor_mcHomework_31::submit);
    zx::TextField* score = tf("tf_score");
    score->setRestrict(kTargetCharacters);
    score->maxChars = 6;
    if (zx::Stage* s = stage()) s->focus = score;
    total = 10;
    for (int n = 1; n <= total; ++n) {
        zx::MovieClip* g = findMc("g" + std::to_string(n));
        if (!g) continue;
        wire(g, this, &homewor_mcHomework_31::chooseG);
        g->prop("num") = Value(n);
        g->gotoAndStop(1);
    }
    if (auto* g = findMc("g1")) g->gotoAndStop(2);
    info()->visible = false;
    zx::MovieClip* t1 = mc("t1");
    zx::MovieClip* t2 = mc("t2");
    t1->gotoAndStop(1);
    t2->gotoAndStop(2);
    wire(t1, this, &homewor_mcHomework_31::setTime);
    wire(t2, this, &homewor_mcHomework_31::setTime);
    t1->prop("num") = Value(1);
    t2->prop("num") = Value(2);
}

void homewor_mcHomework_31::initNumbers() {
    for (int n = 1; n <= 10; ++n) {
        zx::MovieClip* key = findMc("btn" + std::to_string(n));
        if (!key) continue;
        const std::string& c = charkeys[static_cast<size_t>(n - 1)];
        if (auto* face = key->findTf("key")) face->setText(c);
        key->prop("letter") = Value(c);
        wire(key, this, &homewor_mcHomework_31::writeChar);
    }
}

void homewor_mcHomework_31::writeChar(zx::Event& e) {
    zx::TextField* score = tf("tf_score");
    if (zx::utf8Decode(score->text()).size() > 3 || !e.currentTarget) return;
    score->appendText(e.currentTarget->get("letter").toString());
}

void homewor_mcHomework_31::erase(zx::Event&) {
    zx::TextField* score = tf("tf_score");
    std::u32string t = zx::utf8Decode(score->text());
    if (t.empty()) return;
    t.pop_back();
    score->setText(zx::utf8Encode(t));
}

void homewor_mcHomework_31::showBest() {
    auto* main = shell::mainOf(this);
    const double game = getGameMode(Value(chosen));
    double best = main && game != 0 ? main->stored("g" + zx::numberToString(game)).toNumber() : 0;
    tf("tf_best")->setText(zx::numberToString(std::isfinite(best) ? best : 0));
}

void homewor_mcHomework_31::chooseG(zx::Event& e) {
    if (!e.currentTarget) return;
    chosen = e.currentTarget->get("num").toNumber();
    showBest();
    for (int n = 1; n <= total; ++n)
        if (auto* g = findMc("g" + std::to_string(n))) g->gotoAndStop(1);
    if (auto* g = findMc("g" + zx::numberToString(chosen))) g->gotoAndStop(2);
}

void homewor_mcHomework_31::setTime(zx::Event& e) {
    if (!e.currentTarget) return;
    mc("t1")->gotoAndStop(2);
    mc("t2")->gotoAndStop(2);
    if (auto* tab = findMc("t" + e.currentTarget->get("num").toString())) tab->gotoAndStop(1);
}

void homewor_mcHomework_31::submit(zx::Event&) {
    const double v = zx::stringToNumber(tf("tf_score")->text());
    homewor_Symbol9_43* dialog = info();
    dialog->visible = true;
    if (v > 0) {
        dialog->gotoAndStop(1);
        dialog->focusPin();
    } else {
        dialog->gotoAndStop(2);
    }
}

void homewor_mcHomework_31::goBack(zx::Event&) { gotoAndStop(1); }

void homewor_mcHomework_31::homeWorkReady(const std::string& pin) {
    // The PIN field comes first: without it nothing at all is written.
    auto field = makePinField(pin);
    if (!field) {
        stores().report("homeworks43: the secure random source failed; the homework was not added");
        return;
    }
    if (!sopic) openStore();
    if (!appendRecord(Value(chosen), tf("tf_score")->text(), *field, Value(mc("t1")->currentFrame() == 1 ? 1 : 2)))
        return;
    sopic->data->set("justadded", Value(1));
    sopic->flush();
    gotoAndStop(1);
}

}  // namespace homework
