// The three picture formats, each through its own library, with limits that
// hold before any pixel is decoded: every image and frame size against the
// side cap, the work a file can ask for (the decompressed bytes never exceed
// the rows the picture declares, a cap on JPEG scans and GIF frames), a time
// budget and a cancellation flag checked as the decoder goes, and libjpeg's
// working memory capped. SDL2_image offers none of these controls, which is
// why downloaded pictures do not go through it.
//
// libpng and libjpeg report errors by calling back; the callbacks leave with
// longjmp to the setjmp of the decoding function. No object with a
// destructor lives in a frame that such a jump crosses: the state sits in
// plain structs reached through pointers.
#include "platform/picture_codecs.h"

#include <gif_lib.h>
#include <png.h>
#include <stdio.h>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace zx {

namespace {

uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// ------------------------------------------------------------------ PNG

struct PngRead {
    const DecodeGuard* guard = nullptr;
    Picture* pic = nullptr;
    std::vector<uint8_t> rgba;
    bool rowsStarted = false;
    bool finished = false;
    char error[200] = {};
};

void pngError(png_structp png, png_const_charp msg) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    if (r && !r->error[0]) std::snprintf(r->error, sizeof r->error, "%s", msg);
    png_longjmp(png, 1);
}

void pngStop(png_structp png, PngRead* r, const char* why);

// Image data past the last row is what a decompression bomb is made of: the
// picture is refused rather than shown from a file built to stall.
void pngWarning(png_structp png, png_const_charp msg) {
    // No std::string here: pngStop leaves by longjmp.
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    if (msg && (std::strstr(msg, "xtra compressed data") || std::strstr(msg, "oo much image data")))
        pngStop(png, r, "more image data than its size holds");
}

void pngStop(png_structp png, PngRead* r, const char* why) {
    std::snprintf(r->error, sizeof r->error, "%s", why);
    png_longjmp(png, 1);
}

void pngInfo(png_structp png, png_infop info) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > static_cast<png_uint_32>(r->guard->limits.maxSide) ||
        h > static_cast<png_uint_32>(r->guard->limits.maxSide))
        pngStop(png, r, "too large");
    // Whatever the file holds, rows arrive as 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) pngStop(png, r, "unsupported pixel layout");
    r->pic->width = static_cast<int>(w);
    r->pic->height = static_cast<int>(h);
    r->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    r->rowsStarted = true;
}

void pngRow(png_structp png, png_bytep row, png_uint_32 rowNum, int) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    if (const char* why = r->guard->stopped()) pngStop(png, r, why);
    if (!row || rowNum >= static_cast<png_uint_32>(r->pic->height)) return;
    png_progressive_combine_row(png, r->rgba.data() + static_cast<size_t>(rowNum) * r->pic->width * 4, row);
}

void pngEnd(png_structp png, png_infop) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    r->finished = true;
}

// Feeds the file in small pieces: between pieces the guard is asked, and no
// piece can inflate to more than a few megabytes. After the last row libpng
// inflates nothing more; the rest of the file is only skipped.
bool pngFeed(png_structp png, png_infop info, PngRead* r, const std::string& bytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    constexpr size_t kPiece = 16 * 1024;
    for (size_t at = 0; at < bytes.size() && !r->finished; at += kPiece) {
        if (const char* why = r->guard->stopped()) pngStop(png, r, why);
        size_t n = std::min(kPiece, bytes.size() - at);
        png_process_data(png, info, reinterpret_cast<png_bytep>(const_cast<char*>(bytes.data() + at)), n);
    }
    return true;
}

std::string decodePng(const std::string& bytes, const DecodeGuard& guard, Picture& pic) {
    PngRead r;
    r.guard = &guard;
    r.pic = &pic;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngError, pngWarning);
    if (!png) return "cannot start the PNG decoder";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "cannot start the PNG decoder";
    }
    png_set_user_limits(png, static_cast<png_uint_32>(guard.limits.maxSide),
                        static_cast<png_uint_32>(guard.limits.maxSide));
    // Text, colour profiles and the like are never used: not even inflated.
    png_set_chunk_malloc_max(png, 1 << 20);
    png_set_chunk_cache_max(png, 64);
    static const png_byte skipped[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 6);
    png_set_progressive_read_fn(png, &r, pngInfo, pngRow, pngEnd);
    bool fed = pngFeed(png, info, &r, bytes);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!fed) return r.error[0] ? r.error : "cannot decode the PNG picture";
    if (!r.rowsStarted) return "the PNG picture ends before its image";
    pic.argb.resize(static_cast<size_t>(pic.width) * pic.height);
    for (size_t i = 0; i < pic.argb.size(); ++i) {
        const uint8_t* p = &r.rgba[i * 4];
        pic.argb[i] = premultiplied(p[0], p[1], p[2], p[3]);
    }
    return "";
}

// ----------------------------------------------------------------- JPEG

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 40];
};

struct JpegProgress {
    jpeg_progress_mgr pub;
    const DecodeGuard* guard;
    JpegError* err;
};

void jpegExit(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegError*>(c->err);
    if (!e->message[0]) (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

void jpegMessage(j_common_ptr, int) {}  // warnings and notes are not shown

void jpegProgress(j_common_ptr c) {
    auto* p = reinterpret_cast<JpegProgress*>(c->progress);
    const char* why = p->guard->stopped();
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (!why && d->input_scan_number > p->guard->limits.maxJpegScans) why = "too many scans";
    if (!why) return;
    std::snprintf(p->err->message, sizeof p->err->message, "%s", why);
    std::longjmp(p->err->jump, 1);
}

struct JpegRead {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegProgress progress;
    std::vector<uint8_t> row;
};

bool jpegRun(JpegRead* j, const std::string& bytes, const DecodeGuard& guard, Picture& pic) {
    j_decompress_ptr c = &j->cinfo;
    if (setjmp(j->err.jump)) return false;
    jpeg_create_decompress(c);
    c->mem->max_memory_to_use = static_cast<long>(guard.limits.maxDecoderBytes);
    c->progress = &j->progress.pub;
    jpeg_mem_src(c, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(c, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(j->err.message, sizeof j->err.message, "no JPEG image");
        return false;
    }
    if (c->image_width == 0 || c->image_height == 0 || c->image_width > static_cast<unsigned>(guard.limits.maxSide) ||
        c->image_height > static_cast<unsigned>(guard.limits.maxSide)) {
        std::snprintf(j->err.message, sizeof j->err.message, "too large");
        return false;
    }
    bool cmyk = c->jpeg_color_space == JCS_CMYK || c->jpeg_color_space == JCS_YCCK;
    c->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(c);
    if (c->output_components != 4) {
        std::snprintf(j->err.message, sizeof j->err.message, "unsupported colour layout");
        return false;
    }
    pic.width = static_cast<int>(c->output_width);
    pic.height = static_cast<int>(c->output_height);
    pic.argb.assign(static_cast<size_t>(pic.width) * pic.height, 0);
    j->row.resize(static_cast<size_t>(pic.width) * 4);
    while (c->output_scanline < c->output_height) {
        JSAMPROW rows[1] = {j->row.data()};
        unsigned y = c->output_scanline;
        if (jpeg_read_scanlines(c, rows, 1) != 1) break;
        uint32_t* out = &pic.argb[static_cast<size_t>(y) * pic.width];
        for (int x = 0; x < pic.width; ++x) {
            const uint8_t* p = &j->row[static_cast<size_t>(x) * 4];
            if (cmyk) {
                // Adobe's files store CMYK inverted.
                uint32_t k = p[3];
                out[x] = premultiplied(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255, 255);
            } else {
                out[x] = premultiplied(p[2], p[1], p[0], 255);
            }
        }
    }
    return true;
}

std::string decodeJpeg(const std::string& bytes, const DecodeGuard& guard, Picture& pic) {
    auto j = std::make_unique<JpegRead>();
    std::memset(&j->cinfo, 0, sizeof j->cinfo);
    std::memset(&j->err, 0, sizeof j->err);
    j->cinfo.err = jpeg_std_error(&j->err.pub);
    j->err.pub.error_exit = jpegExit;
    j->err.pub.emit_message = jpegMessage;
    j->progress.pub.progress_monitor = jpegProgress;
    j->progress.guard = &guard;
    j->progress.err = &j->err;
    bool ok = jpegRun(j.get(), bytes, guard, pic);
    // Not jpeg_finish_decompress: it would read on through the rest of the
    // file for nothing.
    jpeg_destroy_decompress(&j->cinfo);
    if (!ok) return j->err.message[0] ? j->err.message : "cannot decode the JPEG picture";
    return "";
}

// ------------------------------------------------------------------ GIF

struct GifInput {
    const std::string* bytes;
    size_t at = 0;
};

int gifRead(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    size_t k = std::min(static_cast<size_t>(std::max(n, 0)), in->bytes->size() - in->at);
    std::memcpy(out, in->bytes->data() + in->at, k);
    in->at += k;
    return static_cast<int>(k);
}

// Walks the blocks of the whole file without decoding any, checking the
// size of every image in it and counting them.
std::string gifWalk(const std::string& b, const PictureLimits& limits, int& screenW, int& screenH) {
    auto u8 = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    auto le16 = [&](size_t i) { return static_cast<int>(u8(i) | (u8(i + 1) << 8)); };
    if (b.size() < 13) return "the GIF picture ends before its image";
    screenW = le16(6);
    screenH = le16(8);
    if (screenW > limits.maxSide || screenH > limits.maxSide) return "too large";
    size_t at = 13;
    if (u8(10) & 0x80) at += 3u << ((u8(10) & 7) + 1);
    auto skipBlocks = [&] {
        while (at < b.size()) {
            unsigned n = u8(at++);
            if (n == 0) return;
            at += n;
        }
    };
    int frames = 0;
    while (at < b.size()) {
        unsigned kind = u8(at++);
        if (kind == 0x3B) break;  // trailer
        if (kind == 0x21) {
            ++at;  // label
            skipBlocks();
        } else if (kind == 0x2C) {
            if (at + 9 > b.size()) break;
            int w = le16(at + 4), h = le16(at + 6);
            unsigned flags = u8(at + 8);
            if (w == 0 || h == 0 || w > limits.maxSide || h > limits.maxSide) return "too large";
            if (++frames > limits.maxGifFrames) return "too many frames";
            at += 9;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);
            ++at;  // LZW code size
            skipBlocks();
        } else {
            break;  // junk after the images: giflib stops there too
        }
    }
    if (frames == 0) return "the GIF picture has no image";
    return "";
}

std::string decodeGif(const std::string& bytes, const DecodeGuard& guard, Picture& pic) {
    int screenW = 0, screenH = 0;
    if (std::string why = gifWalk(bytes, guard.limits, screenW, screenH); !why.empty()) return why;
    GifInput in{&bytes};
    int err = 0;
    GifFileType* gif = DGifOpen(&in, gifRead, &err);
    if (!gif) return std::string("cannot decode the GIF picture: ") + GifErrorString(err);
    std::string why = "the GIF picture has no image";
    int transparent = -1;
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
            while (ext)
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) break;
        // The first image, drawn on the screen; the walk above has checked
        // its size and that of every later one.
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* colours = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!colours) {
            why = "the GIF picture has no colours";
            break;
        }
        pic.width = screenW > 0 ? screenW : d.Left + d.Width;
        pic.height = screenH > 0 ? screenH : d.Top + d.Height;
        if (pic.width > guard.limits.maxSide || pic.height > guard.limits.maxSide) {
            why = "too large";
            break;
        }
        pic.argb.assign(static_cast<size_t>(pic.width) * pic.height, 0);
        std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
        // Interlaced rows come in four passes.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        std::vector<int> order;
        for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass)
            for (int y = d.Interlace ? start[pass] : 0; y < d.Height; y += d.Interlace ? step[pass] : 1)
                order.push_back(y);
        why.clear();
        for (int y : order) {
            if (const char* stop = guard.stopped()) {
                why = stop;
                break;
            }
            if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) {
                why = std::string("cannot decode the GIF picture: ") + GifErrorString(gif->Error);
                break;
            }
            int py = d.Top + y;
            if (py >= pic.height) continue;
            for (int x = 0; x < d.Width; ++x) {
                int px = d.Left + x, index = line[static_cast<size_t>(x)];
                if (px >= pic.width || index == transparent || index >= colours->ColorCount) continue;
                const GifColorType& c = colours->Colors[index];
                pic.argb[static_cast<size_t>(py) * pic.width + px] = premultiplied(c.Red, c.Green, c.Blue, 255);
            }
        }
        break;
    }
    DGifCloseFile(gif, &err);
    return why;
}

}  // namespace

const char* DecodeGuard::stopped() const {
    if (cancel && cancel->load(std::memory_order_relaxed)) return "cancelled";
    if (std::chrono::steady_clock::now() - start > std::chrono::duration<double, std::milli>(limits.budgetMs))
        return "took too long";
    return nullptr;
}

std::string decodeWithCodec(PictureType type, const std::string& bytes, const DecodeGuard& guard, Picture& pic) {
    switch (type) {
        case PictureType::Png: return decodePng(bytes, guard, pic);
        case PictureType::Jpeg: return decodeJpeg(bytes, guard, pic);
        case PictureType::Gif: return decodeGif(bytes, guard, pic);
        case PictureType::Unknown: break;
    }
    return "not a PNG, JPEG or GIF picture";
}

}  // namespace zx
