// Rendering without a window or display: the stage composited into a
// surface in memory, and written as PNG.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"

namespace zx {

class OffscreenRenderer {
public:
    // An output of the stage's size times `scale`.
    OffscreenRenderer(const Stage& stage, std::shared_ptr<const FontBook> fonts, double scale = 1);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    double scale() const { return scale_; }

    // Draws the stage; the result stays in surface() until the next draw.
    void draw(const Stage& stage);
    SDL_Surface* surface() const { return surface_; }
    // Draws only what changed since the last drawing, as a window's frame
    // loop does; the areas drawn (none when nothing changed).
    const std::vector<SDL_Rect>& update(const Stage& stage);
    // 0xRRGGBB of the output pixel at (x, y).
    uint32_t pixel(int x, int y) const;
    // Writes the last drawing as PNG. False, with error() set, when it cannot.
    bool savePng(const std::string& path);

    Renderer& renderer() { return *renderer_; }

private:
    double scale_;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::string error_;
};

}  // namespace zx
