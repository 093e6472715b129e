// The URL loader against the test score server on 127.0.0.1.
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/runtime.h"
#include "tests/support/score_server.h"

using namespace zx;
using testing_support::ScoreServer;
using Clock = std::chrono::steady_clock;

namespace {

struct World {
    ScoreServer server;  // goes last, after the runtime has closed its connections
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::unique_ptr<Runtime> rt;
    World() {
        // A bare 30 fps stage with an empty Doc is enough: frames are what deliver transfer
        // outcomes, so a running document is all the loader needs.
        lib->loadJson(nlohmann::json::parse(R"({"stage": {"fps": 30}, "symbols": {"Doc": {}}})"), "t");
        rt = std::make_unique<Runtime>(lib);
        rt->startDocument("Doc");
        EXPECT_TRUE(server.start());
        // Short enough for tests; the game's own are 10 s and 20 s.
        rt->http().policy().connectTimeoutMs = 1000;
        rt->http().policy().totalTimeoutMs = 1500;
    }
    // Waits in real time until no transfer is on the wire (at most `ms`),
    // then runs one frame, which delivers.
    void settle(int ms = 5000) {
        // settleOutside waits in real time without running frames, so outcomes only queue up; the
        // single frame afterwards delivers them.
        rt->settleOutside(ms);
        rt->advanceFrames(1);
    }
    std::string url(const std::string& path) const { return server.base() + path; }
};

// Counts both callbacks and keeps the last reply and the last error text, so a test can check that
// exactly one of the two paths ran, and how often.
struct Outcome {
    int completes = 0, errors = 0;
    URLReply reply;
    std::string why;
    void watch(URLLoader& l) {
        l.onComplete([this](const URLReply& r) {
            ++completes;
            reply = r;
        });
        l.onIOError([this](const std::string& w) {
            ++errors;
            why = w;
        });
    }
};

// Trace: load returns with the transfer pending, and waiting until nothing is in flight still
// delivers nothing; only the next frame calls onComplete. The one stored score decodes to cant 1
// with nick0 and score0.
TEST(Http, CompletionComesOnAFrameWithTheVariablesDecoded) {
    World w;
    w.server.addScore({"Ann", "12.5", "236", "5", 0});
    URLLoader loader(URLLoader::Format::Variables);
    Outcome out;
    out.watch(loader);
    loader.load({w.url("/loadAir.php?gameid=236&mod=5")});
    EXPECT_EQ(out.completes, 0);  // never inside load()
    EXPECT_TRUE(w.rt->transfersPending());
    auto until = Clock::now() + std::chrono::seconds(5);
    while (w.rt->http().inFlight() && Clock::now() < until) w.rt->http().wait(20);
    EXPECT_EQ(out.completes, 0);  // nor before the next frame
    w.rt->advanceFrames(1);
    EXPECT_EQ(out.completes, 1);
    EXPECT_EQ(out.reply.status, 200);
    EXPECT_EQ(out.reply.data, (URLVariables{{"cant", "1"}, {"nick0", "Ann"}, {"score0", "12.5"}}));
    EXPECT_FALSE(w.rt->transfersPending());
    ASSERT_EQ(w.server.log().size(), 1u);
    EXPECT_EQ(w.server.log()[0].target, "/loadAir.php?gameid=236&mod=5");
    ASSERT_EQ(w.rt->http().log().size(), 1u);
    EXPECT_EQ(w.rt->http().log()[0].method, "GET");
}

// The body goes out exactly as given. The server's form decoding turns the plus into a space and
// %26 into an ampersand, which gives the nick A B&C.
TEST(Http, PostsAFormBody) {
    World w;
    URLLoader loader;
    Outcome out;
    out.watch(loader);
    URLRequest r{w.url("/submitAir.php"), URLRequest::Method::Post, "nickname=A+B%26C&score=12.5"};
    loader.load(r);
    w.settle();
    EXPECT_EQ(out.completes, 1);
    EXPECT_EQ(out.reply.body, "ok=1");
    ASSERT_EQ(w.server.scores().size(), 1u);
    EXPECT_EQ(w.server.scores()[0].nick, "A B&C");
    EXPECT_EQ(w.server.log()[0].body, "nickname=A+B%26C&score=12.5");
}

// Every way a transfer can go wrong ends in one I/O error and no completion.
TEST(Http, FailuresTakeTheIOErrorPath) {
    // One behaviour per kind of failure. The last case uses an empty behaviour on a path the
    // server does not know.
    struct Case {
        const char* name;
        ScoreServer::Behaviour behaviour;
        const char* path;
    };
    ScoreServer::Behaviour notFound, serverError, big, toFile, loop, hang, drip, closed;
    notFound.status = 404;
    serverError.status = 500;
    serverError.hasBody = true;
    serverError.body = "cant=1&nick0=X&score0=1";
    big.hasBody = true;
    // A 5 MB body of one letter must also end in an error, never in a completion.
    big.body = std::string(5 * 1024 * 1024, 'a');
    toFile.redirect = "file:///etc/passwd";
    loop.redirect = "/loadAir.php";
    hang.hang = true;
    drip.dripMs = 200;
    drip.hasBody = true;
    drip.body = "cant=0&aaaaaaaaaaaaaaaaaaaa=1";
    closed.close = true;
    const Case cases[] = {
        {"status 404", notFound, "/loadAir.php"},
        {"status 500 with a body", serverError, "/loadAir.php"},
        {"a 5 MB body", big, "/loadAir.php"},
        {"a redirect to file://", toFile, "/loadAir.php"},
        {"redirects without end", loop, "/loadAir.php"},
        {"a hang past the time-out", hang, "/loadAir.php"},
        {"a slow drip past the time-out", drip, "/loadAir.php"},
        {"a closed connection", closed, "/loadAir.php"},
        {"an unknown path", {}, "/nothing.php"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.server.behave(c.path, c.behaviour);
        URLLoader loader(URLLoader::Format::Variables);
        Outcome out;
        out.watch(loader);
        // Each case is timed from load. With the 1500 ms total time-out set in World, even the
        // hang and drip cases must finish inside the three seconds checked below.
        auto t0 = Clock::now();
        loader.load({w.url(c.path)});
        w.settle();
        EXPECT_EQ(out.completes, 0);
        EXPECT_EQ(out.errors, 1) << out.why;
        EXPECT_LT(Clock::now() - t0, std::chrono::seconds(3));
        // Three more frames must bring no second error, so each failure is reported once only.
        w.rt->advanceFrames(3);
        EXPECT_EQ(out.errors, 1);
        EXPECT_FALSE(w.rt->transfersPending());
    }
}

// A bare path, a file address, an ftp address and an empty string are all refused without
// connecting. The error still waits for the next frame, and the log entry records why it was
// refused.
TEST(Http, ARefusedAddressFailsOnTheNextFrame) {
    World w;
    for (const char* url : {"/loadAir.php?gameid=236", "file:///etc/passwd", "ftp://127.0.0.1/x", ""}) {
        SCOPED_TRACE(url);
        URLLoader loader;
        Outcome out;
        out.watch(loader);
        loader.load({url});
        EXPECT_EQ(out.errors, 0);
        EXPECT_TRUE(w.rt->transfersPending());
        w.rt->advanceFrames(1);
        EXPECT_EQ(out.errors, 1);
        EXPECT_FALSE(w.rt->http().log().back().refused.empty());
    }
    // None of the four loads reached the server.
    EXPECT_EQ(w.server.requestCount(), 0u);
}

// The second load on the same loader replaces the slow first one. Only the second's reply arrives,
// and only once: cant is 0, and it has no key from the abandoned reply.
TEST(Http, ANewRequestAbandonsThePendingOne) {
    World w;
    ScoreServer::Behaviour slow;
    slow.delayMs = 300;
    w.server.behave("/settings/zumbra/loadLatest.php", slow);
    URLLoader loader(URLLoader::Format::Variables);
    Outcome out;
    out.watch(loader);
    loader.load({w.url("/settings/zumbra/loadLatest.php?typ=2?c=1")});
    loader.load({w.url("/loadAir.php?gameid=236&mod=1")});
    w.settle();
    w.rt->advanceFrames(2);
    EXPECT_EQ(out.completes, 1);
    EXPECT_EQ(out.reply.data.at("cant"), "0");
    EXPECT_EQ(out.reply.data.count("gameMode0"), 0u);
}

// Two loaders, the first held back 300 ms: outcomes are delivered in the order the transfers
// finish, not the order they were started. The loop settles up to four times until both have
// arrived.
TEST(Http, OutcomesArriveInTheOrderTransfersFinish) {
    World w;
    ScoreServer::Behaviour slow;
    slow.delayMs = 300;
    w.server.behave("/settings/zumbra/loadLatest.php", slow);
    URLLoader first, second;
    std::vector<std::string> order;
    first.onComplete([&](const URLReply&) { order.push_back("slow"); });
    second.onComplete([&](const URLReply&) { order.push_back("fast"); });
    first.onIOError([&](const std::string& why) { order.push_back("slow failed: " + why); });
    first.load({w.url("/settings/zumbra/loadLatest.php?typ=1?c=1")});
    second.load({w.url("/loadAir.php?gameid=236&mod=1")});
    for (int i = 0; i < 4 && order.size() < 2; ++i) w.settle();
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

// Both loaders are destroyed at the end of the block. The list load goes with its loader, while
// the submission marked to run to its end stays in flight; it is the one transfer counted below.
TEST(Http, ALoaderThatGoesTakesItsTransferWithIt) {
    World w;
    ScoreServer::Behaviour slow;
    slow.delayMs = 200;
    w.server.behave("/loadAir.php", slow);
    w.server.behave("/submitAir.php", slow);
    Outcome out;
    {
        URLLoader list;
        out.watch(list);
        list.load({w.url("/loadAir.php?gameid=236&mod=1")});
        // A submission runs to its end: the server gets it, the owner nothing.
        URLLoader submit;
        submit.setRunsToEnd(true);
        out.watch(submit);
        submit.load({w.url("/submitAir.php"), URLRequest::Method::Post, "nickname=Ann&score=3&gameid=236"});
        // One frame runs so both transfers have started before their loaders are destroyed.
        w.rt->advanceFrames(1);
    }
    EXPECT_EQ(w.rt->http().inFlight(), 1u);
    EXPECT_TRUE(w.rt->transfersPending());
    w.settle();
    w.rt->advanceFrames(2);
    // Neither destroyed loader hears an outcome, yet the server still stores Ann's score.
    EXPECT_EQ(out.completes + out.errors, 0);
    ASSERT_EQ(w.server.scores().size(), 1u);
    EXPECT_EQ(w.server.scores()[0].nick, "Ann");
}

// A reply that cannot be read is a failure: no owner waits on it for ever.
TEST(Http, AReplyThatIsNotVariablesIsAnError) {
    // An HTML body cannot be decoded as variables, so a Variables loader reports an I/O error and
    // leaves nothing pending.
    World w;
    ScoreServer::Behaviour html;
    html.hasBody = true;
    html.body = "<html>oops</html>";
    w.server.behave("/loadAir.php", html);
    URLLoader loader(URLLoader::Format::Variables);
    Outcome out;
    out.watch(loader);
    loader.load({w.url("/loadAir.php")});
    w.settle();
    EXPECT_EQ(out.completes, 0);
    EXPECT_EQ(out.errors, 1);
    EXPECT_FALSE(w.rt->transfersPending());
}

// The frame loop never waits on the network: while a reply is held back for
// over a second, every frame is quick.
TEST(Http, FramesKeepTheirPaceWhileAReplyIsHeld) {
    // The reply is held 1200 ms while frames run for 800 ms with 5 ms sleeps in between. More than
    // 50 frames, none over 30 ms, show that advanceFrames does not block on the transfer.
    World w;
    ScoreServer::Behaviour slow;
    slow.delayMs = 1200;
    w.server.behave("/loadAir.php", slow);
    URLLoader loader;
    Outcome out;
    out.watch(loader);
    loader.load({w.url("/loadAir.php")});
    auto start = Clock::now();
    Clock::duration slowest{};
    int frames = 0;
    while (Clock::now() - start < std::chrono::milliseconds(800)) {
        auto t = Clock::now();
        w.rt->advanceFrames(1);
        slowest = std::max(slowest, Clock::now() - t);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(frames, 50);
    EXPECT_LT(slowest, std::chrono::milliseconds(30));
    EXPECT_EQ(out.completes, 0);
    EXPECT_TRUE(w.rt->transfersPending());
    // settle waits out the rest of the delay and then delivers the reply on its frame.
    w.settle();
    EXPECT_EQ(out.completes, 1);
}

// A redirect goes no further than the first address's own rule: https only
// to https, plain http only to this machine. The answer is known before any
// connection is made.
TEST(Http, RedirectsNeverDowngrade) {
    // redirectRefusal takes only the two addresses and returns an empty string when the hop is
    // allowed, or a reason when it is not.
    struct Case {
        const char* first;
        const char* target;
        bool followed;
    };
    const Case cases[] = {
        {"https://scores.example.org/a", "https://cdn.example.org/b", true},
        {"https://scores.example.org/a", "http://scores.example.org/a", false},
        {"https://scores.example.org/a", "http://127.0.0.1:8080/a", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:9090/b", true},
        {"http://127.0.0.1:8080/a", "http://localhost/b", true},
        {"http://127.0.0.1:8080/a", "https://scores.example.org/a", true},
        {"http://127.0.0.1:8080/a", "http://scores.example.org/a", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1.example.org/a", false},
        {"http://127.0.0.1:8080/a", "file:///etc/passwd", false},
        {"https://scores.example.org/a", "ftp://scores.example.org/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redirectRefusal(c.first, c.target).empty(), c.followed) << c.first << " -> " << c.target;
}

// A 307 from the score submission: followed, body and all, on this machine;
// refused, before connecting, to a plain http host elsewhere, so the name
// and score never leave unprotected.
TEST(Http, ASubmissionRedirectedToPlainHttpElsewhereIsNotResent) {
    // Each case posts to the old path, which answers with a 307. An empty location means the
    // server's own submit address, which is only known once the world exists.
    struct Case {
        const char* what;
        std::string location;  // "" : the server's own /submitAir.php
        bool followed;
    };
    const Case cases[] = {
        {"to this machine", "", true},
        {"to a plain http host", "http://192.0.2.1/submitAir.php", false},
        {"to a plain http name", "http://scores.example.org:8080/submitAir.php", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        ScoreServer::Behaviour moved;
        moved.redirect = c.location.empty() ? w.url("/submitAir.php") : c.location;
        moved.redirectStatus = 307;
        w.server.behave("/old/submitAir.php", moved);
        URLLoader loader;
        Outcome out;
        out.watch(loader);
        std::string body = "nickname=Ann&score=12&gameid=236";
        loader.load({w.url("/old/submitAir.php"), URLRequest::Method::Post, body});
        w.settle();
        EXPECT_EQ(out.completes, c.followed ? 1 : 0);
        EXPECT_EQ(out.errors, c.followed ? 0 : 1);
        const auto& log = w.rt->http().log();
        // The refused hop is logged too, as a second POST entry with the same body, so the log has
        // two entries either way and only their refused field differs.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].url, moved.redirect);
        EXPECT_EQ(log[1].method, "POST");
        EXPECT_EQ(log[1].body, body);
        EXPECT_EQ(log[1].refused.empty(), c.followed) << log[1].refused;
        // The server saw the first request, and the second only when it
        // was its own.
        EXPECT_EQ(w.server.log().size(), c.followed ? 2u : 1u);
        EXPECT_EQ(w.server.scores().size(), c.followed ? 1u : 0u);
        if (!c.followed) {
            EXPECT_NE(out.why.find("plain http is only for this machine"), std::string::npos) << out.why;
            // Refused on the spot: no connection was even tried.
            EXPECT_EQ(w.rt->http().inFlight(), 0u);
        }
    }
}

// A 302 fetches the new address without the form; a chain longer than the
// policy's three hops ends in an I/O error.
TEST(Http, RedirectsTurnPostsIntoGetsAndStopAfterThree) {
    // The first part follows a 302 answered to a POST, and checks that the server's second request
    // is a GET to the new target.
    World w;
    ScoreServer::Behaviour moved;
    moved.redirect = "/loadAir.php?gameid=236&mod=1";
    w.server.behave("/moved.php", moved);
    URLLoader loader(URLLoader::Format::Variables);
    Outcome out;
    out.watch(loader);
    loader.load({w.url("/moved.php"), URLRequest::Method::Post, "a=1"});
    w.settle();
    EXPECT_EQ(out.completes, 1);
    ASSERT_EQ(w.server.log().size(), 2u);
    EXPECT_EQ(w.server.log()[1].method, "GET");
    EXPECT_EQ(w.server.log()[1].target, "/loadAir.php?gameid=236&mod=1");

    // h1 to h2 to h3 to h4 is three redirects followed; the fourth, from h4, goes past the limit.
    // So the server sees exactly the four hop requests and never the loadAir target.
    ScoreServer::Behaviour hop1, hop2, hop3, hop4;
    hop1.redirect = "/h2";
    hop2.redirect = "/h3";
    hop3.redirect = "/h4";
    hop4.redirect = "/loadAir.php";
    w.server.behave("/h1", hop1);
    w.server.behave("/h2", hop2);
    w.server.behave("/h3", hop3);
    w.server.behave("/h4", hop4);
    // Clearing the log makes the count of four below cover this chain only.
    w.server.clearLog();
    loader.load({w.url("/h1")});
    w.settle();
    // The error count builds up on the same Outcome. The first part completed without an error, so
    // a count of one belongs to this chain.
    EXPECT_EQ(out.errors, 1);
    EXPECT_NE(out.why.find("too many redirects"), std::string::npos) << out.why;
    EXPECT_EQ(w.server.log().size(), 4u);
}

// urlHost lowercases the host and drops the port, and gives an empty string for a file address.
// isLoopbackHost accepts the bracketed IPv6 loopback and rejects a name that only starts with a
// loopback address.
TEST(Http, HostsAndLoopback) {
    EXPECT_EQ(urlHost("https://Scores.Example.org:8443/x"), "scores.example.org");
    EXPECT_EQ(urlHost("http://127.0.0.1:9/"), "127.0.0.1");
    EXPECT_EQ(urlHost("file:///etc"), "");
    EXPECT_TRUE(isLoopbackHost("localhost"));
    EXPECT_TRUE(isLoopbackHost("[::1]"));
    EXPECT_FALSE(isLoopbackHost("127.0.0.1.example.org"));
}

}  // namespace
