// The pictures of the preview pages: none decoded before the browser shows,
// the page on show and its neighbours decoded on the workers while it
// shows, a page's picture drawn in the frame after its decoding ends, and
// nothing held once the browser is closed or gone; no frame of the game's
// thread heavy meanwhile.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <future>
#include <set>

#include "platform/library.h"
#include "platform/render/fonts.h"
#include "platform/render/offscreen.h"
#include "platform/shown_pictures.h"
#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

// Real time the workers may take on a loaded machine; settleOutside()
// returns as soon as they are done.
constexpr int kPatientMs = 60000;

// The most a frame may cost the game's thread, in its own CPU time. The
// sanitizers' checks make every line several times slower (a frame that
// costs 9-10 ms as shipped costs 19-21 ms under them on a quiet machine),
// and a machine busy at twice its cores stretches even a thread's CPU time
// (shared caches and cores), so their build is held to four times the
// budget; the shipped build, to the budget itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kFrameBudgetMs = 4 * 50;
#else
constexpr double kFrameBudgetMs = 50;
#endif

// The picture of every page, by page number (index 0 unused).
std::vector<std::shared_ptr<zx::PictureOnDemand>> pagePictures() {
    auto def = testing_support::contentLibrary()->symbol("sc_Symbol1_159");
    std::vector<std::shared_ptr<zx::PictureOnDemand>> out(1);
    for (int page = 1; page <= def->frames; ++page) {
        auto pics = zx::picturesOnFrame(*def, page);
        EXPECT_EQ(pics.size(), 1u) << page;
        out.push_back(pics.empty() ? nullptr : pics[0]);
    }
    return out;
}

// The pages whose pictures are decoded and held by anything now.
std::set<int> heldPages(const std::vector<std::shared_ptr<zx::PictureOnDemand>>& pics) {
    std::set<int> held;
    for (size_t page = 1; page < pics.size(); ++page)
        if (pics[page] && !pics[page]->decoded.expired()) held.insert(static_cast<int>(page));
    return held;
}

// The shape of the page on show, and its picture's primitive.
const zx::Shape* pageShape(GameWorld& w) {
    for (const auto& c : w.clip("mcScreens.screens")->children())
        if (auto* s = dynamic_cast<const zx::Shape*>(c.get()))
            for (const auto& p : s->graphics.primitives())
                if (p.onDemand) return s;
    return nullptr;
}

const zx::Primitive& pictureArt(const zx::Shape& s) {
    for (const auto& p : s.graphics.primitives())
        if (p.onDemand) return p;
    throw std::runtime_error("no picture on the page");
}

void openBrowser(GameWorld& w) {
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_TRUE(w.press("btnPic"));
}

// The picture's pixels as the page shows them: the mean colour of the inner
// part of the card (clear of its rounded corners and frame), on the output
// and in the picture itself.
struct Means {
    double drawn[3] = {0, 0, 0}, picture[3] = {0, 0, 0};
    int distinctDrawn = 0;
};

Means cardMeans(const zx::Shape& page, const zx::OffscreenRenderer& out, const zx::Picture* pic) {
    const zx::Rect& box = pictureArt(page).imageBox;
    const double inset = 20;
    Means m;
    std::set<uint32_t> colours;
    int n = 0, k = 0;
    for (double y = box.y + inset; y < box.y + box.h - inset; y += 3)
        for (double x = box.x + inset; x < box.x + box.w - inset; x += 3) {
            double sx, sy;
            page.localToGlobal(x, y, sx, sy);
            uint32_t c = out.pixel(static_cast<int>(sx * out.scale()), static_cast<int>(sy * out.scale()));
            colours.insert(c);
            for (int ch = 0; ch < 3; ++ch) m.drawn[ch] += (c >> (16 - 8 * ch)) & 0xFF;
            ++n;
            if (!pic) continue;
            int px = std::clamp(static_cast<int>((x - box.x) / box.w * pic->width), 0, pic->width - 1);
            int py = std::clamp(static_cast<int>((y - box.y) / box.h * pic->height), 0, pic->height - 1);
            uint32_t p = pic->argb[static_cast<size_t>(py) * pic->width + px];
            for (int ch = 0; ch < 3; ++ch) m.picture[ch] += (p >> (16 - 8 * ch)) & 0xFF;
            ++k;
        }
    for (int ch = 0; ch < 3; ++ch) {
        m.drawn[ch] /= std::max(n, 1);
        m.picture[ch] /= std::max(k, 1);
    }
    m.distinctDrawn = static_cast<int>(colours.size());
    return m;
}

::testing::AssertionResult showsPicture(const zx::Shape& page, const zx::OffscreenRenderer& out) {
    const auto& pic = pictureArt(page).image;
    if (!pic) return ::testing::AssertionFailure() << "no picture in the art";
    Means m = cardMeans(page, out, pic.get());
    for (int ch = 0; ch < 3; ++ch)
        if (std::abs(m.drawn[ch] - m.picture[ch]) > 6)
            return ::testing::AssertionFailure()
                   << "channel " << ch << " drawn " << m.drawn[ch] << ", picture " << m.picture[ch];
    return ::testing::AssertionSuccess();
}

// The card without a picture: the panel behind it shows through, one colour.
::testing::AssertionResult showsNoPicture(const zx::Shape& page, const zx::OffscreenRenderer& out) {
    Means m = cardMeans(page, out, nullptr);
    if (m.distinctDrawn > 2) return ::testing::AssertionFailure() << m.distinctDrawn << " colours on the card";
    return ::testing::AssertionSuccess();
}

// Keeps the picture workers busy until released: work queued meanwhile
// waits behind it.
struct BusyWorkers {
    std::promise<void> go;
    std::shared_future<void> gate = go.get_future().share();
    explicit BusyWorkers(zx::PictureDecoder& d, int workers = 2) {
        for (int i = 0; i < workers; ++i)
            d.start(zx::PictureDecoder::Work([g = gate](std::string&, const std::atomic<bool>&)
                                                 -> std::shared_ptr<const zx::Picture> {
                        g.wait();
                        return nullptr;
                    }),
                    std::weak_ptr<zx::PictureDecoder::Sink>());
    }
    void release() {
        if (!released) go.set_value();
        released = true;
    }
    ~BusyWorkers() { release(); }
    bool released = false;
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Screen {
    std::shared_ptr<zx::FontBook> fonts;
    std::unique_ptr<zx::OffscreenRenderer> out;
    Screen(GameWorld& w, double scale) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        fonts = std::make_shared<zx::FontBook>(*testing_support::contentLibrary());
        out = std::make_unique<zx::OffscreenRenderer>(w.rt->stage(), fonts, scale);
    }
};

}  // namespace

TEST(PreviewPictures, DecodedOnlyWhileTheBrowserShowsThem) {
    auto pics = pagePictures();
    ASSERT_EQ(pics.size(), 17u);
    // Read with the content: only the size of each picture, no pixel.
    for (const auto& child : testing_support::contentLibrary()->symbol("sc_Symbol1_159")->children)
        for (const auto& p : child.art) EXPECT_FALSE(p.image);
    for (size_t page = 1; page < pics.size(); ++page) {
        EXPECT_EQ(pics[page]->width, 468) << page;
        EXPECT_EQ(pics[page]->height, 780) << page;
    }

    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    w.frames(2);
    EXPECT_FALSE(w.rt->pictures().pending());  // the menu with the browser hidden
    EXPECT_EQ(heldPages(pics), std::set<int>{});

    ASSERT_TRUE(w.press("btnPic"));
    ASSERT_TRUE(w.rt->settleOutside(kPatientMs));
    w.frames(1);
    // The page on show and the ones either side of it.
    EXPECT_EQ(heldPages(pics), (std::set<int>{16, 1, 2}));
    ASSERT_TRUE(pageShape(w));
    EXPECT_EQ(pictureArt(*pageShape(w)).image, pics[1]->decoded.lock());

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.press("mcScreens.btnNext"));
    ASSERT_TRUE(w.rt->settleOutside(kPatientMs));
    w.frames(1);
    EXPECT_EQ(heldPages(pics), (std::set<int>{3, 4, 5}));
    EXPECT_EQ(pictureArt(*pageShape(w)).image, pics[4]->decoded.lock());

    // Closed: nothing holds a picture, not even the hidden page.
    ASSERT_TRUE(w.press("mcScreens.btnExit"));
    EXPECT_EQ(heldPages(pics), std::set<int>{});
    EXPECT_FALSE(pictureArt(*pageShape(w)).image);

    // Open again on the same page, then the menu left before the decoding
    // ends: the browser goes, and its pictures with it.
    ASSERT_TRUE(w.press("btnPic"));
    EXPECT_FALSE(pictureArt(*pageShape(w)).image);
    EXPECT_EQ(w.clip("mcScreens.screens")->currentFrame(), 4);
    goTo(w, "home");
    ASSERT_TRUE(w.rt->settleOutside(kPatientMs));
    w.frames(2);
    EXPECT_EQ(heldPages(pics), std::set<int>{});
    EXPECT_FALSE(w.rt->pictures().pending());
    EXPECT_TRUE(w.rt->errors().empty());
}

TEST(PreviewPictures, ATurnedPageShowsItsPictureInTheFrameAfterItsDecodingEnds) {
    auto pics = pagePictures();
    GameWorld w;
    Screen screen(w, 1);
    auto& out = *screen.out;
    // The workers finish what they have; one frame then delivers it.
    auto decodedAndAFrame = [&] {
        ASSERT_TRUE(w.rt->settleOutside(kPatientMs));
        w.frames(1);
        out.update(w.rt->stage());
    };
    openBrowser(w);
    // While the first picture is decoded the card shows without it.
    out.draw(w.rt->stage());
    EXPECT_TRUE(showsNoPicture(*pageShape(w), out));
    decodedAndAFrame();
    EXPECT_TRUE(showsPicture(*pageShape(w), out));

    // Two pages on while the workers are busy: page 3 waits for its picture.
    BusyWorkers busy(w.rt->pictures());
    ASSERT_TRUE(w.press("mcScreens.btnNext"));
    w.frames(1);
    out.update(w.rt->stage());
    EXPECT_TRUE(showsPicture(*pageShape(w), out));  // page 2 was decoded ahead
    ASSERT_TRUE(w.press("mcScreens.btnNext"));
    w.frames(3);
    out.update(w.rt->stage());
    EXPECT_EQ(w.main->gameMode, 3);
    EXPECT_TRUE(showsNoPicture(*pageShape(w), out));  // not page 2's, nor a stale one

    busy.release();
    ASSERT_TRUE(w.rt->settleOutside(kPatientMs));
    EXPECT_FALSE(pictureArt(*pageShape(w)).image);  // decoded; the next frame delivers it
    w.frames(1);
    out.update(w.rt->stage());
    EXPECT_EQ(pictureArt(*pageShape(w)).image, pics[3]->decoded.lock());
    EXPECT_TRUE(showsPicture(*pageShape(w), out));

    // Closed, the hidden page keeps no raster of its picture either.
    ASSERT_TRUE(w.press("mcScreens.btnExit"));
    EXPECT_FALSE(pageShape(w)->renderCache);
    w.frames(1);
    out.update(w.rt->stage());
    ASSERT_TRUE(w.press("btnPic"));
    out.update(w.rt->stage());
    EXPECT_TRUE(showsNoPicture(*pageShape(w), out));
    decodedAndAFrame();
    EXPECT_TRUE(showsPicture(*pageShape(w), out));
    EXPECT_TRUE(w.rt->errors().empty());
}

// Every frame while leafing through all the pages both ways, at twice the
// stage's size: the frame's work and its drawing on the game's thread,
// pictures arriving included, in that thread's CPU time.
TEST(PreviewPictures, NoFrameIsHeavyWhileLeafing) {
    auto pics = pagePictures();
    GameWorld w;
    Screen screen(w, 2);
    auto& out = *screen.out;
    openBrowser(w);
    out.draw(w.rt->stage());
    double worst = 0;
    int frames = 0, arrived = 0;
    auto frame = [&] {
        double t0 = threadCpuMs();
        w.frames(1);
        out.update(w.rt->stage());
        worst = std::max(worst, threadCpuMs() - t0);
        ++frames;
    };
    for (const char* button : {"mcScreens.btnNext", "mcScreens.btnPrev"})
        for (int i = 0; i < 16; ++i) {
            double t0 = threadCpuMs();
            ASSERT_TRUE(w.press(button));
            worst = std::max(worst, threadCpuMs() - t0);
            frame();
            // Frames go on until the page's picture is drawn; real time
            // passes between them while it is decoded.
            for (int wait = 0; !pictureArt(*pageShape(w)).image && wait < kPatientMs / 20; ++wait) {
                w.rt->waitOutside(20);
                frame();
            }
            ASSERT_TRUE(pictureArt(*pageShape(w)).image) << button << " " << i;
            ++arrived;
            EXPECT_TRUE(showsPicture(*pageShape(w), out)) << button << " " << i;
        }
    EXPECT_EQ(arrived, 32);
    EXPECT_LT(worst, kFrameBudgetMs) << "the heaviest of " << frames << " frames, in ms of the game thread's CPU";
    EXPECT_LE(heldPages(pics).size(), 3u);
    EXPECT_TRUE(w.rt->errors().empty());
}
