// The more-games overlay's promotion grid against the test score server:
// list types, tile positions, pictures that fail, links through the gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "online/more_games.h"
#include "online/promotion_grid.h"
#include "online/score_protocol.h"
#include "tests/shell/shell_helpers.h"
#include "tests/online/scroll_check.h"
#include "tests/support/picture_files.h"
#include "tests/support/score_server.h"

using namespace shell_testing;
using testing_support::ScoreServer;

namespace {

using Clock = std::chrono::steady_clock;

// Each test builds its own GridWorld, so behaviours set on its server and its picture limits last
// only for that test; the 3000 ms total timeout still lets the 20 MiB picture body arrive or fail
// within one settle.
struct GridWorld {
    ScoreServer server;
    GameWorld w;
    GridWorld() {
        EXPECT_TRUE(server.start());
        w.startToHome();
        // The setting is given after reaching home, so only requests made from here on, such as
        // the promotion list, use this base.
        w.rt->setSetting("scoreServer", server.base());
        w.rt->http().policy().connectTimeoutMs = 1000;
        w.rt->http().policy().totalTimeoutMs = 3000;
    }
    // Waits in 20 ms slices and runs a frame after each, so a finished list reply is delivered and
    // the picture requests it leads to are started before the next check; it stops once nothing is
    // pending or the deadline passes, and the last frame delivers what the last wait finished.
    void settle(int ms = 8000) {
        auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (w.rt->transfersPending() && Clock::now() < until) {
            w.rt->waitOutside(20);
            w.frames(1);
        }
        w.frames(1);
    }
    void open() { asEvent(w, [&] { w.main->showOur(); }); }
    // Searches the overlay's children for the first of this type; null when OurGames has not been
    // built or holds none.
    online::hholders___loading_437* grid() {
        auto* more = w.main->OurGames.get();
        if (!more) return nullptr;
        for (const auto& c : more->children())
            if (auto* g = dynamic_cast<online::hholders___loading_437*>(c.get())) return g;
        return nullptr;
    }
    // Needs grid() to be non-null; a holder child of any other type comes back as a null entry,
    // keeping each index equal to its row in the list.
    std::vector<online::PhotoHolder___loading*> tiles() {
        std::vector<online::PhotoHolder___loading*> out;
        for (const auto& c : grid()->mc("holder")->children())
            out.push_back(dynamic_cast<online::PhotoHolder___loading*>(c.get()));
        return out;
    }
    // A down and up at the centre of the tile's bounds in stage coordinates, with no movement in
    // between, so it reads as a press and not a drag.
    void pressTile(online::PhotoHolder___loading* t) {
        zx::Rect b = t->boundsIn(nullptr);
        w.rt->pointerDown(b.x + b.w / 2, b.y + b.h / 2);
        w.rt->pointerUp(b.x + b.w / 2, b.y + b.h / 2);
    }
    // The first logged target that starts with the promotion path, or "" when the list was never
    // asked for; rfind at 0 is a prefix test.
    std::string promoTarget() {
        for (const auto& r : server.log())
            if (r.target.rfind("/promo/loadiosMore.php", 0) == 0) return r.target;
        return "";
    }
    // A promotion list naming these pictures and links.
    void list(const std::vector<std::pair<std::string, std::string>>& rows) {
        // Two rows give "cant=2&image0=A&link0=B&image1=C&link1=D"; the behaviour then answers
        // every later request to the list path, including one made by REFRESH.
        std::string body = "cant=" + std::to_string(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            body += "&image" + std::to_string(i) + "=" + rows[i].first + "&link" + std::to_string(i) + "=" +
                    rows[i].second;
        ScoreServer::Behaviour b;
        b.hasBody = true;
        b.body = body;
        server.behave("/promo/loadiosMore.php", b);
    }
};

}  // namespace

// With no type stored, the first build picks the free list: "ios" is stored, tab b1 shows its
// selected frame 2 and b2 frame 1, and the default server list gives six tiles.
TEST(PromotionGrid, FirstBuildChoosesTheFreeListAndPlacesSixTiles) {
    GridWorld g;
    g.open();
    g.settle();
    EXPECT_EQ(zx::toJson(g.w.rt->stores().getLocal("typp").data->get("typ")), "ios");
    EXPECT_EQ(g.grid()->mc("b1")->currentFrame(), 2);
    EXPECT_EQ(g.grid()->mc("b2")->currentFrame(), 1);
    std::string target = g.promoTarget();
    // The cache value comes right after "?c=", and the type is the last parameter, so the final
    // eight characters are exactly "&typ=ios".
    EXPECT_EQ(target.rfind("/promo/loadiosMore.php?c=", 0), 0u) << target;
    EXPECT_EQ(target.substr(target.size() - 8), "&typ=ios");
    auto tiles = g.tiles();
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_FALSE(g.grid()->mc("mcLoading")->visible);
    // Columns are a fixed 103 apart, four to a row; the row step is measured from the first tile
    // so the check holds whatever the tile art's height, giving tiles 4 and 5 at column 0 and 1 of
    // the second row.
    double h = tiles[0]->height() + 15;
    const double want[6][2] = {{0, 0}, {103, 0}, {206, 0}, {309, 0}, {0, h}, {103, h}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->x, want[i][0]);
        EXPECT_EQ(tiles[i]->y, want[i][1]);
        // The picture arrived at 60 x 60, over the placeholder.
        ASSERT_NE(tiles[i]->image, nullptr);
        EXPECT_NEAR(tiles[i]->image->width(), 60, 0.01);
        EXPECT_NEAR(tiles[i]->image->height(), 60, 0.01);
        // The inner placeholder is hidden once the picture is shown over it.
        EXPECT_FALSE(tiles[i]->mc("bc")->getChildByName("bc")->visible);
        EXPECT_EQ(tiles[i]->mc("btnGet")->currentFrame(), 1);
    }
    EXPECT_TRUE(g.w.rt->errors().empty());
}

// The list is held back 400 ms so the premium tab is pressed while the free reply is still on its
// way; had the free reply still been applied, its six tiles would join the three premium ones, so
// a count of three shows it was dropped.
TEST(PromotionGrid, ThePremiumTabRebuildsCancellingTheFreeList) {
    GridWorld g;
    ScoreServer::Behaviour slow;
    slow.delayMs = 400;
    g.server.behave("/promo/loadiosMore.php", slow);
    g.open();
    // Two frames let the free request go out before the tab is pressed.
    g.w.frames(2);
    // The tab pressed while the free list is still on its way.
    zx::Rect b = g.grid()->mc("b2")->boundsIn(nullptr);
    // A point 20 units into the tab's bounds lands on the tab itself.
    g.w.rt->pointerDown(b.x + 20, b.y + 20);
    g.w.rt->pointerUp(b.x + 20, b.y + 20);
    g.w.frames(2);
    g.settle();
    EXPECT_EQ(zx::toJson(g.w.rt->stores().getLocal("typp").data->get("typ")), "premium_ios");
    EXPECT_EQ(g.grid()->mc("b2")->currentFrame(), 2);
    auto tiles = g.tiles();
    ASSERT_EQ(tiles.size(), 3u);  // the premium list only
    for (auto* t : tiles) EXPECT_EQ(t->mc("btnGet")->currentFrame(), 2);
}

// A stored type that is neither list is replaced by "ios" during open itself, before any reply, so
// the extra "&x=1" never reaches the query.
TEST(PromotionGrid, AStrangeStoredTypeIsPutBackToTheFreeList) {
    GridWorld g;
    g.w.rt->stores().getLocal("typp").data->set("typ", zx::Value("android&x=1"));
    g.open();
    EXPECT_EQ(zx::toJson(g.w.rt->stores().getLocal("typp").data->get("typ")), "ios");
    g.settle();
    std::string target = g.promoTarget();
    // Guards the substr below: on an empty target, size() - 8 would wrap and substr would throw.
    ASSERT_GE(target.size(), 8u);
    EXPECT_EQ(target.substr(target.size() - 8), "&typ=ios");
}

TEST(PromotionGrid, AFailedPictureHidesOnlyItsTile) {
    GridWorld g;
    std::string base = g.server.base();
    // A small valid picture whose header width and height fields are overwritten, so the body
    // stays tiny while the header claims the size named below.
    std::string huge = ScoreServer::png(8, 8, 0xFF0000);
    // The header declares 40000 x 40000.
    for (int i : {16, 20}) {
        huge[i] = 0;
        huge[i + 1] = 0;
        huge[i + 2] = static_cast<char>(0x9C);
        huge[i + 3] = 0x40;
    }
    ScoreServer::Behaviour missing, text, big, heavy;
    missing.status = 404;
    text.hasBody = true;
    text.body = "<html>not a picture</html>";
    big.hasBody = true;
    big.body = huge;
    heavy.hasBody = true;
    // A valid 8 x 8 picture followed by 20 MiB of filler.
    heavy.body = ScoreServer::png(8, 8, 0xFF0000) + std::string(20 * 1024 * 1024, 'x');
    g.server.behave("/p/missing.png", missing);
    g.server.behave("/p/text.png", text);
    g.server.behave("/p/big.png", big);
    g.server.behave("/p/heavy.png", heavy);
    // Seven rows: good, 404, an HTML body, an oversized header, an oversized body, a file address,
    // and good again.
    g.list({{base + "/promo/img/0.png", base + "/promo/app/0"},
            {base + "/p/missing.png", base + "/promo/app/1"},
            {base + "/p/text.png", base + "/promo/app/2"},
            {base + "/p/big.png", base + "/promo/app/3"},
            {base + "/p/heavy.png", base + "/promo/app/4"},
            {"file:///etc/passwd", base + "/promo/app/5"},
            {base + "/promo/img/1.png", base + "/promo/app/6"}});
    g.open();
    // A longer deadline, as the 20 MiB body takes time on the wire.
    g.settle(15000);
    auto tiles = g.tiles();
    ASSERT_EQ(tiles.size(), 7u);
    const bool shown[] = {true, false, false, false, false, false, true};
    for (size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i]->visible, shown[i]);
    }
    // The last tile keeps its place in the grid.
    EXPECT_EQ(tiles[6]->x, 206);
    EXPECT_GT(tiles[6]->y, 0);
}

// Pictures a hostile host can send: each fails fast and hides only its
// tile, while the good picture beside them arrives.
TEST(PromotionGrid, HostilePicturesFailFastAndHideOnlyTheirTiles) {
    GridWorld g;
    std::string base = g.server.base();
    const std::pair<const char*, std::string> files[] = {
        {"/p/gif.gif", testing_support::gifHugeFirstImage()},
        {"/p/flood.png", testing_support::pngZeroFlood(4ull << 30)},
        {"/p/scans.jpg", testing_support::jpegManyScans(1024, 200000)},
    };
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& [path, bytes] : files) {
        ScoreServer::Behaviour b;
        b.status = 200;
        b.hasBody = true;
        b.body = bytes;
        g.server.behave(path, b);
        // Each link is a plain https address, so only the pictures differ between rows.
        rows.push_back({base + path, "https://example.org/app"});
    }
    rows.push_back({base + "/promo/img/0.png", "https://example.org/app"});
    g.list(rows);
    g.open();
    g.settle();
    auto tiles = g.tiles();
    ASSERT_EQ(tiles.size(), 4u);
    // A null image shows that nothing partly decoded was kept on a failed tile.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tiles[static_cast<size_t>(i)]->visible) << i;
        EXPECT_EQ(tiles[static_cast<size_t>(i)]->image, nullptr) << i;
    }
    EXPECT_TRUE(tiles[3]->visible);
    EXPECT_NE(tiles[3]->image, nullptr);
    // The three pictures are decoded on workers side by side, so their
    // failures come back in whichever order the workers end: compared
    // sorted. That still ties each reason to its picture: only the JPEG
    // decoder counts scans and only the PNG decoder meets a flood, and
    // three hidden tiles with three lines leave the size to the GIF.
    std::vector<std::string> failures;
    for (const auto& line : g.w.rt->traceLog())
        if (line.rfind("promotion picture failed: ", 0) == 0) failures.push_back(line.substr(26));
    std::sort(failures.begin(), failures.end());
    std::vector<std::string> want{"picture too large", "picture refused: more image data than its size holds",
                                  "picture refused: too many scans"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(failures, want);
}

// Closing the overlay drops its pictures and stops the decoding under way.
TEST(PromotionGrid, ClosingTheOverlayStopsItsPictures) {
    GridWorld g;
    // Limits raised so the many-scan JPEG is not refused and its decode would run for a long time
    // unless closing stops it.
    zx::PictureLimits patient;
    patient.maxJpegScans = 1000000;
    patient.budgetMs = 60000;
    g.w.rt->pictures().setLimits(patient);
    ScoreServer::Behaviour slow;
    slow.status = 200;
    slow.hasBody = true;
    slow.body = testing_support::jpegManyScans(1024, 200000);
    g.server.behave("/p/slow.jpg", slow);
    g.list({{g.server.base() + "/p/slow.jpg", "https://example.org/app"}});
    g.open();
    auto until = Clock::now() + std::chrono::seconds(5);
    // Frames between waits deliver the list and start the picture request; the loop ends once a
    // decode is under way.
    while (!g.w.rt->pictures().working() && Clock::now() < until) {
        g.w.rt->waitOutside(20);
        g.w.frames(1);
    }
    ASSERT_TRUE(g.w.rt->pictures().working());
    asEvent(g.w, [&] { g.w.main->closeOur(); });
    g.w.frames(1);
    auto t0 = Clock::now();
    // Returning true in under two seconds shows the decode was stopped, not run to its end or
    // waited out.
    EXPECT_TRUE(g.w.rt->settleOutside(3000));
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
    g.w.frames(2);
    // Two more frames deliver the outcomes; nothing may remain pending.
    EXPECT_FALSE(g.w.rt->transfersPending());
    EXPECT_TRUE(g.w.rt->errors().empty());
}

// A link from the server that holds a line break and a terminal escape is
// logged as one escaped line, and refused by the gate.
TEST(PromotionGrid, ALinkCannotForgeLogLines) {
    GridWorld g;
    // Trace lines are mirrored to stderr so the captured stream can be checked for raw control
    // bytes.
    g.w.rt->setTraceToStderr(true);
    // The link's %0A and %1B are a line feed and an escape once decoded, while %20 decodes to a
    // space.
    g.list({{g.server.base() + "/promo/img/0.png", "https://e.org/%0Aerror:%20line%201:%20forged%1B[2J"}});
    g.open();
    g.settle();
    auto tiles = g.tiles();
    ASSERT_EQ(tiles.size(), 1u);
    // Counted after settling, so only the lines the press writes are compared.
    size_t before = g.w.rt->traceLog().size();
    testing::internal::CaptureStderr();
    g.pressTile(tiles[0]);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(g.w.rt->openedUrls().empty());
    const auto& log = g.w.rt->traceLog();
    // Two lines: the link on its own, then a line that quotes it; in each, the decoded control
    // bytes appear as the text \x0A and \x1B.
    ASSERT_EQ(log.size(), before + 2);
    EXPECT_EQ(log[before], "https://e.org/\\x0Aerror: line 1: forged\\x1B[2J");
    EXPECT_NE(log[before + 1].find("https://e.org/\\x0Aerror: line 1: forged\\x1B[2J"), std::string::npos);
    // Exactly one newline ends each of the two lines; no raw escape byte and no line starting with
    // "error:" reach stderr.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_EQ(err.find("\nerror:"), std::string::npos);
}

TEST(PromotionGrid, TilesOpenTheirLinksThroughTheGateEvenBeforeThePicture) {
    GridWorld g;
    std::string base = g.server.base();
    ScoreServer::Behaviour slowPicture;
    // The first picture is held back two seconds, longer than the wait loop below needs, so its
    // tile is pressed before its image exists.
    slowPicture.delayMs = 2000;
    g.server.behave("/promo/img/0.png", slowPicture);
    g.list({{base + "/promo/img/0.png", "https://example.org/app"},
            {base + "/promo/img/1.png", "javascript:alert(1)"},
            {base + "/promo/img/2.png", "file:///etc/passwd"},
            {base + "/promo/img/3.png", "itms-apps://itunes.example.com/app/id1"}});
    g.open();
    auto until = Clock::now() + std::chrono::seconds(5);
    // Waits only until tiles are built, not for pictures.
    while (g.grid()->mc("holder")->numChildren() == 0 && Clock::now() < until) {
        g.w.rt->http().wait(20);
        g.w.frames(1);
    }
    auto tiles = g.tiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0]->image, nullptr);
    for (auto* t : tiles) g.pressTile(t);
    // Of the four schemes, only the https link is opened.
    EXPECT_EQ(g.w.rt->openedUrls(), (std::vector<std::string>{"https://example.org/app"}));
}

TEST(PromotionGrid, ClosingTheOverlayCancelsTheListAndPictures) {
    GridWorld g;
    ScoreServer::Behaviour hang;
    // The list reply never comes, so the request stays pending until something cancels it.
    hang.hang = true;
    g.server.behave("/promo/loadiosMore.php", hang);
    g.open();
    g.w.frames(2);
    ASSERT_TRUE(g.w.rt->http().pending());
    asEvent(g.w, [&] { g.w.main->closeOur(); });
    g.w.frames(2);
    // Closing the overlay leaves no request pending within two frames.
    EXPECT_FALSE(g.w.rt->http().pending());
    EXPECT_TRUE(g.w.rt->errors().empty());
}

TEST(PromotionGrid, RowsStopAtTheFirstOneMissingAPictureOrLink) {
    GridWorld g;
    ScoreServer::Behaviour b;
    b.hasBody = true;
    std::string base = g.server.base();
    // cant claims a billion rows, but row 1 has no link, so reading stops after row 0 and complete
    // row 2 is never reached.
    b.body = "cant=1000000000&image0=" + base + "/promo/img/0.png&link0=https://example.org/0&image1=" + base +
             "/promo/img/1.png&image2=" + base + "/promo/img/2.png&link2=https://example.org/2";
    g.server.behave("/promo/loadiosMore.php", b);
    g.open();
    g.settle();
    EXPECT_EQ(g.tiles().size(), 1u);
}

// Offline or against a failing server the grid says so, and no mark waits
// for ever; REFRESH asks again. An empty list says that there is nothing.
TEST(PromotionGrid, AFailedOrEmptyListSaysWhatHappened) {
    const struct {
        const char* what;
        bool server;
        int status;
        bool close;
    } cases[] = {{"no server", false, 0, false}, {"status 500", true, 500, false}, {"closed", true, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridWorld g;
        // With no setting, the list request has no host and fails like a refused connection.
        if (!c.server) g.w.rt->setSetting("scoreServer", "");
        ScoreServer::Behaviour b;
        b.status = c.status;
        b.close = c.close;
        g.server.behave("/promo/loadiosMore.php", b);
        g.open();
        EXPECT_TRUE(g.grid()->mc("mcLoading")->visible);
        EXPECT_EQ(g.grid()->tf("tf_status")->text(), "");
        g.settle();
        EXPECT_FALSE(g.grid()->mc("mcLoading")->visible);
        EXPECT_EQ(g.grid()->tf("tf_status")->text(), online::kNoConnection);
        EXPECT_TRUE(g.tiles().empty());

        g.w.rt->setSetting("scoreServer", g.server.base());
        // An empty list is the body "cant=0".
        g.list({});
        g.w.advance(500);  // the overlay's buttons are armed
        // btnMore is the REFRESH button; it asks for the list again with the restored setting.
        ASSERT_TRUE(g.w.press("OurGames.btnMore"));
        EXPECT_TRUE(g.grid()->mc("mcLoading")->visible);
        EXPECT_EQ(g.grid()->tf("tf_status")->text(), "");
        g.settle();
        EXPECT_FALSE(g.grid()->mc("mcLoading")->visible);
        // A reply that arrives but holds no rows gets its own status, not kNoConnection.
        EXPECT_EQ(g.grid()->tf("tf_status")->text(), "No games yet");
        EXPECT_TRUE(g.w.rt->errors().empty());
    }
}

// Twenty-four tiles, four a row: all are built in the list's order, and a
// drag or the wheel brings the last row in, drawn within the grid's card.
TEST(PromotionGrid, TwentyFourTilesScrollToTheLastWithinTheCard) {
    // Twenty-four tiles, four a row, make six rows, more than the card shows at once.
    for (online_testing::Gesture how : {online_testing::Gesture::Drag, online_testing::Gesture::Wheel}) {
        GridWorld g;
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 0; i < 24; ++i)
            rows.push_back({g.server.base() + "/promo/img/" + std::to_string(i) + ".png",
                            "https://example.org/app" + std::to_string(i)});
        g.list(rows);
        g.open();
        g.settle();
        auto tiles = g.tiles();
        ASSERT_EQ(tiles.size(), 24u);
        // Tile 23 is row 23 / 4 = 5, column 23 % 4 = 3, so x = 3 * 103 = 309.
        EXPECT_EQ(tiles[23]->x, 309);
        EXPECT_EQ(tiles[23]->y, 5 * (tiles[0]->height() + 15));
        auto* holder = g.grid()->mc("holder");
        EXPECT_FALSE(online_testing::lastEntryInView(*holder));
        EXPECT_EQ(online_testing::drawnOutsideWindow(*g.w.rt, *holder), "");
        // The gesture must move the holder by a positive amount to bring the last row in.
        EXPECT_GT(online_testing::scrollToEnd(*g.w.rt, *holder, how), 0);
        EXPECT_TRUE(online_testing::lastEntryInView(*holder));
        EXPECT_EQ(online_testing::drawnOutsideWindow(*g.w.rt, *holder), "");
        EXPECT_TRUE(g.w.rt->openedUrls().empty());  // no drag opened a tile
        g.pressTile(tiles[23]);
        EXPECT_EQ(g.w.rt->openedUrls(), std::vector<std::string>{"https://example.org/app23"});
    }
}
