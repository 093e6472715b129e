// The decoders behind decodePicture(), one per format (picture_codecs.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "platform/picture.h"

namespace zx {

// What a decoder asks as it goes: whether to stop, and why.
struct DecodeGuard {
    PictureLimits limits;
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    // "cancelled", "took too long", or null to go on.
    const char* stopped() const;
};

// Fills `pic` and returns "", or returns why not ("too large" when an image
// is over the side cap).
std::string decodeWithCodec(PictureType type, const std::string& bytes, const DecodeGuard& guard, Picture& pic);

}  // namespace zx
