// The runtime: the stage, the clock, the frame loop, timers, tweens, input,
// randomness and the services (sound, stores, links, trace).
//
// One thread, run to completion. Time is virtual: the program feeds it real
// time, tests advance it exactly. Every frame runs its phases in one place
// (see tick()): playheads advance and timeline children come and go, frame
// scripts run parent first, ENTER_FRAME listeners run, tweens step.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/http.h"
#include "platform/library.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "platform/share.h"
#include "platform/sound.h"
#include "platform/store.h"

namespace zx {

class Timer;
struct TweenEngine;

class Runtime {
public:
    explicit Runtime(std::shared_ptr<Library> library, std::string dataDir = "");
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static Runtime* currentOrNull();

    Library& library() { return *library_; }
    Stage& stage() { return *stage_; }
    MovieClip* document() const { return document_.get(); }
    // Creates the document clip of a symbol, puts it on the stage and runs its
    // first frame.
    MovieClip* startDocument(const std::string& symbol);

    // ---- time
    int64_t nowUs() const { return nowUs_; }
    double nowMs() const { return static_cast<double>(nowUs_) / 1000.0; }
    int fps() const { return fps_; }
    uint64_t frameCount() const { return frames_; }
    // Runs every timer and frame due within the next `ms` milliseconds.
    void advance(double ms);
    // Runs exactly n frames (and the timers due on the way).
    void advanceFrames(int n);

    // ---- for a frame loop that sleeps when it can
    // Whether the next frame may change anything: a clip on the stage plays
    // through frames, something listens for ENTER_FRAME, a tween runs, or a
    // keep-awake source has work pending. When not, frames pass without
    // running anything (advance() skips them) and a loop need only wake for
    // input or the next timer.
    bool wantsFrames() const;
    // Milliseconds until the next timer is due; negative when no timer runs.
    double msUntilNextTimer() const;
    // A source of work outside the display list (a network transfer, say)
    // that needs frames while `pending` returns true. Kept for the runtime's
    // life.
    void addKeepAwake(std::function<bool()> pending) { keepAwake_.push_back(std::move(pending)); }

    // ---- input, in stage coordinates
    void pointerMove(double x, double y);
    void pointerDown(double x, double y);
    void pointerUp(double x, double y);
    // The mouse wheel turned over a stage point: `steps` notches, positive
    // towards the end of a list (down). It scrolls the list under the point.
    void wheel(double x, double y, double steps);
    void keyDown(int keyCode, const std::string& text = "");
    void typeText(const std::string& utf8);
    double pointerX() const { return pointerX_; }
    double pointerY() const { return pointerY_; }
    bool pointerPressed() const { return pressed_; }
    // The object a press at this point would target (the stage when none).
    DisplayObject* targetAt(double x, double y);

    // ---- services
    Random& random() { return random_; }
    double randomNumber() { return random_.next(); }
    SoundSystem& sound() { return sound_; }
    StoreManager& stores() { return stores_; }
    // HTTP: pumped and delivered once per frame, before the playheads move.
    Http& http() { return *http_; }
    std::shared_ptr<Http> httpShared() { return http_; }
    // Pictures being decoded off the game's thread: delivered, like
    // transfers, once per frame.
    PictureDecoder& pictures() { return *pictures_; }
    std::shared_ptr<PictureDecoder> picturesShared() { return pictures_; }
    // Transfers on the wire or waiting for delivery, and pictures being
    // decoded or waiting for delivery: a reason to keep the frames coming
    // even when nothing else moves.
    bool transfersPending() const { return http_->pending() || pictures_->pending(); }
    // Transfers on the wire or pictures being decoded: work that a frame
    // cannot finish by itself.
    bool outsideBusy() const { return http_->inFlight() > 0 || pictures_->working(); }
    // Waits in real time, at most `ms`, for network activity or a decoded
    // picture (for tests and the driver: the game's own loop never waits).
    void waitOutside(int ms);
    // waitOutside() until nothing is busy or `ms` have passed; true when
    // nothing is.
    bool settleOutside(int ms);
    // Settings of the installation (links, server address, PINs), from the
    // settings file and the command line; empty when not set.
    std::string setting(const std::string& key) const;
    void setSetting(const std::string& key, const std::string& value) { settings_[key] = value; }
    void setUrlOpener(std::function<void(const std::string&)> f) { urlOpener_ = std::move(f); }
    // Opens http and https links; anything else is refused and traced.
    void openUrl(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return urls_; }
    // Every link handed to openUrl, in order, with why the gate refused it
    // ("" for one that was opened).
    struct LinkAsked {
        std::string url;
        std::string refused;
    };
    const std::vector<LinkAsked>& askedLinks() const { return links_; }
    // The share service: records the share, hands it to the sharer (the
    // desktop's clipboard) and, when the sharer took it, shows the content's
    // "ShareNote" on top of the stage for a moment.
    void share(const std::string& text, const std::string& link);
    void setSharer(std::function<bool(const std::string& text, const std::string& link)> f) {
        sharer_ = std::move(f);
    }
    const std::vector<ShareRecord>& shares() const { return shares_; }
    void trace(const std::string& line);
    const std::vector<std::string>& traceLog() const { return trace_; }
    void setTraceToStderr(bool on) { traceToStderr_ = on; }
    // Errors thrown by handlers and scripts: reported, and the run goes on.
    void reportError(const std::string& where, const std::exception& e);
    const std::vector<std::string>& errors() const { return errors_; }

    // ---- for the display list, timers and tweens
    void retire(std::shared_ptr<DisplayObject> obj);
    // A container that scrolls (see scroll.h): a press that lands in its
    // window waits to see whether it is a drag before it is a press.
    void addScrollArea(const std::shared_ptr<DisplayObjectContainer>& c) { scrollAreas_.push_back(c); }
    void queueEntries(const std::vector<FrameEntry>& entries);
    void runEntries(const std::vector<FrameEntry>& entries);
    void scheduleTimer(const std::shared_ptr<Timer>& t);
    void unscheduleTimer(Timer* t);
    TweenEngine& tweens() { return *tweens_; }
    // Calls f as a top-level event: errors are reported, and pending frame
    // scripts and removed objects are settled when the outermost one ends.
    void dispatchTopLevel(const std::function<void()>& f, const char* what);
    // Dispatches a bubbling event from its target up to the stage.
    void bubble(Event& e, DisplayObject* target);
    // Whether a container holding `target` drops presses for now.
    bool pressesHeld(const DisplayObject* target) const;

private:
    void tick();
    void fireTimersUntil(int64_t us);
    int64_t nextFrameUs() const;
    int64_t nextTimerUs() const;
    void settle();
    void updateHover();
    void collectClips(DisplayObject* obj, std::vector<std::weak_ptr<DisplayObject>>& out);
    void collectListeners(DisplayObject* obj, const std::string& type, std::vector<std::weak_ptr<DisplayObject>>& out);
    DisplayObject* hit(DisplayObject* obj, double x, double y);
    // The scrolling container whose window holds the point, that has room to
    // scroll and that `target` (what a press there reaches) belongs to.
    std::shared_ptr<DisplayObjectContainer> scrollAreaAt(double x, double y, DisplayObject* target);

    std::shared_ptr<Library> library_;
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<MovieClip> document_;
    int fps_ = 30;
    int64_t nowUs_ = 0;
    uint64_t frames_ = 0;
    int depth_ = 0;
    std::vector<std::shared_ptr<DisplayObject>> graveyard_;
    std::vector<FrameEntry> pending_;
    struct Scheduled {
        std::shared_ptr<Timer> timer;
        uint64_t generation;
    };
    std::vector<Scheduled> timers_;
    std::unique_ptr<TweenEngine> tweens_;
    std::vector<std::function<bool()>> keepAwake_;
    Random random_;
    SoundSystem sound_;
    StoreManager stores_;
    std::shared_ptr<Http> http_ = std::make_shared<Http>();
    std::shared_ptr<PictureDecoder> pictures_ = std::make_shared<PictureDecoder>();
    std::map<std::string, std::string> settings_;
    std::function<void(const std::string&)> urlOpener_;
    std::vector<std::string> urls_;
    std::vector<LinkAsked> links_;
    std::function<bool(const std::string&, const std::string&)> sharer_;
    std::vector<ShareRecord> shares_;
    std::weak_ptr<DisplayObject> shareNote_;
    std::vector<std::string> trace_;
    std::vector<std::string> errors_;
    bool traceToStderr_ = false;
    double pointerX_ = -1, pointerY_ = -1;
    bool pressed_ = false;
    std::weak_ptr<DisplayObject> hover_;
    std::weak_ptr<DisplayObject> pressTarget_;
    bool pressDropped_ = false;  // the press went to a holder of presses: its release goes nowhere
    std::weak_ptr<DisplayObject> heldButton_;
    std::weak_ptr<DisplayObject> heldOver_;
    std::vector<std::weak_ptr<DisplayObjectContainer>> scrollAreas_;
    // A press in a scrolling list waits: a release where it began delivers
    // it; a move beyond the slop turns it into a drag of the list instead.
    bool pressWaits_ = false;
    bool dragging_ = false;
    std::weak_ptr<DisplayObjectContainer> dragArea_;
    double pressX_ = 0, pressY_ = 0, dragY_ = 0;
    void showHeld(bool down);
    Runtime* previous_ = nullptr;
};

// trace() of the game code: a diagnostic line.
void trace(const std::string& line);

}  // namespace zx
