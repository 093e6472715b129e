/*
 * Tests the link gate and the runtime's handling of links and shares. linkRefusal gives a reason
 * string, empty when a URL passes, and isOpenableLink must agree with it for every case. World
 * loads inline JSON into a Library, builds a Runtime on it and starts the document Doc. The tests
 * then call openUrl or share and read back what the runtime recorded, including the optional share
 * note it puts on the stage.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/links.h"
#include "platform/runtime.h"

using namespace zx;

TEST(Links, OnlyPlainWebAddressesPassTheGate) {
    struct Case {
        std::string url;
        std::string why;  // empty: it passes
    };
    // These two reasons are shared by several cases below, so their exact wording is written in
    // one place.
    const std::string scheme = "not an http or https address", control = "a space or control character";
    const Case cases[] = {
        {"https://example.org/page", ""},
        {"http://example.org", ""},
        {"HTTPS://Example.org/a?b=1#c", ""},
        {"https://user@example.org:8080/x", ""},
        {"https://[::1]:8080/", ""},
        {"https://example.org/" + std::string(2048 - 20, 'a'), ""},
        {"https://example.org/" + std::string(2048 - 19, 'a'), "longer than 2048 characters"},
        {"javascript:alert(1)", scheme},
        {"file:///etc/passwd", scheme},
        {"itms-apps://itunes.example.com/app/id1", scheme},
        {"ftp://example.org/", scheme},
        {"//example.org/", scheme},
        {"", "empty"},
        {"https://", "no host"},
        {"https:///path", "no host"},
        {"https://:443/", "no host"},
        {"https://user@/", "no host"},
        {"https://[]/", "no host"},
        {"https://exa mple.org/", control},
        {"https://example.org/\n", control},
        {"https://example.org/\x7f", control},
        {"https://example.org\\@evil.example/", "a backslash in the host"},
    };
    for (const auto& c : cases) {
        // Only the first 60 characters go into the trace, so the 2048-character cases keep failure
        // output short.
        SCOPED_TRACE(c.url.substr(0, 60));
        EXPECT_EQ(linkRefusal(c.url), c.why);
        // Checking both functions on each URL keeps the yes/no gate in step with the reason.
        EXPECT_EQ(isOpenableLink(c.url), c.why.empty());
    }
}

namespace {

// The default content has a ShareNote symbol whose text child is the note a successful share can
// show; passing other content lets a test leave it out.
struct World {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    World(const char* content = R"({"stage": {"fps": 30}, "symbols": {"Doc": {},
        "ShareNote": {"children": [{"name": "tf", "text": "Copied!"}]}}})") {
        lib->loadJson(nlohmann::json::parse(content), "t");
        rt = std::make_unique<Runtime>(lib);
        // The runtime must exist before a document can start, and it holds the same shared
        // library.
        rt->startDocument("Doc");
    }
    // Gives null when no stage child has that name, which is how the tests tell that no note is
    // showing.
    DisplayObject* note() const { return rt->stage().getChildByName("shareNote"); }
};

}  // namespace

// The refused javascript URL never reaches the opener, yet both requests are kept in askedLinks in
// call order, with a refusal reason only on the first, and the refusal is the last trace line.
TEST(Links, TheRuntimeOpensWhatPassesAndTracesTheRest) {
    World w;
    std::vector<std::string> opened;
    w.rt->setUrlOpener([&](const std::string& u) { opened.push_back(u); });
    w.rt->openUrl("javascript:alert(1)");
    w.rt->openUrl("https://example.org/");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/"}));
    EXPECT_EQ(w.rt->openedUrls(), opened);
    // Every link asked for, opened or not, for the driver's `links`.
    ASSERT_EQ(w.rt->askedLinks().size(), 2u);
    EXPECT_EQ(w.rt->askedLinks()[0].refused, "not an http or https address");
    EXPECT_EQ(w.rt->askedLinks()[1].url, "https://example.org/");
    EXPECT_EQ(w.rt->askedLinks()[1].refused, "");
    ASSERT_FALSE(w.rt->traceLog().empty());
    EXPECT_NE(w.rt->traceLog().back().find("javascript:alert(1)"), std::string::npos);
}

// With no sharer installed, share only records the text and link; no note appears.
TEST(Share, HeadlessSharesAreRecordedWithoutANote) {
    World w;
    w.rt->share("text", "link");
    ASSERT_EQ(w.rt->shares().size(), 1u);
    EXPECT_EQ(w.rt->shares()[0].text, "text");
    EXPECT_EQ(w.rt->shares()[0].link, "link");
    EXPECT_EQ(w.note(), nullptr);
}

// Timing trace: the second share comes 1000 units after the first and restarts the note; 1700
// units after it the note is still up, and 1900 units after it the note is gone.
TEST(Share, ACopiedShareShowsTheNoteForAMoment) {
    World w;
    std::vector<std::string> clipboard;
    w.rt->setSharer([&](const std::string& text, const std::string&) {
        clipboard.push_back(text);
        return true;
    });
    w.rt->share("one", "one");
    ASSERT_NE(w.note(), nullptr);
    // The note takes no mouse input, so it cannot catch clicks meant for what lies under it.
    EXPECT_FALSE(w.note()->mouseEnabled);
    w.rt->advance(1000);
    // A second share restarts the note instead of stacking another.
    w.rt->share("two", "two");
    int notes = 0;
    for (const auto& c : w.rt->stage().children()) notes += c->name == "shareNote";
    EXPECT_EQ(notes, 1);
    w.rt->advance(1700);
    EXPECT_NE(w.note(), nullptr);
    w.rt->advance(200);
    EXPECT_EQ(w.note(), nullptr);
    EXPECT_EQ(clipboard, (std::vector<std::string>{"one", "two"}));
}

// Two ways to get no note: a sharer that reports failure, and content with no ShareNote symbol. In
// the second case the share is still recorded.
TEST(Share, AFailedCopyOrMissingNoteShowsNothing) {
    World refused;
    refused.rt->setSharer([](const std::string&, const std::string&) { return false; });
    refused.rt->share("x", "x");
    EXPECT_EQ(refused.note(), nullptr);
    World bare(R"({"stage": {"fps": 30}, "symbols": {"Doc": {}}})");
    bare.rt->setSharer([](const std::string&, const std::string&) { return true; });
    bare.rt->share("x", "x");
    EXPECT_EQ(bare.note(), nullptr);
    EXPECT_EQ(bare.rt->shares().size(), 1u);
}
