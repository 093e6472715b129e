/*
 * Tests for StoreManager and the named stores it hands out, each run in a fresh temporary
 * directory. A store is fetched by name with getLocal, changed through its data object and written
 * with flush; the failures these tests provoke (unreadable files, unusable directories, refused
 * saves) come back as messages in reports() rather than as exceptions, except for bad names.
 * lockDirectory decides whether this manager holds the directory, and only the holder clears stale
 * temporary files and finishes a leftover journal. beginBatch and endBatch group flushes so that
 * several stores are written together through a journal, and hooks let a forked child be killed at
 * a chosen write.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/store.h"

using namespace zx;
namespace fs = std::filesystem;

namespace {

// Creates a uniquely named directory under /tmp on construction and removes it with all its
// contents on destruction, so each test starts empty and leaves nothing behind.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp rewrites the six X characters in place, so the template must be a writable
        // array, not a string literal.
        char tmpl[] = "/tmp/zx-store-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Reads the whole file as raw bytes into a string; a missing file yields an empty string.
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
        // Asking twice for one name must give the very same object, which lets several callers
        // share changes before a flush.
        EXPECT_EQ(&a, &m.getLocal("zumbrix"));
        a.data->set("total", Value(55));
        a.data->set("progress7", Value(makeArray({Value(0), Value(55)})));
        EXPECT_TRUE(a.flush());
    }
    StoreManager m(dir.path.string());
    auto& b = m.getLocal("zumbrix");
    EXPECT_EQ(b.data->get("total").toNumber(), 55);
    EXPECT_EQ(b.data->get("progress7").asArray()->at(1).toNumber(), 55);
    // A store just loaded from disk starts clean, since nothing differs from the file yet.
    EXPECT_FALSE(b.dirty());
}

TEST(Store, UnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    // Four kinds of bad content: JSON cut short, bytes that are not JSON, valid JSON that is an
    // array instead of an object, and an empty file.
    for (std::string garbage : {std::string("{\"g1\": 4"), std::string("\x01\x02garbage"), std::string("[1,2]"),
                                std::string("")}) {
        TempDir dir;
        { std::ofstream(dir.path / "zumbrix.json") << garbage; }
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("zumbrix");
        EXPECT_TRUE(s.data->props.empty());
        ASSERT_EQ(m.reports().size(), 1u);
        // The bad file is moved aside, not deleted, so the original name is free for the next
        // save.
        EXPECT_FALSE(fs::exists(dir.path / "zumbrix.json"));
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().rfind("zumbrix.json.unreadable-", 0) == 0) {
                ++aside;
                // The set-aside copy must keep the exact bytes that were there, so nothing the
                // user had is lost.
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
             // 16u << 20 is 16,777,216 bytes of padding alone; with the braces and key around it
             // the file is well over the 16 MB limit.
             out << "{\"g1\": 1, \"pad\": \"" << std::string(16u << 20, 'x') << "\"}";
         },
         "larger than 16 MB"},
        {"50,000 nested arrays",
         [](const fs::path& p) {
             // 50,000 opening and 50,000 closing brackets make valid JSON that nests far past the
             // 64-level limit, so the reader must refuse it without recursing that deep.
             std::ofstream(p) << "{\"g1\": " << std::string(50000, '[') << std::string(50000, ']') << "}";
         },
         "nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::path store = dir.path / "zumbrix.json";
        c.make(store);
        // symlink_status does not follow links, so the type recorded here is that of the entry
        // itself, to compare with the moved copy.
        auto type = fs::symlink_status(store).type();
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("zumbrix");
        EXPECT_TRUE(s.data->props.empty()) << c.what;
        ASSERT_EQ(m.reports().size(), 1u) << c.what;
        EXPECT_TRUE(contains(m.reports()[0], c.reason)) << c.what << ": " << m.reports()[0];
        auto aside = withPrefix(dir.path, "zumbrix.json.unreadable-");
        ASSERT_EQ(aside.size(), 1u) << c.what;
        // The entry is moved as it was, so a FIFO stays a FIFO and a link stays a link rather than
        // being read through.
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), type) << c.what;  // moved as it was
        // The store works from then on.
        s.data->set("g1", Value(9));
        EXPECT_TRUE(s.flush()) << c.what;
        // Once the bad entry is out of the way a normal save writes a regular file at the store's
        // name.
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
             // A link whose target is its own name can never be resolved, so the store can be
             // neither read nor replaced through it.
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
             // Mode 0600 drops the execute bit, so nothing inside the directory can be looked up
             // even though it can be read.
             chmod((d / "locked").c_str(), 0600);
             return (d / "locked").string();
         }},
    };
    for (const auto& c : cases) {
        // Root ignores permission bits, so the permission case would not fail there and is
        // skipped.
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
        // Three reports: one for the failed open and one for each of the two failed flushes, so
        // every failed save is told, not only the first.
        ASSERT_EQ(m.reports().size(), 3u) << c.what;
        EXPECT_TRUE(contains(m.reports()[2], "store 'zumbrix' not saved")) << m.reports()[2];
        EXPECT_EQ(s.data->get("g1").toNumber(), 5);  // play goes on in memory
        // Gives back the search bit so TempDir can remove the locked directory; on the other cases
        // chmod simply has no lasting effect.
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
            // The chain runs data/zumbrix.json to middle.json, then to ../synced/zumbrix.json,
            // each link resolved relative to the directory holding it.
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
        // The save lands in the target, so the link itself must still be a link and not replaced
        // by a regular file.
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        auto saved = nlohmann::json::parse(read(target));
        EXPECT_EQ(saved["g1"], 8) << c.what;
        // nick is not touched in memory and must survive, showing the write carried the loaded
        // data through.
        EXPECT_EQ(saved["nick"], "MIA") << c.what;
        // The temporary file used for the save is made next to the target, in synced, and must be
        // gone afterwards.
        EXPECT_TRUE(withPrefix(dir.path / "synced", "zumbrix.json.tmp-").empty()) << c.what;
    }
}

TEST(Store, OneManagerHoldsTheDirectoryAndOnlyItClearsTemporaries) {
    TempDir dir;
    // A name ending in .tmp- and digits looks like a temporary left by an earlier flush.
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
        // A manager that lost the lock must not delete temporaries, since the holder may be in the
        // middle of writing one.
        EXPECT_TRUE(fs::exists(stale));  // it may be the holder's flush under way
    }
    // The holder clears stale temporaries when a store is first opened, not at lockDirectory
    // itself.
    first->getLocal("zumbrix");
    EXPECT_FALSE(fs::exists(stale));
    // Destroying the holder gives up the lock, so a third manager can take it.
    first.reset();  // the lock goes with its holder
    StoreManager third(dir.path.string());
    EXPECT_EQ(third.lockDirectory(), StoreManager::Lock::Held);
}

TEST(Store, RejectsNamesThatCouldLeaveTheDataDirectory) {
    StoreManager m("");
    // Each name would either climb out of the data directory, reach into a subdirectory, be empty,
    // be hidden or contain a space, and all are refused with invalid_argument.
    for (const char* bad : {"../x", "a/b", "", ".hidden", "a b"}) EXPECT_THROW(m.getLocal(bad), std::invalid_argument) << bad;
}

TEST(Store, FlushDirtyWritesOnlyChangedStores) {
    TempDir dir;
    StoreManager m(dir.path.string());
    auto& a = m.getLocal("a");
    auto& b = m.getLocal("b");
    a.data->set("k", Value(1));
    // flushDirty writes only stores with unsaved changes, so b, which was never changed, gets no
    // file and no flush.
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
    // A fixed seed makes the kill times repeatable between runs.
    std::mt19937 rng(42);
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child never leaves this branch: it flushes in an endless loop until the parent kills
        // it.
        if (pid == 0) {
            StoreManager m(dir.path.string());
            auto& s = m.getLocal("zumbrix");
            auto hist = makeArray();
            s.data->set("progress1", Value(hist));
            for (int i = 0;; ++i) {
                // Each pass appends i and sets count to i, so every whole state on disk has an
                // array exactly one longer than count.
                hist->push(Value(i));
                s.data->set("count", Value(i));
                s.flush();
            }
        }
        // Waits between 1,000 and 20,999 microseconds before killing, so the kill falls at varying
        // points of a flush.
        usleep(1000 + rng() % 20000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("zumbrix");
        // An empty report list means the file found was never torn: it is either absent or a whole
        // earlier state.
        EXPECT_TRUE(m.reports().empty()) << "round " << round;
        if (s.data->has("count")) {
            // For example a state written with count 3 has progress1 [0,1,2,3], size 4; a mix of
            // two states would break this.
            EXPECT_EQ(s.data->get("progress1").asArray()->size(),
                      static_cast<size_t>(s.data->get("count").toNumber()) + 1);
        }
    }
}

// What a store file holds, compact: no white space between values.
TEST(Store, StoresAreWrittenCompactlyAndReadBackTheSame) {
    TempDir dir;
    {
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("homeworks43");
        s.data->set("homeworks", Value(makeArray({Value(makeArray({Value(1), Value("35"), Value("2018-10-01"), Value(0),
                                                                   Value(65), Value("a \"b\"\n\x01\xff"), Value(2)}))})));
        s.data->set("lastID", Value(65));
        s.data->set("half", Value(0.5));
        // 9007199254740992 is 2 to the power 53; the expected text shows it written as a plain
        // integer, without fraction or exponent.
        s.data->set("big", Value(9007199254740992.0));
        s.data->set("nan", Value::nan());
        ASSERT_TRUE(s.flush());
    }
    const std::string text = read(dir.path / "homeworks43.json");
    EXPECT_EQ(text,
              "{\"big\":9007199254740992,\"half\":0.5,\"homeworks\":[[1,\"35\",\"2018-10-01\",0,65,"
              "\"a \\\"b\\\"\\n\\u0001\\ufffd\",2]],\"lastID\":65,\"nan\":null}\n");
    StoreManager m(dir.path.string());
    auto& s = m.getLocal("homeworks43");
    EXPECT_TRUE(m.reports().empty());
    EXPECT_EQ(s.data->get("big").toNumber(), 9007199254740992.0);
    EXPECT_EQ(s.data->get("homeworks").asArray()->at(0).asArray()->at(5).toString(), "a \"b\"\n\x01\xef\xbf\xbd");
    EXPECT_FALSE(s.dirty());
}

// A store whose text is `bytes` long: one key holding padding.
ObjectPtr storeOfSize(size_t bytes) {
    auto o = makeObject();
    // The frame is the 11 characters of {"pad":""} plus the trailing newline, so the padding makes
    // the total exactly `bytes`; `bytes` must be at least 11.
    const size_t frame = std::string("{\"pad\":\"\"}\n").size();
    o->set("pad", Value(std::string(bytes - frame, 'x')));
    return o;
}

TEST(Store, AStoreAtTheSizeLimitIsWrittenAndReadAgainAndOneByteMoreIsRefused) {
    TempDir dir;
    // 16u << 20 is 16,777,216 bytes, the limit that a file may reach exactly.
    const size_t limit = 16u << 20;
    {
        StoreManager m(dir.path.string());
        auto& s = m.getLocal("big");
        s.data = storeOfSize(limit);
        ASSERT_TRUE(s.flush());
        EXPECT_TRUE(m.reports().empty());
    }
    // The file size matches the limit exactly, which checks that the text is as compact as
    // storeOfSize assumes.
    EXPECT_EQ(fs::file_size(dir.path / "big.json"), limit);
    StoreManager m(dir.path.string());
    auto& s = m.getLocal("big");
    EXPECT_TRUE(m.reports().empty());
    // limit minus the 11 framing characters is the padding length that must come back intact.
    EXPECT_EQ(s.data->get("pad").toString().size(), limit - 11);
    // Written back, read again: still whole.
    ASSERT_TRUE(s.flush());
    {
        StoreManager again(dir.path.string());
        EXPECT_EQ(again.getLocal("big").data->get("pad").toString().size(), limit - 11);
        EXPECT_TRUE(again.reports().empty());
    }
    // A change that would make it bigger than a reader takes is refused:
    // the file keeps what it held, the change stays in memory.
    const struct {
        const char* what;
        std::function<void(Object&)> change;
        const char* said;
    } cases[] = {
        {"one byte over", [](Object& o) { o.set("pad", Value(o.get("pad").toString() + "y")); }, "more than the 16 MB"},
        {"nested 65 deep",
         [](Object& o) {
             Value v(1);
             // Sixty-four wraps put the number inside 64 arrays, and the object holding key deep
             // adds the 65th level.
             for (int i = 0; i < 64; ++i) v = Value(makeArray({v}));
             o.set("deep", v);
         },
         "nests deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto copy = makeObject();
        // Copies the properties into a separate object so the change does not touch the data still
        // kept as `kept`.
        copy->props = s.data->props;
        c.change(*copy);
        auto kept = s.data;
        s.data = copy;
        const size_t reportsBefore = m.reports().size();
        // fits reports the refusal in advance without writing anything.
        EXPECT_FALSE(s.fits());
        EXPECT_FALSE(s.flush());
        ASSERT_EQ(m.reports().size(), reportsBefore + 1);
        EXPECT_TRUE(contains(m.reports().back(), c.said)) << m.reports().back();
        EXPECT_TRUE(contains(m.reports().back(), "the copy saved before is kept")) << m.reports().back();
        // The file on disk still holds the earlier copy, at exactly the limit.
        EXPECT_EQ(fs::file_size(dir.path / "big.json"), limit);
        // The refused change counts as unsaved, so a later smaller change can still be flushed.
        EXPECT_TRUE(s.dirty());
        // Restores the data that fits before the next case runs.
        s.data = kept;
    }
}

// Two stores changed in one batch: nothing reaches the disk before its end,
// then each is written once.
TEST(Store, ABatchWritesEachStoreOnceAtItsEnd) {
    TempDir dir;
    StoreManager m(dir.path.string());
    auto& a = m.getLocal("zumbrix");
    auto& b = m.getLocal("homework11");
    int between = 0;
    // The hook runs between the writes of two stores inside endBatch; with two stores changed it
    // must run exactly once.
    m.setBetweenWritesHook([&] {
        ++between;
        // The journal holds both new texts while the stores are written.
        EXPECT_TRUE(contains(read(dir.path / StoreManager::kJournalFile), "\"total\":5"));
    });
    m.beginBatch();
    a.data->set("total", Value(5));
    EXPECT_TRUE(a.flush());
    a.data->set("progress1", Value(makeArray({Value(0), Value(5)})));
    EXPECT_TRUE(a.flush());
    b.data->set("finished", Value(makeArray({Value(12)})));
    EXPECT_TRUE(b.flush());
    // Inside a batch flush returns true but writes no store file; writing waits for endBatch.
    EXPECT_FALSE(fs::exists(dir.path / "zumbrix.json"));
    m.endBatch();
    EXPECT_EQ(between, 1);
    // The two flushes of zumbrix end in one file with both changes.
    EXPECT_EQ(read(dir.path / "zumbrix.json"), "{\"progress1\":[0,5],\"total\":5}\n");
    EXPECT_EQ(read(dir.path / "homework11.json"), "{\"finished\":[12]}\n");
    // The journal is removed once all stores of the batch are in place.
    EXPECT_FALSE(fs::exists(dir.path / StoreManager::kJournalFile));
    // flushCount follows the two flush calls made, though the file was written only once.
    EXPECT_EQ(a.flushCount(), 2);
}

// A homework round in one batch: homework 11 marked finished, and the total.
void finishHomeworkRound(StoreManager& m) {
    m.beginBatch();
    m.getLocal("homework11").data->set("finished", Value(makeArray({Value(12)})));
    // homework11 is flushed first, so it is the store written before the between-writes hook.
    m.getLocal("homework11").flush();
    m.getLocal("zumbrix").data->set("total", Value(40));
    m.getLocal("zumbrix").flush();
    m.endBatch();
}

// A process killed between the two files of one batch: the next start
// finishes the batch from the journal, so no round is saved by halves. A
// journal that is not whole is not used.
TEST(Store, AKillBetweenTwoStoresIsFinishedAtTheNextStart) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> damage;
        bool finished;
    } cases[] = {
        {"killed between the files", [](const fs::path&) {}, true},
        {"a journal cut short",
         [](const fs::path& j) {
             std::string t = read(j);
             // Dropping the last 10 characters leaves a journal that is not whole, which the next
             // start must ignore.
             std::ofstream(j, std::ios::trunc) << t.substr(0, t.size() - 10);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::ofstream(dir.path / "zumbrix.json") << "{\"total\":0}";
        std::ofstream(dir.path / "homework11.json") << "{\"finished\":[]}";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            StoreManager m(dir.path.string());
            // Killing the child in the hook stops it after the first store is written and before
            // the second.
            m.setBetweenWritesHook([] { raise(SIGKILL); });
            finishHomeworkRound(m);
            // _exit skips destructors and the test framework's own teardown in the child.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Half a round on disk: the first file written, the second not.
        EXPECT_EQ(read(dir.path / "homework11.json"), "{\"finished\":[12]}\n");
        // zumbrix still has the text written before the fork, with no trailing newline, proving it
        // was not rewritten.
        EXPECT_EQ(read(dir.path / "zumbrix.json"), "{\"total\":0}");
        c.damage(dir.path / StoreManager::kJournalFile);
        StoreManager m(dir.path.string());
        ASSERT_EQ(m.lockDirectory(), StoreManager::Lock::Held);
        // A whole journal brings total to 40; a damaged one leaves 0, so the round stays half
        // saved as the kill left it.
        EXPECT_EQ(m.getLocal("zumbrix").data->get("total").toNumber(), c.finished ? 40 : 0);
        EXPECT_EQ(m.getLocal("homework11").data->get("finished").asArray()->size(), 1u);
        EXPECT_FALSE(fs::exists(dir.path / StoreManager::kJournalFile));
        // A journal not used is told once; a journal finished brings no report.
        EXPECT_EQ(m.reports().size(), c.finished ? 0u : 1u);
    }
}

// The lock is on the directory itself: whatever becomes of a file named
// .lock, a second copy (here a second process) never gets the directory
// while the first holds it.
TEST(Store, TheLockHoldsWhateverHappensToFilesInTheDirectory) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> before, during;
    } cases[] = {
        {".lock a directory", [](const fs::path& d) { fs::create_directory(d / ".lock"); }, [](const fs::path&) {}},
        {".lock a link to nowhere", [](const fs::path& d) { fs::create_symlink("/nonexistent/x", d / ".lock"); },
         [](const fs::path&) {}},
        {".lock a link to /dev/null", [](const fs::path& d) { fs::create_symlink("/dev/null", d / ".lock"); },
         [](const fs::path&) {}},
        {".lock deleted while the first plays", [](const fs::path& d) { std::ofstream(d / ".lock") << ""; },
         [](const fs::path& d) { fs::remove(d / ".lock"); }},
        {"every file deleted while the first plays", [](const fs::path&) {},
         [](const fs::path& d) {
             for (const auto& e : fs::directory_iterator(d)) fs::remove_all(e.path());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.before(dir.path);
        // ready tells the parent the child has tried to lock; done keeps the child, and its lock,
        // alive until the parent has checked.
        int ready[2], done[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            StoreManager first(dir.path.string());
            // The child sends y if it holds the lock, n otherwise.
            char r = first.lockDirectory() == StoreManager::Lock::Held ? 'y' : 'n';
            (void)!write(ready[1], &r, 1);
            (void)!::read(done[0], &r, 1);  // holds the lock until told
            _exit(0);
        }
        char r = 0;
        ASSERT_EQ(::read(ready[0], &r, 1), 1);
        EXPECT_EQ(r, 'y');
        // Changes files in the directory while the first still holds the lock.
        c.during(dir.path);
        {
            StoreManager second(dir.path.string());
            EXPECT_EQ(second.lockDirectory(), StoreManager::Lock::Busy);
        }
        (void)!write(done[1], "x", 1);
        int status = 0;
        waitpid(pid, &status, 0);
        StoreManager third(dir.path.string());
        // Once the first process has exited its lock is gone, so a new manager takes the
        // directory.
        EXPECT_EQ(third.lockDirectory(), StoreManager::Lock::Held);  // free once the first is gone
        // The parent closes all four pipe ends it still has; the child has exited.
        for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    }
}

TEST(Store, AnUnlockableDirectoryIsUsedOnlyWhenNothingCanBeWrittenThere) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads and writes any directory";
    const struct {
        const char* what;
        mode_t mode;
        StoreManager::Lock lock;
        const char* said;
    } cases[] = {
        {"neither readable nor writable", 0100, StoreManager::Lock::Unavailable, "nothing is saved"},
        {"writable but not readable", 0300, StoreManager::Lock::Failed, "cannot lock the data directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::path d = dir.path / "data";
        fs::create_directory(d);
        chmod(d.c_str(), c.mode);
        StoreManager m(d.string());
        EXPECT_EQ(m.lockDirectory(), c.lock);
        ASSERT_EQ(m.reports().size(), 1u);
        EXPECT_TRUE(contains(m.reports()[0], c.said)) << m.reports()[0];
        // Gives back full rights so TempDir can remove the directory.
        chmod(d.c_str(), 0700);
    }
}

// Whatever a killed write left behind (a store's or the journal's temporary
// file) goes at the next start that holds the directory, silently; what is
// not such a file stays.
TEST(Store, AStartRemovesEveryTemporaryFileLeftBehind) {
    TempDir dir;
    const std::vector<std::string> stale = {"stores.journal.tmp-4242", "zumbrix.json.tmp-4242",
                                            "homeworks43.json.tmp-7"};  // a store not opened yet
    // These stay: the store itself, a set-aside copy, a temporary of a name that is no store file,
    // and tmp- suffixes that are not digits or are empty.
    const std::vector<std::string> kept = {"zumbrix.json", "zumbrix.json.unreadable-1700000000", "notes.tmp-1",
                                           "zumbrix.json.tmp-x", "stores.journal.tmp-"};
    // Stale temporaries get cut-short JSON, kept names valid JSON, so a wrongly used or wrongly
    // removed file shows up.
    for (const auto& name : stale) std::ofstream(dir.path / name) << "{\"g1\":";
    for (const auto& name : kept) std::ofstream(dir.path / name) << "{\"g1\":3}";
    {
        StoreManager m(dir.path.string());
        ASSERT_EQ(m.lockDirectory(), StoreManager::Lock::Held);
        EXPECT_EQ(m.getLocal("zumbrix").data->get("g1").toNumber(), 3);
        EXPECT_TRUE(m.reports().empty()) << m.reports()[0];
    }
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.path / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(read(dir.path / name), "{\"g1\":3}") << name;

    // One that cannot be removed is said, the others still go.
    fs::create_directory(dir.path / "zumbrix.json.tmp-5");
    std::ofstream(dir.path / "zumbrix.json.tmp-5/x") << "";
    std::ofstream(dir.path / "stores.journal.tmp-6") << "";
    StoreManager m(dir.path.string());
    ASSERT_EQ(m.lockDirectory(), StoreManager::Lock::Held);
    m.getLocal("zumbrix");
    ASSERT_EQ(m.reports().size(), 1u);
    EXPECT_TRUE(contains(m.reports()[0], "cannot remove the temporary file " + (dir.path / "zumbrix.json.tmp-5").string()))
        << m.reports()[0];
    EXPECT_FALSE(fs::exists(dir.path / "stores.journal.tmp-6"));
}

// A batch of two stores killed at each point where a file is whole in its
// temporary file but not yet in place, and a start killed while it finishes
// the journal: the next start saves the round whole or not at all, and
// leaves no temporary file.
TEST(Store, AKillDuringAnyWriteOfABatchIsFinishedAndCleanedAtTheNextStart) {
    // Runs `body` in a child process that dies when `file` is about to be
    // renamed into place.
    auto killedAt = [](const fs::path& dir, const std::string& file, const std::function<void(StoreManager&)>& body) {
        // Returns true only if the child died of SIGKILL, meaning the hook fired on `file`; a
        // child that cannot take the lock exits with code 2 instead.
        pid_t pid = fork();
        if (pid == 0) {
            StoreManager m(dir.string());
            if (m.lockDirectory() != StoreManager::Lock::Held) _exit(2);
            // The hook gets the name of the file about to be renamed into place and kills the
            // process on the chosen one.
            m.setBeforeRenameHook([file](const std::string& name) {
                if (name == file) raise(SIGKILL);
            });
            body(m);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    // A start that opens a store, which is when a leftover journal is finished.
    auto start = [](StoreManager& m) { m.getLocal("zumbrix"); };
    const struct {
        const char* what;
        const char* killedAt;       // in the round
        const char* startKilledAt;  // in the start after it, or nothing
        const char* left;           // a temporary file the kills leave
        bool saved;                 // the round, as the start after them finds it
    } cases[] = {
        {"while the journal is written", StoreManager::kJournalFile, nullptr, "stores.journal.tmp-", false},
        {"while the second store is written", "zumbrix.json", nullptr, "zumbrix.json.tmp-", true},
        {"and again while the start finishes it", "zumbrix.json", "zumbrix.json", "zumbrix.json.tmp-", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::ofstream(dir.path / "zumbrix.json") << "{\"total\":0}";
        std::ofstream(dir.path / "homework11.json") << "{\"finished\":[]}";
        ASSERT_TRUE(killedAt(dir.path, c.killedAt, finishHomeworkRound));
        if (c.startKilledAt) {
            ASSERT_TRUE(killedAt(dir.path, c.startKilledAt, start));
        }
        // Confirms the kills really left a temporary file, so the cleanup below is tested.
        EXPECT_FALSE(withPrefix(dir.path, c.left).empty());
        StoreManager m(dir.path.string());
        ASSERT_EQ(m.lockDirectory(), StoreManager::Lock::Held);
        EXPECT_EQ(m.getLocal("zumbrix").data->get("total").toNumber(), c.saved ? 40 : 0);
        EXPECT_EQ(m.getLocal("homework11").data->get("finished").asArray()->size(), c.saved ? 1u : 0u);
        EXPECT_TRUE(m.reports().empty()) << m.reports()[0];
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        // Only the two stores remain: no journal, no temporaries and no lock file left in the
        // directory.
        EXPECT_EQ(names, (std::vector<std::string>{"homework11.json", "zumbrix.json"}));
    }
}

// A directory removed or replaced under a running copy: that copy writes
// nowhere (not in the new directory, which a second copy may hold now, nor in
// the old one wherever it went), says so once and goes on in memory.
TEST(Store, ADirectoryRemovedOrReplacedIsNeverWrittenAgain) {
    const struct {
        const char* what;
        std::function<void(const fs::path& d, const fs::path& old)> change;
    } cases[] = {
        {"removed", [](const fs::path& d, const fs::path&) { fs::remove_all(d); }},
        {"moved", [](const fs::path& d, const fs::path& old) { fs::rename(d, old); }},
        {"moved and made anew",
         [](const fs::path& d, const fs::path& old) {
             fs::rename(d, old);
             fs::create_directory(d);
             std::ofstream(d / "zumbrix.json") << "{\"total\":7}";
         }},
        {"replaced by a link to another directory",
         [](const fs::path& d, const fs::path& old) {
             fs::rename(d, old);
             fs::create_directory(d.string() + "-other");
             // d becomes a link to a fresh directory, so a path lookup by name would land
             // somewhere else.
             fs::create_directory_symlink(d.string() + "-other", d);
         }},
    };
    // Every file below `root` with its content.
    auto files = [](const fs::path& root) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = read(e.path());
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        // d-old is where moved cases put the original directory.
        const fs::path d = top.path / "d", old = top.path / "d-old";
        fs::create_directory(d);
        StoreManager m(d.string());
        ASSERT_EQ(m.lockDirectory(), StoreManager::Lock::Held);
        auto& a = m.getLocal("zumbrix");
        a.data->set("total", Value(5));
        ASSERT_TRUE(a.flush());
        c.change(d, old);
        // The snapshot is taken after the change and before any further write, to prove nothing
        // below top changes from here on.
        const auto before = files(top.path);

        a.data->set("total", Value(6));
        // The manager notices the directory it locked is no longer the one at its path and refuses
        // the write.
        EXPECT_FALSE(a.flush());
        ASSERT_EQ(m.reports().size(), 1u);
        // The message names the path and says changes are no longer saved.
        EXPECT_EQ(m.reports()[0], "the data directory " + d.string() +
                                      " is gone (removed or replaced while the game ran); changes from now on are not saved");
        // A batch of two stores, a store opened now, a flush at the end: no
        // more words, no writes.
        m.beginBatch();
        a.data->set("total", Value(8));
        a.flush();
        auto& b = m.getLocal("homework11");
        b.data->set("finished", Value(makeArray({Value(3)})));
        b.flush();
        m.endBatch();
        m.flushDirty();
        // The batch, the new store and flushDirty add no further reports after the first.
        EXPECT_EQ(m.reports().size(), 1u) << m.reports().back();
        EXPECT_EQ(files(top.path), before);
        EXPECT_EQ(a.data->get("total").toNumber(), 8);  // play goes on in memory
        // The change stays marked unsaved since no write took place.
        EXPECT_TRUE(a.dirty());
    }

    // A data directory named through a link is where the link leads: it
    // is not gone while the link leads there.
    TempDir top;
    fs::create_directory(top.path / "real");
    fs::create_directory_symlink(top.path / "real", top.path / "d");
    // The manager is given the link path d, which leads to real.
    StoreManager m((top.path / "d").string());
    ASSERT_EQ(m.lockDirectory(), StoreManager::Lock::Held);
    auto& a = m.getLocal("zumbrix");
    for (int total : {1, 2}) {
        a.data->set("total", Value(total));
        EXPECT_TRUE(a.flush());
    }
    EXPECT_TRUE(m.reports().empty()) << m.reports()[0];
    // Both flushes succeed and the file lands in real through the link.
    EXPECT_EQ(read(top.path / "real/zumbrix.json"), "{\"total\":2}\n");
}

}  // namespace
