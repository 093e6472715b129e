// What the renderer keeps in a display object's renderCache, shared by its
// two ways of compositing (through an SDL_Renderer, or with pixman straight
// into a surface's pixels). Internal to the renderer.
#pragma once

#include <SDL.h>
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/render/renderer.h"

namespace zx {

// The images one renderer made. When the renderer goes first, it destroys
// its textures and the entries that still point at them leave them alone.
struct Renderer::Pool {
    SDL_Renderer* sdl = nullptr;
    std::unordered_set<SDL_Texture*> live;
    size_t images = 0;  // pixman images kept by entries
};

struct RasterEntry {
    std::weak_ptr<Renderer::Pool> pool;
    // Through an SDL_Renderer: the image as a texture.
    SDL_Texture* texture = nullptr;
    // Into a surface: the raster's premultiplied pixels, and pixman's view of them.
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    int width = 0, height = 0;
    double originX = 0, originY = 0, scale = 0;  // of the raster
    double lastScale = 0;                        // the density asked for last frame
    uint64_t version = 0;                        // of the content drawn
    uint64_t made = 0;                           // the renderer's number of its latest raster
    // Text fields: the state of the box, which has no version number.
    struct Box {
        double w = 0, h = 0;
        bool wrap = false, input = false, bg = false, border = false;
        uint32_t bgColor = 0, borderColor = 0;
        bool operator==(const Box&) const = default;
    } box;
    double caretX = 0, caretY = 0, caretHeight = 0;
    bool opaque = false;
    // Into a surface: the part of the raster with any ink (Cairo's images
    // keep a clear margin, texts a lot of clear box), and a part of that
    // which is wholly opaque (a background, a panel), in raster pixels;
    // empty (w 0) when there is none.
    SDL_Rect ink{0, 0, 0, 0}, solid{0, 0, 0, 0};
    // The last rotation or skew it was composited under (the linear map from
    // raster pixels to output pixels), and whether it was sampled roughly
    // because that map had changed since the frame before.
    bool turnedBefore = false;
    double turnedMap[4] = {0, 0, 0, 0};
    bool turnedFast = false;
    uint64_t turnedFrame = 0;  // the frame that decided turnedFast
    // SDL's software renderer cannot turn a texture: there the turned image
    // is made by Cairo into a texture of its own, kept while the map stays.
    SDL_Texture* turned = nullptr;
    int turnedWidth = 0, turnedHeight = 0;         // of the image
    int turnedTexWidth = 0, turnedTexHeight = 0;   // of its texture, which may be larger
    std::vector<uint32_t> source;  // the raster, premultiplied, kept once it has been turned
    // Into a surface at twice the stage's size or more: the raster at half
    // its size, made the first time it turns, which a turning image is
    // sampled from (a quarter of the memory to read every frame).
    std::vector<uint32_t> half;
    int halfWidth = 0, halfHeight = 0;
    double turnedX = 0, turnedY = 0;  // its top-left, from the raster's top-left, in output pixels

    RasterEntry() = default;
    RasterEntry(const RasterEntry&) = delete;
    RasterEntry& operator=(const RasterEntry&) = delete;
    ~RasterEntry() { release(); }
    bool hasImage() const { return texture || image; }
    void release() {
        drop(texture);
        dropTurned();
        if (image) {
            pixman_image_unref(image);
            image = nullptr;
            if (auto p = pool.lock()) --p->images;
        }
        pixels.clear();
        pixels.shrink_to_fit();
    }
    void dropTurned() {
        drop(turned);
        turnedBefore = turnedFast = false;
        source.clear();
        source.shrink_to_fit();
        half.clear();
        half.shrink_to_fit();
        halfWidth = halfHeight = 0;
    }
    void drop(SDL_Texture*& t) {
        if (!t) return;
        if (auto p = pool.lock(); p && p->sdl) {
            p->live.erase(t);
            SDL_DestroyTexture(t);
        }
        t = nullptr;
    }
};

}  // namespace zx
