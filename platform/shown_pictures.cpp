/*
 * Tracks which on-demand pictures one owner wants and puts each decoded picture into the Shape and
 * container graphics beneath the owner's root. want() keeps the slots of pictures still wanted. It
 * reuses pixels another owner already decoded through the source's weak decoded pointer, or else
 * starts a job on the runtime's shared decoder with the new slot as its sink. Slots no longer
 * wanted have their job cancelled and their picture taken out of the art. Slot::decoded later
 * stores the result in the source and shows it.
 */
#include "platform/shown_pictures.h"

#include <algorithm>
#include <stdexcept>

#include "platform/library.h"
#include "platform/picture.h"
#include "platform/png_picture.h"
#include "platform/runtime.h"

namespace zx {

struct ShownPictures::Slot : PictureDecoder::Sink {
    ShownPictures* owner = nullptr;
    std::shared_ptr<PictureOnDemand> source;
    std::shared_ptr<const Picture> picture;

    void decoded(PictureDecoder::Result& r) override {
        // Cleared first so decoding() stops counting this slot whether or not the decode
        // succeeded.
        job = 0;
        if (!r.picture) {
            // Reported once; the art stays without it while it is wanted.
            Runtime::current().reportError("picture", std::runtime_error(r.why));
            return;
        }
        picture = std::move(r.picture);
        // Lets a later want() of another owner lock and share these pixels instead of decoding
        // again.
        source->decoded = picture;
        owner->show(*source, picture, false);
    }
};

ShownPictures::ShownPictures(DisplayObject& root) : root_(root) {
    // The decoder is held weakly; with no runtime, or once it is gone, want() starts no decoding
    // and only pictures already decoded elsewhere are shown.
    if (Runtime* rt = Runtime::currentOrNull()) decoder_ = rt->picturesShared();
}

ShownPictures::~ShownPictures() { release(); }

void ShownPictures::want(const std::vector<std::shared_ptr<PictureOnDemand>>& pictures) {
    auto decoder = decoder_.lock();
    std::vector<std::shared_ptr<Slot>> kept;
    for (const auto& source : pictures) {
        // Null entries and repeats of a source already kept are skipped, so duplicates in the list
        // cost nothing.
        if (!source || std::any_of(kept.begin(), kept.end(), [&](const auto& s) { return s->source == source; }))
            continue;
        auto it = std::find_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s->source == source; });
        if (it != slots_.end()) {
            kept.push_back(*it);
            // Removing reused slots leaves slots_ holding exactly the pictures no longer wanted.
            slots_.erase(it);
            continue;
        }
        auto slot = std::make_shared<Slot>();
        slot->owner = this;
        slot->source = source;
        // Held by another owner already: shared, not decoded twice.
        if ((slot->picture = source->decoded.lock())) {
            show(*source, slot->picture, false);
        } else if (decoder) {
            decoder->start(
                [path = source->path](std::string&, const std::atomic<bool>& cancel) -> std::shared_ptr<const Picture> {
                    // A job cancelled before it runs ends without reading the file.
                    if (cancel.load()) throw std::runtime_error("cancelled");
                    return std::make_shared<Picture>(readPngPicture(path));
                },
                slot);
        }
        kept.push_back(std::move(slot));
    }
    // What is left goes.
    auto gone = std::move(slots_);
    slots_ = std::move(kept);
    for (const auto& s : gone) {
        if (decoder && s->job) decoder->cancel(s->job);
        s->job = 0;
        s->picture.reset();
        // Passing null with dropRasters set also discards render caches built from the old pixels.
        show(*s->source, nullptr, true);
    }
}

size_t ShownPictures::decoding() const {
    return static_cast<size_t>(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->job != 0; }));
}

size_t ShownPictures::held() const {
    return static_cast<size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->picture != nullptr; }));
}

namespace {

void showIn(DisplayObject& obj, const PictureOnDemand& source, const std::shared_ptr<const Picture>& picture,
            bool dropRasters) {
    Graphics* art = nullptr;
    if (obj.kind() == DisplayObject::Kind::Shape) art = &static_cast<Shape&>(obj).graphics;
    if (obj.kind() == DisplayObject::Kind::Container) art = &static_cast<DisplayObjectContainer&>(obj).graphics;
    // The raster of a hidden object stays until it is drawn again: when its
    // picture goes, its raster goes with it (the renderer makes a new one).
    if (art && art->setPicture(source, picture) && dropRasters) obj.renderCache.reset();
    // Only containers are descended into.
    if (obj.kind() != DisplayObject::Kind::Container) return;
    for (const auto& child : static_cast<DisplayObjectContainer&>(obj).children())
        showIn(*child, source, picture, dropRasters);
}

}  // namespace

void ShownPictures::show(const PictureOnDemand& source, const std::shared_ptr<const Picture>& picture,
                         bool dropRasters) {
    showIn(root_, source, picture, dropRasters);
}

std::vector<std::shared_ptr<PictureOnDemand>> picturesOnFrame(const SymbolDef& def, int frame) {
    std::vector<std::shared_ptr<PictureOnDemand>> out;
    for (const auto& child : def.children) {
        // A shape counts when frame lies in its inclusive span from..to; a picture used by two
        // such shapes appears once.
        if (child.kind != ChildDef::Kind::Shape || frame < child.from || frame > child.to) continue;
        for (const auto& p : child.art)
            if (p.onDemand && std::find(out.begin(), out.end(), p.onDemand) == out.end()) out.push_back(p.onDemand);
    }
    return out;
}

}  // namespace zx
