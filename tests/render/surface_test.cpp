// Compositing straight into a surface: turned, scaled and faded images land
// where SDL's software renderer puts them, still art is copied pixel for
// pixel, and surfaces of other formats (or a new surface, as a window makes
// when it changes size) are still drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/render/raster.h"
#include "platform/runtime.h"
#include "tests/render/outputs.h"

using namespace zx;
using zx::testing::Backend;
using zx::testing::Output;

namespace {

const char* kShapes = R"({
  "stage": {"width": 240, "height": 160, "fps": 30, "color": "#FFFFFF"},
  "symbols": {
    "Pill": {"children": [{"art": [{"rect": [0, 0, 60, 24], "r": 8, "fill": ["#3A86FF", "#6C4AB6"],
                                     "stroke": "#2B2D42", "strokeWidth": 2}]}]},
    "Shapes": {"children": [
      {"name": "turned", "symbol": "Pill", "x": 40, "y": 20, "rotation": 30},
      {"name": "steep", "symbol": "Pill", "x": 150, "y": 10, "rotation": 100},
      {"name": "mirrored", "symbol": "Pill", "x": 90, "y": 80, "scaleX": -1},
      {"name": "stretched", "symbol": "Pill", "x": 20, "y": 110, "scaleX": 1.5, "scaleY": 1.2},
      {"name": "faded", "symbol": "Pill", "x": 160, "y": 90, "rotation": -20, "alpha": 0.5},
      {"name": "solid", "art": [{"rect": [0, 0, 30, 30], "fill": "#EF476F"}], "x": 195.4, "y": 120.6}
    ]}
  }
})";

struct Scene {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<FontBook> fonts;

    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        lib->loadJson(nlohmann::json::parse(kShapes), "shapes");
        lib->resolveExtends();
        rt = std::make_unique<Runtime>(lib);
        rt->startDocument("Shapes");
        fonts = std::make_shared<FontBook>(*lib);
    }
    DisplayObject* at(const std::string& name) { return rt->document()->getChildByName(name); }
    // The output box an object covers at `scale`, a pixel wider each side.
    SDL_Rect box(const std::string& name, double scale) {
        Rect b = at(name)->boundsIn(nullptr);
        int x0 = static_cast<int>(std::floor(b.x * scale)) - 2, y0 = static_cast<int>(std::floor(b.y * scale)) - 2;
        return {x0, y0, static_cast<int>(std::ceil((b.x + b.w) * scale)) + 2 - x0,
                static_cast<int>(std::ceil((b.y + b.h) * scale)) + 2 - y0};
    }
};

// How far a pixel is from white, summed over its channels: its ink.
int inkOf(uint32_t rgb) { return 3 * 255 - static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)); }

struct Ink {
    double total = 0, x = 0, y = 0;  // the ink's amount and its centre
};

Ink inkIn(const Output& out, const SDL_Rect& b) {
    Ink k;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            double w = inkOf(out.pixel(x, y));
            k.total += w;
            k.x += w * (x + 0.5);
            k.y += w * (y + 0.5);
        }
    if (k.total > 0) {
        k.x /= k.total;
        k.y /= k.total;
    }
    return k;
}

TEST(Surface, TurnedScaledAndFadedImagesLandWhereTheSoftwareRendererPutsThem) {
    Scene s;
    for (double scale : {1.0, 2.0}) {
        Output direct(Backend::Direct, s.rt->stage(), s.fonts, scale);
        Output sdl(Backend::SdlSoftware, s.rt->stage(), s.fonts, scale);
        ASSERT_TRUE(direct.renderer().direct());
        ASSERT_FALSE(sdl.renderer().direct());
        direct.draw(s.rt->stage());
        sdl.draw(s.rt->stage());
        for (const char* name : {"turned", "steep", "mirrored", "stretched", "faded", "solid"}) {
            SDL_Rect b = s.box(name, scale);
            Ink a = inkIn(direct, b), want = inkIn(sdl, b);
            ASSERT_GT(want.total, 0) << name;
            // The same amount of ink, centred within a pixel of where SDL
            // puts it: SDL rounds turned images to whole pixels, and its
            // scaled copies sample a little off the pixels' centres.
            EXPECT_NEAR(a.total / want.total, 1, 0.04) << name << " at scale " << scale;
            EXPECT_NEAR(a.x, want.x, 1.0) << name << " at scale " << scale;
            EXPECT_NEAR(a.y, want.y, 1.0) << name << " at scale " << scale;
        }
    }
}

// An image that turns from frame to frame is drawn roughly (at twice the
// stage's size, at the stage's own resolution) yet in the same place, and
// smoothly again, exactly as a fresh drawing, on the frame it stops.
TEST(Surface, ATurningImageIsRoughInMotionAndSmoothOnceStill) {
    for (double scale : {1.0, 2.0}) {
        Scene s;
        Output out(Backend::Direct, s.rt->stage(), s.fonts, scale);
        DisplayObject* turned = s.at("turned");
        out.draw(s.rt->stage());
        for (double angle : {34.0, 38.0, 42.0}) {
            turned->rotation = angle;
            out.draw(s.rt->stage());
        }
        Scene still;
        still.at("turned")->rotation = 42;
        Output smooth(Backend::Direct, still.rt->stage(), still.fonts, scale);
        smooth.draw(still.rt->stage());
        SDL_Rect b = s.box("turned", scale);
        Ink rough = inkIn(out, b), want = inkIn(smooth, b);
        EXPECT_NEAR(rough.total / want.total, 1, 0.04) << "at scale " << scale;
        EXPECT_NEAR(rough.x, want.x, 1.0) << "at scale " << scale;
        EXPECT_NEAR(rough.y, want.y, 1.0) << "at scale " << scale;
        int differ = 0;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) differ += out.pixel(x, y) != smooth.pixel(x, y);
        EXPECT_GT(differ, 0) << "drawn smoothly while turning, at scale " << scale;
        // Still: the next frame draws it smoothly.
        out.update(s.rt->stage());
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x)
                ASSERT_EQ(out.pixel(x, y), smooth.pixel(x, y)) << x << "," << y << " at scale " << scale;
    }
}

TEST(Surface, StillArtIsCopiedPixelForPixel) {
    Scene s;
    Output out(Backend::Direct, s.rt->stage(), s.fonts, 2);
    out.draw(s.rt->stage());
    // The pill, upright at its own density: exactly Cairo's pixels over
    // the white stage, at whole pixels; no resampling blurs it.
    DisplayObject* pill = s.at("turned");
    pill->rotation = 0;
    pill->x = 40.3;  // placed at the nearest whole output pixel
    out.draw(s.rt->stage());
    auto* shape = dynamic_cast<const DisplayObjectContainer*>(pill);
    ASSERT_NE(shape, nullptr);
    const DisplayObject& art = *shape->children().front();
    Raster r = rasterizeArt(static_cast<const Shape&>(art).graphics, 2);
    ASSERT_FALSE(r.empty());
    int left = static_cast<int>(std::lround((40.3 + r.originX) * 2)), top = static_cast<int>(std::lround((20 + r.originY) * 2));
    int wrong = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            uint32_t p = r.at(x, y), a = p >> 24, want = 0;
            for (int shift : {16, 8, 0})
                want |= (((p >> shift) & 0xFF) + (255 - a)) << shift;  // premultiplied over white
            if (out.pixel(left + x, top + y) != want) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Surface, AlphaFadesEveryKindOfImage) {
    struct Case {
        const char* name;
        double rotation;
        int x, y;  // a stage point inside it
    } cases[] = {{"solid", 0, 210, 135}, {"solid", 45, 195, 142}, {"turned", 0, 70, 32}};
    for (const auto& c : cases) {
        for (Backend backend : {Backend::Direct, Backend::SdlSoftware}) {
            Scene s;
            Output out(backend, s.rt->stage(), s.fonts);
            DisplayObject* o = s.at(c.name);
            o->rotation = c.rotation;
            out.draw(s.rt->stage());
            uint32_t full = out.pixel(c.x, c.y);
            o->alpha = 0.4;
            out.draw(s.rt->stage());
            uint32_t faded = out.pixel(c.x, c.y);
            for (int shift : {16, 8, 0}) {
                double want = 255 - 0.4 * (255 - static_cast<int>((full >> shift) & 0xFF));
                EXPECT_NEAR(static_cast<int>((faded >> shift) & 0xFF), want, 3)
                    << c.name << " turned " << c.rotation << (backend == Backend::Direct ? " direct" : " sdl");
            }
        }
    }
}

TEST(Surface, SurfacesOfOtherFormatsAreStillDrawn) {
    struct Case {
        Uint32 format;
        bool direct;
    } cases[] = {{SDL_PIXELFORMAT_XRGB8888, true},
                 {SDL_PIXELFORMAT_ARGB8888, true},
                 {SDL_PIXELFORMAT_ABGR8888, false},
                 {SDL_PIXELFORMAT_RGB565, false}};
    for (const auto& c : cases) {
        Scene s;
        Output out(Backend::Direct, 240, 160, s.fonts, c.format);
        EXPECT_EQ(out.renderer().direct(), c.direct) << SDL_GetPixelFormatName(c.format);
        out.draw(s.rt->stage());
        EXPECT_TRUE(out.renderer().problems().empty()) << SDL_GetPixelFormatName(c.format);
        uint32_t red = out.pixel(210, 135), white = out.pixel(5, 155);
        EXPECT_GE((red >> 16) & 0xFF, 0xE0u) << SDL_GetPixelFormatName(c.format);
        EXPECT_LE(red & 0xFF, 0x80u) << SDL_GetPixelFormatName(c.format);
        EXPECT_GE(white & 0xFF, 0xF0u) << SDL_GetPixelFormatName(c.format);
        // Changes are drawn where they happen.
        s.at("solid")->x -= 100;
        EXPECT_FALSE(out.update(s.rt->stage()).empty());
        EXPECT_GE(out.pixel(210, 135) & 0xFF, 0xF0u) << SDL_GetPixelFormatName(c.format);
        EXPECT_GE((out.pixel(110, 135) >> 16) & 0xFF, 0xE0u) << SDL_GetPixelFormatName(c.format);
    }
}

// A window's surface is made anew when the window changes size: the
// renderer draws the whole of each new surface, of whatever format.
TEST(Surface, ANewTargetIsDrawnWhole) {
    Scene s;
    Stage& stage = s.rt->stage();
    SDL_Surface* first = SDL_CreateRGBSurfaceWithFormat(0, 240, 160, 32, SDL_PIXELFORMAT_XRGB8888);
    Renderer r(first, s.fonts);
    EXPECT_FALSE(r.update(stage, Viewport::fit(240, 160, 240, 160), true).empty());
    EXPECT_TRUE(r.update(stage, Viewport::fit(240, 160, 240, 160), true).empty());
    for (Uint32 format : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_ARGB8888}) {
        SDL_Surface* next = SDL_CreateRGBSurfaceWithFormat(0, 480, 320, SDL_BITSPERPIXEL(format), format);
        r.setTarget(next);
        Viewport vp = Viewport::fit(240, 160, 480, 320);
        const auto& damage = r.update(stage, vp, true);
        ASSERT_EQ(damage.size(), 1u) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(damage[0].w, 480) << SDL_GetPixelFormatName(format);
        EXPECT_EQ(damage[0].h, 320) << SDL_GetPixelFormatName(format);
        EXPECT_TRUE(r.update(stage, vp, true).empty()) << SDL_GetPixelFormatName(format);
        SDL_FreeSurface(first);
        first = next;
    }
    EXPECT_TRUE(r.direct());
    r.setTarget(nullptr);
    SDL_FreeSurface(first);
    EXPECT_TRUE(r.update(stage, Viewport::fit(240, 160, 480, 320), true).empty());
}

}  // namespace
