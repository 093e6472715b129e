// A downloaded picture through the decoders: never a crash, a hang or a
// sanitizer report; a picture comes out within the side cap with all its
// pixels, or a reason comes out instead.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto pic = zx::decodePicture(bytes, why);
    if (!pic) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (pic->width <= 0 || pic->height <= 0 || pic->width > zx::kMaxPictureSide || pic->height > zx::kMaxPictureSide ||
        pic->argb.size() != static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height))
        std::abort();
    return 0;
}
