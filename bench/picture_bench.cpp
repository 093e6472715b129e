// Frames while the promotion grid decodes the worst pictures a server can
// name: the three hostile files (a GIF whose first image is 30000 x 30000,
// a 1 x 1 PNG with 4 GB of zero image data, a progressive JPEG of 200000
// scans) and the heaviest pictures the limits let through (1024 x 1024, a
// progressive JPEG at the scan cap). The game runs at its own pace, real
// time, against the tests' score server on 127.0.0.1; the counters are the
// slowest frame, the frames run, the time until every tile settled and the
// peak memory over the game's own baseline.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/setup.h"
#include "bench/data_dir.h"
#include "shell/main_timeline.h"
#include "tests/support/picture_files.h"
#include "tests/support/score_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Resident and peak resident memory of the process, in MB; the peak can
// be restarted from the present (Linux's clear_refs).
double statusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}
void restartPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_FramesWhileHostilePicturesDecode(benchmark::State& state) {
    using namespace testing_support;
    ScoreServer server;
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/p/gif.gif", gifHugeFirstImage()},
        {"/p/flood.png", pngZeroFlood(4ull << 30)},
        {"/p/scans.jpg", jpegManyScans(1024, 200000)},
        {"/p/big.jpg", jpegManyScans(1024, 100)},
        {"/p/big.png", ScoreServer::png(1024, 1024, 0x3A86FF)},
        {"/p/big2.jpg", jpegPicture(1024, 1024, 0xEF476F, true)},
    };
    std::string list = "cant=" + std::to_string(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        ScoreServer::Behaviour b;
        b.status = 200;
        b.hasBody = true;
        b.body = files[i].second;
        server.behave(files[i].first, b);
        list += "&image" + std::to_string(i) + "=" + server.base() + files[i].first + "&link" + std::to_string(i) +
                "=https://example.org/" + std::to_string(i);
    }
    ScoreServer::Behaviour promo;
    promo.hasBody = true;
    promo.body = list;
    server.behave("/promo/loadiosMore.php", promo);

    bench::DataDir data;
    auto lib = app::loadContent(ZX_CONTENT_DIR);
    auto rt = app::makeRuntime(lib, ZX_CONTENT_DIR, data.path, {}, "");
    rt->setSetting("scoreServer", server.base());
    auto* main = dynamic_cast<shell::MainTimeline*>(rt->startDocument("MainTimeline"));
    for (int i = 0; i < 600 && main->currentLabel() != "home"; ++i) rt->advanceFrames(1);
    double slowest = 0, settledMs = 0, peak = 0, baseline = 0;
    int frames = 0;
    for (auto _ : state) {
        restartPeak();
        baseline = statusMb("VmRSS:");
        auto start = Clock::now();
        rt->dispatchTopLevel([&] { main->showOur(); }, "bench");
        // Frames at the game's pace until the list and every picture are in.
        auto frameMs = std::chrono::microseconds(1000000 / rt->fps());
        auto next = Clock::now();
        do {
            auto t = Clock::now();
            rt->advanceFrames(1);
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
            ++frames;
            next += frameMs;
            std::this_thread::sleep_until(next);
        } while (rt->transfersPending() && Clock::now() - start < std::chrono::seconds(30));
        settledMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        peak = statusMb("VmHWM:");
        rt->dispatchTopLevel([&] { main->closeOur(); }, "bench");
    }
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["frames"] = frames;
    state.counters["settled_ms"] = settledMs;
    state.counters["peak_MB_over_baseline"] = peak - baseline;
    if (slowest > 50) state.SkipWithError("a frame took over 50 ms");
}
BENCHMARK(BM_FramesWhileHostilePicturesDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
