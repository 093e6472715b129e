// Pointer targets, bubbling, over/out while dragging, listener removal, and
// the rule that objects off the stage hear nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/probe.h"
#include "platform/runtime.h"
#include "platform/timer.h"

using namespace zx;

namespace {

// A button (clip with a label text inside) at 0..100 x 0..50, a second one at
// 0..100 x 100..150, and a decoration over the first that ignores the pointer.
const char* kContent = R"({
  "stage": {"width": 200, "height": 200, "fps": 10},
  "symbols": {
    "Doc": {"children": [
      {"symbol": "Btn", "name": "b1"},
      {"symbol": "Btn", "name": "b2", "y": 100},
      {"symbol": "Deco", "name": "deco"}
    ]},
    "Btn": {"children": [
      {"art": [{"rect": [0, 0, 100, 50], "fill": "#00f"}]},
      {"text": "OK", "name": "label", "x": 10, "y": 10, "width": 50, "height": 30}
    ]},
    "Deco": {"children": [{"art": [{"circle": [50, 25, 20], "fill": "#f00"}]}]}
  }
})";

// Each World loads the content afresh, so flags one test changes never reach another. Log entries
// read tag:type:target:currentTarget, with "?" when either is missing.
struct World {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    MovieClip* doc = nullptr;
    std::vector<std::string> log;
    World() {
        lib->loadJson(nlohmann::json::parse(kContent), "test");
        rt = std::make_unique<Runtime>(lib);
        doc = rt->startDocument("Doc");
    }
    void listen(DisplayObject* o, const std::string& type, const std::string& tag) {
        // The listener id is tag plus type, so one tag can listen for several types on the same
        // object without replacing its earlier listener.
        o->addEventListener(type, tag + type, [this, tag](Event& e) {
            log.push_back(tag + ":" + e.type + ":" + (e.target ? e.target->name : "?") + ":" +
                          (e.currentTarget ? e.currentTarget->name : "?"));
        });
    }
};

// The four expected entries come from two presses. The first targets the label text field and
// bubbles to b1 and then the stage. After mouseChildren is turned off, b1 itself is the target.
// The pointerUp in between logs nothing, since only mouseDown is heard.
TEST(Events, PressTargetsDeepestInteractiveObjectAndBubbles) {
    World w;
    auto* b1 = w.doc->mc("b1");
    w.doc->mc("deco")->mouseEnabled = false;
    w.doc->mc("deco")->mouseChildren = false;
    w.listen(b1, MouseEvent::MOUSE_DOWN, "b1");
    w.listen(&w.rt->stage(), MouseEvent::MOUSE_DOWN, "stage");
    // Naming the stage makes it appear in the log as the current target instead of an empty name.
    w.rt->stage().name = "stage";
    // On the label: the text field is the target; the event bubbles to b1.
    w.rt->pointerDown(20, 20);
    w.rt->pointerUp(20, 20);
    // Button mode: child presses off, so b1 itself is the target.
    b1->mouseChildren = false;
    w.rt->pointerDown(20, 20);
    EXPECT_EQ(w.log, (std::vector<std::string>{"b1:mouseDown:label:b1", "stage:mouseDown:label:stage",
                                               "b1:mouseDown:b1:b1", "stage:mouseDown:b1:stage"}));
}

// The decoration's circle, centred at 50,25 with radius 20, sits over b1's middle, and hit testing
// picks it while it takes the pointer.
TEST(Events, ArtOfAClipThatIgnoresThePointerLetsPressesThrough) {
    World w;
    auto* b1 = w.doc->mc("b1");
    b1->mouseChildren = false;
    w.listen(b1, MouseEvent::MOUSE_DOWN, "b1");
    // The decoration covers the centre of b1 and takes the press...
    w.rt->pointerDown(50, 25);
    // The press on the decoration does not reach b1's listener, since b1 is not an ancestor of the
    // decoration.
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.rt->targetAt(50, 25)->name, "deco");
    // ...until it ignores the pointer.
    w.doc->mc("deco")->mouseEnabled = false;
    w.doc->mc("deco")->mouseChildren = false;
    w.rt->pointerDown(50, 25);
    EXPECT_EQ(w.log.size(), 1u);
}

// With mouseEnabled off, the outer clip is never the target itself, but its children stay
// reachable. The press at 10,170 lands in inner's 40 by 40 square, which is shifted to y 160.
TEST(Events, ClipWithMouseDisabledIsReachedThroughItsChildClips) {
    World w;
    // The outer clip does not take presses itself, but its child clip does,
    // and the press bubbles to the outer clip's listener.
    auto outer = std::make_shared<MovieClip>();
    outer->name = "toggle";
    outer->mouseEnabled = false;
    auto inner = std::make_shared<MovieClip>();
    inner->name = "inner";
    inner->graphics.beginFill(0x00FF00);
    inner->graphics.drawRect(0, 0, 40, 40);
    outer->addChild(inner);
    outer->y = 160;
    w.doc->addChild(outer);
    w.listen(outer.get(), MouseEvent::MOUSE_DOWN, "toggle");
    w.rt->pointerDown(10, 170);
    EXPECT_EQ(w.log, (std::vector<std::string>{"toggle:mouseDown:inner:toggle"}));
}

// A press on b1 followed by a move into b2 while held fires out on b1 and over on b2. The release
// then reaches the stage listener with b2 as target; the last field is empty because the stage is
// unnamed in this test.
TEST(Events, OverAndOutFollowThePointerWhilePressed) {
    World w;
    w.doc->mc("b1")->mouseChildren = false;
    w.doc->mc("b2")->mouseChildren = false;
    w.listen(w.doc->mc("b1"), MouseEvent::MOUSE_OUT, "b1");
    w.listen(w.doc->mc("b2"), MouseEvent::MOUSE_OVER, "b2");
    w.listen(&w.rt->stage(), MouseEvent::MOUSE_UP, "stage");
    w.rt->pointerDown(10, 10);
    w.rt->pointerMove(10, 110);
    w.rt->pointerUp(10, 110);
    EXPECT_EQ(w.log, (std::vector<std::string>{"b1:mouseOut:b1:b1", "b2:mouseOver:b2:b2", "stage:mouseUp:b2:"}));
}

// The first listener removes the second during the first dispatch. second stays at 0 across both
// presses, so the removal takes effect at once, not from the next dispatch.
TEST(Events, RemovedListenerHearsNothingMoreEvenDuringTheSameDispatch) {
    World w;
    auto* b1 = w.doc->mc("b1");
    b1->mouseChildren = false;
    int first = 0, second = 0;
    b1->addEventListener(MouseEvent::MOUSE_DOWN, "first", [&](Event&) {
        ++first;
        b1->removeEventListener(MouseEvent::MOUSE_DOWN, "second");
    });
    b1->addEventListener(MouseEvent::MOUSE_DOWN, "second", [&](Event&) { ++second; });
    w.rt->pointerDown(10, 10);
    w.rt->pointerDown(10, 10);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

// Member handlers that count calls, bound to this clip as owner, so the tests can see when
// listeners stop firing after the owner leaves the stage or is freed.
struct Listener : MovieClip {
    int heard = 0;
    void onTimer() { ++heard; }
    void onFrame() { ++heard; }
};

TEST(Events, ObjectsOffTheStageHearNoTimersOrFrames) {
    World w;
    auto clip = std::make_shared<Listener>();
    w.doc->addChild(clip);
    auto timer = Timer::create(100, 0);
    timer->addEventListener(TimerEvent::TIMER, clip.get(), &Listener::onTimer);
    w.rt->stage().addEventListener(EventType::ENTER_FRAME, clip.get(), &Listener::onFrame);
    timer->start();
    // At 10 fps a frame lasts 100 ms, the same as the timer's delay, so advancing 100 ms gives one
    // timer event and one frame: two calls in all.
    w.rt->advance(100);  // one timer event and one frame
    EXPECT_EQ(clip->heard, 2);
    // The removal goes through dispatchTopLevel, as it would from a handler, rather than straight
    // to removeChild.
    w.rt->dispatchTopLevel([&] { w.doc->removeChild(clip.get()); }, "test");
    w.rt->advance(500);
    EXPECT_EQ(clip->heard, 2);
    EXPECT_TRUE(timer->running());  // it runs on, to no effect
}

// The clip's last shared_ptr ends with the block, after the clip has left the stage, so the timer
// still holds a listener for a freed owner when it next fires.
TEST(Events, DestroyedOwnerIsNeverCalled) {
    World w;
    auto timer = Timer::create(50, 0);
    {
        auto clip = std::make_shared<Listener>();
        w.doc->addChild(clip);
        timer->addEventListener(TimerEvent::TIMER, clip.get(), &Listener::onTimer);
        timer->start();
        w.rt->dispatchTopLevel([&] { w.doc->removeChild(clip.get()); }, "test");
    }
    w.rt->advance(200);  // ASan would catch a call into the freed clip
    EXPECT_TRUE(w.rt->errors().empty());
}

// Adding the same owner and member twice leaves one registration, so one frame counts 1, and a
// single removal then stops all further calls.
TEST(Events, SameMemberHandlerAddedTwiceIsCalledOnce) {
    World w;
    auto clip = std::make_shared<Listener>();
    w.doc->addChild(clip);
    w.rt->stage().addEventListener(EventType::ENTER_FRAME, clip.get(), &Listener::onFrame);
    w.rt->stage().addEventListener(EventType::ENTER_FRAME, clip.get(), &Listener::onFrame);
    w.rt->advanceFrames(1);
    EXPECT_EQ(clip->heard, 1);
    w.rt->stage().removeEventListener(EventType::ENTER_FRAME, clip.get(), &Listener::onFrame);
    w.rt->advanceFrames(1);
    EXPECT_EQ(clip->heard, 1);
}

// Restrict patterns take ranges and a leading caret for exclusion, and a backslash makes a dash,
// caret or backslash literal. A maxChars of 0 leaves the text uncut, while 4 cuts abcdef to abcd.
TEST(Events, TypedTextRespectsRestrictAndMaxChars) {
    struct Case {
        const char* restrict;
        int maxChars;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"a-zA-Z0-9", 0, "Ann-3 !", "Ann3"},
        {"0-9\\-\\^\\\\", 0, "1-2^3\\x", "1-2^3\\"},
        {"^0-9", 0, "a1b2", "ab"},
        {"", 4, "abcdef", "abcd"},
    };
    for (const auto& c : cases) {
        TextField t;
        t.input = true;
        t.maxChars = c.maxChars;
        t.setRestrict(c.restrict);
        t.typeText(c.typed);
        EXPECT_EQ(t.text(), c.expected) << c.restrict;
    }
}

// pressPath presses the named object through the runtime at a point where it can be hit. It
// returns false once the object is invisible or the path names nothing.
TEST(Events, PressPathFindsAPressablePoint) {
    World w;
    w.doc->mc("b2")->mouseChildren = false;
    int presses = 0;
    w.doc->mc("b2")->addEventListener(MouseEvent::MOUSE_DOWN, "n", [&](Event&) { ++presses; });
    EXPECT_TRUE(pressPath(*w.rt, "b2"));
    EXPECT_EQ(presses, 1);
    w.doc->mc("b2")->visible = false;
    EXPECT_FALSE(pressPath(*w.rt, "b2"));
    EXPECT_FALSE(pressPath(*w.rt, "nothing.here"));
}

}  // namespace
