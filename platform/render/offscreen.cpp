/*
 * Composites the stage into an ARGB8888 SDL surface sized to the stage times scale, through a
 * Renderer that owns no window. Callers can then draw everything or only what changed, read single
 * pixels and save the result as PNG. When construction fails, renderer_ stays null, so ok() is
 * false, draw and update do nothing, and error_ keeps the reason.
 */
#include "platform/render/offscreen.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace zx {

OffscreenRenderer::OffscreenRenderer(const Stage& stage, std::shared_ptr<const FontBook> fonts, double scale)
    : scale_(scale) {
    // The negated test also catches NaN, so only values in (0, 8] pass.
    if (!(scale > 0) || !std::isfinite(scale) || scale > 8) {
        error_ = "scale must be above 0 and at most 8";
        return;
    }
    // For example, a 550 x 400 stage at scale 1.5 gives an 825 x 600 surface. The floor of 1 keeps
    // a very small scale from asking for a zero-sized surface.
    int w = std::max(1, static_cast<int>(std::lround(stage.stageWidth * scale)));
    int h = std::max(1, static_cast<int>(std::lround(stage.stageHeight * scale)));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error_ = std::string("cannot make a surface: ") + SDL_GetError();
        return;
    }
    renderer_ = std::make_unique<Renderer>(surface_, std::move(fonts));
    // Only the first problem is kept. The surface stays allocated until the destructor runs.
    if (!renderer_->problems().empty()) {
        error_ = renderer_->problems().front();
        renderer_.reset();
    }
}

OffscreenRenderer::~OffscreenRenderer() {
    // The renderer is dropped before the surface it draws into is freed.
    renderer_.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenRenderer::draw(const Stage& stage) {
    if (!renderer_) return;
    renderer_->draw(stage, Viewport::fit(stage.stageWidth, stage.stageHeight, surface_->w, surface_->h));
}

const std::vector<SDL_Rect>& OffscreenRenderer::update(const Stage& stage) {
    // A static empty vector keeps the returned reference valid when there is no renderer.
    static const std::vector<SDL_Rect> none;
    if (!renderer_) return none;
    return renderer_->update(stage, Viewport::fit(stage.stageWidth, stage.stageHeight, surface_->w, surface_->h), true);
}

uint32_t OffscreenRenderer::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // Rows are stepped by pitch, because a row may be longer than width * 4 bytes.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    // In ARGB8888 the top byte is alpha, and the mask removes it.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

namespace {

// An SDL stream that collects what is written into a string.
SDL_RWops* memoryWriter(std::string* out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = out;
    rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
        auto* s = static_cast<std::string*>(c->hidden.unknown.data1);
        // Only where the stream stands can be asked; it only grows.
        if (offset != 0 || whence == RW_SEEK_SET) return SDL_SetError("cannot seek in a PNG being written");
        return static_cast<Sint64>(s->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        // Every object is appended in full, so a write never reports less than it was given.
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

}  // namespace

bool OffscreenRenderer::savePng(const std::string& path) {
    if (!surface_) return false;
    // Made in memory, then written with every write checked: a full disk
    // (or /dev/full) is an error, not a picture silently missing.
    std::string png;
    SDL_RWops* rw = memoryWriter(&png);
    // The final argument 1 makes IMG_SavePNG_RW close the stream, which frees it through the close
    // handler.
    if (!rw || IMG_SavePNG_RW(surface_, rw, 1) != 0) {
        error_ = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    // An existing file is truncated, and a new one gets mode 0644.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error_ = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t off = 0;
    int err = 0;
    while (off < png.size()) {
        ssize_t n = ::write(fd, png.data() + off, png.size() - off);
        // An interrupted write is retried. A zero return counts as EIO, so the loop cannot spin
        // without progress.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        off += static_cast<size_t>(n);
    }
    // A failure at close counts as well, unless an earlier write error is already the one to
    // report.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        error_ = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace zx
