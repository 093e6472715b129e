/*
 * Tests picture sniffing, reading the size from the header, full decoding, the limits that refuse
 * costly files, and the runtime's asynchronous picture decoder. The local gif and jpeg helpers
 * build headers only, which is enough for sniffing and reading the size. testing_support builds
 * complete pictures and hostile files. decodePicture returns an empty result and sets a reason on
 * refusal. The resource tests measure this thread's CPU time and the process's peak memory. The
 * runtime's decoder works on a worker thread and hands results to a Sink only while a frame
 * advances.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/picture.h"
#include "platform/runtime.h"
#include "tests/support/picture_files.h"
#include "tests/support/score_server.h"

using namespace zx;

namespace {

// The signature is followed by width then height, each with the low byte first; for example, 640
// gives 0x80 then 0x02. The zero padding gives the header a few more bytes.
std::string gif(int w, int h) {
    std::string b = "GIF89a";
    b += static_cast<char>(w & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(h >> 8);
    return b + std::string(8, '\0');
}

// Height comes before width here, each with the high byte first; for example, 40000 = 0x9C40 gives
// 0x9C then 0x40.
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
        // Reading the size succeeds exactly when the type is known. For unknown bytes, w and h
        // stay at the 0 they start with.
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
    // Pixels are packed with alpha in the top byte, so an opaque 0xFF0000 reads as 0xFFFF0000.
    EXPECT_EQ(pic->argb[0], 0xFFFF0000u);

    // Each of these inputs must fail with a non-empty reason; the last is a valid PNG cut to 30
    // bytes.
    for (const std::string& bad : {std::string("not a picture"), jpeg(4000, 10), gif(2000, 2000),
                                   testing_support::ScoreServer::png(4, 4, 0).substr(0, 30)}) {
        why.clear();
        EXPECT_FALSE(decodePicture(bad, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(Pictures, EachFormatDecodesToItsPixels) {
    using namespace testing_support;
    struct Case {
        const char* what;
        std::string bytes;
        int w, h;
        uint32_t firstPixel;
    };
    const Case cases[] = {
        {"png", ScoreServer::png(20, 10, 0x3A86FF), 20, 10, 0xFF3A86FF},
        {"baseline jpeg", jpegPicture(33, 17, 0xFF0000), 33, 17, 0},
        {"progressive jpeg", jpegPicture(64, 48, 0x00FF00, true), 64, 48, 0},
        {"gif", gifPicture(12, 9), 12, 9, 0xFFFFD23F},
        {"interlaced gif", gifPicture(12, 9, true), 12, 9, 0xFFFFD23F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto pic = decodePicture(c.bytes, why);
        ASSERT_TRUE(pic) << why;
        EXPECT_EQ(pic->width, c.w);
        EXPECT_EQ(pic->height, c.h);
        // One pixel for each position, row by row, so the size is width times height.
        ASSERT_EQ(pic->argb.size(), static_cast<size_t>(c.w * c.h));
        // A firstPixel of 0 skips the exact check for the JPEG cases, whose colour compression can
        // change.
        if (c.firstPixel) {
            EXPECT_EQ(pic->argb[0], c.firstPixel);
        }
        EXPECT_EQ(pic->argb.back() >> 24, 0xFFu);  // opaque
    }
    // The stripes of the GIF land on their rows, interlaced or not.
    std::string why;
    auto plain = decodePicture(gifPicture(12, 9), why), interlaced = decodePicture(gifPicture(12, 9, true), why);
    ASSERT_TRUE(plain && interlaced);
    EXPECT_EQ(plain->argb, interlaced->argb);
    // Row 4 starts at index 4 * 12 = 48, where its stripe colour should be.
    EXPECT_EQ(plain->argb[4 * 12], 0xFF3A86FFu);
    // A JPEG's colour survives its compression closely.
    auto red = decodePicture(jpegPicture(16, 16, 0xFF0000), why);
    ASSERT_TRUE(red);
    // Bits 16 to 23 hold red and bits 8 to 15 hold green: red stays near 255 and green near 0.
    EXPECT_GT((red->argb[0] >> 16) & 0xFF, 240u);
    EXPECT_LT((red->argb[0] >> 8) & 0xFF, 16u);
}

namespace {

// CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, so load elsewhere on the machine
// does not inflate the measure. The result is in milliseconds.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

// Files that ask for gigabytes or minutes of decoding are refused at once,
// before any such work: by every image's size, by the rows the picture
// declares, by the number of scans.
TEST(Pictures, HostileFilesFailFast) {
    using namespace testing_support;
    struct Case {
        const char* what;
        std::string bytes;
        std::string why;
    };
    const Case cases[] = {
        {"a GIF whose first image is 30000 x 30000", gifHugeFirstImage(), "picture too large"},
        {"a GIF whose second image is 30000 x 30000", gifHugeLaterFrame(), "picture too large"},
        {"a 1 x 1 PNG with 4 GB of zero image data", pngZeroFlood(4ull << 30),
         "picture refused: more image data than its size holds"},
        {"a progressive JPEG of 200000 scans", jpegManyScans(1024, 200000), "picture refused: too many scans"},
    };
    // The hostile files are tiny next to what they ask for: the GIF is 35 bytes, and the 4 GiB PNG
    // flood fits in under 5 MiB.
    EXPECT_EQ(cases[0].bytes.size(), 35u);
    EXPECT_LT(cases[2].bytes.size(), 5u << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // The decoder's own CPU time: what it costs, however busy the
        // machine (before, these took 9 to 24 s).
        double t0 = threadCpuMs();
        auto pic = decodePicture(c.bytes, why);
        // Under one second of CPU time means the refusal came before any large decoding work.
        EXPECT_LT(threadCpuMs() - t0, 1000) << why;
        EXPECT_FALSE(pic);
        EXPECT_EQ(why, c.why);
    }
}

namespace {

// Finds the /proc/self/status line that starts with the key and turns its kB value into MB. It
// returns -1 when the key is not found.
double statusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return -1;
}

}  // namespace

// Peak memory while the worst files decode, and the heaviest pictures the
// limits let through, stays a few times that of the largest picture (4 MB).
TEST(Pictures, DecodingStaysWithinASmallMultipleOfTheLargestPicture) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory hides the decoder's";
#endif
    using namespace testing_support;
    const std::string files[] = {gifHugeFirstImage(), pngZeroFlood(4ull << 30), jpegManyScans(1024, 200000),
                                 jpegManyScans(1024, 100), ScoreServer::png(1024, 1024, 0x3A86FF),
                                 jpegPicture(1024, 1024, 0xEF476F, true)};
    // Without a writable clear_refs the peak cannot be reset, so the test is skipped.
    if (!std::ofstream("/proc/self/clear_refs").good()) GTEST_SKIP() << "no peak memory to read";
    // Writing 5 resets the peak resident size, so VmHWM afterwards reflects only the decodes
    // below.
    std::ofstream("/proc/self/clear_refs") << "5";
    double baseline = statusMb("VmRSS:");
    for (const auto& f : files) {
        std::string why;
        decodePicture(f, why);
    }
    double peak = statusMb("VmHWM:");
    ASSERT_GT(baseline, 0);
    // Peak growth above the starting resident size must stay under 64 MB.
    EXPECT_LT(peak - baseline, 64.0) << "baseline " << baseline << " MB, peak " << peak << " MB";
}

// The patient limits raise the scan cap and the time budget so that only cancellation can stop the
// first decode, which the other thread requests after 100 ms.
TEST(Pictures, TheDecoderStopsWhenCancelledOrOverItsBudget) {
    std::string slow = testing_support::jpegManyScans(1024, 200000);
    PictureLimits patient;
    patient.maxJpegScans = 1000000;
    patient.budgetMs = 60000;
    std::atomic<bool> cancel{false};
    std::string why;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(decodePicture(slow, why, patient, &cancel));
    stopper.join();
    EXPECT_EQ(why, "picture refused: cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));

    // This is a copy of the patient limits with only the budget cut to 150 ms, so the budget is
    // what stops the second decode.
    PictureLimits hurried = patient;
    hurried.budgetMs = 150;
    t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(decodePicture(slow, why, hurried));
    EXPECT_EQ(why, "picture refused: took too long");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

namespace {

struct DecoderWorld {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    DecoderWorld() {
        lib->loadJson(nlohmann::json::parse(R"({"stage": {"fps": 30}, "symbols": {"Doc": {}}})"), "t");
        rt = std::make_unique<Runtime>(lib);
        rt->startDocument("Doc");
    }
};

// Counts deliveries and keeps the last result, so a test can check whether a delivery happened and
// what it held.
struct Catch : PictureDecoder::Sink {
    int calls = 0;
    PictureDecoder::Result last;
    void decoded(PictureDecoder::Result& r) override {
        ++calls;
        last = r;
    }
};

}  // namespace

// Decoding happens on a worker: the frame that hands it over returns at
// once, and the outcome comes on a later frame, on the game's thread.
TEST(Pictures, DecodedOffTheGameThreadAndDeliveredOnAFrame) {
    DecoderWorld w;
    auto sink = std::make_shared<Catch>();
    // ThreadCatch records the thread it was called on, to compare with this game thread.
    std::thread::id game = std::this_thread::get_id(), seen;
    struct ThreadCatch : Catch {
        std::thread::id* seen;
        void decoded(PictureDecoder::Result& r) override {
            *seen = std::this_thread::get_id();
            Catch::decoded(r);
        }
    };
    auto tsink = std::make_shared<ThreadCatch>();
    tsink->seen = &seen;
    w.rt->pictures().start(testing_support::ScoreServer::png(8, 8, 0x112233), tsink);
    EXPECT_TRUE(w.rt->transfersPending());
    // settleOutside waits for the worker to finish within the given bound, but it delivers nothing
    // itself.
    EXPECT_TRUE(w.rt->settleOutside(5000));
    EXPECT_EQ(tsink->calls, 0);  // only on a frame
    w.rt->advanceFrames(1);
    ASSERT_EQ(tsink->calls, 1);
    ASSERT_TRUE(tsink->last.picture);
    EXPECT_EQ(tsink->last.picture->width, 8);
    // The callback ran on the game thread, not on the worker.
    EXPECT_EQ(seen, game);
    EXPECT_FALSE(w.rt->transfersPending());

    // A refused picture comes back as its reason.
    w.rt->pictures().start(testing_support::gifHugeFirstImage(), sink);
    // The huge GIF is refused, and its reason arrives through the same sink path on the next
    // frame.
    w.rt->settleOutside(5000);
    w.rt->advanceFrames(1);
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(sink->last.why, "picture too large");
}

// A cancelled job's worker stops at its next check and nothing arrives; so
// does a job whose sink is gone.
TEST(Pictures, ACancelledPictureStopsItsWork) {
    DecoderWorld w;
    PictureLimits patient;
    patient.maxJpegScans = 1000000;
    patient.budgetMs = 60000;
    // The patient limits make the job run long, so the cancel call finds it still running.
    w.rt->pictures().setLimits(patient);
    std::string slow = testing_support::jpegManyScans(1024, 200000);
    auto sink = std::make_shared<Catch>();
    uint64_t id = w.rt->pictures().start(slow, sink);
    // The 50 ms wait gives the worker time to start before working() is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(w.rt->pictures().working());
    auto t0 = std::chrono::steady_clock::now();
    w.rt->pictures().cancel(id);
    EXPECT_TRUE(w.rt->settleOutside(3000));
    // The worker must notice the cancellation and stop well within two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
    // Two frames pass with nothing delivered, so the cancelled job's result was dropped, not just
    // delayed.
    w.rt->advanceFrames(2);
    EXPECT_EQ(sink->calls, 0);
    EXPECT_FALSE(w.rt->transfersPending());
}

TEST(Pictures, ABitmapShowsThePictureAtItsSize) {
    std::string why;
    auto bitmap = makeBitmap(decodePicture(testing_support::ScoreServer::png(30, 20, 0x00FF00), why));
    EXPECT_EQ(bitmap->width(), 30);
    EXPECT_EQ(bitmap->height(), 20);
    // Setting a size changes the scale against the picture's own size: 60 / 30 = 2 across and 60 /
    // 20 = 3 down.
    bitmap->setWidth(60);
    bitmap->setHeight(60);
    EXPECT_NEAR(bitmap->scaleX, 2, 1e-9);
    EXPECT_NEAR(bitmap->scaleY, 3, 1e-9);
}
