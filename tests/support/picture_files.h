// Picture files made on the spot for tests, benches and the fuzz corpus:
// small real ones of each format, and hostile ones that ask a decoder for
// far more work or memory than their size on disk suggests.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// One PNG chunk: length, type, data and CRC.
void appendPngChunk(std::string& out, const char* type, const std::string& data);

// A real JPEG of one colour; `progressive` writes it in several scans.
std::string jpegPicture(int width, int height, uint32_t rgb, bool progressive = false);
// A real GIF of two colours in stripes, optionally interlaced.
std::string gifPicture(int width, int height, bool interlaced = false);

// 16 x 16 on its screen, but its first image is 30000 x 30000 (35 bytes).
std::string gifHugeFirstImage();
// A GIF whose screen and first image are small and whose second image is
// 30000 x 30000.
std::string gifHugeLaterFrame();
// A 1 x 1 PNG whose image data inflates to `zeroBytes` zero bytes: a
// thousandth of that on the wire.
std::string pngZeroFlood(uint64_t zeroBytes);
// A progressive JPEG of side x side whose last scan is repeated until the
// file holds `scans` scans.
std::string jpegManyScans(int side, int scans);

}  // namespace testing_support
