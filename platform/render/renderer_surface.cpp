// Compositing with pixman straight into a surface's pixels, where there is
// no GPU: the kept images stay premultiplied as Cairo drew them, upright
// images at their own density are copied or blended at whole pixels, and
// everything else is resampled through pixman's transform.
#include <pixman.h>

#include <algorithm>
#include <cmath>

#include "platform/render/raster_entry.h"
#include "platform/render/renderer.h"

namespace zx {

namespace {

// A colour as pixman takes it: 16 bits a channel, premultiplied.
pixman_color_t colorOf(uint32_t rgb, double alpha) {
    double a = std::clamp(alpha, 0.0, 1.0);
    auto channel = [&](int shift) { return static_cast<uint16_t>(std::lround(((rgb >> shift) & 0xFF) * 257 * a)); };
    return {channel(16), channel(8), channel(0), static_cast<uint16_t>(std::lround(a * 0xFFFF))};
}

void fill(pixman_image_t* dst, const SDL_Rect& r, uint32_t rgb) {
    pixman_color_t c = colorOf(rgb, 1);
    pixman_box32_t box{r.x, r.y, r.x + r.w, r.y + r.h};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &c, 1, &box);
}

// Whole output pixels that cover `r`, kept within a range that converts to
// int for any finite or infinite input.
SDL_Rect pixelsOf(const Rect& r) {
    auto lo = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e8, 1e8)); };
    auto hi = [](double v) { return static_cast<int>(std::clamp(std::ceil(v), -1e8, 1e8)); };
    int x0 = lo(r.x), y0 = lo(r.y);
    return {x0, y0, hi(r.x + r.w) - x0, hi(r.y + r.h) - y0};
}

pixman_fixed_t fixedOf(double v) { return pixman_double_to_fixed(std::clamp(v, -32000.0, 32000.0)); }

}  // namespace

void Renderer::paintDirect(const Stage& stage, const Viewport& vp, std::vector<Item>& items, const SDL_Rect* clip) {
    SDL_Rect output{0, 0, outW_, outH_};
    SDL_Rect area = stageArea(stage, vp);
    if (!clip && (area.x > 0 || area.y > 0 || area.x + area.w < outW_ || area.y + area.h < outH_))
        fill(dst_, output, letterboxColor);
    // Nothing of the stage shows outside it: a dimming panel larger than
    // the stage stops at its edge, the letterbox bars stay as they are.
    SDL_Rect shown, c;
    if (!SDL_IntersectRect(&area, &output, &shown)) return;
    if (!clip)
        c = shown;
    else if (!SDL_IntersectRect(clip, &shown, &c))
        return;
    fill(dst_, c, stage.color);
    // Images are clipped by hand; the clip holds the caret in too.
    pixman_region32_t region;
    pixman_region32_init_rect(&region, c.x, c.y, static_cast<unsigned>(c.w), static_cast<unsigned>(c.h));
    pixman_image_set_clip_region32(dst_, &region);
    for (Item& it : items) {
        if (!SDL_HasIntersection(&it.bounds, &c)) continue;
        if (it.entry->image) compositeDirect(*it.entry, it.m, it.alpha, c);
        it.rough = it.rough || it.entry->turnedFast;
        if (it.caret) {
            auto* tf = static_cast<const TextField*>(it.key);
            drawCaretDirect(*it.entry, it.m, tf->textColor(), it.alpha);
        }
    }
    pixman_image_set_clip_region32(dst_, nullptr);
    pixman_region32_fini(&region);
}

void Renderer::compositeDirect(RasterEntry& e, const Matrix& m, double alpha, const SDL_Rect& clip) {
    int a = static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    pixman_image_t* mask = nullptr;
    if (a < 255) {
        pixman_color_t c{0, 0, 0, static_cast<uint16_t>(a * 257)};
        mask = pixman_image_create_solid_fill(&c);
        if (!mask) return;
    }
    bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
    bool ownDensity = upright && std::abs(m.a / e.scale - 1) < 1e-3 && std::abs(m.d / e.scale - 1) < 1e-3;
    if (ownDensity) {
        // Drawn at its own density: whole pixels, no resampling, so still
        // art stays as sharp as Cairo drew it.
        double x0, y0;
        m.apply(e.originX, e.originY, x0, y0);
        SDL_Rect at{static_cast<int>(std::clamp(std::round(x0), -1e8, 1e8)),
                    static_cast<int>(std::clamp(std::round(y0), -1e8, 1e8)), e.width, e.height};
        SDL_Rect r;
        if (SDL_IntersectRect(&at, &clip, &r)) {
            pixman_image_set_transform(e.image, nullptr);
            pixman_image_set_filter(e.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_op_t op = e.opaque && !mask ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
            pixman_image_composite32(op, e.image, mask, dst_, r.x - at.x, r.y - at.y, 0, 0, r.x, r.y, r.w, r.h);
        }
        e.turnedFast = false;
    } else {
        // The map from raster pixels to output pixels.
        Matrix map;
        map.a = m.a / e.scale;
        map.b = m.b / e.scale;
        map.c = m.c / e.scale;
        map.d = m.d / e.scale;
        m.apply(e.originX, e.originY, map.tx, map.ty);
        bool fast = false;
        if (!upright) {
            // An image that turns from frame to frame is sampled roughly,
            // which is quicker and does not show in motion; the frame it
            // stops at is sampled smoothly again. Decided once a frame, so
            // each damaged area of a frame samples it alike.
            if (e.turnedFrame != frame_) {
                const double linear[4] = {map.a, map.b, map.c, map.d};
                e.turnedFast = e.turnedBefore && !std::equal(linear, linear + 4, e.turnedMap);
                e.turnedBefore = true;
                std::copy(linear, linear + 4, e.turnedMap);
                e.turnedFrame = frame_;
            }
            fast = e.turnedFast;
        } else {
            e.turnedFast = false;
        }
        Rect local;
        local.include(0, 0);
        local.include(e.width, e.height);
        // A pixel more on each side for the filter's reach.
        SDL_Rect box = pixelsOf(map.transform(local));
        box = {box.x - 1, box.y - 1, box.w + 2, box.h + 2};
        SDL_Rect output{0, 0, outW_, outH_}, shown, r;
        double det = map.a * map.d - map.b * map.c;
        if (std::abs(det) > 1e-12 && SDL_IntersectRect(&box, &output, &shown) && SDL_IntersectRect(&shown, &clip, &r)) {
            // pixman samples the source at T(p) for the centre p of each
            // output pixel, T being the inverse of the map. T is taken from
            // the corner of the image's place on the output, which does not
            // depend on the damaged area being drawn: every area samples the
            // same points, and T's numbers stay small for fixed point.
            Matrix inv = map.inverted();
            double ox = shown.x, oy = shown.y;
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            t.matrix[0][0] = fixedOf(inv.a);
            t.matrix[0][1] = fixedOf(inv.c);
            t.matrix[0][2] = fixedOf(inv.a * ox + inv.c * oy + inv.tx);
            t.matrix[1][0] = fixedOf(inv.b);
            t.matrix[1][1] = fixedOf(inv.d);
            t.matrix[1][2] = fixedOf(inv.b * ox + inv.d * oy + inv.ty);
            pixman_image_set_transform(e.image, &t);
            pixman_image_set_filter(e.image, fast ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_OVER, e.image, mask, dst_, r.x - shown.x, r.y - shown.y, 0, 0, r.x, r.y,
                                     r.w, r.h);
            pixman_image_set_transform(e.image, nullptr);
        }
    }
    if (mask) pixman_image_unref(mask);
}

void Renderer::drawCaretDirect(const RasterEntry& e, const Matrix& m, uint32_t color, double alpha) {
    if (e.caretHeight <= 0) return;
    double w = std::max(1.5, 1.0 / m.scaleFactor());
    double xs[4] = {e.caretX, e.caretX + w, e.caretX + w, e.caretX};
    double ys[4] = {e.caretY, e.caretY, e.caretY + e.caretHeight, e.caretY + e.caretHeight};
    pixman_point_fixed_t p[4];
    for (int i = 0; i < 4; ++i) {
        double ox, oy;
        m.apply(xs[i], ys[i], ox, oy);
        p[i] = {fixedOf(ox), fixedOf(oy)};
    }
    pixman_color_t c = colorOf(color, alpha);
    pixman_image_t* src = pixman_image_create_solid_fill(&c);
    if (!src) return;
    const pixman_triangle_t tris[2] = {{p[0], p[1], p[2]}, {p[0], p[2], p[3]}};
    pixman_composite_triangles(PIXMAN_OP_OVER, src, dst_, PIXMAN_a8, 0, 0, 0, 0, 2, tris);
    pixman_image_unref(src);
}

}  // namespace zx
