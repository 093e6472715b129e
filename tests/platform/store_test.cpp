#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

// Names in a directory that start with `prefix`.
std::vector<fs::path> withPrefix(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

TEST(Store, FilesThatAreNotRegularOrTooLargeOrTooDeepAreSetAsideUnread) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a character device"},
        {"over 16 MB",
         [](const fs::path& p) {
             std::ofstream out(p);
             out << "{\"g1\": 1, \"pad\": \"" << std::string(16u << 20, 'x') << "\"}";
         },
         "larger than 16 MB"},
        {"50,000 nested arrays",
         [](const fs::path& p) {
             std::ofstream(p) << "{\"g1\": " << std::string(50000, '[') << std::string(50000, ']') << "}";
         },
         "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::path store = dir.path / "zumbrix.json";
        c.make(store);
        auto type = fs::symlink_status(store).type();
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("zumbrix");
        EXPECT_TRUE(s.data->props.empty()) << c.what;
        ASSERT_EQ(m.reports().size(), 1u) << c.what;
        EXPECT_TRUE(contains(m.reports()[0], c.reason)) << c.what << ": " << m.reports()[0];
        auto aside = withPrefix(dir.path, "zumbrix.json.unreadable-");
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), type) << c.what;  // moved as it was
        // The store works from then on.
        s.data->set("g1", Value(9));
        EXPECT_TRUE(s.flush()) << c.what;
        EXPECT_EQ(nlohmann::json::parse(read(store))["g1"], 9) << c.what;
    }
}

TEST(Store, AStoreThatCannotBeLookedAtIsReportedOnceAndEachFailedSaveSaysSo) {
    struct Case {
        const char* what;
        std::function<std::string(const fs::path&)> dataDir;  // made in a fresh directory
    } cases[] = {
        {"a link to itself",
         [](const fs::path& d) {
             fs::create_symlink("zumbrix.json", d / "zumbrix.json");
             return d.string();
         }},
        {"a loop of two links",
         [](const fs::path& d) {
             fs::create_symlink("other.json", d / "zumbrix.json");
             fs::create_symlink("zumbrix.json", d / "other.json");
             return d.string();
         }},
        {"a data directory that is a file",
         [](const fs::path& d) {
             std::ofstream(d / "file") << "x";
             return (d / "file").string();
         }},
        {"a data directory without search permission",
         [](const fs::path& d) {
             fs::create_directory(d / "locked");
             chmod((d / "locked").c_str(), 0600);
             return (d / "locked").string();
         }},
    };
    for (const auto& c : cases) {
        if (geteuid() == 0 && std::string(c.what).find("permission") != std::string::npos) continue;  // root passes
        TempDir dir;
        std::string dataDir = c.dataDir(dir.path);
        StoreManager m(dataDir);
        auto& s = m.getLocal("zumbrix");
        ASSERT_TRUE(s.data) << c.what;
        EXPECT_TRUE(s.data->props.empty()) << c.what;
        ASSERT_EQ(m.reports().size(), 1u) << c.what;
        EXPECT_TRUE(contains(m.reports()[0], "store 'zumbrix' cannot be opened")) << m.reports()[0];
        s.data->set("g1", Value(5));
        EXPECT_FALSE(s.flush()) << c.what;
        EXPECT_FALSE(s.flush()) << c.what;
        ASSERT_EQ(m.reports().size(), 3u) << c.what;
        EXPECT_TRUE(contains(m.reports()[2], "store 'zumbrix' not saved")) << m.reports()[2];
        EXPECT_EQ(s.data->get("g1").toNumber(), 5);  // play goes on in memory
        chmod(dataDir.c_str(), 0700);
    }
}

TEST(Store, ALinkedStoreIsReadFromAndSavedToItsTarget) {
    struct Case {
        const char* what;
        bool relative;
    } cases[] = {{"an absolute link", false}, {"a relative chain of links", true}};
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directory(dir.path / "data");
        fs::create_directory(dir.path / "synced");
        fs::path target = dir.path / "synced/zumbrix.json";
        std::ofstream(target) << R"({"g1": 7, "nick": "MIA"})";
        fs::path link = dir.path / "data/zumbrix.json";
        if (c.relative) {
            fs::create_symlink("../synced/zumbrix.json", dir.path / "data/middle.json");
            fs::create_symlink("middle.json", link);
        } else {
            fs::create_symlink(target, link);
        }
        StoreManager m((dir.path / "data").string());
        ASSERT_EQ(m.lockDirectory(), StoreManager::Lock::Held);
        auto& s = m.getLocal("zumbrix");
        EXPECT_TRUE(m.reports().empty()) << c.what;
        EXPECT_EQ(s.data->get("g1").toNumber(), 7) << c.what;
        s.data->set("g1", Value(8));
        ASSERT_TRUE(s.flush()) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        auto saved = nlohmann::json::parse(read(target));
        EXPECT_EQ(saved["g1"], 8) << c.what;
        EXPECT_EQ(saved["nick"], "MIA") << c.what;
        EXPECT_TRUE(withPrefix(dir.path / "synced", "zumbrix.json.tmp-").empty()) << c.what;
    }
}

TEST(Store, OneManagerHoldsTheDirectoryAndOnlyItClearsTemporaries) {
    TempDir dir;
    fs::path stale = dir.path / "zumbrix.json.tmp-99999";
    std::ofstream(stale) << "{\"g1\":";
    auto first = std::make_unique<StoreManager>(dir.path.string());
    ASSERT_EQ(first->lockDirectory(), StoreManager::Lock::Held);
    EXPECT_TRUE(first->holdsLock());
    {
        StoreManager second(dir.path.string());
        EXPECT_EQ(second.lockDirectory(), StoreManager::Lock::Busy);
        EXPECT_FALSE(second.holdsLock());
        second.getLocal("zumbrix");
        EXPECT_TRUE(fs::exists(stale));  // it may be the holder's flush under way
    }
    first->getLocal("zumbrix");
    EXPECT_FALSE(fs::exists(stale));
    first.reset();  // the lock goes with its holder
    StoreManager third(dir.path.string());
    EXPECT_EQ(third.lockDirectory(), StoreManager::Lock::Held);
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
