// Drawing when memory runs out: an image or texture that cannot be made is
// reported and its object left out; the rest of the frame and the PNG are
// still made.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/render/offscreen.h"
#include "platform/runtime.h"

using namespace zx;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The address space this process uses now, in bytes.
size_t addressSpace() {
    std::ifstream in("/proc/self/statm");
    size_t pages = 0;
    in >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

TEST(OutOfMemory, AnImageThatCannotBeMadeIsLeftOutAndReported) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    std::string png = ::testing::TempDir() + "zx-oom-" + std::to_string(getpid()) + ".png";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto lib = std::make_shared<Library>();
        Runtime rt(lib, "");
        Stage stage(240, 160);
        // Two shapes the size of a raster's largest side, 64 MB of pixels
        // each: the address space that malloc keeps in reserve may hold
        // one of them, never both.
        auto huge = std::make_shared<Shape>();
        huge->graphics.beginFill(0x0000FF);
        huge->graphics.drawRect(0, 0, 4000, 4000);
        auto huger = std::make_shared<Shape>();
        huger->graphics.beginFill(0x00FF00);
        huger->graphics.drawRect(0, 0, 4001, 4001);
        auto small = std::make_shared<Shape>();
        small->graphics.beginFill(0xFF0000);
        small->graphics.drawRect(10, 10, 40, 30);
        stage.addChild(huge);
        stage.addChild(huger);
        stage.addChild(small);
        OffscreenRenderer out(stage, std::make_shared<FontBook>(*lib), 1);
        if (!out.ok()) _exit(10);
        // Some address space beyond what is in use (room for a thread's stack
        // and the PNG), not enough for the huge image.
        rlimit limit{addressSpace() + (24u << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(11);
        out.draw(stage);
        const auto& problems = out.renderer().problems();
        bool reported = std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
            // The image's pixels or its texture, whichever ran out first.
            return p.find("cannot make an image: out of memory") != std::string::npos ||
                   p.find("cannot make a texture: Out of memory") != std::string::npos;
        });
        if (!reported) _exit(12);
        if (out.pixel(20, 20) != 0xFF0000) _exit(13);   // the small shape is drawn
        // The upper huge one is left out (and the lower one too, when the
        // reserve could not hold it).
        if (out.pixel(200, 120) != 0xFFFFFF && out.pixel(200, 120) != 0x0000FF) _exit(14);
        _exit(out.savePng(png) ? 0 : 15);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(png, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    std::remove(png.c_str());
}

}  // namespace
