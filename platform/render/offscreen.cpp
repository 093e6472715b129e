#include "platform/render/offscreen.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace zx {

OffscreenRenderer::OffscreenRenderer(const Stage& stage, std::shared_ptr<const FontBook> fonts, double scale)
    : scale_(scale) {
    if (!(scale > 0) || !std::isfinite(scale) || scale > 8) {
        error_ = "scale must be above 0 and at most 8";
        return;
    }
    int w = std::max(1, static_cast<int>(std::lround(stage.stageWidth * scale)));
    int h = std::max(1, static_cast<int>(std::lround(stage.stageHeight * scale)));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error_ = std::string("cannot make a surface: ") + SDL_GetError();
        return;
    }
    renderer_ = std::make_unique<Renderer>(surface_, std::move(fonts));
    if (!renderer_->problems().empty()) {
        error_ = renderer_->problems().front();
        renderer_.reset();
    }
}

OffscreenRenderer::~OffscreenRenderer() {
    renderer_.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::draw(const Stage& stage) {
    if (!renderer_) return;
    renderer_->draw(stage, Viewport::fit(stage.stageWidth, stage.stageHeight, surface_->w, surface_->h));
}

const std::vector<SDL_Rect>& OffscreenRenderer::update(const Stage& stage) {
    static const std::vector<SDL_Rect> none;
    if (!renderer_) return none;
    return renderer_->update(stage, Viewport::fit(stage.stageWidth, stage.stageHeight, surface_->w, surface_->h), true);
}

uint32_t OffscreenRenderer::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

bool OffscreenRenderer::savePng(const std::string& path) {
    if (!surface_) return false;
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        error_ = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace zx
