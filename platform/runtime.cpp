#include "platform/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <limits>

#include "platform/links.h"
#include "platform/log_text.h"
#include "platform/scroll.h"
#include "platform/timer.h"
#include "platform/tween_engine.h"

namespace zx {

namespace {

// How long the note that a share was copied stays up.
constexpr double kShareNoteMs = 1800;

Runtime* g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no runtime");
    return *g_current;
}

Runtime* Runtime::currentOrNull() { return g_current; }

void trace(const std::string& line) {
    if (g_current)
        g_current->trace(line);
    else
        std::cerr << logLine(line) << "\n";
}

Runtime::Runtime(std::shared_ptr<Library> library, std::string dataDir)
    : library_(std::move(library)), tweens_(std::make_unique<TweenEngine>()), stores_(std::move(dataDir)) {
    previous_ = g_current;
    g_current = this;
    stage_ = std::make_shared<Stage>(library_->stage.width, library_->stage.height);
    stage_->color = library_->stage.color;
    fps_ = library_->stage.fps;
}

Runtime::~Runtime() {
    tweens_->tweens.clear();
    timers_.clear();
    pending_.clear();
    document_.reset();
    stage_.reset();
    graveyard_.clear();
    if (g_current == this) g_current = previous_;
}

MovieClip* Runtime::startDocument(const std::string& symbol) {
    MovieClip* doc = nullptr;
    dispatchTopLevel(
        [&] {
            std::vector<FrameEntry> entries;
            document_ = library_->createClip(symbol, entries);
            stage_->addChild(document_);
            doc = document_.get();
            runEntries(entries);
        },
        "start-up");
    return doc;
}

// ------------------------------------------------------------------- time

int64_t Runtime::nextFrameUs() const {
    return static_cast<int64_t>((frames_ + 1) * 1000000ULL / static_cast<uint64_t>(fps_));
}

int64_t Runtime::nextTimerUs() const {
    int64_t nt = std::numeric_limits<int64_t>::max();
    for (const auto& s : timers_)
        if (s.timer->running_ && s.generation == s.timer->generation_) nt = std::min(nt, s.timer->dueUs_);
    return nt;
}

double Runtime::msUntilNextTimer() const {
    int64_t nt = nextTimerUs();
    if (nt == std::numeric_limits<int64_t>::max()) return -1;
    return static_cast<double>(std::max<int64_t>(0, nt - nowUs_)) / 1000.0;
}

namespace {

bool animates(const DisplayObject& o) {
    if (o.hasEventListener(EventType::ENTER_FRAME)) return true;
    if (o.kind() != DisplayObject::Kind::Container) return false;
    if (auto* mc = dynamic_cast<const MovieClip*>(&o); mc && mc->isPlaying() && mc->totalFrames() > 1) return true;
    for (const auto& c : static_cast<const DisplayObjectContainer&>(o).children())
        if (animates(*c)) return true;
    return false;
}

}  // namespace

bool Runtime::wantsFrames() const {
    if (!tweens_->tweens.empty() || transfersPending()) return true;
    for (const auto& pending : keepAwake_)
        if (pending && pending()) return true;
    return stage_ && animates(*stage_);
}

void Runtime::advance(double ms) {
    if (!(ms > 0)) return;
    int64_t target = nowUs_ + static_cast<int64_t>(std::llround(ms * 1000.0));
    const auto fps = static_cast<int64_t>(fps_);
    while (true) {
        int64_t nf = nextFrameUs();
        int64_t nt = nextTimerUs();
        if (nf < nt && nf <= target && !wantsFrames()) {
            // Frames that would run nothing: they pass uncounted as work, up
            // to the next timer (which may start something) or the target.
            int64_t limit = std::min(nt - 1, target);
            auto last = static_cast<uint64_t>(((limit + 1) * fps - 1) / 1000000);
            frames_ = std::max(frames_, last);
            continue;
        }
        int64_t next = std::min(nf, nt);
        if (next > target) break;
        nowUs_ = next;
        if (nt <= nf)
            fireTimersUntil(nowUs_);
        else
            tick();
    }
    nowUs_ = target;
}

void Runtime::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) {
        int64_t nf = nextFrameUs();
        if (nf > nowUs_) advance(static_cast<double>(nf - nowUs_) / 1000.0);
        else tick();
    }
}

void Runtime::fireTimersUntil(int64_t us) {
    // Fire every timer due at `us`, in the order they were scheduled.
    std::vector<std::shared_ptr<Timer>> due;
    for (const auto& s : timers_)
        if (s.timer->running_ && s.generation == s.timer->generation_ && s.timer->dueUs_ <= us) due.push_back(s.timer);
    for (auto& t : due) {
        if (!t->running_ || t->dueUs_ > us) continue;
        dispatchTopLevel([&] { t->fire(); }, "timer");
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const Scheduled& s) {
                                     return !s.timer->running_ || s.generation != s.timer->generation_;
                                 }),
                  timers_.end());
}

void Runtime::scheduleTimer(const std::shared_ptr<Timer>& t) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const Scheduled& s) {
                                     return !s.timer->running_ || s.generation != s.timer->generation_;
                                 }),
                  timers_.end());
    timers_.push_back({t, t->generation_});
}

void Runtime::unscheduleTimer(Timer* t) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [t](const Scheduled& s) { return s.timer.get() == t; }),
                  timers_.end());
}

void Runtime::collectClips(DisplayObject* obj, std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (obj->kind() != DisplayObject::Kind::Container) return;
    if (dynamic_cast<MovieClip*>(obj)) out.push_back(obj->weak_from_this());
    for (const auto& c : static_cast<DisplayObjectContainer*>(obj)->children()) collectClips(c.get(), out);
}

void Runtime::collectListeners(DisplayObject* obj, const std::string& type,
                               std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (obj->hasEventListener(type)) out.push_back(obj->weak_from_this());
    if (obj->kind() != DisplayObject::Kind::Container) return;
    for (const auto& c : static_cast<DisplayObjectContainer*>(obj)->children()) collectListeners(c.get(), type, out);
}

void Runtime::tick() {
    ++frames_;
    // 0. Transfers that finished since the last frame, in the order they did.
    http_->pump();
    http_->deliver([&](const std::function<void()>& f) { dispatchTopLevel(f, "network"); });
    pictures_->deliver([&](const std::function<void()>& f) { dispatchTopLevel(f, "picture"); });
    dispatchTopLevel(
        [&] {
            // 1. Playheads advance, parent first; children of spans entered
            //    are created and those of spans left removed. Clips created
            //    in this phase start on their frame 1 and advance next time.
            std::vector<std::weak_ptr<DisplayObject>> clips;
            collectClips(stage_.get(), clips);
            std::vector<FrameEntry> entries;
            for (auto& w : clips) {
                auto o = w.lock();
                if (!o || !o->onStage()) continue;
                static_cast<MovieClip*>(o.get())->advancePlayhead(entries);
            }
            // 2. Frame scripts of every entry, parent first.
            runEntries(entries);
            // 3. Per-frame listeners.
            std::vector<std::weak_ptr<DisplayObject>> listeners;
            collectListeners(stage_.get(), EventType::ENTER_FRAME, listeners);
            for (auto& w : listeners) {
                auto o = w.lock();
                if (!o || !o->onStage()) continue;
                Event e(EventType::ENTER_FRAME);
                e.target = o.get();
                o->dispatchEvent(e);
            }
            // 4. Tweens.
            tweens_->step(nowUs_);
        },
        "frame");
}

// ---------------------------------------------------------- frame scripts

void Runtime::queueEntries(const std::vector<FrameEntry>& entries) {
    pending_.insert(pending_.end(), entries.begin(), entries.end());
}

void Runtime::runEntries(const std::vector<FrameEntry>& entries) {
    for (const auto& e : entries) {
        auto obj = e.clip.lock();
        if (!obj) continue;
        static_cast<MovieClip*>(obj.get())->runEntry(e);
    }
}

void Runtime::retire(std::shared_ptr<DisplayObject> obj) {
    if (stage_ && stage_->focus && obj && (obj.get() == stage_->focus ||
                                           (obj->kind() == DisplayObject::Kind::Container &&
                                            static_cast<DisplayObjectContainer*>(obj.get())->contains(stage_->focus))))
        stage_->focus = nullptr;
    graveyard_.push_back(std::move(obj));
}

void Runtime::dispatchTopLevel(const std::function<void()>& f, const char* what) {
    // Every store change of one handler or frame, with the scripts it sets
    // off, reaches the disk as one write per store.
    if (depth_ == 0) stores_.beginBatch();
    ++depth_;
    try {
        f();
    } catch (const std::exception& e) {
        reportError(what, e);
    }
    --depth_;
    if (depth_ == 0) {
        settle();
        stores_.endBatch();
    }
}

void Runtime::settle() {
    ++depth_;
    // Scripts of clips created by code run now, before anything else happens.
    for (int guard = 0; !pending_.empty() && guard < 1000; ++guard) {
        auto batch = std::move(pending_);
        pending_.clear();
        runEntries(batch);
    }
    --depth_;
    // Lists whose content changed keep their offset within it and their
    // scroll mark in step.
    scrollAreas_.erase(std::remove_if(scrollAreas_.begin(), scrollAreas_.end(),
                                      [](const std::weak_ptr<DisplayObjectContainer>& w) { return w.expired(); }),
                       scrollAreas_.end());
    for (const auto& w : scrollAreas_)
        if (auto area = w.lock()) refreshScroll(*area);
    // Removed objects may go now that no handler holds them.
    while (!graveyard_.empty()) {
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        dead.clear();
    }
}

void Runtime::waitOutside(int ms) {
    if (http_->inFlight())
        http_->wait(std::min(ms, 10));  // a picture may finish meanwhile
    else
        pictures_->wait(ms);
}

bool Runtime::settleOutside(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (outsideBusy() && std::chrono::steady_clock::now() < until) waitOutside(20);
    return !outsideBusy();
}

void Runtime::reportError(const std::string& where, const std::exception& e) {
    std::string line = logLine("Error in " + where + ": " + e.what());
    errors_.push_back(line);
    trace(line);
    if (!traceToStderr_) std::cerr << line << "\n";
}

void Runtime::trace(const std::string& line) {
    // A line may quote text from outside; whatever its writer did, it
    // stays one line with no terminal controls in it.
    trace_.push_back(logLine(line));
    if (trace_.size() > 10000) trace_.erase(trace_.begin(), trace_.begin() + 5000);
    if (traceToStderr_) std::cerr << trace_.back() << "\n";
}

std::string Runtime::setting(const std::string& key) const {
    auto it = settings_.find(key);
    return it == settings_.end() ? std::string() : it->second;
}

void Runtime::openUrl(const std::string& url) {
    std::string why = linkRefusal(url);
    links_.push_back({url, why});
    if (!why.empty()) {
        trace("refused to open a link (" + why + "): " + logValue(url));
        return;
    }
    urls_.push_back(url);
    if (urlOpener_) urlOpener_(url);
}

void Runtime::share(const std::string& text, const std::string& link) {
    shares_.push_back({text, link});
    if (!sharer_ || !sharer_(text, link)) return;
    if (!library_->hasSymbol("ShareNote")) return;
    if (auto old = shareNote_.lock()) {
        if (old->parent()) old->parent()->removeChild(old.get());
    }
    auto holder = std::make_shared<TransientClip>();
    holder->name = "shareNote";
    holder->mouseEnabled = false;
    holder->mouseChildren = false;
    holder->addChild(library_->create("ShareNote"));
    stage_->addChild(holder);
    holder->removeAfter(kShareNoteMs);
    shareNote_ = holder;
}

// ------------------------------------------------------------------ input

DisplayObject* Runtime::hit(DisplayObject* obj, double x, double y) {
    if (!obj->visible) return nullptr;
    if (!obj->windowContains(x, y)) return nullptr;  // scrolled out of its window
    switch (obj->kind()) {
        case DisplayObject::Kind::Text:
            return obj->mouseEnabled && obj->hitTestPoint(x, y) ? obj : nullptr;
        case DisplayObject::Kind::Shape:
            return nullptr;  // not interactive: its container takes the press
        case DisplayObject::Kind::Container: break;
    }
    auto* c = static_cast<DisplayObjectContainer*>(obj);
    if (!c->mouseChildren) return c->mouseEnabled && c->hitTestPoint(x, y) ? c : nullptr;
    const auto& kids = c->children();
    for (size_t i = kids.size(); i-- > 0;) {
        DisplayObject* k = kids[i].get();
        if (k->kind() == DisplayObject::Kind::Shape) {
            if (k->hitTestPoint(x, y) && c->mouseEnabled) return c;
            continue;  // art of a container that ignores the pointer lets presses through
        }
        if (DisplayObject* t = hit(k, x, y)) return t;
    }
    if (!c->graphics.empty() && c->mouseEnabled) {
        double lx, ly;
        c->globalToLocal(x, y, lx, ly);
        if (c->graphics.hitTest(lx, ly)) return c;
    }
    return nullptr;
}

DisplayObject* Runtime::targetAt(double x, double y) {
    DisplayObject* t = hit(stage_.get(), x, y);
    return t ? t : stage_.get();
}

void Runtime::bubble(Event& e, DisplayObject* target) {
    e.target = target;
    std::vector<std::shared_ptr<DisplayObject>> chain;
    for (DisplayObject* o = target; o; o = o->parent()) {
        chain.push_back(o->shared_from_this());
        if (!e.bubbles) break;
    }
    for (auto& o : chain) {
        o->dispatchEvent(e);
        if (e.stopped) break;
    }
}

bool Runtime::pressesHeld(const DisplayObject* target) const {
    const double now = nowMs();
    for (const DisplayObject* o = target; o; o = o->parent())
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(o); c && now < c->pressesFromMs) return true;
    return false;
}

void Runtime::updateHover() {
    DisplayObject* now = targetAt(pointerX_, pointerY_);
    auto before = hover_.lock();
    if (before.get() == now) return;
    hover_ = now->weak_from_this();
    if (before && before->onStage()) {
        Event out(MouseEvent::MOUSE_OUT, true);
        out.stageX = pointerX_;
        out.stageY = pointerY_;
        bubble(out, before.get());
    }
    if (now->onStage()) {
        Event over(MouseEvent::MOUSE_OVER, true);
        over.stageX = pointerX_;
        over.stageY = pointerY_;
        bubble(over, now);
    }
}

namespace {

// A clip whose frames are labelled "up" and "down" is a button that shows
// when it is held.
bool isButtonArt(const MovieClip& mc) { return mc.frameOfLabel("up") > 0 && mc.frameOfLabel("down") > 0; }

// A button whose frames stand for its state (on and off, chosen or not)
// shows that it is held through a face that spans those frames: its topmost
// child, when that is button art.
MovieClip* faceOf(DisplayObject* button) {
    auto* mc = dynamic_cast<MovieClip*>(button);
    if (!mc || !mc->buttonMode || mc->numChildren() == 0) return nullptr;
    auto* face = dynamic_cast<MovieClip*>(mc->children().back().get());
    return face && isButtonArt(*face) ? face : nullptr;
}

// The clip that shows a press on `target` held, and the whole that the
// pointer must stay over for it to show "down": the nearest button art from
// the target up, or the face of the nearest button that has one.
MovieClip* buttonArtOf(DisplayObject* target, DisplayObject*& whole) {
    for (DisplayObject* o = target; o; o = o->parent()) {
        if (auto* mc = dynamic_cast<MovieClip*>(o); mc && isButtonArt(*mc)) {
            whole = mc;
            return mc;
        }
        if (MovieClip* face = faceOf(o)) {
            whole = o;
            return face;
        }
    }
    whole = nullptr;
    return nullptr;
}

}  // namespace

// The held button shows "down" while the pointer is over it, "up" otherwise
// (also when what the press did covered it or moved it away).
void Runtime::showHeld(bool down) {
    auto held = heldButton_.lock();
    if (!held || !held->onStage()) return;
    auto* mc = static_cast<MovieClip*>(held.get());
    if (down) {
        auto whole = heldOver_.lock();
        auto* over = dynamic_cast<DisplayObjectContainer*>(whole ? whole.get() : held.get());
        down = over && over->contains(targetAt(pointerX_, pointerY_));
    }
    const char* label = down ? "down" : "up";
    if (mc->currentFrame() != mc->frameOfLabel(label)) mc->gotoAndStop(label);
}

namespace {

bool shownOnStage(const DisplayObject* obj) {
    if (!obj->onStage()) return false;
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (!o->visible) return false;
    return true;
}

}  // namespace

std::shared_ptr<DisplayObjectContainer> Runtime::scrollAreaAt(double x, double y, DisplayObject* target) {
    for (auto it = scrollAreas_.rbegin(); it != scrollAreas_.rend(); ++it) {
        auto area = it->lock();
        if (!area || !shownOnStage(area.get()) || !area->windowContains(x, y)) continue;
        // Only where nothing covers the list: the press reaches something
        // of the list, or falls through a gap in it to what holds it.
        auto* below = dynamic_cast<DisplayObjectContainer*>(target);
        if (!target || !(area->contains(target) || (below && below->contains(area.get())))) continue;
        if (scrollRange(*area) > 0) return area;
    }
    return nullptr;
}

void Runtime::pointerMove(double x, double y) {
    dispatchTopLevel(
        [&] {
            pointerX_ = x;
            pointerY_ = y;
            if (pressed_ && pressWaits_) {
                auto area = dragArea_.lock();
                if (!dragging_ && std::hypot(x - pressX_, y - pressY_) > kScrollSlop) {
                    // A drag: the list follows the pointer from where the
                    // press began, and the press is not delivered.
                    dragging_ = true;
                    dragY_ = pressY_;
                    showHeld(false);
                    heldButton_.reset();
                    heldOver_.reset();
                }
                if (dragging_ && area) scrollBy(*area, dragY_ - y);
                dragY_ = y;
            }
            updateHover();
            if (pressed_) showHeld(true);
        },
        "pointer move");
}

void Runtime::wheel(double x, double y, double steps) {
    dispatchTopLevel(
        [&] {
            if (auto area = scrollAreaAt(x, y, targetAt(x, y))) scrollBy(*area, steps * kWheelStep);
        },
        "wheel");
}

void Runtime::pointerDown(double x, double y) {
    dispatchTopLevel(
        [&] {
            pointerX_ = x;
            pointerY_ = y;
            pressed_ = true;
            updateHover();
            DisplayObject* t = targetAt(x, y);
            pressDropped_ = pressesHeld(t);
            if (pressDropped_) {
                // Nothing of the press happens: no focus, no held look, no list drag.
                pressTarget_.reset();
                heldButton_.reset();
                heldOver_.reset();
                pressWaits_ = false;
                dragging_ = false;
                return;
            }
            auto* field = dynamic_cast<TextField*>(t);
            stage_->focus = field && field->input ? field : nullptr;
            pressTarget_ = t->weak_from_this();
            DisplayObject* whole = nullptr;
            MovieClip* button = buttonArtOf(t, whole);
            heldButton_ = button ? button->weak_from_this() : std::weak_ptr<DisplayObject>();
            heldOver_ = whole ? whole->weak_from_this() : std::weak_ptr<DisplayObject>();
            showHeld(true);
            pressWaits_ = false;
            dragging_ = false;
            if (auto area = scrollAreaAt(x, y, t)) {
                // In a list that scrolls: a press or the start of a drag.
                pressWaits_ = true;
                dragArea_ = area;
                pressX_ = x;
                pressY_ = y;
                return;
            }
            Event e(MouseEvent::MOUSE_DOWN, true);
            e.stageX = x;
            e.stageY = y;
            bubble(e, t);
            if (pressed_) showHeld(true);
        },
        "press");
}

void Runtime::pointerUp(double x, double y) {
    dispatchTopLevel(
        [&] {
            bool dragged = pressWaits_ && dragging_;
            if (pressWaits_ && !dragged) {
                // No drag: the press is delivered where it began, then the release.
                if (auto t = pressTarget_.lock(); t && t->onStage() && !pressesHeld(t.get())) {
                    Event down(MouseEvent::MOUSE_DOWN, true);
                    down.stageX = pressX_;
                    down.stageY = pressY_;
                    bubble(down, t.get());
                }
            }
            pressWaits_ = false;
            dragging_ = false;
            pointerX_ = x;
            pointerY_ = y;
            pressed_ = false;
            showHeld(false);
            heldButton_.reset();
            heldOver_.reset();
            updateHover();
            if (dragged) return;  // the drag was the whole gesture: no release to deliver
            const bool dropped = pressDropped_;
            pressDropped_ = false;
            DisplayObject* t = targetAt(x, y);
            if (dropped || pressesHeld(t)) return;
            Event e(MouseEvent::MOUSE_UP, true);
            e.stageX = x;
            e.stageY = y;
            bubble(e, t);
        },
        "release");
}

void Runtime::keyDown(int keyCode, const std::string& text) {
    dispatchTopLevel(
        [&] {
            TextField* focus = stage_->focus;
            if (focus && keyCode == 8) focus->typeBackspace();
            Event e(KeyboardEvent::KEY_DOWN, true);
            e.keyCode = keyCode;
            e.text = text;
            bubble(e, focus ? static_cast<DisplayObject*>(focus) : stage_.get());
        },
        "key");
}

void Runtime::typeText(const std::string& utf8) {
    dispatchTopLevel(
        [&] {
            if (stage_->focus) stage_->focus->typeText(utf8);
        },
        "typing");
}

}  // namespace zx
