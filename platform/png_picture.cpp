/*
 * Reads a content PNG file into a Picture of premultiplied ARGB through Cairo. headerSize checks
 * the signature, the IHDR chunk and the declared size against kMaxContentPictureSide before any
 * pixel is decoded. readPngSize needs only the first 24 bytes. readPngPicture reads the whole
 * file, checks the same header, decodes it from memory, then repaints the result into the
 * Picture's own buffer.
 */
#include "platform/png_picture.h"

#include <cairo.h>

#include <cstring>
#include <stdexcept>

#include "platform/files.h"

namespace zx {

namespace {

// The caller makes sure bytes i to i+3 exist: headerSize asks for 24 bytes before reading offsets
// 16 and 20.
uint32_t be32(const std::string& b, size_t i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(b[i + k]);
    return v;
}

struct Reader {
    const std::string* bytes;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // A request past the end fails rather than copying part of it, so a truncated file makes the
    // decode fail.
    if (length > r->bytes->size() - r->at) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The size in the header, checked before any pixel is decoded.
void headerSize(const std::string& path, const std::string& bytes, int& width, int& height) {
    // 24 bytes hold the 8-byte signature, the IHDR chunk's 4-byte length and 4-byte type, then the
    // width and height.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        throw std::runtime_error(path + ": not a PNG picture");
    uint32_t w = be32(bytes, 16), h = be32(bytes, 20);
    // The sides are checked as unsigned before the cast to int, so a value such as 0x80000000 is
    // refused rather than turning negative.
    if (w == 0 || h == 0 || w > kMaxContentPictureSide || h > kMaxContentPictureSide)
        throw std::runtime_error(path + ": a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                                 " pixels; at most " + std::to_string(kMaxContentPictureSide) + " a side");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

}  // namespace

void readPngSize(const std::string& path, int& width, int& height) {
    headerSize(path, readRegularFileStart(path, 24), width, height);
}

Picture readPngPicture(const std::string& path) {
    std::string bytes = readRegularFile(path);
    int w = 0, h = 0;
    headerSize(path, bytes, w, h);

    Reader reader{&bytes};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        std::string why = cairo_status_to_string(cairo_surface_status(png));
        cairo_surface_destroy(png);
        throw std::runtime_error(path + ": cannot decode the picture: " + why);
    }
    // Whatever the file's colour type, the picture is premultiplied ARGB:
    // the decoded image is painted onto a surface of that layout.
    Picture pic;
    pic.width = cairo_image_surface_get_width(png);
    pic.height = cairo_image_surface_get_height(png);
    pic.argb.assign(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height), 0);
    // The surface writes straight into pic.argb, one uint32_t per pixel, so the stride is width
    // times 4.
    cairo_surface_t* out = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pic.argb.data()),
                                                               CAIRO_FORMAT_ARGB32, pic.width, pic.height,
                                                               pic.width * 4);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, png, 0, 0);
    // SOURCE replaces the target's pixels rather than blending onto them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    cairo_surface_destroy(out);
    cairo_surface_destroy(png);
    // Everything is destroyed before the status is checked, so throwing leaks nothing.
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(path + ": cannot decode the picture: " + cairo_status_to_string(status));
    return pic;
}

}  // namespace zx
