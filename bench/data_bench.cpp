// What long data costs: the statistics graph of a history of a million
// rounds, and reading a homework store near the size limit. Memory is
// reported as what the step adds to the process (added_MB).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/setup.h"
#include "bench/data_dir.h"
#include "platform/render/offscreen.h"
#include "shell/main_timeline.h"

namespace {

namespace fs = std::filesystem;

// Resident memory now, in bytes.
double residentBytes() {
    std::ifstream in("/proc/self/statm");
    double pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double peakBytes() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) * 1024.0;
}

using bench::DataDir;

// A main store whose TRUE OR FALSE history holds `rounds` scores after the
// seed.
void writeLongHistory(const std::string& dir, size_t rounds) {
    std::mt19937 rng(7);
    std::ofstream out(fs::path(dir) / "zumbrix.json");
    out << "{\"nick\":\"GUEST\",\"total\":0,\"best\":0,\"consent\":0,\"submit\":0";
    for (int g = 1; g <= 22; ++g) out << ",\"g" << g << "\":0,\"progress" << g << "\":[0]";
    out << ",\"progress1\":[0";
    for (size_t i = 0; i < rounds; ++i) out << ',' << rng() % 400;
    out << "]}";
}

void BM_GraphOfAMillionRounds(benchmark::State& state) {
    DataDir data;
    writeLongHistory(data.path, static_cast<size_t>(state.range(0)));
    auto lib = app::loadContent(ZX_CONTENT_DIR);
    auto rt = app::makeRuntime(lib, ZX_CONTENT_DIR, data.path, {}, "");
    auto* main = static_cast<shell::MainTimeline*>(rt->startDocument("MainTimeline"));
    for (int i = 0; i < 600 && main->currentLabel() != "home"; ++i) rt->advanceFrames(1);
    main->gameMode = 1;
    rt->dispatchTopLevel([&] { main->gotoAndStop("howto"); }, "bench");
    rt->advanceFrames(2);
    auto fonts = std::make_shared<zx::FontBook>(*lib);
    zx::OffscreenRenderer out(rt->stage(), fonts, 1);
    out.draw(rt->stage());
    zx::MovieClip* panel = main->mc("mcProgress");
    double slowestMs = 0, slowestCpuMs = 0, buildCpuMs = 0, addedBytes = 0, points = 0;
    const double residentBefore = residentBytes();
    for (auto _ : state) {
        // Opening: the panel's frame, its graph built, one frame drawn. The
        // CPU time of this thread is the figure that a busy machine does not
        // spoil.
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpuMs();
        rt->dispatchTopLevel([&] { panel->gotoAndStop(2); }, "bench");
        const double c1 = threadCpuMs();
        out.draw(rt->stage());
        auto t1 = std::chrono::steady_clock::now();
        slowestCpuMs = std::max(slowestCpuMs, threadCpuMs() - c0);
        buildCpuMs = std::max(buildCpuMs, c1 - c0);
        slowestMs = std::max(slowestMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        addedBytes = std::max(addedBytes, residentBytes() - residentBefore);
        points = static_cast<double>(panel->mc("graph1")->numChildren());
        state.PauseTiming();
        rt->dispatchTopLevel([&] { panel->gotoAndStop(1); }, "bench");
        rt->advanceFrames(1);
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowestMs;
    state.counters["slowest_cpu_ms"] = slowestCpuMs;
    state.counters["graph_cpu_ms"] = buildCpuMs;
    state.counters["added_MB"] = addedBytes / (1 << 20);
    state.counters["points"] = points;
}
// A million rounds, and ten for comparison (what opening the panel costs
// whatever it draws).
BENCHMARK(BM_GraphOfAMillionRounds)->Arg(1000000)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(20);

// A homework store of short records with plain PINs (the densest there is),
// `bytes` long at most.
size_t writeHomeworkStore(const std::string& dir, size_t bytes) {
    std::string text = "{\"currentPage\":0,\"homeworks\":[";
    for (int id = 1;; ++id) {
        std::string r = "[1,\"35\",\"2018-10-01\",0," + std::to_string(id) + ",\"1234\",1]";
        if (text.size() + r.size() + 32 > bytes) {
            text += "],\"lastID\":" + std::to_string(id - 1) + "}";
            break;
        }
        if (id > 1) text += ',';
        text += r;
    }
    std::ofstream(fs::path(dir) / "homeworks43.json") << text;
    return text.size();
}

// Reading it, in a child process of its own so that its peak is its own.
void BM_ReadAHomeworkStoreAtTheLimit(benchmark::State& state) {
    DataDir data;
    const size_t size = writeHomeworkStore(data.path, static_cast<size_t>(state.range(0)) << 20);
    double ms = 0, added = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_t pid = fork();
        if (pid == 0) {
            const double before = residentBytes();
            auto t0 = std::chrono::steady_clock::now();
            zx::StoreManager m(data.path);
            auto& s = m.getLocal("homeworks43");
            double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            double result[2] = {took, peakBytes() - before};
            if (s.data->get("homeworks").asArray()->size() < 1000) result[0] = -1;
            (void)!write(fds[1], result, sizeof result);
            _exit(0);
        }
        double result[2] = {0, 0};
        (void)!read(fds[0], result, sizeof result);
        waitpid(pid, nullptr, 0);
        close(fds[0]);
        close(fds[1]);
        ms = result[0];
        added = result[1];
    }
    state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
    state.counters["read_ms"] = ms;
    state.counters["added_MB"] = added / (1 << 20);
    state.counters["times_file"] = added / static_cast<double>(size);
}
BENCHMARK(BM_ReadAHomeworkStoreAtTheLimit)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
