// The content library as a whole: it loads, it is consistent, and every
// frame label and instance name the code addresses is there.
#include <gtest/gtest.h>

#include "shell/game_ids.h"
#include "shell/sounds.h"
#include "tests/support/game_world.h"

namespace {

// The child of a symbol with an instance name on a frame (null when none).
const zx::ChildDef* childOn(const zx::SymbolDef& def, int frame, const std::string& name) {
    // Returns the first child with the name whose inclusive frame range covers the frame.
    for (const auto& c : def.children)
        if (c.name == name && frame >= c.from && frame <= c.to) return &c;
    return nullptr;
}

// One instance name expected on one frame of one symbol. An empty "of" means any symbol is
// accepted.
struct Named {
    const char* symbol;
    int frame;
    std::string name;
    const char* of = "";  // the symbol it must be, when it matters
};

// MainTimeline frames as labelled: 3 is home, 4 is menu, 5 is howto, 31 is over, and 5 + id is
// game id. For example, frame 16 is game 11.
std::vector<Named> namesTheCodeAddresses() {
    std::vector<Named> v = {
        {"MainTimeline", 3, "mcCong", "Symbol4_68"}, {"MainTimeline", 3, "mcHomeworks", "homewor_mcHomework_31"},
        {"MainTimeline", 3, "btnChoose"}, {"MainTimeline", 3, "btnRandom"}, {"MainTimeline", 3, "btnHomework"},
        {"MainTimeline", 3, "btnNews"}, {"MainTimeline", 3, "mcNew"}, {"MainTimeline", 3, "news", "news_holder_79"},
        {"MainTimeline", 3, "btnMore", "KopieSymbol1432_29"}, {"MainTimeline", 3, "btnFollow", "Symbol118_141"},
        {"MainTimeline", 3, "btnOtherApp", "KopiebtnSubmitcopy___loading3_452"},
        {"MainTimeline", 4, "mcScreens", "screens_152"}, {"MainTimeline", 4, "tf_overall"},
        {"MainTimeline", 4, "btnRes100"}, {"MainTimeline", 4, "btnHome"}, {"MainTimeline", 4, "btnSubmit"},
        {"MainTimeline", 4, "btnPrivacy"}, {"MainTimeline", 4, "btnPic"}, {"MainTimeline", 4, "mcHelp"},
        {"MainTimeline", 4, "mcMenu", "Symbol134_91"}, {"MainTimeline", 4, "mcPrivacy", "PrivacyNote"},
        {"MainTimeline", 5, "ask", "Kopiebc_extra2_208"}, {"MainTimeline", 5, "btnExit"},
        {"MainTimeline", 5, "btnStart"}, {"MainTimeline", 5, "mcHelp", "HelpPages"}, {"MainTimeline", 5, "btnRes"},
        {"MainTimeline", 5, "btnProgress"}, {"MainTimeline", 5, "btnSubmit"}, {"MainTimeline", 5, "mcHelp2"},
        {"MainTimeline", 5, "btnPractice"}, {"MainTimeline", 5, "mcProgress", "progress_201"},
        {"MainTimeline", 31, "tf_score"}, {"MainTimeline", 31, "mcBest"}, {"MainTimeline", 31, "mcTitle"},
        {"MainTimeline", 31, "btnExit"}, {"MainTimeline", 31, "btnExit2"}, {"MainTimeline", 31, "btnAgain"},
        {"MainTimeline", 31, "tf_overall"}, {"MainTimeline", 31, "btnSubmit"}, {"MainTimeline", 31, "btnRes100"},
        {"MainTimeline", 31, "btnProgress"}, {"MainTimeline", 31, "mcProgress", "progress_201"},
        {"MainTimeline", 15, "g12"}, {"MainTimeline", 17, "g12"}, {"MainTimeline", 23, "g12"},
        {"MainTimeline", 16, "game"}, {"MainTimeline", 16, "lvlInfo"},
        {"Kopiebc_extra2_208", 1, "btn1"}, {"Kopiebc_extra2_208", 1, "btn2"}, {"Kopiebc_extra2_208", 1, "btnExit"},
        {"Symbol134_91", 1, "mcMenu", "mcMenu_92"}, {"Symbol134_91", 39, "mcMenu", "mcMenu_92"},
        {"mcMenu_92", 1, "btnNext"}, {"mcMenu_92", 1, "btnNext2"}, {"mcMenu_92", 1, "btnPrev"},
        {"mcMenu_92", 1, "btnPrev2"},
        {"screens_152", 1, "screens", "sc_Symbol1_159"}, {"screens_152", 1, "btnNext"}, {"screens_152", 1, "btnPrev"},
        {"screens_152", 1, "btnPlay"}, {"screens_152", 1, "btnRes"}, {"screens_152", 1, "btnExit"},
        {"progress_201", 2, "graph1"}, {"progress_201", 2, "tf_best"}, {"progress_201", 2, "tf_played"},
        {"progress_201", 2, "btnExit"},
        {"leaderboard", 1, "score"}, {"leaderboard", 1, "tf_record"}, {"leaderboard", 1, "btnClose"},
        {"leaderboard", 1, "btnAgain"}, {"leaderboard", 2, "btnClose"}, {"leaderboard", 2, "btnAgain"},
        {"McMore", 1, "btnClose"}, {"news_holder_79", 2, "btnClose"}, {"homewor_mcHomework_31", 1, "btnExit"},
        {"leaderboard", 1, "mcSending"}, {"leaderboard", 1, "tf_sendStatus"}, {"leaderboard", 2, "tf_status"},
        {"news_holder_79", 2, "tf_status"}, {"news_holder_79", 2, "tf_featured"},
        {"hholders___loading_437", 1, "tf_status"},
    };
    // The mute switch must exist on every frame that is not a game.
    for (int frame : {3, 4, 5, 31}) v.push_back({"MainTimeline", frame, "btnMute", "SoundSwitch"});
    // Games 8 and 9, on frames 13 and 14, are the only game frames not required to have a mute
    // switch.
    for (int id = 1; id <= 22; ++id)
        if (id != 8 && id != 9) v.push_back({"MainTimeline", 5 + id, "btnMute", "SoundSwitch"});
    // These fields are checked only on frame 16, the frame of game 11.
    for (const char* f : {"tf_score", "tf_total", "tf_word", "tf_double", "tf_time"}) v.push_back({"MainTimeline", 16, f});
    // A menu slot of 0 means the game has no card in the menu. Slot n needs btnn, bestn and
    // btnResn; for example, slot 3 needs btn3, best3 and btnRes3.
    for (const auto& g : shell::kGameIds) {
        if (g.menuSlot == 0) continue;
        std::string n = std::to_string(g.menuSlot);
        v.push_back({"mcMenu_92", 1, "btn" + n});
        v.push_back({"mcMenu_92", 1, "best" + n});
        v.push_back({"mcMenu_92", 1, "btnRes" + n});
    }
    return v;
}

TEST(Content, EveryNameTheShellAddressesIsThere) {
    auto lib = testing_support::contentLibrary();
    for (const auto& n : namesTheCodeAddresses()) {
        auto def = lib->symbol(n.symbol);
        // The first missing symbol stops the whole test, not only this entry.
        ASSERT_TRUE(def) << n.symbol;
        const zx::ChildDef* c = childOn(*def, n.frame, n.name);
        ASSERT_NE(c, nullptr) << n.symbol << " frame " << n.frame << ": " << n.name;
        // The symbol check runs only when "of" is non-empty.
        if (*n.of) {
            EXPECT_EQ(c->symbol, n.of) << n.symbol << " frame " << n.frame << ": " << n.name;
        }
    }
}

TEST(Content, ClipsTheShellMovesHaveTheirFramesAndLabels) {
    auto lib = testing_support::contentLibrary();
    // Copied into a map; operator[] on a missing label yields 0. A missing label therefore fails
    // the expected frame number, or the "greater than 1" check, instead of going unnoticed.
    auto labels = [&](const char* s) {
        auto def = lib->symbol(s);
        return std::map<std::string, int>(def->labels.begin(), def->labels.end());
    };
    auto slider = labels("Symbol134_91");
    const std::pair<const char*, int> rest[] = {{"t1", 1}, {"t2", 10}, {"t3", 20}, {"t4", 30}};
    for (auto [label, frame] : rest) EXPECT_EQ(slider[label], frame) << label;
    // Only the order of these labels is fixed here: each must come after frame 1.
    for (const char* move : {"tab1", "tab2", "tab3", "tab4"}) EXPECT_GT(slider[move], 1) << move;
    EXPECT_EQ(labels("Symbol4_68")["no"], 62);
    EXPECT_EQ(lib->symbol("Symbol4_68")->frames, 119);
    EXPECT_EQ(labels("LevelBanner")["end"], 1);
    const std::pair<const char*, int> frames[] = {{"HelpPages", 22}, {"sc_Symbol1_159", 16}, {"PrivacyNote", 2},
                                                  {"progress_201", 2}, {"leaderboard", 2}, {"news_holder_79", 2},
                                                  {"SoundSwitch", 2}, {"AutoSendToggle", 2}, {"ResultsTitle", 2},
                                                  {"OfferYesButton", 2}};
    for (auto [s, n] : frames) EXPECT_EQ(lib->symbol(s)->frames, n) << s;
    EXPECT_GE(lib->symbol("NewBestBadge")->frames, 2);
    EXPECT_TRUE(lib->hasSymbol("mcPoint"));
    // On the howto frame, btnSubmit must be the auto-send toggle. The submit buttons on frames 4
    // and 31 have no required symbol.
    const auto* toggle = childOn(*lib->symbol("MainTimeline"), 5, "btnSubmit");
    EXPECT_EQ(toggle->symbol, "AutoSendToggle");
}

TEST(Content, MenuCardsCarryTheTitlesOfTheirGames) {
    auto lib = testing_support::contentLibrary();
    for (const auto& g : shell::kGameIds) {
        // Games without a title have no card text to check.
        if (g.menuSlot == 0 || !*g.title) continue;
        auto def = lib->symbol("MenuCard" + std::to_string(g.menuSlot));
        ASSERT_TRUE(def) << g.menuSlot;
        bool found = false;
        // Searches text children on all frames; one exact match is enough.
        for (const auto& c : def->children) found |= c.kind == zx::ChildDef::Kind::Text && c.text.text == g.title;
        EXPECT_TRUE(found) << g.title;
    }
}

TEST(Content, LoadsAndValidates) {
    auto lib = testing_support::contentLibrary();
    // validate returns one string per problem. They are joined into the failure message so that
    // all of them are reported together.
    auto problems = lib->validate();
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
    EXPECT_EQ(lib->stage.fps, 30);
}

TEST(Content, MainTimelineHasItsFramesAndLabels) {
    auto lib = testing_support::contentLibrary();
    auto main = lib->symbol("MainTimeline");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frames, 31);
    std::map<std::string, int> labels(main->labels.begin(), main->labels.end());
    EXPECT_EQ(labels["home"], 3);
    EXPECT_EQ(labels["menu"], 4);
    EXPECT_EQ(labels["howto"], 5);
    EXPECT_EQ(labels["over"], 31);
    // Game labels follow the same offset as the frames. For example, g1 is frame 6 and g22 is
    // frame 27.
    for (int id = 1; id <= 22; ++id) EXPECT_EQ(labels["g" + std::to_string(id)], 5 + id) << id;
    auto intro = lib->symbol("Symbol152_1");
    ASSERT_TRUE(intro);
    EXPECT_GE(intro->frames, 87);
}

TEST(Content, EverySoundHasARecipe) {
    auto lib = testing_support::contentLibrary();
    // Every sound name the shell uses must have a recipe in the library.
    for (const char* s : shell::kSoundNames) EXPECT_TRUE(lib->sounds.count(s)) << s;
}

}  // namespace
