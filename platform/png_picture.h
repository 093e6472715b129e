// Pictures that ship with the content: PNG files read with the rest of the
// library at start-up, so the game never waits for one, or only checked then
// and decoded when shown.
#pragma once

#include <string>

#include "platform/picture.h"

namespace zx {

// The largest side a content picture may have, in pixels.
inline constexpr int kMaxContentPictureSide = 2048;

// The PNG file at `path`, decoded. Throws std::runtime_error naming the file
// when it is missing, not a PNG, larger than kMaxContentPictureSide a side or
// cannot be decoded.
Picture readPngPicture(const std::string& path);
// The size the header of the PNG file at `path` declares, read without
// decoding a pixel. Throws as readPngPicture does on a file that is missing,
// not a PNG or too large.
void readPngSize(const std::string& path, int& width, int& height);

}  // namespace zx
