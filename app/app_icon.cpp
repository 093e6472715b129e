/*
 * Draws the content's AppIcon symbol with Cairo, either into a context the caller gives or into a
 * new SDL surface. paintAppIcon makes the symbol inside a scratch runtime and scales the context
 * from the authored kIconUnits square to the requested size. It then hands the clip to paintTree,
 * which walks it depth first, applying each object's matrix and grouping translucent objects so
 * their alpha is applied once. appIconSurface paints into a square ARGB32 Cairo image, then copies
 * it into an SDL surface, undoing Cairo's premultiplied alpha one pixel at a time.
 */
#include "app/app_icon.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/render/raster.h"
#include "platform/runtime.h"

namespace app {

namespace {

// The object and its children with their transforms and alpha.
void paintTree(cairo_t* cr, const zx::DisplayObject& obj, const zx::FontBook& fonts) {
    // Invisible or fully transparent objects are skipped with their whole subtree, before the
    // save, so no save is left without its restore.
    if (!obj.visible || obj.alpha <= 0) return;
    // The save comes before the transform so that the restore at the end drops this object's
    // matrix and hands the parent's back for its next child.
    cairo_save(cr);
    zx::Matrix m = obj.localMatrix();
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
    // A translucent object is drawn into a group and painted once with its alpha, so its
    // overlapping parts do not show through each other as they would if each were faded alone.
    if (obj.alpha < 1) cairo_push_group(cr);
    if (auto* shape = dynamic_cast<const zx::Shape*>(&obj)) zx::paintArt(cr, shape->graphics);
    if (auto* tf = dynamic_cast<const zx::TextField*>(&obj)) zx::paintText(cr, *tf, fonts);
    // A container paints its own graphics under its children, then the children in order, so later
    // children land on top of earlier ones.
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

void paintAppIcon(cairo_t* cr, const std::shared_ptr<zx::Library>& lib, const zx::FontBook& fonts, double size) {
    if (!lib->hasSymbol("AppIcon")) throw std::runtime_error("the content has no AppIcon");
    // Clips are made within a runtime; a scratch one keeps the icon's clip
    // out of the game's own (whose runtime becomes current again after).
    zx::Runtime scratch(lib);
    auto icon = lib->create("AppIcon");
    cairo_save(cr);
    // Scales from kIconUnits to pixels: for size 128 the factor is 128 / 512 = 0.25, so the
    // authored square fills exactly 128 pixels.
    cairo_scale(cr, size / kIconUnits, size / kIconUnits);
    paintTree(cr, *icon, fonts);
    cairo_restore(cr);
}

SurfacePtr appIconSurface(const std::shared_ptr<zx::Library>& lib, const zx::FontBook& fonts, int size,
                          std::string& why) {
    // Cairo returns an error surface rather than null when creation fails, so `done` can destroy
    // it on every return, the early ones included.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    struct Done {
        cairo_surface_t* s;
        ~Done() { cairo_surface_destroy(s); }
    } done{image};
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        why = cairo_status_to_string(cairo_surface_status(image));
        return nullptr;
    }
    try {
        cairo_t* cr = cairo_create(image);
        struct Destroy {
            cairo_t* cr;
            ~Destroy() { cairo_destroy(cr); }
        } destroy{cr};
        // A missing AppIcon throws here; the message becomes `why`, and `destroy` releases the
        // context before the catch runs.
        paintAppIcon(cr, lib, fonts, size);
    } catch (const std::exception& e) {
        why = e.what();
        return nullptr;
    }
    // The flush finishes pending drawing before the pixel data is read directly below.
    cairo_surface_flush(image);
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) {
        why = SDL_GetError();
        return nullptr;
    }
    // Cairo's pixels are premultiplied, SDL's are not.
    const unsigned char* src = cairo_image_surface_get_data(image);
    const int srcStride = cairo_image_surface_get_stride(image);
    auto* dst = static_cast<unsigned char*>(out->pixels);
    for (int y = 0; y < size; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * srcStride);
        auto* to = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * out->pitch);
        for (int x = 0; x < size; ++x) {
            uint32_t p = from[x], a = p >> 24;
            // Fully transparent pixels become all zero, which also keeps the division below from
            // dividing by zero.
            if (a == 0) {
                to[x] = 0;
                continue;
            }
            // Un-premultiplies one channel with rounding: with a = 128 and a stored 64, (64 * 255
            // + 64) / 128 = 128.
            auto straight = [&](int shift) { return (((p >> shift) & 0xFF) * 255 + a / 2) / a; };
            to[x] = (a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
        }
    }
    return out;
}

}  // namespace app
