// The content and small clips of FLOOD, PLUS OR MINUS, MATH BREAK and PAIRS:
// every name and label the games address, and the clips that rest, play one
// or two animations, count in or pop up.
#include <gtest/gtest.h>

#include "games/board/small/shared.h"
#include "platform/library.h"
#include "tests/games/board/small_round.h"

using testing_support::GameWorld;

namespace {

// Returns the first child whose name matches and whose frame span contains the frame, with both
// ends counted. For example, a child with from 1 and to 2 is found on frame 2 but not on frame 3.
// It returns nullptr when no child fits.
const zx::ChildDef* childOn(const zx::SymbolDef& def, int frame, const std::string& name) {
    for (const auto& c : def.children)
        if (c.name == name && frame >= c.from && frame <= c.to) return &c;
    return nullptr;
}

// Each row names a library symbol, the frame to look on and the child names that must exist on
// that frame.
TEST(SmallBoardContent, EveryNameTheGamesAddressIsThere) {
    auto lib = testing_support::contentLibrary();
    struct Named {
        const char* symbol;
        int frame;
        std::vector<std::string> names;
    };
    std::vector<Named> all = {
        {"flood_g12_fastnumbers_315", 1, {"L1", "L2", "L3", "btnExit", "mcTick", "tf_word", "tf_score", "tf_level"}},
        {"LetterFlood", 1, {"bc", "tf_count", "tf_letter"}},
        {"_G13_plusg13_plusminus_333", 2, {"L1", "L2", "L3", "btnCheck", "mcRes", "mcTick", "info", "mcLevel"}},
        {"PlusMinusCheck", 1, {"tf_info"}},
        {"PlusMinusTarget", 1, {"tf_res"}},
        {"g144_354", 1, {"holder", "bcc", "btnExit", "mcTick", "tf_number", "tf_limit", "tf_score"}},
        {"TileBreak", 1, {"bc", "carka", "tf_letter", "tf_point"}},
        {"Symbol3g_FFFF_378", 1, {"holder", "h1", "h2", "h3", "btnExit", "tf_time", "tf_score", "tf_level"}},
        {"mcVzorec", 1, {"tf", "wrong"}},
    };
    // The plus-minus row's number fields are checked on frame 2, the frame where the other
    // plus-minus controls are also looked up.
    Named row{"_G13_plusg13_plusminus_333", 2, {}};
    // The comma operator pushes both names on each pass, so k from 1 to 7 adds n1, o1, n2, o2 and
    // so on up to o7, fourteen names in all.
    for (int k = 1; k <= 7; ++k) row.names.push_back("n" + std::to_string(k)), row.names.push_back("o" + std::to_string(k));
    all.push_back(row);
    // These four children are checked on each of frames 1 to 3, unlike the row's children, which
    // must be gone on frame 3.
    for (int frame = 1; frame <= 3; ++frame)
        all.push_back({"_G13_plusg13_plusminus_333", frame, {"btnExit", "tf_level", "tf_limit", "tf_score"}});
    for (const auto& n : all) {
        auto def = lib->symbol(n.symbol);
        // ASSERT stops this test at the first missing symbol because the next line dereferences
        // it. EXPECT on each name lets every missing name be reported in one run.
        ASSERT_TRUE(def) << n.symbol;
        for (const auto& name : n.names) EXPECT_NE(childOn(*def, n.frame, name), nullptr) << n.symbol << " " << name;
    }
    // The row's children are absent from frame 3, so each row makes them anew.
    auto pm = lib->symbol("_G13_plusg13_plusminus_333");
    // Frame 3 carries the "restart" label, so these names must not be present where the timeline
    // restarts.
    for (const char* name : {"n1", "o1", "L1", "btnCheck", "mcRes", "mcTick", "info", "mcLevel"})
        EXPECT_EQ(childOn(*pm, 3, name), nullptr) << name;
    EXPECT_EQ(pm->frames, 3);
    // The labels are compared as an ordered vector, so an extra label or a different frame for
    // "restart" fails.
    EXPECT_EQ(pm->labels, (std::vector<std::pair<std::string, int>>{{"restart", 3}}));
    // The games on their frames, in place of the placeholders.
    auto main = lib->symbol("MainTimeline");
    const std::tuple<int, const char*, const char*> games[] = {{17, "g12", "flood_g12_fastnumbers_315"},
                                                               {18, "game", "_G13_plusg13_plusminus_333"},
                                                               {19, "game", "g144_354"},
                                                               {26, "game", "Symbol3g_FFFF_378"}};
    // Each tuple gives the main timeline frame, the instance name there and the symbol it must be
    // made from.
    for (auto [frame, name, symbol] : games) {
        auto* c = childOn(*main, frame, name);
        ASSERT_NE(c, nullptr) << frame;
        EXPECT_EQ(c->symbol, symbol);
        EXPECT_EQ(childOn(*main, frame, "mcGame"), nullptr) << frame;
    }
}

TEST(SmallBoardContent, FramesAndLabelsTheGamesPlay) {
    auto lib = testing_support::contentLibrary();
    // The lambda turns the symbol's label pairs into a map. Looking up a label that is absent
    // through operator[] reads 0, so a missing "right" label fails its check.
    auto labels = [&](const char* s) {
        auto def = lib->symbol(s);
        return std::map<std::string, int>(def->labels.begin(), def->labels.end());
    };
    // The flood feedback clip must have exactly these two labels and no others.
    EXPECT_EQ(labels("flood_Symbol66_329"), (std::map<std::string, int>{{"correct", 2}, {"wrong", 22}}));
    // The G13 and G14 feedback clips put "right" at opposite ends (22 and 2). The feedback test
    // below therefore starts one animation by label and the other by frame number.
    EXPECT_EQ(labels("_G13_plusSymbol66_342")["right"], 22);
    EXPECT_EQ(labels("_G14_plusSymbol66_361")["right"], 2);
    // The counts 62 and 45 are also the frames the countdown test expects those clips to stop on.
    const std::pair<const char*, int> frames[] = {{"KopieSymbol40_332", 62}, {"Symbol4g_FFFF_385", 45},
                                                  {"_G13_plusSymbol1_335", 4}, {"mcVzorec", 11},
                                                  {"bonusScoreBreak", 25}, {"BreakTileColour", 4},
                                                  {"BreakTileMark", 2}, {"_G13_plusSymbol3_337", 21}};
    for (auto [s, n] : frames) EXPECT_EQ(lib->symbol(s)->frames, n) << s;
    // Sixteen cells in two designs, none at x 0.
    int cells = 0;
    for (const auto& c : lib->symbol("flood_g12_fastnumbers_315")->children) {
        // Cells come in two symbol designs, and a child made from either one counts as a cell.
        if (c.symbol != "flood_Symbol2_322" && c.symbol != "Symbol2copyflood_427") continue;
        ++cells;
        EXPECT_NE(c.x, 0);
    }
    EXPECT_EQ(cells, 16);
    // The fifth number of a row of four is empty and counts 0.
    auto pm = lib->symbol("_G13_plusg13_plusminus_333");
    auto* n5 = childOn(*pm, 2, "n5");
    ASSERT_NE(n5, nullptr);
    // The || calls at() only when the texts map has entries, and at() throws if those entries lack
    // "tf_n".
    EXPECT_TRUE(n5->texts.empty() || n5->texts.at("tf_n").empty());
    // The check also reads the authored text of tf_n in n5's own symbol, not only the override on
    // the instance.
    EXPECT_EQ(childOn(*lib->symbol(n5->symbol), 1, "tf_n")->text.text, "");
}

// Creates the clip from the runtime's library and adds it to main inside dispatchTopLevel, so the
// work runs as one top-level event. The raw pointer is read before the shared pointer leaves the
// lambda.
zx::MovieClip* addClip(GameWorld& w, const std::string& symbol) {
    zx::MovieClip* clip = nullptr;
    w.rt->dispatchTopLevel(
        [&] {
            auto c = w.rt->library().create(symbol);
            clip = c.get();
            w.main->addChild(c);
        },
        "test");
    return clip;
}

TEST(SmallBoardClips, StillClipsRest) {
    GameWorld w;
    w.startToHome();
    // All eight clips go into one world one after another, each one checked after five frames of
    // its own.
    for (const char* s : {"flood_Symbol27_325", "flood_Symbol33_327", "Symbol140copy_312", "_G13_plusSymbol16copy3_353",
                          "_G13_plusSymbol1_335", "_G13_plusSymbol5_338", "gggggg_367", "Symbol9g_FFFF_417"}) {
        auto* clip = addClip(w, s);
        w.frames(5);
        EXPECT_EQ(clip->currentFrame(), 1) << s;
        EXPECT_FALSE(clip->isPlaying()) << s;
    }
    // gtest streams the message only when the check fails, so front() is read only when errors is
    // non-empty.
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(SmallBoardClips, FeedbackClipsComeBackToRestAfterEachAnimation) {
    struct Case {
        const char* symbol;
        std::string first, second;  // where each animation starts
        // Whether playing the two animations must add lines to the trace log.
        bool traces;
    } cases[] = {{"flood_Symbol66_329", "correct", "wrong", false},
                 {"_G13_plusSymbol66_342", "2", "right", true},
                 {"_G14_plusSymbol66_361", "right", "22", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        GameWorld w;
        w.startToHome();
        auto* clip = addClip(w, c.symbol);
        // Three frames first confirm that the clip rests on frame 1 before anything starts it.
        w.frames(3);
        EXPECT_EQ(clip->currentFrame(), 1);
        auto traced = w.rt->traceLog().size();
        for (const auto& start : {c.first, c.second}) {
            w.rt->dispatchTopLevel(
                [&] {
                    // A start that begins with a digit is a frame number: "2" goes to
                    // gotoAndPlay(2), while "right" goes to the label overload. The cast to
                    // unsigned char keeps isdigit defined for any char.
                    if (std::isdigit(static_cast<unsigned char>(start[0])))
                        clip->gotoAndPlay(std::stoi(start));
                    else
                        clip->gotoAndPlay(start);
                },
                "test");
            // Ten frames in, the clip is still animating. After 15 more, 25 in all, it must be
            // back on frame 1 and stopped.
            w.frames(10);
            EXPECT_GT(clip->currentFrame(), 1);
            w.frames(15);
            EXPECT_EQ(clip->currentFrame(), 1);
            EXPECT_FALSE(clip->isPlaying());
        }
        // The flood case must trace nothing, and both plus cases must trace at least one line.
        EXPECT_EQ(w.rt->traceLog().size() > traced, c.traces);
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

TEST(SmallBoardClips, OneAnimationClipsStopOnTheirLastFrame) {
    // Each clip starts playing at frame 2 and gets 40 frames. That covers the 21 and 11 frames
    // checked above for the two clips whose counts are known.
    for (const char* s : {"_G13_plusSymbol3_337", "PlusMinusTarget", "mcVzorec", "PairsWrongFlash"}) {
        SCOPED_TRACE(s);
        GameWorld w;
        w.startToHome();
        auto* clip = addClip(w, s);
        w.frames(3);
        EXPECT_EQ(clip->currentFrame(), 1);
        w.rt->dispatchTopLevel([&] { clip->gotoAndPlay(2); }, "test");
        w.frames(40);
        EXPECT_EQ(clip->currentFrame(), clip->totalFrames());
        EXPECT_FALSE(clip->isPlaying());
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

// mouseEnabled is read right after creation, before any frame runs.
TEST(SmallBoardClips, ABonusPopupRemovesItselfOnFrame25) {
    GameWorld w;
    w.startToHome();
    auto* pop = addClip(w, "bonusScoreBreak");
    EXPECT_FALSE(pop->mouseEnabled);
    // After 23 frames the popup is still a child of main. The next frame is the one on which it
    // removes itself.
    w.frames(23);
    EXPECT_EQ(pop->parent(), w.main);
    w.frames(1);
    // getChildIndex returns -1 once the popup is no longer among main's children.
    EXPECT_EQ(w.main->getChildIndex(pop), -1);
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(SmallBoardClips, CountdownsOutsideTheirGamesBeepAndStartNothing) {
    struct Case {
        const char* symbol;
        int last;
        // Each entry is a sound name and the number recorded with it, and the list is compared in
        // play order.
        std::vector<std::pair<std::string, double>> sounds;
    } cases[] = {
        {"KopieSymbol40_332", 62, {{"secSound", 1}, {"secSound", 1}, {"secSound", 1}, {"StoneHit", 1}}},
        {"Symbol4g_FFFF_385", 45, {{"secSound", 2}, {"secSound", 2}, {"secSound", 2}, {"Chalk", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        GameWorld w;
        w.startToHome();
        // Clearing sounds before the clip is added leaves only the countdown's own sounds in the
        // log.
        w.clearSounds();
        auto* clip = addClip(w, c.symbol);
        // 100 frames is more than either countdown's 62 or 45 frames, so each one must have run
        // out and stopped.
        w.frames(100);
        EXPECT_EQ(clip->currentFrame(), c.last);
        EXPECT_FALSE(clip->isPlaying());
        EXPECT_EQ(w.rt->sound().played(), c.sounds);
        // The main timeline stays on "home", so a countdown outside its game starts no round.
        EXPECT_EQ(w.label(), "home");
        EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
    }
}

}  // namespace
