// The renderer through its headless paths: a small library composited into
// a surface in memory (by pixman, and where it matters by SDL's software
// renderer too), read back pixel by pixel.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/render/offscreen.h"
#include "platform/runtime.h"
#include "tests/render/outputs.h"

using namespace zx;
using zx::testing::Backend;
using zx::testing::Output;

namespace {

// Loaded into every Scene before its content, so the "Title" and "Main" aliases used by the text
// fields resolve to the two families listed.
const char* kFonts = R"({
  "fonts": [
    {"family": "Quicksand", "files": ["/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"]},
    {"family": "Andika", "files": ["/usr/share/fonts/truetype/andika/Andika-Regular.ttf"]}
  ],
  "fontAliases": {"Title": "Quicksand", "Main": "Andika"}
})";

// Each child places something at known stage points that kProbes samples. Examples: a rect and a
// gradient, butt and round strokes, half-alpha shapes, a bar rotated 90 degrees, a hidden shape
// and a bar mirrored by scaleX -1.
const char* kScene = R"({
  "stage": {"width": 240, "height": 160, "fps": 30, "color": "#FFFFFF"},
  "symbols": {
    "Bar": {"children": [{"art": [{"rect": [0, 0, 60, 10], "fill": "#0000FF"}]}]},
    "Faded": {"children": [{"art": [{"rect": [0, 0, 40, 40], "fill": "#000000"}], "alpha": 0.5}]},
    "Scene": {"children": [
      {"name": "red", "art": [{"rect": [10, 10, 40, 30], "fill": "#FF0000"}]},
      {"name": "gradient", "art": [{"rect": [60, 10, 20, 100], "fill": ["#0000FF", "#00FF00"]}]},
      {"art": [{"line": [100, 30, 160, 30], "stroke": "#000000", "strokeWidth": 6, "caps": "none"}]},
      {"art": [{"line": [100, 50, 160, 50], "stroke": "#000000", "strokeWidth": 10, "caps": "round"}]},
      {"art": [{"rect": [180, 10, 40, 30], "fill": "#000000"}], "alpha": 0.5},
      {"symbol": "Bar", "name": "bar", "x": 30, "y": 60, "rotation": 90},
      {"art": [{"rect": [100, 100, 40, 40], "fill": "#FF00FF"}], "visible": false},
      {"symbol": "Faded", "x": 180, "y": 100, "alpha": 0.5},
      {"symbol": "Bar", "name": "mirrored", "x": 230, "y": 145, "scaleX": -1}
    ]}
  }
})";

// Two fields hold the divide and times signs; "field" is an empty input field and "free" is an
// empty field at y 155 that the wrap test reshapes.
const char* kTexts = R"({
  "stage": {"width": 240, "height": 200, "fps": 30, "color": "#FFFFFF"},
  "symbols": {
    "Texts": {"children": [
      {"name": "a", "text": "7 ÷ 7 = 1", "x": 10, "y": 10, "width": 220, "height": 40, "size": 24},
      {"name": "b", "text": "3 × 4", "x": 10, "y": 60, "width": 220, "height": 40, "size": 24, "font": "Title",
       "bold": true},
      {"name": "field", "text": "", "x": 10, "y": 110, "width": 220, "height": 40, "size": 24, "input": true},
      {"name": "free", "text": "", "x": 10, "y": 155, "width": 220, "height": 40, "size": 30}
    ]}
  }
})";

// Formats a colour as #RRGGBB for failure messages.
std::string hex(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", c);
    return buf;
}

int channelOf(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Whether two colours differ by at most `tol` in every channel.
::testing::AssertionResult near(uint32_t got, uint32_t want, int tol) {
    // Checks red, green and blue in turn. For example, got #7E8080 against want #808080 with tol 2
    // differs by 2 in red and passes.
    for (int shift : {16, 8, 0})
        if (std::abs(channelOf(got, shift) - channelOf(want, shift)) > tol)
            return ::testing::AssertionFailure() << "got " << hex(got) << ", want " << hex(want);
    return ::testing::AssertionSuccess();
}

struct Scene {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<FontBook> fonts;

    // Fonts and content are loaded into one library before resolveExtends and before the runtime
    // is built from it; then the given symbol is started as the document.
    explicit Scene(const char* content, const char* symbol) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        lib->loadJson(nlohmann::json::parse(kFonts), "fonts");
        lib->loadJson(nlohmann::json::parse(content), "scene");
        lib->resolveExtends();
        rt = std::make_unique<Runtime>(lib);
        rt->startDocument(symbol);
        fonts = std::make_shared<FontBook>(*lib);
    }
    DisplayObject* at(const std::string& name) { return rt->document()->getChildByName(name); }
    // Null when the named child is missing or is not a text field.
    TextField* field(const std::string& name) { return dynamic_cast<TextField*>(at(name)); }
};

// Pixels of the box (x, y, w, h) that are not the background.
template <class Out>
int inkIn(const Out& out, int x, int y, int w, int h, uint32_t bg = 0xFFFFFF) {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (!near(out.pixel(i, j), bg, 40)) ++n;
    return n;
}

// Leftmost and rightmost inked columns of a box, or -1 when it has none.
template <class Out>
std::pair<int, int> inkColumns(const Out& out, int x, int y, int w, int h) {
    int lo = -1, hi = -1;
    for (int i = x; i < x + w; ++i)
        if (inkIn(out, i, y, 1, h) > 0) {
            if (lo < 0) lo = i;
            hi = i;
        }
    return {lo, hi};
}

struct Probe {
    const char* what;
    int x, y;
    uint32_t color;
    int tolerance;
};

// Probe points are stage coordinates and are scaled by the test. For "alpha multiplied down the
// tree", black at 0.5 inside a clip at 0.5 gives a quarter cover: 255 x 0.75 = 191, which is near
// #C0C0C0. The mirrored bar at x 230 with scaleX -1 covers x 170..230.
const Probe kProbes[] = {
    {"filled rect", 30, 25, 0xFF0000, 0},
    {"gradient top", 70, 11, 0x0000FF, 8},
    {"gradient middle", 70, 60, 0x008080, 8},
    {"gradient bottom", 70, 108, 0x00FF00, 8},
    {"stroke centre", 130, 30, 0x000000, 0},
    {"stroke edge", 130, 32, 0x000000, 0},
    {"beside the stroke", 130, 36, 0xFFFFFF, 0},
    {"past a butt cap", 97, 30, 0xFFFFFF, 0},
    {"inside a round cap", 97, 50, 0x000000, 10},
    {"alpha 0.5", 200, 25, 0x808080, 2},
    {"alpha multiplied down the tree", 200, 120, 0xC0C0C0, 2},
    {"rotated child", 25, 90, 0x0000FF, 0},
    {"where the child would be unrotated", 85, 65, 0xFFFFFF, 0},
    {"hidden child", 120, 120, 0xFFFFFF, 0},
    {"mirrored child", 200, 150, 0x0000FF, 0},
    {"right of the mirrored child", 235, 150, 0xFFFFFF, 0},
    {"stage colour", 5, 150, 0xFFFFFF, 0},
};

// The checks that hold for either way of compositing without a GPU.
class RenderBoth : public ::testing::TestWithParam<Backend> {};
INSTANTIATE_TEST_SUITE_P(Backends, RenderBoth, ::testing::Values(Backend::Direct, Backend::SdlSoftware),
                         zx::testing::backendName);

TEST_P(RenderBoth, PixelsAtKnownPointsAtEachScale) {
    Scene s(kScene, "Scene");
    for (double scale : {1.0, 2.0}) {
        Output out(GetParam(), s.rt->stage(), s.fonts, scale);
        out.draw(s.rt->stage());
        EXPECT_EQ(out.surface()->w, static_cast<int>(240 * scale));
        for (const auto& p : kProbes) {
            // Probe points are multiplied by the scale and truncated, so at scale 2 (30, 25) is
            // read at (60, 50).
            int px = static_cast<int>(p.x * scale), py = static_cast<int>(p.y * scale);
            EXPECT_TRUE(near(out.pixel(px, py), p.color, p.tolerance)) << p.what << " at scale " << scale;
        }
    }
    // Drawing at both scales must leave no runtime errors.
    EXPECT_TRUE(s.rt->errors().empty());
}

TEST_P(RenderBoth, StageColourAndLetterbox) {
    Scene s(kScene, "Scene");
    s.rt->stage().color = 0x123456;
    // A wide output: the stage keeps its aspect and is centred.
    Output out(GetParam(), 480, 160, s.fonts);
    out.renderer().letterboxColor = 0x000000;
    Viewport vp = out.fit(s.rt->stage());
    // A 240 x 160 stage in a 480 x 160 output fits at scale 1, with offsetX (480 - 240) / 2 = 120.
    EXPECT_EQ(vp.scale, 1);
    EXPECT_EQ(vp.offsetX, 120);
    out.draw(s.rt->stage(), vp);
    // x 60 lies in the left bar. x 125 is stage x 5, which is bare stage colour.
    EXPECT_EQ(out.pixel(60, 150), 0x000000u);
    EXPECT_EQ(out.pixel(125, 150), 0x123456u);
    // Stage point (30, 25) inside the red rect plus the offset of 120 gives output x 150.
    EXPECT_EQ(out.pixel(150, 25), 0xFF0000u);  // the red rect, moved right by the letterbox
}

// In the last case the scale is min(1000/480, 2000/800) = 1000/480, giving a height of 1666.67.
// The offset (2000 - 1666.67) / 2 = 166.67 is expected as the whole pixel 167.
TEST(Render, ViewportFitsAndMapsBack) {
    struct Case {
        int w, h;
        double scale, offX, offY;
    } cases[] = {
        {480, 800, 1, 0, 0},
        {960, 800, 1, 240, 0},
        {960, 1600, 2, 0, 0},
        {1000, 2000, 1000.0 / 480, 0, 167},
    };
    for (const auto& c : cases) {
        Viewport v = Viewport::fit(480, 800, c.w, c.h);
        EXPECT_DOUBLE_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(v.offsetX, c.offX) << c.w << "x" << c.h;
        EXPECT_EQ(v.offsetY, c.offY) << c.w << "x" << c.h;
        double sx, sy;
        // The output point of the stage's centre (240, 400) must map back to that stage point in
        // each case.
        v.toStage(v.offsetX + 240 * v.scale, v.offsetY + 400 * v.scale, sx, sy);
        EXPECT_NEAR(sx, 240, 1e-9);
        EXPECT_NEAR(sy, 400, 1e-9);
    }
}

TEST_P(RenderBoth, NothingChangedRasterizesNothing) {
    Scene s(kScene, "Scene");
    Output out(GetParam(), s.rt->stage(), s.fonts);
    out.draw(s.rt->stage());
    // The first draw rasterizes every shape, so the count must be above zero.
    uint64_t first = out.renderer().rasterizations();
    EXPECT_GT(first, 0u);
    s.rt->advanceFrames(3);
    // Advancing frames of an unchanged scene must reuse every raster.
    out.draw(s.rt->stage());
    EXPECT_EQ(out.renderer().rasterizations(), first);
    // Moving and fading change no raster either.
    s.at("red")->x += 7;
    s.at("red")->alpha = 0.3;
    s.at("bar")->rotation = 45;
    out.draw(s.rt->stage());
    EXPECT_EQ(out.renderer().rasterizations(), first);
    // Red at alpha 0.3 over white keeps red at 255. Green and blue become 255 x 0.7 = 178.5, near
    // #FFB3B3. The point is moved 7 along with the rect.
    EXPECT_TRUE(near(out.pixel(30 + 7, 25), 0xFFB3B3, 2));
}

TEST_P(RenderBoth, TurningFollowsTheRotationWithoutRasterizing) {
    Scene s(kScene, "Scene");
    Output out(GetParam(), s.rt->stage(), s.fonts, 2);
    out.draw(s.rt->stage());
    uint64_t before = out.renderer().rasterizations();
    DisplayObject* bar = s.at("bar");  // 60 x 10 at (30, 60)
    struct Case {
        double rotation;
        int x, y;  // a stage point on the bar
    } cases[] = {{0, 45, 65}, {45, 47, 84}, {90, 25, 90}, {-30, 55, 50}, {180, 15, 55}};
    for (const auto& c : cases) {
        bar->rotation = c.rotation;
        out.draw(s.rt->stage());
        // The output is at scale 2, so the stage point is doubled.
        EXPECT_TRUE(near(out.pixel(2 * c.x, 2 * c.y), 0x0000FF, 8)) << "rotation " << c.rotation;
    }
    EXPECT_EQ(out.renderer().rasterizations(), before);
}

TEST(Render, NewArtRasterizesOnlyThatShape) {
    Scene s(kScene, "Scene");
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    out.draw(s.rt->stage());
    uint64_t before = out.renderer().rasterizations();
    auto* red = dynamic_cast<Shape*>(s.at("red"));
    ASSERT_NE(red, nullptr);
    red->graphics.lineStyle(4, 0x00FF00);
    red->graphics.moveTo(10, 80);
    red->graphics.lineTo(50, 80);
    out.draw(s.rt->stage());
    // Only the red shape's art changed, so exactly one new raster is made.
    EXPECT_EQ(out.renderer().rasterizations(), before + 1);
    EXPECT_TRUE(near(out.pixel(30, 80), 0x00FF00, 0));
}

TEST(Render, ScaleChangesRasterizeAFewTimesNotEveryFrame) {
    Scene s(kScene, "Scene");
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    DisplayObject* red = s.at("red");
    out.draw(s.rt->stage());
    uint64_t before = out.renderer().rasterizations();
    // A tween of scale from 1 to 3 over 30 frames.
    for (int i = 1; i <= 30; ++i) {
        // At i = 15 the scale is 1 + 2 x 15 / 30 = 2.
        red->scaleX = red->scaleY = 1 + 2.0 * i / 30;
        out.draw(s.rt->stage());
    }
    uint64_t during = out.renderer().rasterizations() - before;
    // The 30 scale steps may make between 4 and 8 rasters, not one per frame.
    EXPECT_GE(during, 4u);
    EXPECT_LE(during, 8u);
    // At rest it is drawn once more, at exactly its density, then kept.
    out.draw(s.rt->stage());
    out.draw(s.rt->stage());
    out.draw(s.rt->stage());
    // Once the scale stops, at most one more raster is made at the final scale.
    EXPECT_LE(out.renderer().rasterizations() - before, during + 1);
    uint64_t settled = out.renderer().rasterizations();
    out.draw(s.rt->stage());
    // After that the shape is kept as it is.
    EXPECT_EQ(out.renderer().rasterizations(), settled);
}

TEST(Render, TextChangeRasterizesOnlyThatField) {
    Scene s(kTexts, "Texts");
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    out.draw(s.rt->stage());
    uint64_t before = out.renderer().rasterizations();
    s.field("a")->setText("8 ÷ 2 = 4");
    out.draw(s.rt->stage());
    // Changing the text of field "a" rasterizes only that field.
    EXPECT_EQ(out.renderer().rasterizations(), before + 1);
    s.field("b")->setTextColor(0xFF0000);
    out.draw(s.rt->stage());
    EXPECT_EQ(out.renderer().rasterizations(), before + 2);
    // Drawing again with no change makes no raster.
    out.draw(s.rt->stage());
    EXPECT_EQ(out.renderer().rasterizations(), before + 2);
}

TEST(Render, TextMakesInkIncludingDivideAndTimes) {
    Scene s(kTexts, "Texts");
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    // The divide and times signs are checked alone and inside an expression, in both the Main and
    // Title fonts.
    for (const char* t : {"÷", "×", "7 ÷ 7 = 1"}) {
        s.field("a")->setText(t);
        s.field("b")->setText(t);
        out.draw(s.rt->stage());
        EXPECT_GT(inkIn(out, 10, 10, 220, 40), 20) << t << " in the reading font";
        EXPECT_GT(inkIn(out, 10, 60, 220, 40), 20) << t << " in the title font";
    }
    // No font problem may be recorded while these signs are drawn.
    EXPECT_TRUE(s.fonts->problems().empty());
}

TEST(Render, TextAlignsInItsBox) {
    Scene s(kTexts, "Texts");
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    TextField* f = s.field("a");
    f->setText("88");
    struct Case {
        TextFormat::Align align;
        const char* what;
    } cases[] = {{TextFormat::Align::Left, "left"}, {TextFormat::Align::Center, "center"},
                 {TextFormat::Align::Right, "right"}};
    for (const auto& c : cases) {
        TextFormat fmt = f->format();
        fmt.align = c.align;
        f->setFormat(fmt);
        out.draw(s.rt->stage());
        auto [lo, hi] = inkColumns(out, 10, 10, 220, 40);
        ASSERT_GE(lo, 0) << c.what;
        switch (c.align) {
            // Each edge check allows up to 6 pixels of margin inside the box at x 10..230. Centred
            // text must have its ink centre within 3 pixels of x 120.
            case TextFormat::Align::Left: EXPECT_LE(lo, 10 + 6) << c.what; break;
            case TextFormat::Align::Right: EXPECT_GE(hi, 10 + 220 - 6) << c.what; break;
            case TextFormat::Align::Center: EXPECT_NEAR((lo + hi) / 2.0, 10 + 110, 3) << c.what; break;
        }
    }
}

TEST(Render, WordWrapBreaksLinesAndTheBoxClips) {
    Scene s(kTexts, "Texts");
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    // Emptying the other fields leaves only the free field's ink to measure.
    s.field("a")->setText("");
    s.field("b")->setText("");
    TextField* f = s.field("free");
    f->fieldWidth = 100;
    f->fieldHeight = 200;
    f->setText("one two three four");
    out.draw(s.rt->stage());
    // Unwrapped: one line, cut at the box's right edge.
    EXPECT_EQ(inkIn(out, 111, 155, 120, 45), 0);
    EXPECT_GT(inkIn(out, 10, 155, 100, 40), 0);
    f->wordWrap = true;
    f->fieldHeight = 45;
    // Moved to the top so the test can see a second line below: at y 155 only 45 rows of the
    // 200-high stage remain.
    f->y = 0;
    out.draw(s.rt->stage());
    // Wrapped into a box of one line's height: the lines below are cut off,
    // and nothing reaches past the right edge.
    EXPECT_GT(inkIn(out, 10, 0, 100, 45), 0);
    EXPECT_EQ(inkIn(out, 111, 0, 120, 45), 0);
    f->fieldHeight = 200;
    out.draw(s.rt->stage());
    // The second wrapped line falls below the first line's 45 rows once the box is 200 high.
    EXPECT_GT(inkIn(out, 10, 50, 100, 60), 0);  // a second line shows
}

TEST_P(RenderBoth, BackgroundAndBorderOfAField) {
    Scene s(kTexts, "Texts");
    Output out(GetParam(), s.rt->stage(), s.fonts);
    TextField* f = s.field("field");
    f->hasBackground = true;
    f->background = 0xFFFF00;
    f->hasBorder = true;
    f->border = 0x0000FF;
    out.draw(s.rt->stage());
    // Inside the field's box, which starts at (10, 110), the fill is the background colour.
    EXPECT_TRUE(near(out.pixel(100, 130), 0xFFFF00, 0));
    EXPECT_TRUE(near(out.pixel(100, 110), 0x0000FF, 0));
    // Pixels on the box's top edge (y 110) and left edge (x 10) show the border colour.
    EXPECT_TRUE(near(out.pixel(10, 130), 0x0000FF, 0));
}

TEST_P(RenderBoth, FocusedInputFieldShowsACaret) {
    Scene s(kTexts, "Texts");
    Output out(GetParam(), s.rt->stage(), s.fonts);
    out.draw(s.rt->stage());
    // The input field is empty and unfocused, so its box has no ink.
    EXPECT_EQ(inkIn(out, 10, 110, 220, 40), 0);
    s.rt->stage().focus = s.field("field");
    out.draw(s.rt->stage());
    auto [lo, hi] = inkColumns(out, 10, 110, 220, 40);
    // With focus and no text, the only ink is the caret, within 6 pixels of the box's left edge.
    EXPECT_GE(lo, 10);
    EXPECT_LE(hi, 16);
    // The caret follows typed text.
    s.field("field")->typeText("42");
    out.draw(s.rt->stage());
    auto [lo2, hi2] = inkColumns(out, 10, 110, 220, 40);
    // After typing, the rightmost ink moves more than 10 pixels to the right.
    EXPECT_GT(hi2, hi + 10);
    // Without focus the text stays and the caret goes.
    s.rt->stage().focus = nullptr;
    out.draw(s.rt->stage());
    auto [lo3, hi3] = inkColumns(out, 10, 110, 220, 40);
    // Unfocused, the text starts at the same column but ends sooner, because the caret is gone.
    EXPECT_EQ(lo3, lo2);
    EXPECT_LT(hi3, hi2);
}

TEST(Render, RemovedObjectsGiveBackTheirImages) {
    Scene s(kScene, "Scene");
    OffscreenRenderer out(s.rt->stage(), s.fonts);
    out.draw(s.rt->stage());
    size_t before = out.renderer().textures();
    s.rt->dispatchTopLevel([&] { s.rt->document()->removeChild(s.at("red")); }, "test");
    // The texture goes back as soon as the object is removed through dispatchTopLevel, without
    // another draw.
    EXPECT_EQ(out.renderer().textures(), before - 1);
}

TEST(Render, EitherMayGoFirstRendererOrDisplayList) {
    {
        Scene s(kScene, "Scene");
        auto out = std::make_unique<OffscreenRenderer>(s.rt->stage(), s.fonts);
        out->draw(s.rt->stage());
        out.reset();  // the objects outlive the renderer
        OffscreenRenderer again(s.rt->stage(), s.fonts);
        again.draw(s.rt->stage());  // a new renderer draws everything anew
        EXPECT_TRUE(near(again.pixel(30, 25), 0xFF0000, 0));
    }
    {
        auto s = std::make_unique<Scene>(kScene, "Scene");
        OffscreenRenderer out(s->rt->stage(), s->fonts);
        out.draw(s->rt->stage());
        s.reset();  // the renderer outlives the objects
        // Destroying the objects releases their textures even though the renderer is still alive.
        EXPECT_EQ(out.renderer().textures(), 0u);
    }
}

// Fonts go while Pango's font thread still has matches queued for them:
// the map goes with the fonts, on their thread. Taken apart while that
// thread let go of the map's patterns, the map's tables were changed from
// two threads at once and the heap was corrupted (a crash now and then on a
// busy machine, a double free under AddressSanitizer); left to that thread,
// the map would go at some later time, somewhere else.
TEST(Render, FontsGoWithTheirFontMapOnTheirThread) {
    auto lib = std::make_shared<Library>();
    lib->loadJson(nlohmann::json::parse(kFonts), "fonts");
    struct Gone {
        std::atomic<bool> gone{false};
        std::thread::id where;
    };
    // Static: a map that outlives its round still finds its record.
    static Gone maps[20];
    for (int round = 0; round < 20; ++round) {
        Gone& map = maps[round];
        {
            FontBook fonts(*lib);
            ASSERT_EQ(fonts.loadedFiles(), 2);
            // The weak-ref callback runs when the font map is finalized; it records the thread it
            // ran on and marks the map gone.
            g_object_weak_ref(
                G_OBJECT(pango_context_get_font_map(fonts.context())),
                [](gpointer data, GObject*) {
                    auto* g = static_cast<Gone*>(data);
                    g->where = std::this_thread::get_id();
                    g->gone = true;
                },
                &map);
            // Each size is a match and a sort queued for the font thread.
            PangoFontDescription* desc = pango_font_description_from_string(fonts.family("Main").c_str());
            // Loading 250 sizes queues that many matches for the font thread before the font book
            // goes.
            for (int size = 1; size <= 250; ++size) {
                pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
                PangoFontset* set = pango_context_load_fontset(fonts.context(), desc, nullptr);
                ASSERT_NE(set, nullptr);
                g_object_unref(set);
            }
            pango_font_description_free(desc);
        }
        // The map must already be finalized when the FontBook's scope ends, not at some later
        // time.
        ASSERT_TRUE(map.gone) << "round " << round;
        // The finalizing must happen on the thread that owned the fonts.
        EXPECT_EQ(map.where, std::this_thread::get_id()) << "round " << round;
    }
}

TEST(Render, SavesPng) {
    Scene s(kScene, "Scene");
    // At scale 0.5 the 240 x 160 stage is saved as a 120 x 80 image.
    OffscreenRenderer out(s.rt->stage(), s.fonts, 0.5);
    out.draw(s.rt->stage());
    // Its own name: another copy of the suite (the sanitizer build, another
    // checkout) may be saving at the same time.
    std::string path = ::testing::TempDir() + "render-test-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(out.savePng(path)) << out.error();
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 120);
    EXPECT_EQ(back->h, 80);
    SDL_FreeSurface(back);
    std::remove(path.c_str());
    // A directory that does not exist makes saving fail; the error names the failed write.
    EXPECT_FALSE(out.savePng("/nonexistent-dir/x.png"));
    EXPECT_NE(out.error().find("cannot write"), std::string::npos);
}

TEST(Raster, HugeArtIsDrawnAtALowerResolution) {
    Graphics g;
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, 20000, 100);
    // 20000 wide at density 2 would be 40000 pixels across. The raster has to stay within
    // kMaxRasterSide, so its scale drops below 2.
    Raster r = rasterizeArt(g, 2);
    EXPECT_LE(r.width, kMaxRasterSide);
    EXPECT_LT(r.scale, 2);
    EXPECT_FALSE(r.empty());
    // Art with nothing drawn yields an empty raster.
    EXPECT_TRUE(rasterizeArt(Graphics(), 1).empty());
}

}  // namespace
