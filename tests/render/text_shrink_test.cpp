// The text layer fits every text to its box: a text that would stand out of
// its box is set smaller down to a floor size, and past that it is cut and
// ends in an ellipsis. What is drawn stays inside the box either way.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/library.h"
#include "platform/render/fonts.h"
#include "platform/render/raster.h"

using namespace zx;

namespace {

const FontBook& fonts() {
    static const auto lib = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto l = std::make_shared<Library>();
        l->loadDirectory(std::string(ZX_CONTENT_DIR) + "/library");
        return l;
    }();
    static const FontBook book(*lib);
    return book;
}

struct FieldSetup {
    const char* text;
    double size, w, h;
    bool wrap = false;
    TextFormat::Align align = TextFormat::Align::Left;
};

void setUp(TextField& tf, const FieldSetup& s) {
    TextFormat f;
    f.font = "Title";
    f.size = s.size;
    f.bold = true;
    f.align = s.align;
    tf.setFormat(f);
    tf.fieldWidth = s.w;
    tf.fieldHeight = s.h;
    tf.wordWrap = tf.multiline = s.wrap;
    tf.setText(s.text);
}

bool inBox(const TextExtent& e, const TextField& tf) {
    return e.left >= -kFitTolerance && e.top >= -kFitTolerance && e.right <= tf.fieldWidth + kFitTolerance &&
           e.bottom <= tf.fieldHeight + kFitTolerance;
}

TEST(TextLayer, ATextShrinksToItsFloorThenEndsInAnEllipsis) {
    using A = TextFormat::Align;
    enum Outcome { AsIs, Shrunk, Cut };
    struct Case {
        const char* what;
        FieldSetup setup;
        Outcome outcome;
    };
    const Case cases[] = {
        {"fits as it is", {"PLAY", 24, 200, 36}, AsIs},
        {"a little too wide", {"SUBMIT SCORE", 24, 150, 36, false, A::Center}, Shrunk},
        {"right-aligned number", {"1820", 40, 80, 50, false, A::Right}, Shrunk},
        {"a descender below the box", {"gjpqy", 24, 200, 24}, Shrunk},
        {"far too wide", {"MAXIMILIANSCHNEIDERMAXIMILIANSCH", 22, 200, 30}, Cut},
        {"wrapped, one line too many", {"Tap two numbers that add up to the card", 18, 200, 44, true}, Shrunk},
        {"wrapped, far too long",
         {"Tap two numbers that add up to the number on the card, then do it again", 18, 120, 30, true},
         Cut},
        {"two lines of their own", {"PEEK AT ALL\nTHE GAMES AND MORE", 20, 120, 60, false, A::Center}, Cut},
    };
    for (const auto& c : cases) {
        TextField tf;
        setUp(tf, c.setup);
        TextExtent e = measureText(tf, fonts());
        ASSERT_FALSE(e.empty) << c.what;
        EXPECT_TRUE(inBox(e, tf)) << c.what << ": ink " << e.left << ".." << e.right << " x " << e.top << ".."
                                  << e.bottom << " in " << tf.fieldWidth << " x " << tf.fieldHeight;
        EXPECT_EQ(e.shrunk, c.outcome != AsIs) << c.what;
        EXPECT_EQ(e.ellipsized, c.outcome == Cut) << c.what;
        double floor = fitFloorSize(c.setup.size);
        if (c.outcome == AsIs) {
            EXPECT_EQ(e.size, c.setup.size) << c.what;
        } else if (c.outcome == Shrunk) {
            EXPECT_GT(e.size, floor) << c.what;
        } else {
            EXPECT_EQ(e.size, floor) << c.what;
        }
    }
}

TEST(TextLayer, TheFloorIsAShareOfTheSizeButNotTiny) {
    EXPECT_DOUBLE_EQ(fitFloorSize(40), 24);
    EXPECT_DOUBLE_EQ(fitFloorSize(14), kFitFloorSize);
    EXPECT_DOUBLE_EQ(fitFloorSize(8), 8);  // a small text is never made bigger
}

// Typed text keeps its size: the caret stands at its end and the box scrolls.
TEST(TextLayer, InputFieldsAreNotFitted) {
    TextField tf;
    setUp(tf, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 30, 120, 40});
    tf.input = true;
    TextExtent e = measureText(tf, fonts());
    EXPECT_FALSE(e.shrunk);
    EXPECT_FALSE(e.ellipsized);
    EXPECT_EQ(e.size, 30);
}

// What is drawn is what was measured: a cut text leaves the box's right
// columns unpainted, as far as the measured ink says.
TEST(TextLayer, TheRasterDrawsTheFittedText) {
    TextField tf;
    setUp(tf, {"MAXIMILIANSCHNEIDERMAXIMILIANSCH", 22, 200, 30});
    tf.setTextColor(0x000000);
    TextExtent e = measureText(tf, fonts());
    ASSERT_TRUE(e.ellipsized);
    Raster r = rasterizeText(tf, 1, fonts());
    ASSERT_FALSE(r.empty());
    int rightmost = -1;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if ((r.at(x, y) >> 24) > 40) rightmost = std::max(rightmost, x);
    double inkRight = rightmost + r.originX;  // one unit a pixel at scale 1
    EXPECT_LE(inkRight, e.right + 1);
    EXPECT_GE(inkRight, e.right - 2);
}

}  // namespace
