// The program's icon: the content's AppIcon symbol, authored in a square of
// kIconUnits, drawn by the game's own drawing code. The build draws it for
// the desktop's menus (zumbrix-icon); the window shows it in the taskbar.
#pragma once

#include <SDL.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "platform/library.h"
#include "platform/render/fonts.h"

namespace app {

inline constexpr double kIconUnits = 512;

// Paints the AppIcon into `cr` as a `size` pixel square from the context's
// origin: vectors and texts as they are, no raster in between, so that an
// SVG context stays scalable. Throws when the content has no AppIcon.
void paintAppIcon(cairo_t* cr, const std::shared_ptr<zx::Library>& lib, const zx::FontBook& fonts, double size);

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The AppIcon as a `size` x `size` SDL surface (ARGB8888, straight alpha),
// for SDL_SetWindowIcon. Null, with the reason in `why`, when it cannot be
// drawn.
SurfacePtr appIconSurface(const std::shared_ptr<zx::Library>& lib, const zx::FontBook& fonts, int size,
                          std::string& why);

}  // namespace app
