// Pictures of the content that are decoded on demand ("onDemand" art),
// shown by one owner. The owner says which it wants; those are read and
// decoded on the runtime's picture workers, never on the game's thread, and
// each goes into the art below the owner's display object in the frame that
// delivers it. Art made later (a timeline entering a frame) shows a held
// picture at once. Whatever is no longer wanted is let go: its decoding
// stopped, its pixels taken out of the art and the rasters made of that art
// dropped, so that nothing of it stays in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/display.h"

namespace zx {

class PictureDecoder;
struct SymbolDef;

class ShownPictures {
public:
    // `root` holds the art that shows the pictures and outlives this object
    // (typically it is its owner, and this object one of its members).
    explicit ShownPictures(DisplayObject& root);
    // Lets go of everything, as release() does.
    ~ShownPictures();
    ShownPictures(const ShownPictures&) = delete;
    ShownPictures& operator=(const ShownPictures&) = delete;

    // Keeps exactly these, the most urgent first: the ones not held yet are
    // started in that order, the others are let go.
    void want(const std::vector<std::shared_ptr<PictureOnDemand>>& pictures);
    void release() { want({}); }
    // Wanted pictures still being read or decoded.
    size_t decoding() const;
    // Wanted pictures held, decoded.
    size_t held() const;

private:
    struct Slot;
    // Puts the slot's picture (or nothing) into the art below the root.
    void show(const PictureOnDemand& source, const std::shared_ptr<const Picture>& picture, bool dropRasters);

    DisplayObject& root_;
    std::weak_ptr<PictureDecoder> decoder_;
    std::vector<std::shared_ptr<Slot>> slots_;
};

// The pictures on demand that the shapes of `def` show on `frame`.
std::vector<std::shared_ptr<PictureOnDemand>> picturesOnFrame(const SymbolDef& def, int frame);

}  // namespace zx
