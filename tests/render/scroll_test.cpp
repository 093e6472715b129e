// Lists longer than their window: the content is drawn only within it, a
// drag or the wheel scrolls it through the runtime's real input path, it
// stops at its ends, a short press still reaches the row under it, and only
// the window is drawn again when it scrolls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/render/fonts.h"
#include "platform/runtime.h"
#include "platform/scroll.h"
#include "tests/render/outputs.h"

using namespace zx;
using zx::testing::Backend;
using zx::testing::Output;

namespace {

// A window of 100 x 60 at (50, 30) onto twelve rows of 20, each its own
// colour; a button beside it.
std::string content() {
    auto colour = [](int i) {
        char c[8];
        std::snprintf(c, sizeof c, "#%02X%02X%02X", 20 * i, 255 - 20 * i, 100);
        return std::string(c);
    };
    nlohmann::json lib = {
        {"stage", {{"width", 200}, {"height", 120}, {"fps", 30}, {"color", "#FFFFFF"}}},
        {"symbols", nlohmann::json::object()}};
    nlohmann::json listChildren = nlohmann::json::array();
    for (int i = 0; i < 12; ++i) {
        std::string sym = "Row" + std::to_string(i);
        lib["symbols"][sym] = {{"children", {{{"art", {{{"rect", {0, 0, 100, 20}}, {"fill", colour(i)}}}}}}}};
        listChildren.push_back({{"name", "r" + std::to_string(i)}, {"symbol", sym}, {"y", 20 * i}});
    }
    lib["symbols"]["List"] = {{"children", listChildren}};
    lib["symbols"]["Button"] = {{"children", {{{"art", {{{"rect", {0, 0, 30, 30}}, {"fill", "#000000"}}}}}}}};
    lib["symbols"]["Doc"] = {{"children",
                              {{{"name", "list"}, {"symbol", "List"}, {"x", 50}, {"y", 30}, {"scroll", {100, 60}}},
                               {{"name", "button"}, {"symbol", "Button"}, {"x", 160}, {"y", 30}}}}};
    return lib.dump();
}

uint32_t rowColour(int i) { return (uint32_t(20 * i) << 16) | (uint32_t(255 - 20 * i) << 8) | 100; }

struct World {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    std::shared_ptr<FontBook> fonts;
    MovieClip* doc = nullptr;
    std::vector<std::string> pressed;

    World() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        lib->loadJson(nlohmann::json::parse(content()), "scroll");
        lib->resolveExtends();
        rt = std::make_unique<Runtime>(lib);
        doc = rt->startDocument("Doc");
        fonts = std::make_shared<FontBook>(*lib);
        for (int i = 0; i < 12; ++i) {
            std::string name = "r" + std::to_string(i);
            list()->mc(name)->addEventListener(MouseEvent::MOUSE_DOWN, name, [this, name](Event&) { pressed.push_back(name); },
                                               list()->mc(name));
        }
        doc->mc("button")->addEventListener(MouseEvent::MOUSE_DOWN, "b", [this](Event&) { pressed.push_back("button"); },
                                            doc->mc("button"));
    }
    MovieClip* list() { return doc->mc("list"); }
    double offset() { return list()->scrollRect->y; }
    void drag(double x, double y0, double y1, int steps = 6) {
        rt->pointerMove(x, y0);
        rt->pointerDown(x, y0);
        for (int i = 1; i <= steps; ++i) {
            rt->advanceFrames(1);
            rt->pointerMove(x, y0 + (y1 - y0) * i / steps);
        }
        rt->pointerUp(x, y1);
    }
    void tap(double x, double y) {
        rt->pointerDown(x, y);
        rt->pointerUp(x, y);
    }
};

class ScrollBoth : public ::testing::TestWithParam<Backend> {};
INSTANTIATE_TEST_SUITE_P(Backends, ScrollBoth, ::testing::Values(Backend::Direct, Backend::SdlSoftware),
                         zx::testing::backendName);

}  // namespace

TEST(Scroll, ARangeOnlyWhereTheContentIsTallerThanItsWindow) {
    World w;
    EXPECT_DOUBLE_EQ(scrollRange(*w.list()), 12 * 20 - 60);
    EXPECT_DOUBLE_EQ(w.list()->width(), 100);  // the window, not the content
    EXPECT_DOUBLE_EQ(w.list()->height(), 60);
    w.rt->dispatchTopLevel([&] {
        for (int i = 3; i < 12; ++i) w.list()->removeChild(w.list()->getChildByName("r" + std::to_string(i)));
    }, "test");
    EXPECT_DOUBLE_EQ(scrollRange(*w.list()), 0);
    EXPECT_TRUE(w.list()->overlay->graphics.empty());  // no mark when it all fits
}

TEST(Scroll, ADragScrollsAndAShortPressIsStillAPress) {
    World w;
    // Within the slop: a press, delivered on release to the row it began on.
    w.rt->pointerDown(100, 35);
    w.rt->pointerMove(100, 40);
    EXPECT_TRUE(w.pressed.empty());
    w.rt->pointerUp(100, 40);
    EXPECT_EQ(w.pressed, std::vector<std::string>{"r0"});
    EXPECT_DOUBLE_EQ(w.offset(), 0);
    // Beyond it: the list follows the pointer and no row is pressed.
    w.pressed.clear();
    w.drag(100, 80, 40);
    EXPECT_TRUE(w.pressed.empty());
    EXPECT_DOUBLE_EQ(w.offset(), 40);
    // Rows scrolled out of the window take no press; those in it do.
    w.tap(100, 35);
    EXPECT_EQ(w.pressed, std::vector<std::string>{"r2"});
    // It stops at its ends.
    w.drag(100, 85, 32);
    w.drag(100, 85, 32);
    w.drag(100, 85, 32);
    w.drag(100, 85, 32);
    EXPECT_DOUBLE_EQ(w.offset(), 180);
    w.drag(100, 32, 85);
    w.drag(100, 32, 85);
    w.drag(100, 32, 85);
    w.drag(100, 32, 85);
    EXPECT_DOUBLE_EQ(w.offset(), 0);
    // Outside the window presses are as ever, at once.
    w.pressed.clear();
    w.rt->pointerDown(170, 40);
    EXPECT_EQ(w.pressed, std::vector<std::string>{"button"});
    w.rt->pointerUp(170, 40);
    // Something over the list takes its presses and leaves it still.
    auto cover = std::make_shared<Sprite>();
    cover->graphics.beginFill(0x000000);
    cover->graphics.drawRect(0, 0, 200, 120);
    cover->graphics.endFill();
    w.rt->dispatchTopLevel([&] { w.doc->addChild(cover); }, "test");
    w.drag(100, 80, 40);
    w.rt->wheel(100, 60, 1);
    EXPECT_DOUBLE_EQ(w.offset(), 0);
    w.rt->dispatchTopLevel([&] { w.doc->removeChild(cover.get()); }, "test");
    // A press below the window reaches nothing of the list.
    w.pressed.clear();
    w.tap(100, 100);
    EXPECT_TRUE(w.pressed.empty());
}

TEST(Scroll, TheWheelScrollsTheListUnderThePointerToItsEnds) {
    World w;
    w.rt->wheel(170, 40, 1);  // not over the list
    EXPECT_DOUBLE_EQ(w.offset(), 0);
    w.rt->wheel(100, 40, 1);
    EXPECT_DOUBLE_EQ(w.offset(), kWheelStep);
    w.rt->wheel(100, 40, 100);
    EXPECT_DOUBLE_EQ(w.offset(), 180);
    w.rt->wheel(100, 40, -0.5);
    EXPECT_DOUBLE_EQ(w.offset(), 180 - kWheelStep / 2);
    w.rt->wheel(100, 40, -100);
    EXPECT_DOUBLE_EQ(w.offset(), 0);
}

TEST_P(ScrollBoth, NothingIsDrawnOutsideTheWindowAndScrollingDrawsOnlyIt) {
    World w;
    Output out(GetParam(), w.rt->stage(), w.fonts);
    out.draw(w.rt->stage());
    // Inside: the first rows; the mark at the right edge; below: the stage.
    EXPECT_EQ(out.pixel(60, 35), rowColour(0));
    EXPECT_EQ(out.pixel(60, 85), rowColour(2));
    for (int y : {91, 100, 119})
        for (int x : {50, 100, 149}) EXPECT_EQ(out.pixel(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_NE(out.pixel(50 + 100 - 5, 32), rowColour(0));  // the mark

    w.rt->wheel(100, 40, 100);
    const auto& damage = out.update(w.rt->stage());
    ASSERT_FALSE(damage.empty());
    for (const SDL_Rect& r : damage) {
        EXPECT_GE(r.x, 50);
        EXPECT_GE(r.y, 30);
        EXPECT_LE(r.x + r.w, 150);
        EXPECT_LE(r.y + r.h, 90);
    }
    // The last row at the window's bottom, nothing below it.
    EXPECT_EQ(out.pixel(60, 85), rowColour(11));
    EXPECT_EQ(out.pixel(60, 35), rowColour(9));
    for (int y : {91, 100, 119}) EXPECT_EQ(out.pixel(60, y), 0xFFFFFFu) << y;
    // Drawn whole, the same picture.
    Output again(GetParam(), w.rt->stage(), w.fonts);
    again.draw(w.rt->stage());
    for (int y = 0; y < 120; y += 3)
        for (int x = 0; x < 200; x += 3) ASSERT_EQ(out.pixel(x, y), again.pixel(x, y)) << x << "," << y;
}
