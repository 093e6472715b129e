// What the online lists cost: decoding a reply of URL-encoded variables, and
// a 50-row list from the tests' score server on 127.0.0.1 to rows on screen
// (request, reply, decoding, 50 rows built; with Arg 1 also drawn).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "app/setup.h"
#include "bench/data_dir.h"
#include "platform/probe.h"
#include "platform/render/offscreen.h"
#include "platform/url_variables.h"
#include "tests/support/score_server.h"

namespace {

// Builds a URL-encoded reply of cant=50 and fifty nick/score pairs, with scores counting down from
// 1000 to 951; row 2, for example, adds "&nick2=Player%202&score2=998".
std::string fiftyRows() {
    std::string body = "cant=50";
    for (int i = 0; i < 50; ++i)
        body += "&nick" + std::to_string(i) + "=Player%20" + std::to_string(i) + "&score" + std::to_string(i) + "=" +
                std::to_string(1000 - i);
    return body;
}

void BM_DecodeVariables(benchmark::State& state) {
    std::string body = fiftyRows();
    for (auto _ : state) benchmark::DoNotOptimize(zx::decodeVariables(body));
    // Iterations times the body's length gives the decoding throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeVariables)->Unit(benchmark::kMicrosecond);

void BM_FiftyRowListToScreen(benchmark::State& state) {
    testing_support::ScoreServer server;
    if (!server.start()) {
        state.SkipWithError("no loopback server");
        return;
    }
    // The limit and the fifty scores added make the list exactly the 50 rows checked in each
    // round.
    server.setListLimit(50);
    for (int i = 0; i < 50; ++i) server.addScore({"Player " + std::to_string(i), std::to_string(1000 - i), "236", "100", 0});
    {
        bench::DataDir data;
        auto lib = app::loadContent(ZX_CONTENT_DIR);
        auto rt = app::makeRuntime(lib, ZX_CONTENT_DIR, data.path, {}, "");
        rt->setSetting("scoreServer", server.base());
        auto* main = rt->startDocument("MainTimeline");
        // At most 600 frames wait for the home label; the loop stops as soon as it is reached.
        for (int i = 0; i < 600 && main->currentLabel() != "home"; ++i) rt->advanceFrames(1);
        rt->dispatchTopLevel([&] { main->gotoAndStop("menu"); }, "bench");
        // The overall board of the menu; each round presses its all-time tab.
        zx::pressPath(*rt, "btnRes100");
        auto fonts = std::make_shared<zx::FontBook>(*lib);
        zx::OffscreenRenderer out(rt->stage(), fonts, 1);
        bool draw = state.range(0) == 1;
        auto* holder = dynamic_cast<zx::MovieClip*>(zx::findByPath(main, "leader.holder"));
        for (auto _ : state) {
            zx::pressPath(*rt, "leader.btn1");
            rt->settleOutside(5000);
            rt->advanceFrames(1);
            if (draw) out.draw(rt->stage());
            // A missing holder or any row count other than 50 ends the run with an error.
            if (!holder || holder->numChildren() != 50) {
                state.SkipWithError("the rows did not arrive");
                break;
            }
        }
    }
}
// Arg 0 times the path up to the built rows; Arg 1 also draws a frame offscreen each round.
BENCHMARK(BM_FiftyRowListToScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
