// A still screen costs nothing: the renderer draws only what changed, and
// the runtime lets frames that would run nothing pass without running them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/render/offscreen.h"
#include "platform/runtime.h"
#include "platform/timer.h"
#include "platform/tweener.h"
#include "tests/render/outputs.h"

using namespace zx;
using zx::testing::Backend;
using zx::testing::Output;

namespace {

const char* kStill = R"({
  "stage": {"width": 200, "height": 120, "fps": 30, "color": "#FFFFFF"},
  "fonts": [{"family": "Andika", "files": ["/usr/share/fonts/truetype/andika/Andika-Regular.ttf"]}],
  "fontAliases": {"Main": "Andika"},
  "symbols": {
    "Lamp": {"frames": 2, "children": [
      {"art": [{"rect": [0, 0, 20, 20], "fill": "#00AA00"}], "frames": 1},
      {"art": [{"rect": [0, 0, 20, 20], "fill": "#AA0000"}], "frames": 2}
    ]},
    "Still": {"children": [
      {"name": "box", "art": [{"rect": [0, 0, 30, 30], "fill": "#3A86FF"}], "x": 10, "y": 10},
      {"name": "cover", "art": [{"rect": [0, 0, 30, 30], "fill": "#FFD23F"}], "x": 150, "y": 70},
      {"name": "lamp", "symbol": "Lamp", "x": 60, "y": 10},
      {"name": "label", "text": "12", "x": 100, "y": 10, "width": 60, "height": 30, "size": 20}
    ]}
  }
})";

// Each test builds its own fixture, so no state is shared between tests or between the cases of
// one test. The fixture loads the library from kStill, starts the "Still" document, stops the lamp
// and then builds the fonts from the loaded library.
struct Still {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<FontBook> fonts;
    MovieClip* doc = nullptr;

    Still() {
        // The last argument 0 keeps any video driver already chosen in the environment. Otherwise
        // SDL's dummy driver lets the tests run with no display.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        lib->loadJson(nlohmann::json::parse(kStill), "still");
        lib->resolveExtends();
        rt = std::make_unique<Runtime>(lib);
        doc = rt->startDocument("Still");
        // The lamp has two frames. Left playing, it would change the screen every frame and ask
        // for frames, so the still-screen and idle checks below would fail.
        doc->mc("lamp")->stop();
        fonts = std::make_shared<FontBook>(*lib);
    }
    DisplayObject* at(const std::string& name) { return doc->getChildByName(name); }
    // Test changes go through dispatchTopLevel under the label "test", the way top-level work is
    // run, rather than poking the objects between frames.
    void change(const std::function<void()>& f) { rt->dispatchTopLevel(f, "test"); }
};

// With the stage at 30 fps, tweenTo(40, 0.5) spans 15 frames. ATweenStepIsDrawn checks only the
// first 5 of them, so each checked frame falls inside the tween.
TweenParams tweenTo(double x, double seconds) {
    TweenParams p;
    p.props["x"] = x;
    p.time = seconds;
    return p;
}

// Widths times heights are summed in 64 bits. Overlapping rects are counted twice, so this is an
// upper bound: {0,0,10,5} and {5,0,10,5} give 100 though only 75 pixels are covered.
int64_t areaOf(const std::vector<SDL_Rect>& rs) {
    int64_t a = 0;
    for (const auto& r : rs) a += static_cast<int64_t>(r.w) * r.h;
    return a;
}

// The checks that hold for either way of compositing without a GPU.
class DamageBoth : public ::testing::TestWithParam<Backend> {};
// Runs every DamageBoth test once per backend; backendName turns the parameter into the suffix
// "Direct" or "SdlSoftware".
INSTANTIATE_TEST_SUITE_P(Backends, DamageBoth, ::testing::Values(Backend::Direct, Backend::SdlSoftware),
                         zx::testing::backendName);

TEST_P(DamageBoth, AStillScreenDrawsNothing) {
    Still s;
    Output out(GetParam(), s.rt->stage(), s.fonts);
    EXPECT_FALSE(out.update(s.rt->stage()).empty());  // the first frame is drawn whole
    // Taken after the first frame, so the count covers only the 30 frames that follow.
    uint64_t composites = out.renderer().composites();
    // Thirty frames at 30 fps is one second of a screen with the lamp stopped and nothing else
    // moving.
    for (int i = 0; i < 30; ++i) {
        s.rt->advanceFrames(1);
        EXPECT_TRUE(out.update(s.rt->stage()).empty()) << "frame " << i;
    }
    // Empty damage alone could hide work: the renderer must also have done no compositing at all.
    EXPECT_EQ(out.renderer().composites(), composites);
}

TEST_P(DamageBoth, EveryKindOfVisibleChangeIsDrawn) {
    struct Case {
        const char* what;
        std::function<void(Still&)> change;
    };
    // Each case changes one kind of visible property. All four children are separate and do not
    // overlap, so each change can be seen on its own.
    const Case cases[] = {
        {"move", [](Still& s) { s.at("box")->x += 3; }},
        {"scale", [](Still& s) { s.at("box")->scaleX = 1.5; }},
        {"turn", [](Still& s) { s.at("box")->rotation = 20; }},
        {"alpha", [](Still& s) { s.at("box")->alpha = 0.5; }},
        {"hide", [](Still& s) { s.at("box")->visible = false; }},
        {"text", [](Still& s) { s.doc->tf("label")->setText("13"); }},
        {"text colour", [](Still& s) { s.doc->tf("label")->setTextColor(0xFF0000); }},
        {"new art", [](Still& s) {
             // The box is defined by art alone, so the test treats it as a Shape and adds a circle
             // to its graphics.
             auto* box = static_cast<Shape*>(s.at("box"));
             box->graphics.beginFill(0xEF476F);
             box->graphics.drawCircle(5, 5, 4);
         }},
        {"frame with other children", [](Still& s) { s.doc->mc("lamp")->gotoAndStop(2); }},
        {"clip added", [](Still& s) {
             std::vector<FrameEntry> entries;
             // The entries vector is passed empty. The new lamp goes to (120, 60), where nothing
             // else is drawn.
             auto lamp = s.lib->createClip("Lamp", entries);
             lamp->x = 120;
             lamp->y = 60;
             s.doc->addChild(lamp);
         }},
        {"clip removed", [](Still& s) { s.doc->removeChild(s.at("lamp")); }},
        {"stacking", [](Still& s) { s.doc->setChildIndex(s.at("box"), 3); }},
        {"stage colour", [](Still& s) { s.rt->stage().color = 0x000000; }},
    };
    for (const auto& c : cases) {
        // A fresh fixture and output per case keep one case's damage from hiding or causing
        // another's.
        Still s;
        Output out(GetParam(), s.rt->stage(), s.fonts);
        // Draws the first frame whole, so the next update reports only what the change damaged.
        out.update(s.rt->stage());
        s.change([&] { c.change(s); });
        s.rt->advanceFrames(1);
        EXPECT_FALSE(out.update(s.rt->stage()).empty()) << c.what;
        // Damage is cleared once drawn: a second update with no change in between must report
        // nothing.
        EXPECT_TRUE(out.update(s.rt->stage()).empty()) << c.what << ": drawn again without a change";
    }
}

// Tested on the offscreen renderer only: the tween moves the box every frame, so each of the first
// 5 frames reports damage.
TEST(Damage, ATweenStepIsDrawn) {
    Still s;
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    out.update(s.rt->stage());
    Tweener::addTween(s.at("box"), tweenTo(40, 0.5));
    for (int i = 0; i < 5; ++i) {
        s.rt->advanceFrames(1);
        EXPECT_FALSE(out.update(s.rt->stage()).empty()) << "frame " << i;
    }
}

// A small change is drawn in a small area, and the result is the same as
// drawing everything anew.
TEST_P(DamageBoth, ASmallChangeRedrawsASmallAreaWithTheSamePixels) {
    // Damage rects are in output pixels, so the one-third bound is checked both at the stage's
    // size and at twice its size.
    for (double scale : {1.0, 2.0}) {
        Still s;
        Output out(GetParam(), s.rt->stage(), s.fonts, scale);
        out.update(s.rt->stage());
        s.change([&] {
            s.at("box")->x += 2;
            s.at("box")->rotation = 10;
            s.doc->tf("label")->setText("7");
        });
        const auto& damage = out.update(s.rt->stage());
        ASSERT_FALSE(damage.empty());
        int64_t all = static_cast<int64_t>(out.surface()->w) * out.surface()->h;
        // The reported area must stay under a third of the output. At scale 1 that is 200 x 120 =
        // 24000 pixels, so the damage must be under 8000.
        EXPECT_LT(areaOf(damage) * 3, all) << "scale " << scale;

        // A second output that draws the whole stage at once; the incrementally updated output
        // must match it pixel for pixel.
        Output fresh(GetParam(), s.rt->stage(), s.fonts, scale);
        fresh.draw(s.rt->stage());
        int differing = 0;
        for (int y = 0; y < out.surface()->h; ++y)
            for (int x = 0; x < out.surface()->w; ++x)
                if (out.pixel(x, y) != fresh.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0) << "scale " << scale;
    }
}

// An image turning every frame may be sampled roughly; once it stops it is
// drawn once more, exactly as a fresh drawing would show it.
TEST_P(DamageBoth, ATurningImageIsDrawnSmoothlyOnceItStops) {
    Still s;
    Output out(GetParam(), s.rt->stage(), s.fonts, 2);
    out.update(s.rt->stage());
    // Rotations 10, 20 and 30 come without a frame in between, so each update sees a new angle and
    // may sample roughly.
    for (int i = 1; i <= 3; ++i) {
        s.at("box")->rotation = 10 * i;
        EXPECT_FALSE(out.update(s.rt->stage()).empty());
    }
    // No change since the last update, yet damage is reported: the rough drawing of the last angle
    // is replaced by a smooth one.
    EXPECT_FALSE(out.update(s.rt->stage()).empty());  // still now: drawn smoothly
    // After the smooth redraw nothing is left marked, so the screen rests.
    EXPECT_TRUE(out.update(s.rt->stage()).empty());
    Output fresh(GetParam(), s.rt->stage(), s.fonts, 2);
    fresh.draw(s.rt->stage());
    int differing = 0;
    for (int y = 0; y < out.surface()->h; ++y)
        for (int x = 0; x < out.surface()->w; ++x)
            if (out.pixel(x, y) != fresh.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_P(DamageBoth, NothingOfTheStageShowsInTheLetterbox) {
    Still s;
    // A dimming cover far larger than the stage, as panels use.
    s.change([&] {
        // The cover is scaled 100 times to 3000 x 3000 and placed at -1000, so it spans -1000 to
        // 2000 and covers the whole 200 x 120 stage and far beyond.
        auto* cover = static_cast<Shape*>(s.at("cover"));
        cover->x = -1000;
        cover->y = -1000;
        cover->scaleX = cover->scaleY = 100;
    });
    // The 200 x 120 stage fits a 600 x 120 output at scale 1, centred with offset (600 - 200) / 2
    // = 200. That leaves bars at x 0..199 and 400..599.
    Output out(GetParam(), 600, 120, s.fonts);
    out.draw(s.rt->stage());
    EXPECT_EQ(out.pixel(5, 60), out.renderer().letterboxColor);
    EXPECT_EQ(out.pixel(595, 60), out.renderer().letterboxColor);
    // x 300 lies inside the stage, where the enlarged cover shows its own colour.
    EXPECT_EQ(out.pixel(300, 60), 0xFFD23Fu);
}

// An update draws every pixel of the areas it reports and nothing else:
// pixels outside them, and the letterbox bars, keep what they had (here a
// colour no drawing uses).
TEST_P(DamageBoth, AnUpdateDrawsOnlyTheDamagedPixelsOfTheStage) {
    constexpr uint32_t kPoison = 0x00FF01;
    // A turn of 0 gives axis-aligned damage. A turn of 30 gives rects around a rotated box, whose
    // edges must still match exactly.
    for (double turn : {0.0, 30.0}) {
        Still s;
        Output out(GetParam(), 600, 240, s.fonts);  // the stage at 2x, bars left and right
        out.update(s.rt->stage());
        // Stage 200 x 120 fits 600 x 240 at scale 2, which is 400 x 240, with offset (600 - 400) /
        // 2 = 100.
        SDL_Rect stage{100, 0, 400, 240};
        s.change([&] {
            s.at("box")->x += 5;
            s.at("box")->rotation = turn;
            // At x 190 the 30-wide cover reaches 220, past the stage's right edge at 200. Its
            // damage may reach into the right bar, which must still keep the poison.
            s.at("cover")->x = 190;  // reaches past the stage's right edge
        });
        // Poisoned after the change and before the update, so every pixel the update writes loses
        // the poison colour.
        out.poison(kPoison);
        const auto& damage = out.update(s.rt->stage());
        ASSERT_FALSE(damage.empty());
        int wrong = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 600; ++x) {
                SDL_Point p{x, y};
                bool damaged = false;
                // A pixel counts as damaged when any reported rect holds it.
                for (const SDL_Rect& r : damage) damaged = damaged || SDL_PointInRect(&p, &r);
                bool shouldDraw = damaged && SDL_PointInRect(&p, &stage);
                // Counts a pixel as wrong in two cases: it should have been drawn but still shows
                // the poison, or it should have been left but lost the poison.
                if ((out.pixel(x, y) == kPoison) == shouldDraw) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "turned " << turn;
    }
}

// An image that turned and comes back upright is not left marked as
// roughly drawn: the screen goes still.
TEST_P(DamageBoth, AnImageUprightAgainAfterTurningLetsTheScreenRest) {
    Still s;
    Output out(GetParam(), s.rt->stage(), s.fonts, 2);
    out.update(s.rt->stage());
    // The last angle, 0, returns the box to upright after two turned drawings.
    for (double r : {10.0, 20.0, 0.0}) {
        s.at("box")->rotation = r;
        EXPECT_FALSE(out.update(s.rt->stage()).empty());
    }
    // This update may redraw the box smoothly after the turns; only the update after it has to be
    // empty.
    out.update(s.rt->stage());
    EXPECT_TRUE(out.update(s.rt->stage()).empty());
}

// Each case starts from the fixture's still state with the lamp stopped, applies one start action,
// then asks the runtime whether it wants frames.
TEST(IdleFrames, OnlyWhatMovesAsksForFrames) {
    struct Case {
        const char* what;
        std::function<void(Still&)> start;
        bool wants;
    };
    const Case cases[] = {
        {"still", [](Still&) {}, false},
        {"a clip plays", [](Still& s) { s.doc->mc("lamp")->play(); }, true},
        {"a one-frame clip plays", [](Still& s) { s.doc->play(); }, false},
        {"a per-frame listener", [](Still& s) { s.at("box")->addEventListener(EventType::ENTER_FRAME, "t", [](Event&) {}); },
         true},
        {"a tween", [](Still& s) { Tweener::addTween(s.at("box"), tweenTo(40, 1)); }, true},
        {"pending work", [](Still& s) { s.rt->addKeepAwake([] { return true; }); }, true},
        {"finished work", [](Still& s) { s.rt->addKeepAwake([] { return false; }); }, false},
    };
    for (const auto& c : cases) {
        Still s;
        s.change([&] { c.start(s); });
        EXPECT_EQ(s.rt->wantsFrames(), c.wants) << c.what;
    }
}

TEST(IdleFrames, IdleFramesPassAndTimersStillFireOnTime) {
    Still s;
    // A timer of 2500 ms that fires once.
    auto timer = Timer::create(2500, 1);
    double firedAt = -1;
    uint64_t frameAtFire = 0;
    timer->addEventListener(TimerEvent::TIMER, "t", [&](Event&) {
        firedAt = s.rt->nowMs();
        frameAtFire = s.rt->frameCount();
        // Starting the lamp from the timer makes the runtime want frames again, which the last
        // check relies on.
        s.doc->mc("lamp")->play();  // something starts moving
    });
    timer->start();
    EXPECT_DOUBLE_EQ(s.rt->msUntilNextTimer(), 2500);
    s.rt->advance(2000);
    // 2000 ms at 30 fps is 60 frames. They are counted even though nothing wanted them to run.
    EXPECT_EQ(s.rt->frameCount(), 60u);  // frames counted although none ran
    EXPECT_DOUBLE_EQ(s.rt->msUntilNextTimer(), 500);
    s.rt->advance(1000);
    EXPECT_DOUBLE_EQ(firedAt, 2500);
    // 2500 ms at 30 fps falls on frame 75. The timer due with that frame fires before it, while
    // the count is still 74.
    EXPECT_EQ(frameAtFire, 74u);  // a timer due with a frame fires before it
    // The one-shot timer has fired, so no timer is pending and the value is negative.
    EXPECT_LT(s.rt->msUntilNextTimer(), 0);
    // From the timer on the lamp plays every frame again.
    int frameBefore = s.doc->mc("lamp")->currentFrame();
    // The lamp started in the timer's listener now advances one frame.
    s.rt->advanceFrames(1);
    EXPECT_NE(s.doc->mc("lamp")->currentFrame(), frameBefore);
}

}  // namespace
