// zumbrix-icon: draws the content's AppIcon symbol (authored in a 512 unit
// square) as a PNG of SIZE x SIZE pixels or as SVG, for the desktop's menus.
// A build tool; it is not installed.
#include <cairo-svg.h>
#include <cairo.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/library.h"
#include "platform/runtime.h"
#include "platform/render/fonts.h"
#include "platform/render/raster.h"

namespace {

constexpr double kIconUnits = 512;

// The object and its children with their transforms and alpha, vectors and
// text as they are (no rasters in between, so an SVG stays scalable).
void paintTree(cairo_t* cr, const zx::DisplayObject& obj, const zx::FontBook& fonts) {
    if (!obj.visible || obj.alpha <= 0) return;
    cairo_save(cr);
    zx::Matrix m = obj.localMatrix();
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
    if (obj.alpha < 1) cairo_push_group(cr);
    if (auto* shape = dynamic_cast<const zx::Shape*>(&obj)) zx::paintArt(cr, shape->graphics);
    if (auto* tf = dynamic_cast<const zx::TextField*>(&obj)) zx::paintText(cr, *tf, fonts);
    if (auto* c = dynamic_cast<const zx::DisplayObjectContainer*>(&obj)) {
        zx::paintArt(cr, c->graphics);
        for (const auto& child : c->children()) paintTree(cr, *child, fonts);
    }
    if (obj.alpha < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, obj.alpha);
    }
    cairo_restore(cr);
}

}  // namespace

// Pango sorts fonts on a thread of its own that keeps a reference to the
// font configuration a little after the answer is in; this short-lived tool
// may end before it lets go, so LeakSanitizer builds would report the font
// data as lost at exit. Used only by sanitizer builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: zumbrix-icon CONTENT_DIR OUTPUT.png|OUTPUT.svg SIZE\n";
        return 2;
    }
    const std::string out = argv[2];
    const int size = std::atoi(argv[3]);
    const bool svg = out.ends_with(".svg");
    if (size < 16 || size > 4096 || !(svg || out.ends_with(".png"))) {
        std::cerr << "zumbrix-icon: SIZE must lie between 16 and 4096 and OUTPUT end in .png or .svg\n";
        return 2;
    }
    try {
        auto lib = std::make_shared<zx::Library>();
        lib->loadDirectory((std::filesystem::path(argv[1]) / "library").string());
        zx::FontBook fonts(*lib);
        for (const auto& p : fonts.problems()) std::cerr << "zumbrix-icon: " << p << "\n";
        zx::Runtime rt(lib);  // clips are made within a runtime
        auto icon = lib->create("AppIcon");

        cairo_surface_t* surface = svg ? cairo_svg_surface_create(out.c_str(), size, size)
                                       : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, size / kIconUnits, size / kIconUnits);
        paintTree(cr, *icon, fonts);
        cairo_destroy(cr);
        cairo_status_t status = svg ? CAIRO_STATUS_SUCCESS : cairo_surface_write_to_png(surface, out.c_str());
        cairo_surface_finish(surface);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::cerr << "zumbrix-icon: cannot write " << out << ": " << cairo_status_to_string(status) << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "zumbrix-icon: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
