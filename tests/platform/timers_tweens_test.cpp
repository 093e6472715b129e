/*
 * Drives timers, tweens and the scripted random source through a runtime whose clock moves only
 * when a test calls advance or advanceFrames, so every delay, step and completion is checked at
 * exact times. Each timer or tween test first builds a World: it loads a one-symbol library at 30
 * fps, builds the runtime from it and starts its Doc clip. The runtime then drives timers and
 * tweens, although none is passed to Timer::create or Tweener::addTween. Tweens act on clips added
 * under that document. The Random test needs no runtime.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime.h"
#include "platform/timer.h"
#include "platform/tweener.h"

using namespace zx;

namespace {

// Holds the library, runtime and document for one test. The library is loaded before the Runtime
// is built from it, and the document is started only after that.
struct World {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    MovieClip* doc = nullptr;
    World() {
        // The stage rate of 30 fps puts frames about 33.3 ms apart. That spacing bounds how late a
        // tween below may be sampled or finish.
        lib->loadJson(nlohmann::json::parse(R"({"stage": {"fps": 30}, "symbols": {"Doc": {}}})"), "t");
        rt = std::make_unique<Runtime>(lib);
        doc = rt->startDocument("Doc");
    }
    // Adds a new clip under the document. Once the local shared pointer goes out of scope, only
    // the document holds the clip, so the raw pointer lasts as long as the clip stays a child.
    MovieClip* addClip() {
        auto c = std::make_shared<MovieClip>();
        doc->addChild(c);
        return c.get();
    }
};

// Three ticks of 1000 ms each. Nothing fires at 999 ms. A single 5000 ms advance then stamps the
// ticks at 1000, 2000 and 3000, so each due tick runs at its own time rather than all at the end
// of the advance.
TEST(Timers, FireAfterEachDelayAndStopAfterTheirCount) {
    World w;
    auto t = Timer::create(1000, 3);
    std::vector<double> at;
    int completes = 0;
    t->addEventListener(TimerEvent::TIMER, "t", [&](Event&) { at.push_back(w.rt->nowMs()); });
    t->addEventListener(TimerEvent::TIMER_COMPLETE, "c", [&](Event&) { ++completes; });
    t->start();
    w.rt->advance(999);
    EXPECT_TRUE(at.empty());
    // The clock reaches 5999 ms, room for five ticks, but the count of 3 stops the timer.
    // TIMER_COMPLETE fires only once.
    w.rt->advance(5000);
    EXPECT_EQ(at, (std::vector<double>{1000, 2000, 3000}));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t->running());
}

// A count of 0 repeats until stopped: 250 ms ticks give 4 in 1000 ms. After stop and start, the
// next tick comes 250 ms after the restart, not on the old schedule.
TEST(Timers, EndlessUntilStoppedAndRestartCountsFromStart) {
    World w;
    auto t = Timer::create(250, 0);
    int n = 0;
    t->addEventListener(TimerEvent::TIMER, "t", [&](Event&) { ++n; });
    t->start();
    w.rt->advance(1000);
    EXPECT_EQ(n, 4);
    t->stop();
    w.rt->advance(1000);
    EXPECT_EQ(n, 4);
    t->start();
    w.rt->advance(249);
    EXPECT_EQ(n, 4);
    w.rt->advance(1);
    EXPECT_EQ(n, 5);
}

// With no listener the timer still counts: one 100 ms tick by 150 ms, two by 250 ms, and then it
// stops.
TEST(Timers, WithoutListenerItRunsOnToNoEffect) {
    World w;
    auto t = Timer::create(100, 2);
    t->start();
    w.rt->advance(150);
    EXPECT_EQ(t->currentCount(), 1);
    w.rt->advance(100);
    EXPECT_EQ(t->currentCount(), 2);
    EXPECT_FALSE(t->running());
}

// x moves from 0 to 100 and alpha to 0 over one second. Halfway, x is only near 50 because updates
// happen on frames.
TEST(Tweens, MoveInProportionToElapsedTimeAndEndExactly) {
    World w;
    auto* c = w.addClip();
    int done = 0;
    TweenParams p;
    p.props = {{"x", 100}, {"alpha", 0}};
    p.time = 1.0;
    p.onComplete = [&] { ++done; };
    Tweener::addTween(c, p);
    w.rt->advance(500);
    EXPECT_NEAR(c->x, 50, 4);  // updated at the last frame before 500 ms
    EXPECT_EQ(done, 0);
    // At 1100 ms the tween is over, so the checks below require exact targets and one completion,
    // and a further second must not repeat it.
    w.rt->advance(600);
    EXPECT_EQ(c->x, 100);
    EXPECT_EQ(c->alpha, 0);
    EXPECT_EQ(done, 1);
    w.rt->advance(1000);
    EXPECT_EQ(done, 1);
}

// Both clips get the same params. Removing a's tweens at 100 ms freezes a where it stood and drops
// its completion, so done counts b alone. removeAllTweens later drops a re-added tween before it
// can complete.
TEST(Tweens, RemovedTweenNeverCallsItsCompletion) {
    World w;
    auto* a = w.addClip();
    auto* b = w.addClip();
    int done = 0;
    TweenParams p;
    p.props = {{"x", 10}};
    p.time = 0.2;
    p.onComplete = [&] { ++done; };
    Tweener::addTween(a, p);
    Tweener::addTween(b, p);
    w.rt->advance(100);
    Tweener::removeTweens(a);
    double stoodAt = a->x;
    w.rt->advance(300);
    EXPECT_EQ(a->x, stoodAt);
    EXPECT_EQ(done, 1);  // only b's
    Tweener::addTween(a, p);
    Tweener::removeAllTweens();
    w.rt->advance(300);
    EXPECT_EQ(done, 1);
}

// A target equal to the current value still waits its full 0.2 s. The completion must not have run
// by 150 ms, and must run at or after 200 ms but within one 30 fps frame of it.
TEST(Tweens, TweenOfAPropertyAlreadyAtItsEndStillCompletesAfterItsTime) {
    World w;
    auto* c = w.addClip();
    c->x = 5;
    double doneAt = -1;
    TweenParams p;
    p.props = {{"x", 5}};
    p.time = 0.2;
    p.onComplete = [&] { doneAt = w.rt->nowMs(); };
    Tweener::addTween(c, p);
    w.rt->advance(150);
    EXPECT_LT(doneAt, 0);
    w.rt->advance(100);
    EXPECT_GE(doneAt, 200);
    EXPECT_LE(doneAt, 200 + 1000.0 / 30);
}

// At 300 ms the second tween claims y. The first tween is left with no property, so it finishes
// without calling its onComplete, and y ends at 300.
TEST(Tweens, NewerTweenTakesThePropertyOverAndTheEmptiedOneEndsSilently) {
    World w;
    auto* c = w.addClip();
    std::vector<std::string> done;
    TweenParams first;
    first.props = {{"y", 100}};
    first.time = 1;
    first.onComplete = [&] { done.push_back("first"); };
    Tweener::addTween(c, first);
    w.rt->advance(300);
    TweenParams second;
    second.props = {{"y", 300}};
    second.time = 0.5;
    second.onComplete = [&] { done.push_back("second"); };
    Tweener::addTween(c, second);
    w.rt->advance(2000);
    EXPECT_EQ(c->y, 300);
    EXPECT_EQ(done, (std::vector<std::string>{"second"}));
}

// The second tween takes only y, so the first still owns x. It runs to its end and fires its
// completion, while the second has no onComplete at all.
TEST(Tweens, PartialTakeOverKeepsTheOlderTweenAndItsCompletion) {
    World w;
    auto* c = w.addClip();
    std::vector<std::string> done;
    TweenParams first;
    first.props = {{"x", 100}, {"y", 100}};
    first.time = 0.5;
    first.onComplete = [&] { done.push_back("first"); };
    Tweener::addTween(c, first);
    TweenParams second;
    second.props = {{"y", -50}};
    second.time = 0.5;
    Tweener::addTween(c, second);
    w.rt->advance(1000);
    EXPECT_EQ(c->x, 100);
    EXPECT_EQ(c->y, -50);
    EXPECT_EQ(done, (std::vector<std::string>{"first"}));
}

// Twenty frames at 30 fps cover about 667 ms, mid-way through the 0 to 7 move, so every step
// checked is an in-between value that rounded must keep whole.
TEST(Tweens, RoundedStepsAreWholeNumbers) {
    World w;
    auto* c = w.addClip();
    TweenParams p;
    p.props = {{"x", 7}};
    p.time = 1;
    p.rounded = true;
    Tweener::addTween(c, p);
    for (int i = 0; i < 20; ++i) {
        w.rt->advanceFrames(1);
        EXPECT_EQ(c->x, std::round(c->x));
    }
}

TEST(Tweens, TargetRemovedFromTheStageIsNeverTweenedAgain) {
    World w;
    auto* c = w.addClip();
    int done = 0;
    TweenParams p;
    p.props = {{"x", 100}};
    p.time = 0.3;
    p.onComplete = [&] { ++done; };
    Tweener::addTween(c, p);
    // keep holds a shared pointer taken before removal, so the clip can still be read once the
    // document lets it go.
    auto keep = w.doc->sharedChild(c);
    // The removal runs inside dispatchTopLevel. Afterwards x stays at 0, no completion fires, and
    // Tweener::count reports no tweens left.
    w.rt->dispatchTopLevel([&] { w.doc->removeChild(c); }, "test");
    w.rt->advance(1000);
    EXPECT_EQ(keep->x, 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tweener::count(), 0u);
}

// Scripted values come back in order before ordinary draws in [0, 1) resume. 1.0 is outside that
// range, so script throws invalid_argument.
TEST(Random, ScriptedDrawsComeFirstInOrder) {
    Random r;
    r.script({0.25, 0, 0.999});
    EXPECT_EQ(r.next(), 0.25);
    EXPECT_EQ(r.next(), 0);
    EXPECT_EQ(r.next(), 0.999);
    double d = r.next();
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 1);
    EXPECT_THROW(r.script({1.0}), std::invalid_argument);
}

}  // namespace
