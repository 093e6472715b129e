// Drawing one display object's own content into an image: vector art with
// Cairo, text fields with Pango. The images are made once and kept; the
// renderer only composites them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"

namespace zx {

class FontBook;

// The largest side of one raster, in pixels; a larger request is drawn at a
// lower resolution instead.
inline constexpr int kMaxRasterSide = 4096;

struct Raster {
    int width = 0, height = 0;
    // Premultiplied 0xAARRGGBB, row after row, `width` pixels a row.
    std::vector<uint32_t> pixels;
    // Local coordinates of the image's top-left corner, and pixels per unit.
    double originX = 0, originY = 0;
    double scale = 1;
    // Text fields: where a caret at the end of the text stands (local units).
    double caretX = 0, caretY = 0, caretHeight = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The art of a shape or container at `scale` pixels per unit; empty when
// there is nothing to draw. These two throw std::bad_alloc when memory for
// the image runs out.
Raster rasterizeArt(const Graphics& g, double scale);

// A text field's box (background, border, text) at `scale` pixels per unit.
// A text that would stand out of its box is drawn smaller, down to
// fitFloorSize of its size; if it still does not fit, it is cut and ends in
// an ellipsis ("…"). Input fields are drawn at their own size.
Raster rasterizeText(const TextField& tf, double scale, const FontBook& fonts);

// The same drawings into any Cairo context (an SVG file, say), in the
// object's own units under the context's transform.
void paintArt(cairo_t* cr, const Graphics& g);
void paintText(cairo_t* cr, const TextField& tf, const FontBook& fonts);

// How far ink may stand past a box before its text counts as too big
// (the antialiased edge of a glyph).
inline constexpr double kFitTolerance = 0.5;
// The smallest size a text is set at to fit its box: a share of its own
// size, but no smaller than kFitFloorSize (unless it is smaller itself).
inline constexpr double kFitFloorRatio = 0.6;
inline constexpr double kFitFloorSize = 10;
double fitFloorSize(double size);

// Where a text field's text is inked, in the field's own units, laid out
// and fitted as it is drawn; for checking that texts fit their boxes.
struct TextExtent {
    bool empty = true;
    double left = 0, top = 0, right = 0, bottom = 0;
    int lines = 0;
    double size = 0;          // the font size it is drawn at
    bool shrunk = false;      // drawn smaller than its own size to fit
    bool ellipsized = false;  // cut, ending in an ellipsis
};
TextExtent measureText(const TextField& tf, const FontBook& fonts);

// A raster's image under the linear map (a b; c d) from its pixels to output
// pixels: point p of the image lands at (a px + c py, b px + d py) plus the
// result's origin (originX, originY, in output pixels). Bilinear filtering.
// False when the result would be larger than a raster may be. `out` keeps
// its memory from call to call. `fast` samples the nearest pixel instead, for
// images that turn again next frame (several times quicker).
bool turnRaster(const std::vector<uint32_t>& premultiplied, int width, int height, double a, double b, double c,
                double d, Raster& out, bool fast = false);

// Straight alpha to premultiplied, in place.
void premultiply(std::vector<uint32_t>& pixels);

// Premultiplied to straight alpha, in place (for renderers that blend
// straight colours only).
void unpremultiply(std::vector<uint32_t>& pixels);

}  // namespace zx
