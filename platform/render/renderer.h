// The retained renderer: each display object's own art and each text field
// is drawn once into an image kept in the object's renderCache, at the pixel
// density it is shown at, and drawn again only when its content or that
// density changes. Every frame composites the kept images with their full
// transform and their alpha, either through an SDL_Renderer (a GPU) or,
// where there is no GPU, with pixman straight into a surface's pixels (a
// window's own surface, or one in memory).
//
// A frame loop calls update(): it compares what would be drawn with what was
// drawn last time (every object's image, transform, alpha and stacking) and
// draws nothing when nothing changed. Where the output keeps its pixels from
// frame to frame (a surface), only the changed areas are drawn again.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/render/fonts.h"
#include "platform/render/raster.h"

union pixman_image;

namespace zx {

struct RasterEntry;

// Where the stage lands in the output: stage point p shows at p * scale + offset.
struct Viewport {
    double scale = 1;
    double offsetX = 0, offsetY = 0;
    // The stage scaled to fit an output of w x h pixels, aspect kept, centred.
    static Viewport fit(double stageW, double stageH, int outW, int outH);
    void toStage(double px, double py, double& sx, double& sy) const;
};

class Renderer {
public:
    // Draws through `sdl`, which must outlive the renderer.
    Renderer(SDL_Renderer* sdl, std::shared_ptr<const FontBook> fonts);
    // Draws into the pixels of `target`, which must outlive the renderer or
    // be replaced by setTarget() first. Premultiplied images are composited
    // with pixman into 32-bit XRGB8888 and ARGB8888 surfaces; a surface of
    // any other format is drawn by SDL's software renderer.
    Renderer(SDL_Surface* target, std::shared_ptr<const FontBook> fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output to the letterbox colour and draws the stage into it.
    void draw(const Stage& stage, const Viewport& vp);
    // Draws what changed since the last draw or update and returns the
    // output areas drawn: none when nothing visible changed, the whole
    // output after a change of viewport or output size. With `partial`
    // (only where the output keeps its pixels between frames) a change is
    // drawn within the areas it touched, else the whole output is drawn.
    const std::vector<SDL_Rect>& update(const Stage& stage, const Viewport& vp, bool partial);
    // Forgets what was drawn, so the next update draws the whole output
    // (after an expose, a lost device or a resize).
    void invalidate() { drawn_.clear(); }
    // Draws into another surface from now on (a window's surface is made
    // anew when the window changes size); the next update draws it whole.
    // Only for a renderer made on a surface.
    void setTarget(SDL_Surface* target);
    // Whether it composites straight into a surface's pixels with pixman.
    bool direct() const { return dst_ != nullptr; }

    // How many times the stage was composited (whole or in part).
    uint64_t composites() const { return composites_; }

    // How many images were drawn by Cairo or Pango since the start.
    uint64_t rasterizations() const { return rasterizations_; }
    // How many kept images (textures, or pixman's images) exist now.
    size_t textures() const;
    // Whether images are composited with premultiplied alpha (GPU renderers
    // and pixman) rather than straight alpha (SDL's software renderer).
    bool premultiplied() const { return direct() || premultiplied_; }
    // Problems met while drawing (an image that could not be made), each once.
    const std::vector<std::string>& problems() const { return problems_; }

    uint32_t letterboxColor = 0x1E1B2E;

    struct Pool;

    // One image to composite: an object's own art or text, where it goes.
    struct Item {
        std::weak_ptr<const DisplayObject> obj;
        const DisplayObject* key = nullptr;
        // Valid while obj lives and keeps it in its renderCache; in the
        // items of the last frame only compared, never followed.
        RasterEntry* entry = nullptr;
        uint64_t version = 0;  // of the entry's image, unique to the renderer
        Matrix m;
        double alpha = 1;
        bool caret = false;
        bool rough = false;  // turned roughly while in motion: drawn again once still
        bool clipped = false;  // inside a scrollRect window: drawn within `clip` only
        SDL_Rect clip{};
        SDL_Rect bounds{};  // the output pixels it may touch (within its clip)
    };

private:
    void plan(const DisplayObject& obj, const Matrix& parent, double alpha, const Stage& stage,
              std::vector<Item>& out, const SDL_Rect* clip = nullptr);
    bool outputSize();
    void paint(const Stage& stage, const Viewport& vp, std::vector<Item>& items, const SDL_Rect* clip);
    SDL_Rect stageArea(const Stage& stage, const Viewport& vp) const;
    RasterEntry* entryFor(const DisplayObject& obj, double scale);
    void keep(RasterEntry& e, Raster& r);
    void useSdl(SDL_Renderer* sdl);
    void dropSdl();
    void composite(RasterEntry& e, const Matrix& m, double alpha);
    bool composeTurned(RasterEntry& e, const Matrix& m, Uint8 alpha);
    // Puts a raster into a texture, made anew when its size changed.
    // A roomy texture may be larger than the raster and is kept while it fits.
    bool upload(SDL_Texture*& texture, int& width, int& height, Raster& r, bool roomy);
    void drawCaret(const RasterEntry& e, const Matrix& m, uint32_t color, double alpha);
    // Compositing with pixman into dst_.
    void paintDirect(const Stage& stage, const Viewport& vp, std::vector<Item>& items, const SDL_Rect* clip);
    void compositeDirect(RasterEntry& e, const Matrix& m, double alpha, const SDL_Rect& clip);
    void drawCaretDirect(const RasterEntry& e, const Matrix& m, uint32_t color, double alpha);
    void problem(const std::string& p);

    SDL_Renderer* sdl_ = nullptr;
    // On a surface: pixman's view of its pixels, or (for other formats) an
    // SDL software renderer of our own on it.
    SDL_Surface* target_ = nullptr;
    void* targetPixels_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    pixman_image* dst_ = nullptr;
    SDL_Renderer* ownSdl_ = nullptr;
    uint64_t frame_ = 0;  // counts draws and updates that drew
    double deviceScale_ = 1;  // output pixels per stage unit, of the drawing under way
    std::shared_ptr<const FontBook> fonts_;
    std::shared_ptr<Pool> pool_;
    bool premultiplied_ = false;
    bool software_ = false;
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    uint64_t rasterizations_ = 0;
    Raster turnScratch_;
    int outW_ = 0, outH_ = 0;
    uint64_t composites_ = 0;
    // What the last draw or update put on the output.
    std::vector<Item> drawn_;
    Viewport drawnVp_;
    uint32_t drawnColor_ = 0;
    int drawnW_ = 0, drawnH_ = 0;
    std::vector<SDL_Rect> damage_;
    std::vector<std::string> problems_;
};

}  // namespace zx
