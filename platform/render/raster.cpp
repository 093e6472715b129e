#include "platform/render/raster.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>

#include "platform/picture.h"

#include "platform/render/fonts.h"

namespace zx {

namespace {

double channel(uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; }

void setColor(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), std::clamp(alpha, 0.0, 1.0));
}

void addPattern(cairo_pattern_t* p, double offset, uint32_t rgb, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0),
                                      std::clamp(alpha, 0.0, 1.0));
}

void tracePath(cairo_t* cr, const std::vector<PathSeg>& path) {
    for (const auto& s : path) {
        switch (s.op) {
            case PathSeg::Move: cairo_move_to(cr, s.x, s.y); break;
            case PathSeg::Line: cairo_line_to(cr, s.x, s.y); break;
            case PathSeg::Cubic:
                if (!cairo_has_current_point(cr)) cairo_move_to(cr, s.c1x, s.c1y);
                cairo_curve_to(cr, s.c1x, s.c1y, s.c2x, s.c2y, s.x, s.y);
                break;
            case PathSeg::Close: cairo_close_path(cr); break;
        }
    }
}

cairo_line_cap_t capOf(Caps c) {
    switch (c) {
        case Caps::Round: return CAIRO_LINE_CAP_ROUND;
        case Caps::Square: return CAIRO_LINE_CAP_SQUARE;
        case Caps::None: return CAIRO_LINE_CAP_BUTT;
    }
    return CAIRO_LINE_CAP_ROUND;
}

// A raster of w x h pixels and a Cairo context drawing into it.
struct Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Canvas(Raster& r) {
        r.pixels.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), 0);
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(r.pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, r.width, r.height, r.width * 4);
        cr = cairo_create(surface);
    }
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

// Scale and pixel box for local bounds: the scale drops when the box would be
// larger than a raster may be.
bool pixelBox(double x0, double y0, double x1, double y1, double& scale, Raster& r) {
    if (!(scale > 0) || !std::isfinite(scale) || !(x1 > x0) || !(y1 > y0)) return false;
    double side = std::max(x1 - x0, y1 - y0) * scale;
    if (side > kMaxRasterSide - 4) scale *= (kMaxRasterSide - 4) / side;
    double px0 = std::floor(x0 * scale) - 1, py0 = std::floor(y0 * scale) - 1;
    double px1 = std::ceil(x1 * scale) + 1, py1 = std::ceil(y1 * scale) + 1;
    r.width = static_cast<int>(px1 - px0);
    r.height = static_cast<int>(py1 - py0);
    r.originX = px0 / scale;
    r.originY = py0 / scale;
    r.scale = scale;
    return r.width > 0 && r.height > 0;
}

}  // namespace

void paintArt(cairo_t* cr, const Graphics& g) {
    // Width 0 is a hairline: one output pixel at any scale.
    double hx = 1, hy = 0;
    cairo_device_to_user_distance(cr, &hx, &hy);
    const double hairline = std::hypot(hx, hy);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& p : g.primitives()) {
        cairo_new_path(cr);
        tracePath(cr, p.path);
        if (p.image && p.image->width > 0 && p.image->height > 0) {
            const Picture& pic = *p.image;
            cairo_surface_t* img = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pic.argb.data())), CAIRO_FORMAT_ARGB32,
                pic.width, pic.height, pic.width * 4);
            cairo_set_source_surface(cr, img, 0, 0);
            if (!p.imageBox.empty && p.imageBox.w > 0 && p.imageBox.h > 0) {
                // The pattern's matrix maps the art's units to the picture's pixels.
                cairo_matrix_t m;
                cairo_matrix_init_scale(&m, pic.width / p.imageBox.w, pic.height / p.imageBox.h);
                cairo_matrix_translate(&m, -p.imageBox.x, -p.imageBox.y);
                cairo_pattern_set_matrix(cairo_get_source(cr), &m);
            }
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_fill_preserve(cr);
            cairo_surface_destroy(img);
        }
        if (p.fill) {
            const Fill& f = *p.fill;
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            if (f.gradient) {
                double x0, y0, x1, y1;
                cairo_path_extents(cr, &x0, &y0, &x1, &y1);
                cairo_pattern_t* pat = cairo_pattern_create_linear(0, y0, 0, y1 > y0 ? y1 : y0 + 1);
                addPattern(pat, 0, f.color, f.alpha);
                addPattern(pat, 1, f.color2, f.alpha2);
                cairo_set_source(cr, pat);
                cairo_fill_preserve(cr);
                cairo_pattern_destroy(pat);
            } else {
                setColor(cr, f.color, f.alpha);
                cairo_fill_preserve(cr);
            }
        }
        if (p.stroke) {
            const Stroke& s = *p.stroke;
            cairo_set_line_width(cr, s.width > 0 ? s.width : hairline);
            cairo_set_line_cap(cr, capOf(s.caps));
            setColor(cr, s.color, s.alpha);
            cairo_stroke_preserve(cr);
        }
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

Raster rasterizeArt(const Graphics& g, double scale) {
    Raster r;
    if (g.empty()) return r;
    Rect b = g.bounds();
    if (b.empty) return r;
    // Bounds hold half of each stroke; square caps and joins reach a little
    // further on diagonals.
    double extra = 0;
    for (const auto& p : g.primitives())
        if (p.stroke) extra = std::max(extra, p.stroke->width * 0.25 + 1);
    if (!pixelBox(b.x - extra, b.y - extra, b.x + b.w + extra, b.y + b.h + extra, scale, r)) return {};

    Canvas c(r);
    cairo_t* cr = c.cr;
    cairo_translate(cr, -r.originX * scale, -r.originY * scale);
    cairo_scale(cr, scale, scale);
    paintArt(cr, g);
    // Cairo reports a failed allocation in its status, not by a crash.
    if (cairo_status(cr) == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    return r;
}

namespace {

// Flash text breaks lines at "\r" as well as "\n".
std::string plainLines(const std::string& t) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            out += '\n';
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

constexpr double kGutter = 2;  // the inset of text inside its box

// A layout of the field's text at a given font size, with the field's
// alignment, spacing and wrapping.
PangoLayout* layoutAt(const TextField& tf, const FontBook& fonts, double size) {
    const TextFormat& f = tf.format();
    PangoLayout* layout = pango_layout_new(fonts.context());
    PangoFontDescription* desc = pango_font_description_new();
    std::string family = fonts.family(f.font);
    pango_font_description_set_family(desc, family.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0, size) * PANGO_SCALE);
    pango_font_description_set_weight(desc, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    PangoAlignment align = f.align == TextFormat::Align::Center  ? PANGO_ALIGN_CENTER
                           : f.align == TextFormat::Align::Right ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, align);
    if (f.leading != 0) pango_layout_set_spacing(layout, static_cast<int>(f.leading * PANGO_SCALE));
    double inner = std::max(0.0, tf.fieldWidth - 2 * kGutter);
    if (tf.wordWrap) {
        pango_layout_set_width(layout, static_cast<int>(inner * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    std::string text = plainLines(tf.shownText());
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

// Where the layout's left edge goes in the box: without a set width the
// layout is as wide as its widest line, and the box places that block by
// the alignment; with one, Pango aligns each line itself.
double leftOf(PangoLayout* layout, const TextField& tf) {
    double lx = kGutter;
    if (pango_layout_get_width(layout) >= 0) return lx;
    double inner = std::max(0.0, tf.fieldWidth - 2 * kGutter);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double lw = logical.width / double(PANGO_SCALE);
    PangoAlignment align = pango_layout_get_alignment(layout);
    if (align == PANGO_ALIGN_CENTER) lx += (inner - lw) / 2;
    if (align == PANGO_ALIGN_RIGHT) lx += inner - lw;
    return lx;
}

// The inked area of a layout placed at (lx, kGutter), in the field's units.
struct Ink {
    bool empty = true;
    double left = 0, top = 0, right = 0, bottom = 0;
};

Ink inkOf(PangoLayout* layout, double lx) {
    Ink e;
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return e;
    e.empty = false;
    e.left = lx + ink.x / double(PANGO_SCALE);
    e.top = kGutter + ink.y / double(PANGO_SCALE);
    e.right = e.left + ink.width / double(PANGO_SCALE);
    e.bottom = e.top + ink.height / double(PANGO_SCALE);
    return e;
}

bool inside(const Ink& e, const TextField& tf) {
    return e.empty || (e.left >= -kFitTolerance && e.top >= -kFitTolerance &&
                       e.right <= tf.fieldWidth + kFitTolerance && e.bottom <= tf.fieldHeight + kFitTolerance);
}

// A laid-out text as it is drawn, fitted to its box.
struct Fitted {
    PangoLayout* layout = nullptr;
    double lx = kGutter;
    double size = 0;
    bool ellipsized = false;
};

// The field's text laid out to fit its box: a text that would stand out of
// the box is set smaller, down to the floor size, and if it still does not
// fit, it is cut and ends in an ellipsis. Typed text is left as it is (the
// caret has to stay at its end).
Fitted layOut(const TextField& tf, const FontBook& fonts, cairo_t* cr) {
    pango_cairo_update_context(cr, fonts.context());
    Fitted out;
    out.size = std::max(1.0, tf.format().size);
    out.layout = layoutAt(tf, fonts, out.size);
    out.lx = leftOf(out.layout, tf);
    if (tf.input || tf.shownText().empty()) return out;

    const double floor = fitFloorSize(out.size);
    for (int tries = 0; tries < 24; ++tries) {
        Ink e = inkOf(out.layout, out.lx);
        if (inside(e, tf)) return out;
        if (out.size <= floor) break;
        // Ink grows with the size: aim at the size that would just fit, then
        // check again (wrapped lines break anew at every size).
        double aim = 1;
        double wide = e.right - e.left, tall = e.bottom - kGutter;
        if (wide > 0 && (e.left < -kFitTolerance || e.right > tf.fieldWidth + kFitTolerance))
            aim = std::min(aim, (tf.fieldWidth - kGutter) / wide);
        if (tall > 0 && e.bottom > tf.fieldHeight + kFitTolerance) {
            double r = (tf.fieldHeight - kGutter) / tall;
            aim = std::min(aim, tf.wordWrap ? std::sqrt(r) : r);
        }
        double next = std::max(floor, out.size * std::min(0.97, aim));
        g_object_unref(out.layout);
        out.size = next;
        out.layout = layoutAt(tf, fonts, out.size);
        out.lx = leftOf(out.layout, tf);
    }

    // At the floor: cut what does not fit and end it in an ellipsis. Each
    // line of an unwrapped text is cut at the box's width; a wrapped text
    // keeps the lines that fit the box's height.
    double inner = std::max(1.0, tf.fieldWidth - 2 * kGutter);
    pango_layout_set_width(out.layout, static_cast<int>(inner * PANGO_SCALE));
    pango_layout_set_ellipsize(out.layout, PANGO_ELLIPSIZE_END);
    if (tf.wordWrap) {
        double tall = std::max(1.0, tf.fieldHeight - 2 * kGutter);
        pango_layout_set_height(out.layout, static_cast<int>(tall * PANGO_SCALE));
    }
    out.lx = leftOf(out.layout, tf);
    out.ellipsized = pango_layout_is_ellipsized(out.layout);
    return out;
}

}  // namespace

double fitFloorSize(double size) { return std::min(size, std::max(kFitFloorSize, size * kFitFloorRatio)); }

namespace {

// A text field's box drawn into `cr` in the field's own units; where a caret
// at the end of the text would stand goes into `caret` when one is given.
void paintTextBox(cairo_t* cr, const TextField& tf, const FontBook& fonts, Raster* caret) {
    double fw = tf.fieldWidth, fh = tf.fieldHeight;
    if (tf.hasBackground) {
        cairo_rectangle(cr, 0, 0, fw, fh);
        setColor(cr, tf.background, 1);
        cairo_fill(cr);
    }

    Fitted fit = layOut(tf, fonts, cr);
    PangoLayout* layout = fit.layout;
    double lx = fit.lx, ly = kGutter;
    PangoAlignment align = pango_layout_get_alignment(layout);
    double inner = std::max(0.0, fw - 2 * kGutter);
    std::string text = pango_layout_get_text(layout);

    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, fw, fh);
    cairo_clip(cr);
    cairo_move_to(cr, lx, ly);
    setColor(cr, tf.format().color, 1);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);

    if (caret) {
        PangoRectangle pos;
        pango_layout_get_cursor_pos(layout, static_cast<int>(text.size()), &pos, nullptr);
        caret->caretX = lx + pos.x / double(PANGO_SCALE);
        caret->caretY = ly + pos.y / double(PANGO_SCALE);
        caret->caretHeight = pos.height / double(PANGO_SCALE);
        if (!tf.wordWrap && text.empty()) {
            // An empty unwrapped layout has no width to align; the caret stands
            // where the first character will.
            if (align == PANGO_ALIGN_CENTER) caret->caretX = kGutter + inner / 2;
            if (align == PANGO_ALIGN_RIGHT) caret->caretX = kGutter + inner;
        }
    }
    g_object_unref(layout);

    if (tf.hasBorder) {
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, fw - 1), std::max(0.0, fh - 1));
        cairo_set_line_width(cr, 1);
        setColor(cr, tf.border, 1);
        cairo_stroke(cr);
    }
}

}  // namespace

void paintText(cairo_t* cr, const TextField& tf, const FontBook& fonts) { paintTextBox(cr, tf, fonts, nullptr); }

Raster rasterizeText(const TextField& tf, double scale, const FontBook& fonts) {
    Raster r;
    if (tf.text().empty() && !tf.hasBackground && !tf.hasBorder && !tf.input) return r;
    if (!pixelBox(0, 0, tf.fieldWidth, tf.fieldHeight, scale, r)) return {};

    Canvas c(r);
    cairo_t* cr = c.cr;
    cairo_translate(cr, -r.originX * scale, -r.originY * scale);
    cairo_scale(cr, scale, scale);
    paintTextBox(cr, tf, fonts, &r);
    if (cairo_status(cr) == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    return r;
}

TextExtent measureText(const TextField& tf, const FontBook& fonts) {
    TextExtent e;
    if (tf.text().empty()) return e;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    Fitted fit = layOut(tf, fonts, cr);
    Ink ink = inkOf(fit.layout, fit.lx);
    e.empty = ink.empty;
    e.left = ink.left;
    e.top = ink.top;
    e.right = ink.right;
    e.bottom = ink.bottom;
    e.lines = pango_layout_get_line_count(fit.layout);
    e.size = fit.size;
    e.shrunk = fit.size < std::max(1.0, tf.format().size);
    e.ellipsized = fit.ellipsized;
    g_object_unref(fit.layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return e;
}

bool turnRaster(const std::vector<uint32_t>& premultiplied, int width, int height, double a, double b, double c,
                double d, Raster& r, bool fast) {
    if (width <= 0 || height <= 0) return false;
    double xs[4] = {0, a * width, a * width + c * height, c * height};
    double ys[4] = {0, b * width, b * width + d * height, d * height};
    double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    double w = std::ceil(maxX - minX) + 2, h = std::ceil(maxY - minY) + 2;
    if (!(w <= kMaxRasterSide && h <= kMaxRasterSide)) return false;
    r.width = static_cast<int>(w);
    r.height = static_cast<int>(h);
    r.originX = std::floor(minX) - 1;
    r.originY = std::floor(minY) - 1;
    r.pixels.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));

    // Cairo only reads the source; painting with SOURCE writes every pixel of
    // the target, so the reused memory needs no clearing.
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(premultiplied.data())), CAIRO_FORMAT_ARGB32, width,
        height, width * 4);
    cairo_surface_t* dst = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(r.pixels.data()),
                                                               CAIRO_FORMAT_ARGB32, r.width, r.height, r.width * 4);
    cairo_t* cr = cairo_create(dst);
    cairo_matrix_t m;
    cairo_matrix_init(&m, a, b, c, d, -r.originX, -r.originY);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), fast ? CAIRO_FILTER_FAST : CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(dst);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return true;
}

void premultiply(std::vector<uint32_t>& pixels) {
    for (auto& p : pixels) {
        uint32_t a = p >> 24;
        if (a == 0xFF) continue;
        uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        p = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

void unpremultiply(std::vector<uint32_t>& pixels) {
    // 255 / a in 16.16 fixed point, with rounding.
    static const auto factor = [] {
        std::array<uint32_t, 256> f{};
        for (uint32_t a = 1; a < 256; ++a) f[a] = (255u * 65536u + a / 2) / a;
        return f;
    }();
    for (auto& p : pixels) {
        uint32_t a = p >> 24;
        if (a == 0xFF) continue;
        if (a == 0) {
            p = 0;
            continue;
        }
        uint32_t f = factor[a];
        uint32_t r = (((p >> 16) & 0xFF) * f + 32768) >> 16, g = (((p >> 8) & 0xFF) * f + 32768) >> 16,
                 b = ((p & 0xFF) * f + 32768) >> 16;
        p = (a << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
    }
}

}  // namespace zx
