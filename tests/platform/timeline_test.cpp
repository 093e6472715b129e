// Timeline rules, as a table: a small library, what happens on each tick,
// and the trace of frame scripts that must result.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/runtime.h"

using namespace zx;

namespace {

// Doc has 5 frames, label a at 2 and b at 4, a Kid instance named kid on frames 2 to 3 at x 10,
// and a box drawn with no frame range; Kid has 3 frames.
const char* kContent = R"({
  "stage": {"width": 200, "height": 200, "fps": 10},
  "symbols": {
    "Doc": {"frames": 5, "labels": {"a": 2, "b": 4},
      "children": [
        {"symbol": "Kid", "name": "kid", "frames": [2, 3], "x": 10},
        {"art": [{"rect": [0, 0, 50, 50], "fill": "#ff0000"}], "name": "box"}
      ]},
    "Kid": {"frames": 3}
  }
})";

// Hooks that a case sets to act from inside frame scripts.
struct Hooks {
    std::vector<std::string> log;
    // Keys name a symbol and a 1-based frame, as the frame scripts build them.
    std::map<std::string, std::function<void(MovieClip&)>> on;  // "Doc:2" -> action
};

struct TimelineWorld {
    Hooks hooks;
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    MovieClip* doc = nullptr;

    TimelineWorld() {
        lib->loadJson(nlohmann::json::parse(kContent), "test");
        for (std::string name : {"Doc", "Kid"}) {
            // Each creation of Doc or Kid builds a clip with a logging script on every frame index
            // 0 to 4, logged as 1-based frames, which then runs any hook set for that key.
            lib->registerClass(name, [this, name] {
                auto clip = std::make_shared<MovieClip>();
                // The script keeps a raw pointer, since capturing the shared_ptr would make the
                // clip own itself through its own script.
                MovieClip* raw = clip.get();
                for (int f = 0; f < 5; ++f)
                    clip->addFrameScript(f, [this, raw, name, f] {
                        std::string key = name + ":" + std::to_string(f + 1);
                        hooks.log.push_back(key);
                        // The hook runs after the frame has been logged, so its output follows the
                        // frame's entry in the trace.
                        if (auto it = hooks.on.find(key); it != hooks.on.end()) it->second(*raw);
                    });
                return clip;
            });
        }
        rt = std::make_unique<Runtime>(lib);
    }
    void start() { doc = rt->startDocument("Doc"); }
    void tick() { rt->advanceFrames(1); }
    void tickMark() {
        // A bar in the trace marks where each tick starts.
        hooks.log.push_back("|");
        tick();
    }
    // A call from outside any frame script, as an event handler makes it.
    void handler(const std::function<void()>& f) { rt->dispatchTopLevel(f, "test handler"); }
    std::string trace() const {
        std::string s;
        // Joins entries with single spaces, without a leading space.
        for (const auto& l : hooks.log) s += (s.empty() ? "" : " ") + l;
        return s;
    }
};

struct TimelineCase {
    const char* name;
    std::function<void(TimelineWorld&)> setup;  // before start
    std::function<void(TimelineWorld&)> run;    // after start
    const char* expected;
};

const TimelineCase kCases[] = {
    {"unstopped clip advances one frame per tick and wraps to frame 1",
     nullptr,
     [](TimelineWorld& w) {
         for (int i = 0; i < 5; ++i) w.tickMark();
     },
     "Doc:1 | Doc:2 Kid:1 | Doc:3 Kid:2 | Doc:4 | Doc:5 | Doc:1"},
    {"a frame script runs after its frame's children exist, before their scripts",
     [](TimelineWorld& w) {
         w.hooks.on["Doc:2"] = [&w](MovieClip& d) {
             w.hooks.log.push_back(d.getChildByName("kid") ? "kid-exists" : "kid-missing");
         };
     },
     [](TimelineWorld& w) { w.tickMark(); },
     "Doc:1 | Doc:2 kid-exists Kid:1"},
    {"a go-to from a handler acts at once",
     [](TimelineWorld& w) { w.hooks.on["Doc:1"] = [](MovieClip& d) { d.stop(); }; },
     [](TimelineWorld& w) {
         w.handler([&] {
             w.doc->gotoAndStop("a");
             // Logged inside the handler, after the go-to has returned, showing kid already exists
             // and its frame 1 script already ran.
             w.hooks.log.push_back(w.doc->getChildByName("kid") ? "returned-with-kid" : "returned-without-kid");
         });
     },
     "Doc:1 Doc:2 Kid:1 returned-with-kid"},
    {"a go-to in the clip's own script is queued and the last one wins",
     [](TimelineWorld& w) {
         w.hooks.on["Doc:2"] = [&w](MovieClip& d) {
             d.gotoAndStop(4);
             d.gotoAndStop(5);
             w.hooks.log.push_back("still-on-" + std::to_string(d.currentFrame()));
         };
     },
     [](TimelineWorld& w) {
         w.tickMark();
         w.tickMark();
     },
     "Doc:1 | Doc:2 still-on-2 Doc:5 |"},
    {"a go-to to the current frame recreates nothing and runs no script",
     [](TimelineWorld& w) { w.hooks.on["Doc:2"] = [](MovieClip& d) { d.stop(); }; },
     [](TimelineWorld& w) {
         w.tickMark();
         DisplayObject* before = w.doc->getChildByName("kid");
         w.handler([&] { w.doc->gotoAndStop(2); });
         w.hooks.log.push_back(w.doc->getChildByName("kid") == before ? "same-kid" : "new-kid");
     },
     "Doc:1 | Doc:2 Kid:1 same-kid"},
    {"stop() in the target frame's script wins over gotoAndPlay",
     [](TimelineWorld& w) {
         w.hooks.on["Doc:1"] = [](MovieClip& d) { d.stop(); };
         w.hooks.on["Doc:4"] = [](MovieClip& d) { d.stop(); };
     },
     [](TimelineWorld& w) {
         w.handler([&] { w.doc->gotoAndPlay("b"); });
         w.tickMark();
         w.tickMark();
         w.hooks.log.push_back("on-" + std::to_string(w.doc->currentFrame()));
     },
     "Doc:1 Doc:4 | | on-4"},
    {"gotoAndPlay without a stop plays on from the target",
     [](TimelineWorld& w) { w.hooks.on["Doc:1"] = [](MovieClip& d) { d.stop(); }; },
     [](TimelineWorld& w) {
         w.handler([&] { w.doc->gotoAndPlay(4); });
         w.tickMark();
     },
     "Doc:1 Doc:4 | Doc:5"},
    {"a child's script sending its parent elsewhere acts at once",
     [](TimelineWorld& w) {
         w.hooks.on["Kid:1"] = [&w](MovieClip&) {
             w.doc->nextFrame();
             // The parent has already moved to frame 3 and run Doc:3 when this line runs, so the
             // child's call acts at once.
             w.hooks.log.push_back("parent-on-" + std::to_string(w.doc->currentFrame()));
         };
     },
     [](TimelineWorld& w) { w.tickMark(); },
     "Doc:1 | Doc:2 Kid:1 Doc:3 parent-on-3"},
    {"leaving a child's span removes it; re-entering creates it anew as authored",
     [](TimelineWorld& w) { w.hooks.on["Doc:1"] = [](MovieClip& d) { d.stop(); }; },
     [](TimelineWorld& w) {
         w.handler([&] { w.doc->gotoAndStop(2); });
         auto* kid = w.doc->mc("kid");
         kid->x = 99;
         kid->prop("num") = 7;
         w.handler([&] { w.doc->gotoAndStop(4); });
         w.hooks.log.push_back(w.doc->getChildByName("kid") ? "kid-on-4" : "no-kid-on-4");
         w.handler([&] { w.doc->gotoAndStop(3); });
         auto* again = w.doc->mc("kid");
         // The new kid is built from the authored data: x back to 10 and the property set on the
         // old instance gone.
         w.hooks.log.push_back("x=" + numberToString(again->x) + " num=" + again->get("num").toString());
     },
     "Doc:1 Doc:2 Kid:1 Doc:4 no-kid-on-4 Doc:3 Kid:1 x=10 num=undefined"},
};

class TimelineRules : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(TimelineRules, Trace) {
    TimelineWorld w;
    if (GetParam().setup) GetParam().setup(w);
    w.start();
    GetParam().run(w);
    EXPECT_EQ(w.trace(), GetParam().expected);
    // The streamed first error is only evaluated when the expectation fails.
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

INSTANTIATE_TEST_SUITE_P(Cases, TimelineRules, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    // Test parameter names may hold only letters, digits and underscores, so every other character
    // becomes an underscore.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(Timeline, CurrentLabelIsTheNearestLabelAtOrBefore) {
    TimelineWorld w;
    w.hooks.on["Doc:1"] = [](MovieClip& d) { d.stop(); };
    w.start();
    // Frame 1 lies before the first label, at 2, so there is no current label.
    EXPECT_EQ(w.doc->currentLabel(), "");
    w.handler([&] { w.doc->gotoAndStop(3); });
    // Frame 3 has no label of its own; the nearest at or before it is a at frame 2.
    EXPECT_EQ(w.doc->currentLabel(), "a");
    w.handler([&] { w.doc->gotoAndStop("b"); });
    EXPECT_EQ(w.doc->currentLabel(), "b");
}

TEST(Timeline, UnknownLabelIsReportedNotFatal) {
    TimelineWorld w;
    w.hooks.on["Doc:1"] = [](MovieClip& d) { d.stop(); };
    w.start();
    w.handler([&] { w.doc->gotoAndStop("nowhere"); });
    ASSERT_EQ(w.rt->errors().size(), 1u);
    EXPECT_NE(w.rt->errors()[0].find("nowhere"), std::string::npos);
    // The failed go-to leaves the clip on frame 1.
    EXPECT_EQ(w.doc->currentFrame(), 1);
}

TEST(Timeline, KeyframedMotionInterpolatesUntilCodeTakesOver) {
    auto lib = std::make_shared<Library>();
    lib->loadJson(nlohmann::json::parse(R"({"stage": {"fps": 10}, "symbols": {"Doc": {"frames": 5, "children": [
        {"art": [{"circle": [0, 0, 5], "fill": "#000"}], "name": "dot",
         "keys": [{"frame": 1, "x": 0, "alpha": 0}, {"frame": 5, "x": 100, "alpha": 1}]}]}}})"),
                  "t");
    Runtime rt(lib);
    MovieClip* doc = rt.startDocument("Doc");
    auto* dot = doc->getChildByName("dot");
    // Two ticks bring Doc to frame 3; between keys at frames 1 and 5 that is (3-1)/(5-1) = 0.5 of
    // the way, giving x 50 and alpha 0.5.
    rt.advanceFrames(2);
    EXPECT_DOUBLE_EQ(dot->x, 50);
    EXPECT_DOUBLE_EQ(dot->alpha, 0.5);
    dot->x = 7;  // code moves it: the timeline lets go
    rt.advanceFrames(1);
    // After code sets x, further ticks no longer drive it from the keys.
    EXPECT_DOUBLE_EQ(dot->x, 7);
}

}  // namespace
