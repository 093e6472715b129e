#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/store.h"

using namespace zx;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/zx-store-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Store, SameObjectForANameAndDataSurvivesAFlush) {
    TempDir dir;
    {
        StoreManager m(dir.path.string());
        auto& a = m.getLocal("zumbrix");
        EXPECT_EQ(&a, &m.getLocal("zumbrix"));
        a.data->set("total", Value(55));
        a.data->set("progress7", Value(makeArray({Value(0), Value(55)})));
        EXPECT_TRUE(a.flush());
    }
    StoreManager m(dir.path.string());
    auto& b = m.getLocal("zumbrix");
    EXPECT_EQ(b.data->get("total").toNumber(), 55);
    EXPECT_EQ(b.data->get("progress7").asArray()->at(1).toNumber(), 55);
    EXPECT_FALSE(b.dirty());
}

TEST(Store, UnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    for (std::string garbage : {std::string("{\"g1\": 4"), std::string("\x01\x02garbage"), std::string("[1,2]"),
                                std::string("")}) {
        TempDir dir;
        { std::ofstream(dir.path / "zumbrix.json") << garbage; }
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("zumbrix");
        EXPECT_TRUE(s.data->props.empty());
        ASSERT_EQ(m.reports().size(), 1u);
        EXPECT_FALSE(fs::exists(dir.path / "zumbrix.json"));
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("zumbrix.json.unreadable-", 0) == 0) {
                ++aside;
                EXPECT_EQ(read(e.path()), garbage);
            }
        EXPECT_EQ(aside, 1);
    }
}

TEST(Store, RejectsNamesThatCouldLeaveTheDataDirectory) {
    StoreManager m("");
    for (const char* bad : {"../x", "a/b", "", ".hidden", "a b"}) EXPECT_THROW(m.getLocal(bad), std::invalid_argument) << bad;
}

TEST(Store, FlushDirtyWritesOnlyChangedStores) {
    TempDir dir;
    StoreManager m(dir.path.string());
    auto& a = m.getLocal("a");
    auto& b = m.getLocal("b");
    a.data->set("k", Value(1));
    m.flushDirty();
    EXPECT_TRUE(fs::exists(dir.path / "a.json"));
    EXPECT_FALSE(fs::exists(dir.path / "b.json"));
    EXPECT_EQ(b.flushCount(), 0);
}

// A child process flushes the store over and over; it is killed at random
// moments. Whatever is on disk afterwards must load as one of the written
// states.
TEST(Store, KillingDuringFlushesNeverLeavesATornStore) {
    TempDir dir;
    std::mt19937 rng(42);
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            StoreManager m(dir.path.string());
            auto& s = m.getLocal("zumbrix");
            auto hist = makeArray();
            s.data->set("progress1", Value(hist));
            for (int i = 0;; ++i) {
                hist->push(Value(i));
                s.data->set("count", Value(i));
                s.flush();
            }
        }
        usleep(1000 + rng() % 20000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("zumbrix");
        EXPECT_TRUE(m.reports().empty()) << "round " << round;
        if (s.data->has("count")) {
            EXPECT_EQ(s.data->get("progress1").asArray()->size(),
                      static_cast<size_t>(s.data->get("count").toNumber()) + 1);
        }
    }
}

}  // namespace
