// Pictures that ship with the content: PNG files named by art, read with the
// library (or, on demand, only while something shows them), stretched over
// their shape when drawn; and the files refused.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/library.h"
#include "platform/picture.h"
#include "platform/render/raster.h"
#include "platform/runtime.h"
#include "platform/shown_pictures.h"
#include "tests/support/temp_dir.h"

using namespace zx;
namespace fs = std::filesystem;

namespace {

struct ContentDir : testing_support::TempDir {
    // A 4 x 2 picture: the left half opaque red, the right half blue at
    // half opacity (or opaque dark blue when the file has no alpha).
    void writePng(const std::string& name, cairo_format_t format) const {
        fs::create_directories((path / name).parent_path());
        cairo_surface_t* s = cairo_image_surface_create(format, 4, 2);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_rectangle(cr, 0, 0, 2, 2);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(cr, 2, 0, 2, 2);
        cairo_fill(cr);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(s, (path / name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
    }
    // In `dir`: text.png (not a PNG), huge.png (a header of 4096 x 1 pixels
    // and nothing after it), ok.png and short.png (its first 40 bytes).
    void writeBadPictures(const std::string& dir) const {
        write(dir + "text.png", "just some words, long enough to hold a header");
        write(dir + "huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x10\0\0\0\0\x01\x08\x06\0\0\0", 29));
        writePng(dir + "ok.png", CAIRO_FORMAT_ARGB32);
        std::ifstream in(path / dir / "ok.png", std::ios::binary);
        std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write(dir + "short.png", whole.substr(0, 40));
    }
};

std::string pictureArt(const std::string& shape, const std::string& image) {
    return R"({"symbols": {"Page": {"children": [{"art": [{)" + shape + R"(, "image": ")" + image + R"("}]}]}}})";
}

std::string loadError(const ContentDir& c) {
    Library lib;
    try {
        lib.loadDirectory(c.path.string());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

uint32_t pixel(const Raster& r, double x, double y) {
    return r.at(static_cast<int>((x - r.originX) * r.scale), static_cast<int>((y - r.originY) * r.scale));
}

}  // namespace

TEST(ContentPicture, IsReadWithItsFileAndStretchedOverItsShape) {
    ContentDir c;
    c.writePng("shell/pics/half.png", CAIRO_FORMAT_ARGB32);
    // Named from its own file's folder: shell/page.json finds shell/pics/half.png.
    c.write("shell/page.json", pictureArt(R"("rect": [10, 20, 80, 40])", "pics/half.png"));
    Library lib;
    lib.loadDirectory(c.path.string());
    const auto& art = lib.symbol("Page")->children.at(0).art.at(0);
    ASSERT_TRUE(art.image);
    EXPECT_EQ(art.image->width, 4);
    EXPECT_EQ(art.image->height, 2);
    EXPECT_FALSE(art.imageBox.empty);
    EXPECT_DOUBLE_EQ(art.imageBox.x, 10);
    EXPECT_DOUBLE_EQ(art.imageBox.w, 80);
    EXPECT_DOUBLE_EQ(art.imageBox.h, 40);
    EXPECT_FALSE(art.fill);

    Graphics g;
    g.add(art);
    EXPECT_TRUE(g.hitTest(50, 40));  // the picture is painted area
    EXPECT_FALSE(g.hitTest(5, 40));
    Raster r = rasterizeArt(g, 2);
    ASSERT_FALSE(r.empty());
    // Premultiplied: opaque red on the left, half-transparent blue on the right.
    EXPECT_EQ(pixel(r, 20, 40), 0xFFFF0000u);
    uint32_t right = pixel(r, 80, 40);
    EXPECT_NEAR(static_cast<int>(right >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>(right & 0xFF), 128, 2);
    EXPECT_EQ((right >> 8) & 0xFFFF, 0u);
    // Nothing outside the shape.
    EXPECT_EQ(pixel(r, 9, 40) >> 24, 0u);
}

TEST(ContentPicture, APictureWithoutAlphaIsOpaqueAndARoundShapeClipsIt) {
    ContentDir c;
    c.writePng("rgb.png", CAIRO_FORMAT_RGB24);
    c.write("page.json", pictureArt(R"("rect": [0, 0, 40, 20], "r": 10)", "rgb.png"));
    Library lib;
    lib.loadDirectory(c.path.string());
    Graphics g;
    g.add(lib.symbol("Page")->children.at(0).art.at(0));
    Raster r = rasterizeArt(g, 1);
    ASSERT_FALSE(r.empty());
    uint32_t right = pixel(r, 30, 10);
    EXPECT_EQ(right >> 24, 0xFFu);  // no alpha in the file: opaque
    EXPECT_EQ((right >> 8) & 0xFFFF, 0u);
    EXPECT_GT(right & 0xFF, 100u);
    EXPECT_EQ(pixel(r, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(pixel(r, 0.5, 0.5) >> 24, 0u);  // the rounded corner is cut off
}

TEST(ContentPicture, BadPicturesStopTheLoadNamingTheFile) {
    struct Case {
        const char* what;
        std::string art;
        std::string expect;
    } cases[] = {
        {"missing", pictureArt(R"("rect": [0, 0, 4, 4])", "none.png"), "none.png"},
        {"outside the folder", pictureArt(R"("rect": [0, 0, 4, 4])", "../up.png"), "below the file's own folder"},
        {"absolute", pictureArt(R"("rect": [0, 0, 4, 4])", "/etc/hostname"), "below the file's own folder"},
        {"not a PNG", pictureArt(R"("rect": [0, 0, 4, 4])", "text.png"), "text.png: not a PNG"},
        {"too large", pictureArt(R"("rect": [0, 0, 4, 4])", "huge.png"), "4096 x 1 pixels"},
        {"cut short", pictureArt(R"("rect": [0, 0, 4, 4])", "short.png"), "short.png: cannot decode"},
        {"on a line", pictureArt(R"("line": [0, 0, 4, 4])", "ok.png"), "closed shape"},
    };
    for (const auto& k : cases) {
        ContentDir c;
        c.write("up.png", "");
        c.writeBadPictures("lib/");
        c.write("lib/page.json", k.art);
        std::string error = loadError(c);
        EXPECT_NE(error.find(k.expect), std::string::npos) << k.what << ": " << error;
        EXPECT_NE(error.find("page.json"), std::string::npos) << k.what << ": " << error;
    }
}

namespace {

// Real time the workers may take on a loaded machine; settleOutside()
// returns as soon as they are done.
constexpr int kPatientMs = 60000;

const Primitive& artOf(const DisplayObject* o) { return static_cast<const Shape*>(o)->graphics.primitives().at(0); }

}  // namespace

TEST(ContentPicture, OnDemandIsCheckedAtLoadAndDecodedOnlyWhileWanted) {
    ContentDir c;
    c.writePng("pics/a.png", CAIRO_FORMAT_ARGB32);
    c.writePng("pics/b.png", CAIRO_FORMAT_RGB24);
    c.write("pages.json", R"({"symbols": {"Pages": {"frames": 2, "children": [
        {"frames": 1, "art": [{"rect": [10, 20, 80, 40], "image": "pics/a.png", "onDemand": true, "stroke": "#000000"}]},
        {"frames": 2, "art": [{"rect": [10, 20, 80, 40], "image": "pics/b.png", "onDemand": true}]}]}}})");
    auto lib = std::make_shared<Library>();
    lib->loadDirectory(c.path.string());
    auto def = lib->symbol("Pages");
    auto a = picturesOnFrame(*def, 1), b = picturesOnFrame(*def, 2);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // Only its header was read.
    EXPECT_EQ(a[0]->width, 4);
    EXPECT_EQ(a[0]->height, 2);
    EXPECT_FALSE(def->children.at(0).art.at(0).image);
    EXPECT_TRUE(a[0]->decoded.expired());

    Runtime rt(lib);
    MovieClip* doc = rt.startDocument("Pages");
    doc->stop();
    DisplayObject* page1 = doc->getChildAt(0);
    EXPECT_FALSE(artOf(page1).image);
    EXPECT_TRUE(static_cast<const Shape*>(page1)->graphics.hitTest(50, 40));  // painted area before it arrives
    {
        ShownPictures shown(*doc);
        shown.want({a[0], b[0]});
        EXPECT_EQ(shown.decoding(), 2u);
        ASSERT_TRUE(rt.settleOutside(kPatientMs));
        EXPECT_FALSE(artOf(page1).image);  // decoded, and delivered by the next frame
        uint64_t before = static_cast<const Shape*>(page1)->graphics.version();
        rt.advanceFrames(1);
        EXPECT_EQ(shown.held(), 2u);
        EXPECT_EQ(shown.decoding(), 0u);
        ASSERT_TRUE(artOf(page1).image);
        EXPECT_EQ(artOf(page1).image, a[0]->decoded.lock());
        EXPECT_EQ(artOf(page1).image->argb.at(0), 0xFFFF0000u);
        EXPECT_NE(static_cast<const Shape*>(page1)->graphics.version(), before);  // drawn anew

        // A frame whose picture is held shows it as soon as it is entered.
        rt.dispatchTopLevel([&] { doc->gotoAndStop(2); }, "test");
        DisplayObject* page2 = doc->getChildAt(0);
        ASSERT_NE(page2, page1);
        EXPECT_EQ(artOf(page2).image, b[0]->decoded.lock());
        EXPECT_TRUE(a[0]->decoded.lock());  // still wanted, though not shown

        // Let go: out of the art, its raster dropped, held by nobody.
        page2->renderCache = std::make_shared<int>(0);
        shown.want({a[0]});
        EXPECT_FALSE(artOf(page2).image);
        EXPECT_FALSE(page2->renderCache);
        EXPECT_TRUE(b[0]->decoded.expired());
        EXPECT_EQ(shown.held(), 1u);

        // Wanted again while its decoding runs, then let go before it ends:
        // nothing arrives.
        shown.want({a[0], b[0]});
        shown.want({a[0]});
        ASSERT_TRUE(rt.settleOutside(kPatientMs));
        rt.advanceFrames(1);
        EXPECT_FALSE(artOf(page2).image);
        EXPECT_TRUE(b[0]->decoded.expired());
    }
    EXPECT_TRUE(a[0]->decoded.expired());  // its holder gone, nothing keeps it
    EXPECT_TRUE(rt.errors().empty());
}

TEST(ContentPicture, BadPicturesOnDemand) {
    struct Case {
        const char* what;
        std::string art;
        std::string atLoad;   // a problem that stops the load
        std::string atShow;   // or an error reported when it is shown
    } cases[] = {
        {"missing", R"("rect": [0, 0, 4, 4], "image": "none.png", "onDemand": true)", "none.png", ""},
        {"not a PNG", R"("rect": [0, 0, 4, 4], "image": "text.png", "onDemand": true)", "text.png: not a PNG", ""},
        {"too large", R"("rect": [0, 0, 4, 4], "image": "huge.png", "onDemand": true)", "4096 x 1 pixels", ""},
        {"no image", R"("rect": [0, 0, 4, 4], "fill": "#000000", "onDemand": true)", "onDemand without an image", ""},
        {"cut short", R"("rect": [0, 0, 4, 4], "image": "short.png", "onDemand": true)", "",
         "short.png: cannot decode"},
    };
    for (const auto& k : cases) {
        ContentDir c;
        c.writeBadPictures("");
        c.write("page.json", R"({"symbols": {"Page": {"children": [{"art": [{)" + k.art + "}]}]}}}");
        std::string error = loadError(c);
        if (!k.atLoad.empty()) {
            EXPECT_NE(error.find(k.atLoad), std::string::npos) << k.what << ": " << error;
            EXPECT_NE(error.find("page.json"), std::string::npos) << k.what << ": " << error;
            continue;
        }
        ASSERT_EQ(error, "") << k.what;
        auto lib = std::make_shared<Library>();
        lib->loadDirectory(c.path.string());
        Runtime rt(lib);
        MovieClip* doc = rt.startDocument("Page");
        ShownPictures shown(*doc);
        shown.want(picturesOnFrame(*lib->symbol("Page"), 1));
        ASSERT_TRUE(rt.settleOutside(kPatientMs));
        rt.advanceFrames(1);
        ASSERT_EQ(rt.errors().size(), 1u) << k.what;
        EXPECT_NE(rt.errors()[0].find(k.atShow), std::string::npos) << k.what << ": " << rt.errors()[0];
        EXPECT_FALSE(artOf(doc->getChildAt(0)).image) << k.what;
        EXPECT_EQ(shown.held(), 0u);
        // Asked again while still wanted: not decoded (nor reported) again.
        shown.want(picturesOnFrame(*lib->symbol("Page"), 1));
        EXPECT_EQ(shown.decoding(), 0u);
    }
}
