// Pictures downloaded from the network: sniffed, checked and decoded in
// memory (never written to disk), then shown as a bitmap.
//
// Only PNG, JPEG and GIF are taken. A picture whose header declares more
// than kMaxPictureSide pixels a side is refused before any decoding, and a
// reply over kMaxPictureBytes is refused by the loader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/http.h"

namespace zx {

inline constexpr int kMaxPictureSide = 1024;
inline constexpr size_t kMaxPictureBytes = 5 * 1024 * 1024;

// Decoded pixels, premultiplied ARGB (Cairo's layout), row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

enum class PictureType { Unknown, Png, Jpeg, Gif };

PictureType sniffPicture(const std::string& bytes);
// The size a picture's header declares; false when the header cannot be read.
bool pictureHeaderSize(const std::string& bytes, PictureType type, int& width, int& height);
// The picture, or null with `why` set.
std::shared_ptr<const Picture> decodePicture(const std::string& bytes, std::string& why);

// A display object showing a picture at its own size from (0, 0).
std::shared_ptr<Shape> makeBitmap(std::shared_ptr<const Picture> picture);

// Loads one picture from an http or https address through the runtime's
// loader and policy. Like any loader it belongs to its owner: destroyed, it
// cancels its transfer and delivers nothing.
class PictureLoader {
public:
    PictureLoader();
    void onComplete(std::function<void(std::shared_ptr<const Picture>)> f) { complete_ = std::move(f); }
    void onIOError(std::function<void(const std::string& why)> f) { error_ = std::move(f); }
    void load(const std::string& url);
    void close() { loader_.close(); }

private:
    void arrived(const URLReply& reply);
    void failed(const std::string& why);

    URLLoader loader_;
    std::function<void(std::shared_ptr<const Picture>)> complete_;
    std::function<void(const std::string&)> error_;
};

}  // namespace zx
