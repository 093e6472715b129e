// Button art shows that it is held: frames labelled "up" and "down".
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/probe.h"
#include "platform/runtime.h"

using namespace zx;

namespace {

const char* kButtons = R"({
  "stage": {"width": 200, "height": 100, "fps": 30},
  "symbols": {
    "Pill": {"frames": 2, "labels": {"up": 1, "down": 2}, "children": [
      {"art": [{"rect": [0, 0, 60, 40], "fill": "#FF8C42"}]},
      {"name": "label", "text": "GO", "width": 60, "height": 40}
    ]},
    "Shade": {"frames": 2, "labels": {"up": 1, "down": 2}, "children": [
      {"art": [{"rect": [0, 0, 40, 40], "fill": "#00000024"}], "frames": 2}
    ]},
    "Switch": {"frames": 2, "children": [
      {"name": "on", "art": [{"rect": [0, 0, 40, 40], "fill": "#3BB273"}], "frames": 1},
      {"name": "off", "art": [{"rect": [0, 0, 40, 40], "fill": "#EF476F"}], "frames": 2},
      {"name": "shade", "symbol": "Shade"}
    ]},
    "Screen": {"children": [
      {"name": "pill", "symbol": "Pill", "x": 10, "y": 10},
      {"name": "other", "symbol": "Pill", "x": 120, "y": 10},
      {"name": "switch", "symbol": "Switch", "x": 10, "y": 55, "buttonMode": true, "mouseChildren": false},
      {"name": "plain", "symbol": "Switch", "x": 120, "y": 55}
    ]}
  }
})";

struct Buttons {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    MovieClip* doc = nullptr;
    Buttons() {
        lib->loadJson(nlohmann::json::parse(kButtons), "buttons");
        lib->resolveExtends();
        rt = std::make_unique<Runtime>(lib);
        doc = rt->startDocument("Screen");
    }
    std::string look(const char* name) { return doc->mc(name)->currentLabel(); }
};

TEST(HeldButton, RestsUpAndShowsDownWhileHeldOverIt) {
    Buttons b;
    b.rt->advanceFrames(5);
    EXPECT_EQ(b.look("pill"), "up");  // does not play through its frames
    EXPECT_FALSE(b.doc->mc("pill")->isPlaying());

    b.rt->pointerDown(40, 30);  // on the label, inside the button
    EXPECT_EQ(b.look("pill"), "down");
    EXPECT_EQ(b.look("other"), "up");
    EXPECT_NE(b.doc->mc("pill")->tf("label"), nullptr);  // its parts stay

    b.rt->pointerMove(100, 80);  // slid off: up again, down on return
    EXPECT_EQ(b.look("pill"), "up");
    b.rt->pointerMove(20, 20);
    EXPECT_EQ(b.look("pill"), "down");

    b.rt->pointerUp(20, 20);
    EXPECT_EQ(b.look("pill"), "up");
    b.rt->pointerMove(30, 30);  // moving without a press changes nothing
    EXPECT_EQ(b.look("pill"), "up");
}

// A button whose frames are its states (on, off) shows that it is held
// through a face on top that spans them, also when the press flips the state.
TEST(HeldButton, AStateButtonShowsItThroughItsFace) {
    Buttons b;
    MovieClip* sw = b.doc->mc("switch");
    sw->addEventListener(MouseEvent::MOUSE_DOWN, "t", [&](Event&) { sw->gotoAndStop(sw->currentFrame() == 1 ? 2 : 1); });
    MovieClip* shade = sw->mc("shade");
    b.rt->pointerDown(30, 75);
    EXPECT_EQ(sw->currentFrame(), 2);
    EXPECT_EQ(sw->mc("shade"), shade);  // the face stays through the change of state
    EXPECT_EQ(shade->currentLabel(), "down");
    EXPECT_EQ(sw->currentFrame(), 2);  // the face is not the state
    b.rt->pointerMove(100, 95);
    EXPECT_EQ(shade->currentLabel(), "up");
    b.rt->pointerMove(20, 60);
    EXPECT_EQ(shade->currentLabel(), "down");
    b.rt->pointerUp(20, 60);
    EXPECT_EQ(shade->currentLabel(), "up");
    EXPECT_EQ(sw->currentFrame(), 2);

    // Without buttonMode the clip is no button: its face stays as it is.
    b.rt->pointerDown(140, 75);
    EXPECT_EQ(b.doc->mc("plain")->mc("shade")->currentLabel(), "up");
    b.rt->pointerUp(140, 75);
    EXPECT_TRUE(b.rt->errors().empty());
}

// A press that takes the button from under the pointer leaves it up.
TEST(HeldButton, AButtonThePressMovesAwayIsNotLeftHeld) {
    Buttons b;
    MovieClip* other = b.doc->mc("other");
    other->addEventListener(MouseEvent::MOUSE_DOWN, "t", [&](Event&) { other->y = 200; });
    b.rt->pointerDown(140, 30);
    EXPECT_EQ(b.look("other"), "up");
    b.rt->pointerUp(140, 30);
    EXPECT_EQ(b.look("other"), "up");
}

TEST(HeldButton, AHandlerThatRemovesTheButtonIsHarmless) {
    Buttons b;
    b.doc->mc("pill")->addEventListener(MouseEvent::MOUSE_DOWN, "t",
                                        [&](Event&) { b.doc->removeChild(b.doc->mc("pill")); });
    b.rt->pointerDown(40, 30);
    b.rt->pointerMove(41, 31);
    b.rt->pointerUp(41, 31);
    EXPECT_EQ(b.doc->findMc("pill"), nullptr);
    EXPECT_TRUE(b.rt->errors().empty());
}

// A container that holds presses for a while: whatever of it a press lands
// on hears nothing of it, neither the press nor its release, and shows no
// held look; the press still finds its target, and presses after the hold
// are as ever.
TEST(HeldButton, PressesOnAHolderAreDroppedWholeUntilItsTime) {
    Buttons b;
    std::vector<std::string> heard;
    for (const char* name : {"pill", "switch"})
        for (const auto* type : {&MouseEvent::MOUSE_DOWN, &MouseEvent::MOUSE_UP})
            b.doc->mc(name)->addEventListener(*type, std::string(name) + *type,
                                              [&heard, name, type](Event&) { heard.push_back(name + (":" + *type)); });
    b.doc->pressesFromMs = b.rt->nowMs() + 500;
    b.rt->pointerDown(40, 30);
    EXPECT_EQ(b.look("pill"), "up");
    b.rt->advance(600);  // released after the hold: the press it ends was dropped
    b.rt->pointerUp(40, 30);
    b.doc->pressesFromMs = b.rt->nowMs() + 500;
    EXPECT_TRUE(pressPath(*b.rt, "switch"));  // found where a finger would press it
    EXPECT_TRUE(heard.empty());
    b.rt->advance(500);
    b.rt->pointerDown(40, 30);
    EXPECT_EQ(b.look("pill"), "down");
    b.rt->pointerUp(40, 30);
    EXPECT_EQ(heard, (std::vector<std::string>{"pill:mouseDown", "pill:mouseUp"}));
}

}  // namespace
