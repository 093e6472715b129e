#include "platform/picture.h"

#include <SDL_image.h>

namespace zx {

namespace {

uint32_t be16(const std::string& b, size_t i) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(b[i])) << 8) | static_cast<unsigned char>(b[i + 1]);
}

uint32_t be32(const std::string& b, size_t i) { return (be16(b, i) << 16) | be16(b, i + 2); }

uint32_t le16(const std::string& b, size_t i) {
    return static_cast<unsigned char>(b[i]) | (static_cast<uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8);
}

bool jpegSize(const std::string& b, int& w, int& h) {
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) return false;
        unsigned char m = static_cast<unsigned char>(b[i + 1]);
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        uint32_t len = be16(b, i + 2);
        if (len < 2) return false;
        bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (i + 9 > b.size()) return false;
            h = static_cast<int>(be16(b, i + 5));
            w = static_cast<int>(be16(b, i + 7));
            return true;
        }
        i += 2 + len;
    }
    return false;
}

}  // namespace

PictureType sniffPicture(const std::string& b) {
    if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return PictureType::Png;
    if (b.size() >= 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0) return PictureType::Jpeg;
    if (b.size() >= 6 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) return PictureType::Gif;
    return PictureType::Unknown;
}

bool pictureHeaderSize(const std::string& b, PictureType type, int& w, int& h) {
    switch (type) {
        case PictureType::Png:
            // The first chunk is IHDR: width and height, big-endian.
            if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return false;
            w = static_cast<int>(std::min<uint32_t>(be32(b, 16), 1u << 30));
            h = static_cast<int>(std::min<uint32_t>(be32(b, 20), 1u << 30));
            return true;
        case PictureType::Gif:
            if (b.size() < 10) return false;
            w = static_cast<int>(le16(b, 6));
            h = static_cast<int>(le16(b, 8));
            return true;
        case PictureType::Jpeg: return jpegSize(b, w, h);
        case PictureType::Unknown: return false;
    }
    return false;
}

std::shared_ptr<const Picture> decodePicture(const std::string& bytes, std::string& why) {
    PictureType type = sniffPicture(bytes);
    if (type == PictureType::Unknown) {
        why = "not a PNG, JPEG or GIF picture";
        return nullptr;
    }
    int w = 0, h = 0;
    if (!pictureHeaderSize(bytes, type, w, h)) {
        why = "unreadable picture header";
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) {
        why = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " is too large";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    const char* kind = type == PictureType::Png ? "PNG" : type == PictureType::Jpeg ? "JPG" : "GIF";
    SDL_Surface* loaded = rw ? IMG_LoadTyped_RW(rw, 1, kind) : nullptr;
    if (!loaded) {
        why = std::string("cannot decode the picture: ") + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        why = std::string("cannot convert the picture: ") + SDL_GetError();
        return nullptr;
    }
    // The frame decoded may differ from what the header declared (a GIF's
    // first image): check again.
    if (s->w <= 0 || s->h <= 0 || s->w > kMaxPictureSide || s->h > kMaxPictureSide) {
        SDL_FreeSurface(s);
        why = "picture too large";
        return nullptr;
    }
    auto pic = std::make_shared<Picture>();
    pic->width = s->w;
    pic->height = s->h;
    pic->argb.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, bl = (p & 0xFF) * a / 255;
            pic->argb[static_cast<size_t>(y) * static_cast<size_t>(s->w) + static_cast<size_t>(x)] =
                (a << 24) | (r << 16) | (g << 8) | bl;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return pic;
}

std::shared_ptr<Shape> makeBitmap(std::shared_ptr<const Picture> picture) {
    auto shape = std::make_shared<Shape>();
    if (!picture) return shape;
    Primitive p;
    p.path = rectPath(0, 0, picture->width, picture->height);
    p.image = std::move(picture);
    shape->graphics.add(std::move(p));
    return shape;
}

PictureLoader::PictureLoader() : loader_(URLLoader::Format::Text) {
    loader_.onComplete([this](const URLReply& reply) { arrived(reply); });
    loader_.onIOError([this](const std::string& why) { failed(why); });
}

void PictureLoader::load(const std::string& url) {
    URLRequest request(url);
    request.maxBytes = kMaxPictureBytes;
    loader_.load(request);
}

void PictureLoader::arrived(const URLReply& reply) {
    std::string why;
    auto pic = decodePicture(reply.body, why);
    if (!pic) return failed(why);
    if (complete_) complete_(std::move(pic));
}

void PictureLoader::failed(const std::string& why) {
    if (error_) error_(why);
}

}  // namespace zx
