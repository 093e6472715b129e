#include <gtest/gtest.h>

#include "platform/picture.h"
#include "tests/support/score_server.h"

using namespace zx;

namespace {

std::string gif(int w, int h) {
    std::string b = "GIF89a";
    b += static_cast<char>(w & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(h >> 8);
    return b + std::string(8, '\0');
}

std::string jpeg(int w, int h) {
    // SOI, an APP0 segment to skip, then a baseline frame header.
    std::string b = "\xFF\xD8\xFF\xE0";
    b += std::string("\x00\x06JFIF", 6);
    b += "\xFF\xC0";
    b += std::string("\x00\x11\x08", 3);
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xFF);
    return b + std::string(10, '\0');
}

}  // namespace

TEST(Pictures, TypeAndDeclaredSizeFromTheHeader) {
    struct Case {
        const char* what;
        std::string bytes;
        PictureType type;
        int w, h;
    };
    const Case cases[] = {
        {"png", testing_support::ScoreServer::png(120, 80, 0x3A86FF), PictureType::Png, 120, 80},
        {"gif", gif(640, 480), PictureType::Gif, 640, 480},
        {"jpeg", jpeg(40000, 30000), PictureType::Jpeg, 40000, 30000},
        {"html", "<html>", PictureType::Unknown, 0, 0},
        {"empty", "", PictureType::Unknown, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sniffPicture(c.bytes), c.type);
        int w = 0, h = 0;
        EXPECT_EQ(pictureHeaderSize(c.bytes, c.type, w, h), c.type != PictureType::Unknown);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(Pictures, DecodedInMemoryOrRefusedWithAReason) {
    std::string why;
    auto pic = decodePicture(testing_support::ScoreServer::png(12, 7, 0xFF0000), why);
    ASSERT_TRUE(pic) << why;
    EXPECT_EQ(pic->width, 12);
    EXPECT_EQ(pic->height, 7);
    EXPECT_EQ(pic->argb[0], 0xFFFF0000u);

    for (const std::string& bad : {std::string("not a picture"), jpeg(4000, 10), gif(2000, 2000),
                                   testing_support::ScoreServer::png(4, 4, 0).substr(0, 30)}) {
        why.clear();
        EXPECT_FALSE(decodePicture(bad, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(Pictures, ABitmapShowsThePictureAtItsSize) {
    std::string why;
    auto bitmap = makeBitmap(decodePicture(testing_support::ScoreServer::png(30, 20, 0x00FF00), why));
    EXPECT_EQ(bitmap->width(), 30);
    EXPECT_EQ(bitmap->height(), 20);
    bitmap->setWidth(60);
    bitmap->setHeight(60);
    EXPECT_NEAR(bitmap->scaleX, 2, 1e-9);
    EXPECT_NEAR(bitmap->scaleY, 3, 1e-9);
}
