/*
 * Builds picture files in memory with zlib, libjpeg and giflib, plus hand-laid bytes for the
 * hostile cases. Real pictures come straight from the libraries; hostile ones reuse them or append
 * crafted records, so gifHugeLaterFrame depends on gifPicture and jpegManyScans on jpegPicture.
 * PNG files are assembled chunk by chunk through appendPngChunk, which supplies each chunk's
 * length and CRC.
 */
#include "tests/support/picture_files.h"

#include <gif_lib.h>
#include <stdio.h>  // jpeglib.h needs FILE
#include <zlib.h>

#include <jpeglib.h>

#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

void be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// Low byte first: 30000 (0x7530) gives bytes 30 75.
void le16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The giflib output callback: UserData is the std::string handed to EGifOpen, and returning n
// reports every byte as written.
int gifWrite(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    return n;
}

}  // namespace

// The CRC covers the four type bytes and the data but not the length, as PNG requires; `type` must
// point to at least four characters.
void appendPngChunk(std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

std::string jpegPicture(int width, int height, uint32_t rgb, bool progressive) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest has libjpeg allocate the output buffer; it is copied into the string before
    // the compressor is destroyed and the buffer freed.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // One row serves every scanline: 0x808080 splits into 128, 128, 128.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(rgb >> 16);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(rgb >> 8);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(rgb);
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&c);
    free(buffer);
    return out;
}

std::string gifPicture(int width, int height, bool interlaced) {
    std::string out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &err);
    if (!gif) throw std::runtime_error("EGifOpen");
    GifColorType colours[2] = {{255, 210, 63}, {58, 134, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    // Rows in the order the file keeps them.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    // EGifPutLine takes rows in file order, so interlaced output walks the four passes and works
    // out y for each; the second pass writes rows 4, 12, 20 and on, all in colour 1.
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
        for (int y = interlaced ? start[pass] : 0; y < height; y += interlaced ? step[pass] : 1) {
            // (y / 4) % 2 makes stripes four rows tall: rows 0 to 3 use colour 0, rows 4 to 7
            // colour 1.
            for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = static_cast<GifPixelType>((y / 4) % 2);
            EGifPutLine(gif, line.data(), width);
        }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

namespace {

// An image of 30000 x 30000 whose data is only a clear code and the end,
// and the file's trailer.
std::string hugeGifImage() {
    std::string b = "\x2C";
    le16(b, 0);
    le16(b, 0);
    le16(b, 30000);
    le16(b, 30000);
    b += '\x00';
    b += std::string("\x02\x02\x44\x01\x00", 5);
    return b + '\x3B';
}

}  // namespace

// 6 + 4 + 3 + 6 = 19 bytes of header and colour table, plus 16 from hugeGifImage, give the 35
// bytes the declaration promises.
std::string gifHugeFirstImage() {
    std::string b = "GIF89a";
    le16(b, 16);
    le16(b, 16);
    b += std::string("\x80\x00\x00", 3);  // a global table of two colours
    b += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    return b + hugeGifImage();
}

// gifPicture's output ends in its one-byte trailer; dropping it lets the huge image follow the 8 x
// 8 one, and hugeGifImage supplies the trailer again.
std::string gifHugeLaterFrame() {
    std::string b = gifPicture(8, 8);
    b.pop_back();  // the trailer
    return b + hugeGifImage();
}

std::string pngZeroFlood(uint64_t zeroBytes) {
    // One megabyte of zeros deflated from a fresh start and flushed to a
    // byte boundary reads the same wherever it stands: repeated, it makes
    // the whole stream without deflating gigabytes here.
    constexpr uint64_t kPiece = 1 << 20;
    std::string piece;
    {
        z_stream z{};
        // Negative window bits ask zlib for raw deflate without its own header or checksum; both
        // are added by hand below.
        deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::vector<unsigned char> zeros(kPiece, 0), out(kPiece);
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        piece.assign(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        deflateEnd(&z);
    }
    // The count rounds up, so the stream inflates to whole megabytes: 1 byte asked gives 1 MiB,
    // and 3 MiB plus 1 byte gives 4 MiB.
    uint64_t pieces = (zeroBytes + kPiece - 1) / kPiece;
    std::string idat = "\x78\xDA";
    idat.reserve(2 + piece.size() * pieces + 8);
    for (uint64_t i = 0; i < pieces; ++i) idat += piece;
    idat += std::string("\x03\x00", 2);  // a last, empty block
    uint64_t total = pieces * kPiece;
    // With every byte zero, Adler-32's first sum stays 1 and the second grows by 1 per byte: for 1
    // MiB, 1048576 mod 65521 = 240, giving (240 << 16) | 1.
    be32(idat, static_cast<uint32_t>(((total % 65521) << 16) | 1));  // Adler-32 of zeros
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, 1);
    be32(ihdr, 1);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    appendPngChunk(out, "IHDR", ihdr);
    appendPngChunk(out, "IDAT", idat);
    appendPngChunk(out, "IEND", "");
    return out;
}

// Counts the scan-start patterns in the progressive base, then appends copies of the last scan
// before the end marker; when `scans` is not above that count, the base comes back unchanged.
std::string jpegManyScans(int side, int scans) {
    std::string base = jpegPicture(side, side, 0x808080, true);
    size_t lastScan = base.rfind("\xFF\xDA");
    size_t end = base.rfind("\xFF\xD9");
    if (lastScan == std::string::npos || end == std::string::npos || end < lastScan)
        throw std::runtime_error("no scans");
    int have = 0;
    for (size_t at = base.find("\xFF\xDA"); at != std::string::npos; at = base.find("\xFF\xDA", at + 2)) ++have;
    std::string scan = base.substr(lastScan, end - lastScan);
    std::string out = base.substr(0, end);
    out.reserve(out.size() + scan.size() * static_cast<size_t>(std::max(0, scans - have)) + 2);
    for (int i = have; i < scans; ++i) out += scan;
    return out + "\xFF\xD9";
}

}  // namespace testing_support
