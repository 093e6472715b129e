// Compositing with pixman straight into a surface's pixels, where there is
// no GPU: the kept images stay premultiplied as Cairo drew them, upright
// images at their own density are copied or blended at whole pixels, and
// everything else is resampled through pixman's transform.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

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

// The output pixels of row y, within [x0, x1), whose centres the inverse map
// `inv` takes into the source box `src` grown by `margin`: the row's part of
// a turned image. Empty when xs >= xe.
void spanOf(const Matrix& inv, int y, const SDL_Rect& src, double margin, int x0, int x1, int& xs, int& xe) {
    double yc = y + 0.5;
    double lo = -1e300, hi = 1e300;  // of the pixel centres
    // The source coordinate base + k * xc must lie within [from, to).
    auto limit = [&](double k, double base, double from, double to) {
        if (std::abs(k) < 1e-12) {
            if (base < from || base >= to) hi = lo;
            return;
        }
        double a = (from - base) / k, b = (to - base) / k;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    limit(inv.a, inv.c * yc + inv.tx, src.x - margin, src.x + src.w + margin);
    limit(inv.b, inv.d * yc + inv.ty, src.y - margin, src.y + src.h + margin);
    xs = static_cast<int>(std::clamp(std::ceil(lo - 0.5), double(x0), double(x1)));
    xe = static_cast<int>(std::clamp(std::ceil(hi - 0.5), double(x0), double(x1)));
}

// The four 8-bit channels packed in p times a / 255, rounded.
inline uint32_t times(uint32_t p, uint32_t a) {
    uint32_t rb = (p & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// A turned image sampled at the nearest source pixel and blended
// (premultiplied OVER, times `alpha` of 255) into the output rows of `r`.
// pixman's general transformed path costs several times as much per pixel
// as this, and an image that turns every frame is drawn every frame; only
// the pixels the image covers are visited. With `block` 2 (an output of
// twice the stage's size or more), one sample serves each 2 x 2 block of
// output pixels: the image turns at the stage's own resolution while it
// moves, and reading the source, across its rows as a turned image is
// read, is most of the cost.
void blendNearest(const uint32_t* src, int w, const SDL_Rect& ink, const Matrix& inv, uint32_t alpha, uint32_t* dst,
                  int stride, const SDL_Rect& r, int block) {
    const int uMax = ink.x + ink.w - 1, vMax = ink.y + ink.h - 1;
    auto put = [&](uint32_t* px, uint32_t s) {
        uint32_t sa = s >> 24;
        if (sa == 255)
            *px = s;
        else if (sa)
            *px = s + times(*px, 255 - sa);
    };
    // Blocks sit on even output pixels, whatever the area drawn, so that
    // areas drawn apart meet without a seam.
    const int y0 = block > 1 ? r.y - (r.y & 1) : r.y;
    for (int y = y0; y < r.y + r.h; y += block) {
        int xs[2] = {0, 0}, xe[2] = {0, 0}, from = INT32_MAX, to = INT32_MIN;
        for (int j = 0; j < block; ++j) {
            int row = y + j;
            if (row < r.y || row >= r.y + r.h) continue;
            spanOf(inv, row, ink, 0, r.x, r.x + r.w, xs[j], xe[j]);
            if (xs[j] >= xe[j]) continue;
            from = std::min(from, xs[j]);
            to = std::max(to, xe[j]);
        }
        if (from >= to) continue;
        if (block > 1) from -= from & 1;
        // The sample point: the centre of the pixel, or of the block.
        double yc = y + block * 0.5;
        double u0 = inv.c * yc + inv.tx, v0 = inv.d * yc + inv.ty;
        for (int x = from; x < to; x += block) {
            double xc = x + block * 0.5;
            // Centres on the span's very edge may round just outside.
            int u = std::clamp(static_cast<int>(inv.a * xc + u0), ink.x, uMax);
            int v = std::clamp(static_cast<int>(inv.b * xc + v0), ink.y, vMax);
            uint32_t s = src[static_cast<ptrdiff_t>(v) * w + u];
            if (alpha < 255) s = times(s, alpha);
            if (!s) continue;
            for (int j = 0; j < block; ++j) {
                uint32_t* row = dst + static_cast<ptrdiff_t>(y + j) * stride;
                for (int i = 0; i < block; ++i)
                    if (x + i >= xs[j] && x + i < xe[j]) put(row + x + i, s);
            }
        }
    }
}

// The raster at half its size, each pixel the mean of a 2 x 2 block
// (premultiplied, so edges keep their colour); beyond the raster is clear.
void halve(RasterEntry& e) {
    const int w = e.width, h = e.height, hw = (w + 1) / 2, hh = (h + 1) / 2;
    e.half.assign(static_cast<size_t>(hw) * static_cast<size_t>(hh), 0);
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int j = 2 * y; j < std::min(h, 2 * y + 2); ++j)
                for (int i = 2 * x; i < std::min(w, 2 * x + 2); ++i) {
                    uint32_t p = e.pixels[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t q = 0;
            for (int c = 0; c < 4; ++c) q |= ((sum[c] + 2) / 4) << (8 * c);
            e.half[static_cast<size_t>(y) * static_cast<size_t>(hw) + static_cast<size_t>(x)] = q;
        }
    e.halfWidth = hw;
    e.halfHeight = hh;
}

// Where an image shown upright at its own density lands: at whole pixels,
// not resampled, so that still art stays as sharp as Cairo drew it.
bool placed(const RasterEntry& e, const Matrix& m, SDL_Rect& at) {
    bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
    if (!upright || std::abs(m.a / e.scale - 1) >= 1e-3 || std::abs(m.d / e.scale - 1) >= 1e-3) return false;
    double x0, y0;
    m.apply(e.originX, e.originY, x0, y0);
    at = {static_cast<int>(std::clamp(std::round(x0), -1e8, 1e8)),
          static_cast<int>(std::clamp(std::round(y0), -1e8, 1e8)), e.width, e.height};
    return true;
}

SDL_Rect moved(const SDL_Rect& r, const SDL_Rect& by) { return {r.x + by.x, r.y + by.y, r.w, r.h}; }

bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

int alphaOf(double alpha) { return static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)); }

}  // namespace

void Renderer::paintDirect(const Stage& stage, const Viewport& vp, std::vector<Item>& items, const SDL_Rect* clip) {
    SDL_Rect output{0, 0, outW_, outH_};
    SDL_Rect area = stageArea(stage, vp);
    deviceScale_ = vp.scale;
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
    // What lies under an opaque image that covers the whole area (a
    // screen's background, a full panel) is not drawn at all.
    size_t from = 0;
    bool covered = false;
    for (size_t i = items.size(); i-- > 0 && !covered;) {
        const RasterEntry& e = *items[i].entry;
        SDL_Rect at;
        if (e.image && e.solid.w > 0 && alphaOf(items[i].alpha) == 255 && placed(e, items[i].m, at) &&
            contains(moved(e.solid, at), c) && (!items[i].clipped || contains(items[i].clip, c))) {
            from = i;
            covered = true;
        }
    }
    if (!covered) fill(dst_, c, stage.color);
    // Images are clipped by hand; the clip holds the caret in too.
    pixman_region32_t region;
    pixman_region32_init_rect(&region, c.x, c.y, static_cast<unsigned>(c.w), static_cast<unsigned>(c.h));
    pixman_image_set_clip_region32(dst_, &region);
    for (size_t i = from; i < items.size(); ++i) {
        Item& it = items[i];
        if (!SDL_HasIntersection(&it.bounds, &c)) continue;
        SDL_Rect within = c;
        if (it.clipped && !SDL_IntersectRect(&it.clip, &c, &within)) continue;
        if (it.entry->image) compositeDirect(*it.entry, it.m, it.alpha, within);
        it.rough = it.rough || it.entry->turnedFast;
        if (it.caret) {
            auto* tf = static_cast<const TextField*>(it.key);
            pixman_region32_t part;
            pixman_region32_init_rect(&part, within.x, within.y, static_cast<unsigned>(within.w),
                                      static_cast<unsigned>(within.h));
            pixman_image_set_clip_region32(dst_, &part);
            drawCaretDirect(*it.entry, it.m, tf->textColor(), it.alpha);
            pixman_image_set_clip_region32(dst_, &region);
            pixman_region32_fini(&part);
        }
    }
    pixman_image_set_clip_region32(dst_, nullptr);
    pixman_region32_fini(&region);
}

void Renderer::compositeDirect(RasterEntry& e, const Matrix& m, double alpha, const SDL_Rect& clip) {
    if (e.ink.w <= 0) return;
    int a = alphaOf(alpha);
    pixman_image_t* mask = nullptr;
    if (a < 255) {
        pixman_color_t c{0, 0, 0, static_cast<uint16_t>(a * 257)};
        mask = pixman_image_create_solid_fill(&c);
        if (!mask) return;
    }
    SDL_Rect at;
    if (placed(e, m, at)) {
        pixman_image_set_transform(e.image, nullptr);
        pixman_image_set_filter(e.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        auto blit = [&](pixman_op_t op, const SDL_Rect& part) {
            SDL_Rect r;
            if (part.w > 0 && part.h > 0 && SDL_IntersectRect(&part, &clip, &r))
                pixman_image_composite32(op, e.image, mask, dst_, r.x - at.x, r.y - at.y, 0, 0, r.x, r.y, r.w, r.h);
        };
        SDL_Rect ink = moved(e.ink, at);
        if (!mask && e.solid.w > 0) {
            // The opaque part is copied, only its edges are blended.
            SDL_Rect sol = moved(e.solid, at);
            blit(PIXMAN_OP_SRC, sol);
            blit(PIXMAN_OP_OVER, {ink.x, ink.y, ink.w, sol.y - ink.y});
            blit(PIXMAN_OP_OVER, {ink.x, sol.y + sol.h, ink.w, ink.y + ink.h - sol.y - sol.h});
            blit(PIXMAN_OP_OVER, {ink.x, sol.y, sol.x - ink.x, sol.h});
            blit(PIXMAN_OP_OVER, {sol.x + sol.w, sol.y, ink.x + ink.w - sol.x - sol.w, sol.h});
        } else {
            blit(PIXMAN_OP_OVER, ink);
        }
        e.turnedFast = false;
    } else {
        bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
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
        local.include(e.ink.x, e.ink.y);
        local.include(e.ink.x + e.ink.w, e.ink.y + e.ink.h);
        // A pixel more on each side for the filter's reach.
        SDL_Rect box = pixelsOf(map.transform(local));
        box = {box.x - 1, box.y - 1, box.w + 2, box.h + 2};
        SDL_Rect output{0, 0, outW_, outH_}, shown, r;
        double det = map.a * map.d - map.b * map.c;
        if (std::abs(det) > 1e-12 && SDL_IntersectRect(&box, &output, &shown) && SDL_IntersectRect(&shown, &clip, &r)) {
            Matrix inv = map.inverted();
            uint32_t* out = pixman_image_get_data(dst_);
            const int stride = pixman_image_get_stride(dst_) / 4;
            if (fast && deviceScale_ >= 2) {
                // At twice the stage's size, a turning image is turned at the
                // stage's own: from the raster at half its size, a sample for
                // each 2 x 2 block of output pixels.
                if (e.half.empty()) {
                    try {
                        halve(e);
                    } catch (const std::bad_alloc&) {
                        e.half.clear();
                    }
                }
                if (!e.half.empty()) {
                    Matrix halfInv = inv;
                    for (double* k : {&halfInv.a, &halfInv.b, &halfInv.c, &halfInv.d, &halfInv.tx, &halfInv.ty}) *k /= 2;
                    SDL_Rect halfInk{e.ink.x / 2, e.ink.y / 2, 0, 0};
                    halfInk.w = (e.ink.x + e.ink.w + 1) / 2 - halfInk.x;
                    halfInk.h = (e.ink.y + e.ink.h + 1) / 2 - halfInk.y;
                    blendNearest(e.half.data(), e.halfWidth, halfInk, halfInv, static_cast<uint32_t>(a), out, stride,
                                 r, 2);
                } else {
                    blendNearest(e.pixels.data(), e.width, e.ink, inv, static_cast<uint32_t>(a), out, stride, r, 2);
                }
            } else if (fast) {
                blendNearest(e.pixels.data(), e.width, e.ink, inv, static_cast<uint32_t>(a), out, stride, r, 1);
            } else {
                // pixman samples the source at T(p) for the centre p of each
                // output pixel, T being the inverse of the map. T is taken
                // from the corner of the image's place on the output, which
                // does not depend on the damaged area being drawn: every area
                // samples the same points, and T's numbers stay small for
                // fixed point.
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
                pixman_image_set_filter(e.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
                // In bands of rows, each as wide as the image's part of it: a
                // turned image covers half of its bounding box or so, and
                // every pixel pixman visits costs.
                constexpr int kBand = 8;
                for (int y = r.y; y < r.y + r.h; y += kBand) {
                    int rows = std::min(kBand, r.y + r.h - y), xs = r.x + r.w, xe = r.x;
                    for (int j = 0; j < rows; ++j) {
                        int s0, s1;
                        // The bilinear filter reaches a pixel past the image.
                        spanOf(inv, y + j, e.ink, 1, r.x, r.x + r.w, s0, s1);
                        if (s0 >= s1) continue;
                        xs = std::min(xs, s0);
                        xe = std::max(xe, s1);
                    }
                    if (xs < xe)
                        pixman_image_composite32(PIXMAN_OP_OVER, e.image, mask, dst_, xs - shown.x, y - shown.y, 0, 0,
                                                 xs, y, xe - xs, rows);
                }
                pixman_image_set_transform(e.image, nullptr);
            }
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
