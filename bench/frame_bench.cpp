// What a frame and the start cost: the game's tick plus compositing without
// a GPU, into a surface in memory (the slowest path), for
// the home screen and for a busy synthetic screen, and the time from nothing
// to the first drawn frame. Peak memory is reported as maxRSS_MB.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/app_icon.h"
#include "app/setup.h"
#include "bench/data_dir.h"
#include "app/window.h"
#include "platform/render/offscreen.h"

namespace {

namespace fs = std::filesystem;

void reportMemory(benchmark::State& state) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["maxRSS_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

using bench::DataDir;

// The real game, started and on its home screen.
struct Game {
    DataDir data;
    std::shared_ptr<zx::Library> lib = app::loadContent(ZX_CONTENT_DIR);
    std::unique_ptr<zx::Runtime> rt = app::makeRuntime(lib, ZX_CONTENT_DIR, data.path, {}, "");
    std::shared_ptr<zx::FontBook> fonts = std::make_shared<zx::FontBook>(*lib);
    Game() {
        zx::MovieClip* main = rt->startDocument("MainTimeline");
        for (int i = 0; i < 600 && main->currentLabel() != "home"; ++i) rt->advanceFrames(1);
    }
};

void BM_HomeFrame(benchmark::State& state) {
    Game g;
    zx::OffscreenRenderer out(g.rt->stage(), g.fonts, static_cast<double>(state.range(0)));
    out.draw(g.rt->stage());
    for (auto _ : state) {
        g.rt->advanceFrames(1);
        out.draw(g.rt->stage());
    }
    reportMemory(state);
}
BENCHMARK(BM_HomeFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A busy screen: a background, 80 shapes (pills with gradients and strokes,
// circles, stars) and 40 texts.
nlohmann::json busyScreen() {
    using nlohmann::json;
    json kids = json::array();
    kids.push_back({{"art", json::array({{{"rect", {0, 0, 480, 800}}, {"fill", {"#FFF8E7", "#FFE9C7"}}}})}});
    const char* colours[] = {"#6C4AB6", "#FF8C42", "#3BB273", "#3A86FF", "#EF476F", "#FFD23F"};
    for (int i = 0; i < 80; ++i) {
        json art;
        const char* c = colours[i % 6];
        switch (i % 3) {
            case 0: art = {{"rect", {0, 0, 90, 56}}, {"r", 18}, {"fill", {c, "#FFFFFF"}}, {"stroke", "#2B2D42"}}; break;
            case 1: art = {{"circle", {30, 30, 30}}, {"fill", c}, {"stroke", "#2B2D42"}, {"strokeWidth", 3}}; break;
            default: art = {{"star", {30, 30, 30, 14, 5}}, {"fill", c}}; break;
        }
        kids.push_back({{"name", "s" + std::to_string(i)}, {"x", (i % 8) * 58}, {"y", (i / 8) * 78 + 10},
                        {"art", json::array({art})}});
    }
    for (int i = 0; i < 40; ++i)
        kids.push_back({{"name", "t" + std::to_string(i)},
                        {"text", std::to_string(i) + " + " + std::to_string(i * 3 % 17) + " = ?"},
                        {"x", (i % 4) * 120}, {"y", (i / 4) * 78 + 40}, {"width", 120}, {"height", 36},
                        {"font", i % 2 ? "Title" : "Main"}, {"size", 22 + i % 3 * 4}, {"bold", i % 2 == 1},
                        {"color", "#2B2D42"}, {"align", "center"}});
    return {{"symbols", {{"Busy", {{"children", kids}}}}}};
}

// Runs the busy screen: a quarter of its objects slide to and fro every
// frame; `turning` of those also turn. A clock text changes every second.
void busyFrames(benchmark::State& state, int turning) {
    DataDir data;
    auto lib = app::loadContent(ZX_CONTENT_DIR);
    lib->loadJson(busyScreen(), "busy");
    auto rt = app::makeRuntime(lib, ZX_CONTENT_DIR, data.path, {}, "");
    zx::MovieClip* doc = rt->startDocument("Busy");
    auto fonts = std::make_shared<zx::FontBook>(*lib);
    zx::OffscreenRenderer out(rt->stage(), fonts, static_cast<double>(state.range(0)));
    out.draw(rt->stage());
    std::vector<zx::DisplayObject*> moving;
    for (int i = 0; i < 80; i += 4) moving.push_back(doc->getChildByName("s" + std::to_string(i)));
    for (int i = 0; i < 40; i += 4) moving.push_back(doc->getChildByName("t" + std::to_string(i)));
    auto* clock = dynamic_cast<zx::TextField*>(doc->getChildByName("t1"));
    int frame = 0;
    uint64_t before = out.renderer().rasterizations();
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < moving.size(); ++i) {
            moving[i]->x += (frame % 60 < 30) ? 1.5 : -1.5;
            if (static_cast<int>(i) < turning) moving[i]->rotation = (frame % 90) * 4.0;
        }
        if (frame % 30 == 0) clock->setText(std::to_string(60 - frame / 30 % 60));
        rt->advanceFrames(1);
        out.draw(rt->stage());
    }
    state.counters["rasters/frame"] =
        static_cast<double>(out.renderer().rasterizations() - before) / static_cast<double>(state.iterations());
    reportMemory(state);
}

// 30 sliding, 4 of them turning (a spinning star, a tilting card).
void BM_BusyFrame(benchmark::State& state) { busyFrames(state, 4); }
BENCHMARK(BM_BusyFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// All 30 turning every frame: the worst case without a GPU, where each
// turned image is resampled anew every frame.
void BM_BusyAllTurningFrame(benchmark::State& state) { busyFrames(state, 30); }
BENCHMARK(BM_BusyAllTurningFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Reading and parsing every content file into the library, as each start does.
void BM_LoadContent(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(app::loadContent(ZX_CONTENT_DIR));
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// From nothing to the first frame of the game drawn: content, fonts, the
// runtime, the first frame's scripts and every first raster.
void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        DataDir data;
        auto lib = app::loadContent(ZX_CONTENT_DIR);
        auto rt = app::makeRuntime(lib, ZX_CONTENT_DIR, data.path, {}, "");
        auto fonts = std::make_shared<zx::FontBook>(*lib);
        rt->startDocument("MainTimeline");
        zx::OffscreenRenderer out(rt->stage(), fonts, 1);
        out.draw(rt->stage());
        benchmark::DoNotOptimize(out.pixel(240, 400));
    }
    reportMemory(state);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// The window's icon at its size in pixels, as the program draws it at each
// start once the window shows: with fresh fonts each time, as a start has
// them.
void BM_WindowIcon(benchmark::State& state) {
    auto lib = app::loadContent(ZX_CONTENT_DIR);
    for (auto _ : state) {
        state.PauseTiming();
        auto fonts = std::make_unique<zx::FontBook>(*lib);
        std::string why;
        state.ResumeTiming();
        auto icon = app::appIconSurface(lib, *fonts, static_cast<int>(state.range(0)), why);
        benchmark::DoNotOptimize(icon.get());
        if (!icon) state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_WindowIcon)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->Iterations(20);

// Presses the object at a dotted instance path from the main timeline, in
// the middle of its bounds, and lets `ms` of game time pass.
void press(zx::Runtime& rt, const std::string& path, double ms) {
    zx::DisplayObject* o = rt.document();
    for (size_t at = 0; o && at <= path.size();) {
        size_t dot = std::min(path.find('.', at), path.size());
        auto* c = dynamic_cast<zx::DisplayObjectContainer*>(o);
        o = c ? c->getChildByName(path.substr(at, dot - at)) : nullptr;
        at = dot + 1;
    }
    if (!o) throw std::runtime_error("no " + path);
    zx::Rect b = o->boundsIn(nullptr);
    rt.pointerMove(b.x + b.w / 2, b.y + b.h / 2);
    rt.pointerDown(b.x + b.w / 2, b.y + b.h / 2);
    rt.pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    rt.advance(ms);
}

double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The program's own frame loop (its window, drawn without a GPU; SDL's
// dummy video driver unless SDL_VIDEODRIVER names another) on a screen for
// 5 s of real time, opening the window included: cpu_percent is the CPU
// time of the process per wall time, presents/s the frames shown.
void loopCost(benchmark::State& state, const std::function<void(zx::Runtime&)>& reach) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Game g;
    reach(*g.rt);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const double seconds = 5;
    double cpu = 0;
    app::LoopStats stats;
    for (auto _ : state) {
        app::WindowOptions o;
        o.renderer = app::RendererKind::Software;
        o.runForMs = seconds * 1000;
        double before = cpuSeconds();
        app::runWindow(*g.rt, g.fonts, o, &stats);
        cpu = cpuSeconds() - before;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    state.counters["cpu_percent"] = 100 * cpu / seconds;
    state.counters["presents/s"] = static_cast<double>(stats.presents) / seconds;
    state.counters["wakeups/s"] = static_cast<double>(stats.iterations) / seconds;
    reportMemory(state);
}

// "home" at rest: only its small badge loops.
void BM_LoopHome(benchmark::State& state) {
    loopCost(state, [](zx::Runtime& rt) { rt.advance(3000); });
}
BENCHMARK(BM_LoopHome)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The game menu: only its hint bubble bobs.
void BM_LoopMenu(benchmark::State& state) {
    loopCost(state, [](zx::Runtime& rt) { press(rt, "btnChoose", 3000); });
}
BENCHMARK(BM_LoopMenu)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// How to play a game, before starting it: nothing moves.
void BM_LoopStill(benchmark::State& state) {
    loopCost(state, [](zx::Runtime& rt) {
        press(rt, "btnChoose", 1500);
        press(rt, "mcMenu.mcMenu.btn1", 1000);
        if (auto* ask = rt.document()->findMc("ask"); ask && ask->visible) press(rt, "ask.btn1", 3000);
    });
}
BENCHMARK(BM_LoopStill)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A game under way with nobody playing: only its clock ticks.
void BM_LoopGameClock(benchmark::State& state) {
    loopCost(state, [](zx::Runtime& rt) {
        press(rt, "btnChoose", 1500);
        press(rt, "mcMenu.mcMenu.btn1", 1000);
        if (auto* ask = rt.document()->findMc("ask"); ask && ask->visible) press(rt, "ask.btn1", 500);
        press(rt, "btnStart", 8000);
        if (rt.document()->currentLabel() != "g1") throw std::runtime_error("not in the game");
    });
}
BENCHMARK(BM_LoopGameClock)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
