// The busiest moment of the block board games: CRUSH AND COUNT's 7 x 7 board
// while a crush of a dozen blocks bursts into particles and the refill of a
// right formula drops. A frame is the game's tick plus compositing without a
// GPU, into a surface in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "app/setup.h"
#include "bench/data_dir.h"
#include "games/board/block/crush_and_count.h"
#include "platform/probe.h"
#include "platform/render/offscreen.h"
#include "shell/main_timeline.h"

namespace {

namespace fs = std::filesystem;

// Every cycle of this many frames crushes twelve blocks; two frames later
// two of the new number tiles are removed, as a right formula's cue does.
constexpr int kCycleFrames = 16;
constexpr int kRemovalFrame = 2;

// The two bottom rows of the six left columns become blocks of colour 1,
// twelve in one group, whatever the last cycles left there.
void paintGroup(board::CrushAndCountGame& g) {
    for (int col = 0; col < 6; ++col)
        for (int row = 5; row < 7; ++row) {
            board::Block* t = g.blockAt(col, row);
            t->taken = false;
            t->type = 1;
            t->gotoAndStop(1);
            for (const char* layer : {"bc", "cc"}) t->getChildByName(layer)->alpha = 1;
            t->letter()->setText("");
        }
    g.used_letters.clear();
    g.tf_res->setText("");
}

void press(zx::Runtime& rt, zx::DisplayObject* obj) {
    double x, y;
    if (!zx::pressablePoint(rt, obj, x, y)) throw std::runtime_error("cannot press a tile");
    rt.pointerDown(x, y);
    rt.pointerUp(x, y);
}

void BM_CrushBoardFrame(benchmark::State& state) {
    bench::DataDir data;
    auto lib = app::loadContent(ZX_CONTENT_DIR);
    auto rt = app::makeRuntime(lib, ZX_CONTENT_DIR, data.path, {}, "");
    auto* main = dynamic_cast<shell::MainTimeline*>(rt->startDocument("MainTimeline"));
    for (int i = 0; i < 600 && main->currentLabel() != "home"; ++i) rt->advanceFrames(1);
    // A practice round: no clock ends it however long the benchmark runs.
    rt->dispatchTopLevel(
        [&] {
            main->relaxMode = zx::Value(1);
            main->gotoAndStop("g5");
        },
        "bench");
    rt->advanceFrames(60);
    auto* game = dynamic_cast<board::CrushAndCountGame*>(main->getChildByName("game"));
    if (!game || !game->hasBoard()) {
        state.SkipWithError("no board");
        return;
    }
    auto fonts = std::make_shared<zx::FontBook>(*lib);
    zx::OffscreenRenderer out(rt->stage(), fonts, static_cast<double>(state.range(0)));
    out.draw(rt->stage());
    int frame = 0;
    size_t particles = 0;
    double tickSeconds = 0;
    for (auto _ : state) {
        const int step = frame++ % kCycleFrames;
        auto t0 = std::chrono::steady_clock::now();
        if (step == 0) {
            paintGroup(*game);
            press(*rt, game->blockAt(0, 6));
        } else if (step == kRemovalFrame) {
            rt->dispatchTopLevel(
                [&] {
                    game->a_letters = {std::static_pointer_cast<board::Block>(game->blockAt(1, 6)->shared_from_this()),
                                       std::static_pointer_cast<board::Block>(game->blockAt(4, 5)->shared_from_this())};
                    game->removeLetters();
                },
                "bench");
        }
        rt->advanceFrames(1);
        tickSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        out.draw(rt->stage());
        particles += game->particleCount();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["particles/frame"] = static_cast<double>(particles) / n;
    // The game's share of a frame (the tick and the presses' work), in ms.
    state.counters["tick_ms"] = tickSeconds * 1000 / n;
    if (!rt->errors().empty()) state.SkipWithError(rt->errors().front().c_str());
}
BENCHMARK(BM_CrushBoardFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
