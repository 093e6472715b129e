// zumbrix-icon: draws the content's AppIcon symbol (authored in a 512 unit
// square) as a PNG of SIZE x SIZE pixels or as SVG, for the desktop's menus.
// A build tool; it is not installed.
#include <cairo-svg.h>
#include <cairo.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "app/app_icon.h"
#include "platform/library.h"
#include "platform/render/fonts.h"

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

        cairo_surface_t* surface = svg ? cairo_svg_surface_create(out.c_str(), size, size)
                                       : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        try {
            app::paintAppIcon(cr, lib, fonts, size);
        } catch (...) {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            throw;
        }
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
