#include "platform/render/renderer.h"

#include "platform/render/raster_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace zx {

namespace {

// A raster is kept while the density it is shown at stays within a quarter
// octave of the density it was drawn at, so a tween of scale draws it anew a
// few times, not every frame.
constexpr double kScaleStep = 1.189207115;  // 2^(1/4)

RasterEntry::Box boxOf(const TextField& tf) {
    return {tf.fieldWidth,    tf.fieldHeight, tf.wordWrap, tf.input, tf.hasBackground,
            tf.hasBorder,     tf.background,  tf.border};
}

const Graphics* artOf(const DisplayObject& obj) {
    if (obj.kind() == DisplayObject::Kind::Shape) return &static_cast<const Shape&>(obj).graphics;
    if (obj.kind() == DisplayObject::Kind::Container) return &static_cast<const DisplayObjectContainer&>(obj).graphics;
    return nullptr;
}

SDL_Color rgba(uint32_t rgb, double alpha) {
    auto a = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    return {static_cast<Uint8>((rgb >> 16) & 0xFF), static_cast<Uint8>((rgb >> 8) & 0xFF),
            static_cast<Uint8>(rgb & 0xFF), a};
}

SDL_BlendMode premultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

}  // namespace

Viewport Viewport::fit(double stageW, double stageH, int outW, int outH) {
    Viewport v;
    if (stageW <= 0 || stageH <= 0 || outW <= 0 || outH <= 0) return v;
    v.scale = std::min(outW / stageW, outH / stageH);
    v.offsetX = std::max(0.0, std::round((outW - stageW * v.scale) / 2));
    v.offsetY = std::max(0.0, std::round((outH - stageH * v.scale) / 2));
    return v;
}

void Viewport::toStage(double px, double py, double& sx, double& sy) const {
    sx = (px - offsetX) / scale;
    sy = (py - offsetY) / scale;
}

Renderer::Renderer(SDL_Renderer* sdl, std::shared_ptr<const FontBook> fonts)
    : fonts_(std::move(fonts)), pool_(std::make_shared<Pool>()) {
    useSdl(sdl);
}

Renderer::Renderer(SDL_Surface* target, std::shared_ptr<const FontBook> fonts)
    : fonts_(std::move(fonts)), pool_(std::make_shared<Pool>()) {
    setTarget(target);
}

void Renderer::useSdl(SDL_Renderer* sdl) {
    sdl_ = sdl;
    pool_->sdl = sdl;
    // Cairo draws premultiplied colours. Renderers that can blend them as
    // they are get them so (clean edges when scaled); the software renderer
    // blends straight colours only.
    SDL_Texture* probe = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (probe) {
        premultiplied_ = SDL_SetTextureBlendMode(probe, premultipliedBlend()) == 0;
        SDL_DestroyTexture(probe);
    }
    blend_ = premultiplied_ ? premultipliedBlend() : SDL_BLENDMODE_BLEND;
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer::~Renderer() {
    dropSdl();
    if (dst_) pixman_image_unref(dst_);
}

void Renderer::dropSdl() {
    for (SDL_Texture* t : pool_->live) SDL_DestroyTexture(t);
    pool_->live.clear();
    pool_->sdl = nullptr;
    if (ownSdl_) SDL_DestroyRenderer(ownSdl_);
    ownSdl_ = nullptr;
    sdl_ = nullptr;
}

void Renderer::setTarget(SDL_Surface* target) {
    // The same surface as before keeps its software renderer and textures.
    bool same = ownSdl_ && target && target == target_ && target->pixels == targetPixels_ &&
                target->w == targetW_ && target->h == targetH_;
    target_ = target;
    targetPixels_ = target ? target->pixels : nullptr;
    targetW_ = target ? target->w : 0;
    targetH_ = target ? target->h : 0;
    invalidate();
    if (dst_) {
        pixman_image_unref(dst_);
        dst_ = nullptr;
    }
    if (!target) return;
    Uint32 format = target->format->format;
    bool ours = (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(target);
    if (ours) {
        if (ownSdl_) {
            // Its textures go with it; the entries made for them are made anew.
            dropSdl();
            pool_ = std::make_shared<Pool>();
        }
        dst_ = pixman_image_create_bits(format == SDL_PIXELFORMAT_ARGB8888 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8,
                                        target->w, target->h, static_cast<uint32_t*>(target->pixels),
                                        target->pitch);
        if (!dst_) problem("cannot draw into a surface: out of memory");
        return;
    }
    if (same) return;
    if (ownSdl_) {
        dropSdl();
        pool_ = std::make_shared<Pool>();
    }
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    if (!sdl) {
        problem(std::string("cannot make a software renderer: ") + SDL_GetError());
        return;
    }
    ownSdl_ = sdl;
    useSdl(sdl);
}

size_t Renderer::textures() const { return pool_->live.size() + pool_->images; }

bool Renderer::outputSize() {
    if (dst_) {
        outW_ = target_->w;
        outH_ = target_->h;
        return true;
    }
    return sdl_ && SDL_GetRendererOutputSize(sdl_, &outW_, &outH_) == 0;
}

void Renderer::problem(const std::string& p) {
    if (std::find(problems_.begin(), problems_.end(), p) != problems_.end()) return;
    problems_.push_back(p);
    SDL_Log("zumbrix: %s", p.c_str());
}

SDL_Rect Renderer::stageArea(const Stage& stage, const Viewport& vp) const {
    return {static_cast<int>(std::lround(vp.offsetX)), static_cast<int>(std::lround(vp.offsetY)),
            static_cast<int>(std::lround(stage.stageWidth * vp.scale)),
            static_cast<int>(std::lround(stage.stageHeight * vp.scale))};
}

namespace {

Matrix deviceMatrix(const Viewport& vp) {
    Matrix device;
    device.a = device.d = vp.scale;
    device.tx = vp.offsetX;
    device.ty = vp.offsetY;
    return device;
}

bool sameMatrix(const Matrix& p, const Matrix& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}

bool sameRect(const SDL_Rect& p, const SDL_Rect& q) { return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h; }

int64_t areaOf(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

// Joins damaged areas that lie close together, so that each area drawn
// again is worth a pass over the display list; many scattered areas become
// their bounding box.
void mergeRects(std::vector<SDL_Rect>& rs) {
    constexpr int64_t kSlack = 64 * 64;
    constexpr size_t kMaxAreas = 8;
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < rs.size() && !joined; ++i)
            for (size_t j = i + 1; j < rs.size() && !joined; ++j) {
                SDL_Rect u;
                SDL_UnionRect(&rs[i], &rs[j], &u);
                if (areaOf(u) <= areaOf(rs[i]) + areaOf(rs[j]) + kSlack) {
                    rs[i] = u;
                    rs.erase(rs.begin() + static_cast<long>(j));
                    joined = true;
                }
            }
    }
    if (rs.size() > kMaxAreas) {
        SDL_Rect u = rs[0];
        for (const auto& r : rs) SDL_UnionRect(&u, &r, &u);
        rs.assign(1, u);
    }
}

}  // namespace

void Renderer::draw(const Stage& stage, const Viewport& vp) {
    if (!outputSize()) return;
    ++frame_;
    std::vector<Item> items;
    plan(stage, deviceMatrix(vp), 1.0, stage, items);
    paint(stage, vp, items, nullptr);
    drawn_ = std::move(items);
    drawnVp_ = vp;
    drawnColor_ = stage.color;
    drawnW_ = outW_;
    drawnH_ = outH_;
    // Our own software renderer's drawing reaches the surface now.
    if (ownSdl_) SDL_RenderFlush(ownSdl_);
}

const std::vector<SDL_Rect>& Renderer::update(const Stage& stage, const Viewport& vp, bool partial) {
    damage_.clear();
    if (!outputSize()) return damage_;
    ++frame_;
    std::vector<Item> items;
    plan(stage, deviceMatrix(vp), 1.0, stage, items);
    bool whole = drawn_.empty() || outW_ != drawnW_ || outH_ != drawnH_ || stage.color != drawnColor_ ||
                 vp.scale != drawnVp_.scale || vp.offsetX != drawnVp_.offsetX || vp.offsetY != drawnVp_.offsetY;
    if (!whole) {
        // Each object's image before and now: where it changed, appeared or
        // went, both its old and its new place are damaged.
        std::unordered_map<const DisplayObject*, size_t> before;
        std::vector<bool> matched(drawn_.size(), false);
        for (size_t i = 0; i < drawn_.size(); ++i)
            if (!drawn_[i].obj.expired()) before.emplace(drawn_[i].key, i);
        std::vector<size_t> kept;  // old positions of the unchanged, in the new order
        for (const Item& n : items) {
            auto it = before.find(n.key);
            if (it == before.end()) {
                damage_.push_back(n.bounds);
                continue;
            }
            const Item& o = drawn_[it->second];
            matched[it->second] = true;
            if (o.entry != n.entry || o.version != n.version || o.alpha != n.alpha || o.caret != n.caret ||
                o.rough || !sameMatrix(o.m, n.m) || o.clipped != n.clipped || !sameRect(o.clip, n.clip)) {
                damage_.push_back(o.bounds);
                damage_.push_back(n.bounds);
            } else {
                kept.push_back(it->second);
            }
        }
        for (size_t i = 0; i < drawn_.size(); ++i)
            if (!matched[i]) damage_.push_back(drawn_[i].bounds);
        // Objects that changed their stacking order: everything again.
        whole = !std::is_sorted(kept.begin(), kept.end());
        SDL_Rect output{0, 0, outW_, outH_};
        std::vector<SDL_Rect> clipped;
        for (const SDL_Rect& r : damage_) {
            SDL_Rect c;
            if (SDL_IntersectRect(&r, &output, &c)) clipped.push_back(c);
        }
        damage_ = std::move(clipped);
        if (!whole && damage_.empty()) {
            drawn_ = std::move(items);
            return damage_;
        }
        mergeRects(damage_);
        int64_t total = 0;
        for (const SDL_Rect& r : damage_) total += areaOf(r);
        whole = whole || !partial || total * 2 > areaOf(output);
    }
    if (whole) {
        paint(stage, vp, items, nullptr);
        damage_.assign(1, SDL_Rect{0, 0, outW_, outH_});
    } else {
        for (const SDL_Rect& r : damage_) paint(stage, vp, items, &r);
    }
    drawn_ = std::move(items);
    drawnVp_ = vp;
    drawnColor_ = stage.color;
    drawnW_ = outW_;
    drawnH_ = outH_;
    if (ownSdl_) SDL_RenderFlush(ownSdl_);
    return damage_;
}

void Renderer::paint(const Stage& stage, const Viewport& vp, std::vector<Item>& items, const SDL_Rect* clip) {
    ++composites_;
    if (dst_) {
        paintDirect(stage, vp, items, clip);
        return;
    }
    SDL_Rect area = stageArea(stage, vp);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    if (!clip && (area.x > 0 || area.y > 0 || area.x + area.w < outW_ || area.y + area.h < outH_)) {
        SDL_Color lb = rgba(letterboxColor, 1);
        SDL_SetRenderDrawColor(sdl_, lb.r, lb.g, lb.b, 255);
        SDL_RenderClear(sdl_);
    }
    // Nothing of the stage shows outside it: a dimming panel larger than
    // the stage stops at its edge, the letterbox bars stay as they are.
    SDL_Rect c = area;
    if (clip && !SDL_IntersectRect(clip, &area, &c)) return;
    SDL_RenderSetClipRect(sdl_, &c);
    SDL_Color bg = rgba(stage.color, 1);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(sdl_, &c);
    for (Item& it : items) {
        if (clip && !SDL_HasIntersection(&it.bounds, &c)) continue;
        SDL_Rect within;
        if (it.clipped) {
            if (!SDL_IntersectRect(&it.clip, &c, &within)) continue;
            SDL_RenderSetClipRect(sdl_, &within);
        }
        if (it.entry->texture) composite(*it.entry, it.m, it.alpha);
        it.rough = it.rough || it.entry->turnedFast;
        if (it.caret) {
            auto* tf = static_cast<const TextField*>(it.key);
            drawCaret(*it.entry, it.m, tf->textColor(), it.alpha);
        }
        if (it.clipped) SDL_RenderSetClipRect(sdl_, &c);
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
}

void Renderer::plan(const DisplayObject& obj, const Matrix& parent, double parentAlpha, const Stage& stage,
                    std::vector<Item>& out, const SDL_Rect* clip) {
    if (!obj.visible) return;
    double alpha = parentAlpha * std::clamp(obj.alpha, 0.0, 1.0);
    if (alpha < 0.5 / 255) return;
    Matrix m = &obj == &stage ? parent : parent * obj.localMatrix();
    double scale = m.scaleFactor();
    if (!(scale > 1e-6) || !std::isfinite(scale)) return;
    // A scrollRect window: what lies inside is drawn within the output
    // pixels of the window (the box around it, should it be turned), and
    // within any window around it.
    SDL_Rect window;
    if (obj.scrollRect) {
        Rect r = m.transform(*obj.scrollRect);
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return;
        auto px = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8))); };
        window = {px(r.x), px(r.y), px(r.x + r.w) - px(r.x), px(r.y + r.h) - px(r.y)};
        if (window.w <= 0 || window.h <= 0) return;
        if (clip && !SDL_IntersectRect(clip, &window, &window)) return;
        clip = &window;
    }

    const Graphics* art = artOf(obj);
    if ((art && !art->empty()) || obj.kind() == DisplayObject::Kind::Text) {
        if (RasterEntry* e = entryFor(obj, scale)) {
            bool caret = &obj == stage.focus && e->caretHeight > 0;
            if (e->hasImage() || caret) {
                // Where it lands: the image's corners, and the caret's.
                Rect local;
                local.include(e->originX, e->originY);
                local.include(e->originX + e->width / e->scale, e->originY + e->height / e->scale);
                if (caret) {
                    local.include(e->caretX, e->caretY);
                    local.include(e->caretX + 2 / scale, e->caretY + e->caretHeight);
                }
                Rect r = m.transform(local);
                // A margin for filtering and for rounding to whole pixels.
                SDL_Rect b{static_cast<int>(std::floor(r.x)) - 2, static_cast<int>(std::floor(r.y)) - 2, 0, 0};
                b.w = static_cast<int>(std::ceil(r.x + r.w)) + 2 - b.x;
                b.h = static_cast<int>(std::ceil(r.y + r.h)) + 2 - b.y;
                SDL_Rect output{0, 0, outW_, outH_};
                if (clip && !SDL_IntersectRect(&b, clip, &b)) b = {0, 0, 0, 0};
                if (std::isfinite(r.x) && std::isfinite(r.y) && SDL_HasIntersection(&b, &output)) {
                    Item it;
                    it.clipped = clip != nullptr;
                    if (clip) it.clip = *clip;
                    it.obj = obj.weak_from_this();
                    it.key = &obj;
                    it.entry = e;
                    it.version = e->made;
                    it.m = m;
                    it.alpha = alpha;
                    it.caret = caret;
                    it.bounds = b;
                    out.push_back(std::move(it));
                }
            }
        }
    }
    if (obj.kind() == DisplayObject::Kind::Container) {
        const auto& box = static_cast<const DisplayObjectContainer&>(obj);
        for (const auto& child : box.children()) plan(*child, m, alpha, stage, out, clip);
        if (box.overlay) {
            // Over the children, in the window's own coordinates.
            Matrix still = m;
            if (obj.scrollRect) {
                still.tx += m.a * obj.scrollRect->x + m.c * obj.scrollRect->y;
                still.ty += m.b * obj.scrollRect->x + m.d * obj.scrollRect->y;
            }
            plan(*box.overlay, still, alpha, stage, out, clip);
        }
    }
}

RasterEntry* Renderer::entryFor(const DisplayObject& obj, double scale) {
    auto entry = std::static_pointer_cast<RasterEntry>(obj.renderCache);
    if (entry && entry->pool.lock() != pool_) entry.reset();  // made by another renderer
    if (!entry) {
        entry = std::make_shared<RasterEntry>();
        entry->pool = pool_;
        obj.renderCache = entry;
    }

    const auto* tf = obj.kind() == DisplayObject::Kind::Text ? static_cast<const TextField*>(&obj) : nullptr;
    const Graphics* art = artOf(obj);
    uint64_t version = tf ? tf->version() : art->version();
    RasterEntry::Box box = tf ? boxOf(*tf) : RasterEntry::Box{};

    bool redraw = entry->version != version || !(entry->box == box) || entry->scale <= 0;
    if (!redraw) {
        double ratio = scale / entry->scale;
        bool farOff = ratio > kScaleStep || ratio < 1 / kScaleStep;
        // Once the density stops changing (a tween of scale has ended), the
        // raster is made again at exactly that density, to be sharp at rest.
        bool settledElsewhere = std::abs(ratio - 1) > 0.01 && std::abs(scale - entry->lastScale) <= 1e-9 * scale;
        redraw = farOff || settledElsewhere;
    }
    entry->lastScale = scale;
    if (!redraw) return entry.get();

    Raster r;
    try {
        r = tf ? rasterizeText(*tf, scale, *fonts_) : rasterizeArt(*art, scale);
    } catch (const std::bad_alloc&) {
        // One image too large for the memory left (a hand-made history of a
        // million scores): that object is left out, the frame is drawn.
        problem("cannot make an image: out of memory; an object is not drawn");
        r = Raster{};
    }
    // Numbered across the renderer, so that an entry made after another was
    // dropped (an object lets go of its raster) never looks like it.
    entry->made = ++rasterizations_;
    entry->version = version;
    entry->box = box;
    entry->scale = r.empty() ? scale : r.scale;
    entry->originX = r.originX;
    entry->originY = r.originY;
    entry->caretX = r.caretX;
    entry->caretY = r.caretY;
    entry->caretHeight = r.caretHeight;
    if (r.empty()) {
        entry->release();
        entry->width = entry->height = 0;
        return entry.get();
    }
    entry->dropTurned();
    // An image without any transparency is copied, not blended, when shown
    // at full alpha: a full-screen background costs a copy, not a blend.
    entry->opaque = std::all_of(r.pixels.begin(), r.pixels.end(), [](uint32_t p) { return p >= 0xFF000000u; });
    keep(*entry, r);
    return entry.get();
}

namespace {

// Whether every pixel of the box is opaque.
bool allOpaque(const std::vector<uint32_t>& px, int width, const SDL_Rect& b) {
    for (int y = b.y; y < b.y + b.h; ++y) {
        const uint32_t* row = px.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        if (!std::all_of(row + b.x, row + b.x + b.w, [](uint32_t p) { return p >= 0xFF000000u; })) return false;
    }
    return true;
}

// The box of the pixels with any ink, and the same box without its edge
// pixels when those are all that is not opaque (an antialiased edge).
void inkOf(const std::vector<uint32_t>& px, int width, int height, SDL_Rect& ink, SDL_Rect& solid) {
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = px.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if (row[x]) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    ink = solid = {0, 0, 0, 0};
    if (x1 < 0) return;
    ink = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    if (allOpaque(px, width, ink)) {
        solid = ink;
        return;
    }
    SDL_Rect inner{ink.x + 1, ink.y + 1, ink.w - 2, ink.h - 2};
    if (inner.w > 0 && inner.h > 0 && allOpaque(px, width, inner)) solid = inner;
}

}  // namespace

void Renderer::keep(RasterEntry& e, Raster& r) {
    if (!dst_) {
        if (!upload(e.texture, e.width, e.height, r, false)) e.release();
        return;
    }
    // pixman composites the raster's own premultiplied pixels, kept as they are.
    e.release();
    e.pixels = std::move(r.pixels);
    e.width = r.width;
    e.height = r.height;
    inkOf(e.pixels, e.width, e.height, e.ink, e.solid);
    e.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, e.width, e.height, e.pixels.data(), e.width * 4);
    if (!e.image) {
        problem("cannot make an image: out of memory; an object is not drawn");
        e.release();
        e.width = e.height = 0;
        return;
    }
    ++pool_->images;
}

bool Renderer::upload(SDL_Texture*& texture, int& width, int& height, Raster& r, bool roomy) {
    if (!premultiplied_) unpremultiply(r.pixels);
    bool fits = roomy ? width >= r.width && height >= r.height : width == r.width && height == r.height;
    if (!texture || !fits) {
        if (texture) {
            pool_->live.erase(texture);
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
        // A roomy texture is rounded up, so an image that changes its size
        // a little from frame to frame (a turning one) fits it again.
        int w = roomy ? (r.width + 63) / 64 * 64 : r.width, h = roomy ? (r.height + 63) / 64 * 64 : r.height;
        // The software renderer keeps textures as plain memory; streaming
        // ones can be read back when an image has to be turned.
        SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888,
                                           software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) {
            problem(std::string("cannot make a texture: ") + SDL_GetError());
            width = height = 0;
            return false;
        }
        SDL_SetTextureBlendMode(t, blend_);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        pool_->live.insert(t);
        texture = t;
        width = w;
        height = h;
    }
    SDL_Rect area{0, 0, r.width, r.height};
    SDL_UpdateTexture(texture, &area, r.pixels.data(), r.width * 4);
    return true;
}

bool Renderer::composeTurned(RasterEntry& e, const Matrix& m, Uint8 alpha) {
    // The linear map from raster pixels to output pixels.
    double map[4] = {m.a / e.scale, m.b / e.scale, m.c / e.scale, m.d / e.scale};
    bool same = e.turned && std::equal(map, map + 4, e.turnedMap);
    if (!same || e.turnedFast) try {
        // An image that turns from frame to frame is sampled roughly, which
        // is several times quicker and does not show in motion; the frame
        // it stops at is sampled smoothly again.
        bool fast = e.turned && !same;
        if (e.source.empty()) {
            // Read back once; from now on the premultiplied pixels are kept.
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) != 0) return false;
            e.source.resize(static_cast<size_t>(e.width) * static_cast<size_t>(e.height));
            for (int y = 0; y < e.height; ++y)
                std::memcpy(&e.source[static_cast<size_t>(y) * static_cast<size_t>(e.width)],
                            static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                            static_cast<size_t>(e.width) * 4);
            SDL_UnlockTexture(e.texture);
            premultiply(e.source);
        }
        if (!turnRaster(e.source, e.width, e.height, map[0], map[1], map[2], map[3], turnScratch_, fast)) return false;
        e.turnedFast = fast;
        if (!upload(e.turned, e.turnedTexWidth, e.turnedTexHeight, turnScratch_, true)) return false;
        std::copy(map, map + 4, e.turnedMap);
        e.turnedWidth = turnScratch_.width;
        e.turnedHeight = turnScratch_.height;
        e.turnedX = turnScratch_.originX;
        e.turnedY = turnScratch_.originY;
    } catch (const std::bad_alloc&) {
        problem("cannot turn an image: out of memory; it is drawn unturned");
        e.dropTurned();
        return false;
    }
    double x0, y0;
    m.apply(e.originX, e.originY, x0, y0);
    SDL_SetTextureAlphaMod(e.turned, alpha);
    SDL_Rect src{0, 0, e.turnedWidth, e.turnedHeight};
    SDL_FRect dst{std::round(static_cast<float>(x0 + e.turnedX)), std::round(static_cast<float>(y0 + e.turnedY)),
                  static_cast<float>(e.turnedWidth), static_cast<float>(e.turnedHeight)};
    SDL_RenderCopyF(sdl_, e.turned, &src, &dst);
    return true;
}

void Renderer::composite(RasterEntry& e, const Matrix& m, double alpha) {
    double lw = e.width / e.scale, lh = e.height / e.scale;
    double xs[4] = {e.originX, e.originX + lw, e.originX + lw, e.originX};
    double ys[4] = {e.originY, e.originY, e.originY + lh, e.originY + lh};
    double px[4], py[4];
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        m.apply(xs[i], ys[i], px[i], py[i]);
        minX = std::min(minX, px[i]);
        maxX = std::max(maxX, px[i]);
        minY = std::min(minY, py[i]);
        maxY = std::max(maxY, py[i]);
    }
    if (maxX <= 0 || maxY <= 0 || minX >= outW_ || minY >= outH_) return;

    auto a = static_cast<Uint8>(std::lround(alpha * 255));
    bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
    if (upright) {
        SDL_SetTextureBlendMode(e.texture, e.opaque && a == 255 ? SDL_BLENDMODE_NONE : blend_);
        SDL_SetTextureAlphaMod(e.texture, a);
        if (premultiplied_) SDL_SetTextureColorMod(e.texture, a, a, a);
        SDL_FRect dst{static_cast<float>(px[0]), static_cast<float>(py[0]), static_cast<float>(px[2] - px[0]),
                      static_cast<float>(py[2] - py[0])};
        if (std::abs(m.a / e.scale - 1) < 1e-3 && std::abs(m.d / e.scale - 1) < 1e-3) {
            // Drawn at its own density: whole pixels, no resampling.
            dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(e.width), static_cast<float>(e.height)};
        }
        SDL_RenderCopyF(sdl_, e.texture, nullptr, &dst);
        // Upright again after turning: nothing is left rough.
        e.turnedFast = false;
        return;
    }
    if (software_ && composeTurned(e, m, a)) return;
    SDL_SetTextureBlendMode(e.texture, blend_);
    SDL_SetTextureAlphaMod(e.texture, 255);
    SDL_SetTextureColorMod(e.texture, 255, 255, 255);
    SDL_Color c = premultiplied_ ? SDL_Color{a, a, a, a} : SDL_Color{255, 255, 255, a};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = {{static_cast<float>(px[i]), static_cast<float>(py[i])}, c, {us[i], vs[i]}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, e.texture, v, 4, idx, 6);
}

void Renderer::drawCaret(const RasterEntry& e, const Matrix& m, uint32_t color, double alpha) {
    if (e.caretHeight <= 0) return;
    double w = std::max(1.5, 1.0 / m.scaleFactor());
    double xs[4] = {e.caretX, e.caretX + w, e.caretX + w, e.caretX};
    double ys[4] = {e.caretY, e.caretY, e.caretY + e.caretHeight, e.caretY + e.caretHeight};
    SDL_Color c = rgba(color, alpha);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        double ox, oy;
        m.apply(xs[i], ys[i], ox, oy);
        v[i] = {{static_cast<float>(ox), static_cast<float>(oy)}, c, {0, 0}};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, nullptr, v, 4, idx, 6);
}

}  // namespace zx
