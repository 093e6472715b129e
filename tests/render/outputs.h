// A surface in memory drawn by either of the renderer's ways of compositing
// without a GPU, so that the same pixel checks run on both: pixman straight
// into the surface, or SDL's software renderer on it.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

namespace zx::testing {

enum class Backend { Direct, SdlSoftware };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Direct ? "Direct" : "SdlSoftware";
}

class Output {
public:
    Output(Backend backend, int w, int h, std::shared_ptr<const FontBook> fonts,
           Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
        if (backend == Backend::SdlSoftware) {
            sdl_ = SDL_CreateSoftwareRenderer(surface_);
            renderer_ = std::make_unique<Renderer>(sdl_, std::move(fonts));
        } else {
            renderer_ = std::make_unique<Renderer>(surface_, std::move(fonts));
        }
    }
    // An output of the stage's size times `scale`.
    Output(Backend backend, const Stage& stage, std::shared_ptr<const FontBook> fonts, double scale = 1)
        : Output(backend, static_cast<int>(stage.stageWidth * scale), static_cast<int>(stage.stageHeight * scale),
                 std::move(fonts)) {}
    ~Output() {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Renderer& renderer() { return *renderer_; }
    SDL_Surface* surface() const { return surface_; }
    Viewport fit(const Stage& stage) const {
        return Viewport::fit(stage.stageWidth, stage.stageHeight, surface_->w, surface_->h);
    }
    void draw(const Stage& stage) { draw(stage, fit(stage)); }
    void draw(const Stage& stage, const Viewport& vp) {
        renderer_->draw(stage, vp);
        if (sdl_) SDL_RenderPresent(sdl_);
    }
    const std::vector<SDL_Rect>& update(const Stage& stage) {
        const auto& damage = renderer_->update(stage, fit(stage), true);
        if (sdl_) SDL_RenderPresent(sdl_);
        return damage;
    }
    // 0xRRGGBB of the pixel at (x, y), whatever the surface's format.
    uint32_t pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
        const auto* p = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch +
                        static_cast<size_t>(x) * surface_->format->BytesPerPixel;
        Uint32 v = 0;
        switch (surface_->format->BytesPerPixel) {
            case 2: v = *reinterpret_cast<const Uint16*>(p); break;
            case 4: v = *reinterpret_cast<const Uint32*>(p); break;
            default: return 0;
        }
        Uint8 r, g, b;
        SDL_GetRGB(v, surface_->format, &r, &g, &b);
        return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }
    // Sets every pixel to a colour no drawing uses, to see which it touches.
    void poison(uint32_t rgb) {
        // SDL's software renderer leaves its clip on the surface.
        SDL_Rect clip;
        SDL_GetClipRect(surface_, &clip);
        SDL_SetClipRect(surface_, nullptr);
        SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        SDL_SetClipRect(surface_, &clip);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace zx::testing
