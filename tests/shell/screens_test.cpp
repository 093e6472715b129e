// The screens "home", "menu" and "howto" and the moves between them.
#include <gtest/gtest.h>

#include "tests/shell/shell_helpers.h"

using namespace shell_testing;

namespace {

TEST(Home, OrdinaryEntryHidesTheHomeworkPanelAndResult) {
    GameWorld w;
    w.startToHome();
    EXPECT_FALSE(w.clip("mcHomeworks")->visible);
    EXPECT_EQ(w.clip("mcHomeworks")->currentFrame(), 1);
    EXPECT_FALSE(w.clip("mcCong")->visible);
    EXPECT_EQ(w.main->relaxMode.toNumber(), 0);
    EXPECT_EQ(w.main->timeLimitedHomework.toNumber(), 1);
    EXPECT_FALSE(w.main->isPlaying());
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(Home, AHomeworkRoundEndsHereWithItsResult) {
    struct Case {
        double score;
        int frame;
        const char* sound;
    } cases[] = {{30, 2, "CorrectSound"}, {10, 62, "endSound"}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        w.clearSounds();
        playHomework(w, 4, 25, 12, c.score);
        EXPECT_EQ(w.label(), "home");
        auto* cong = w.clip("mcCong");
        EXPECT_TRUE(cong->visible);
        EXPECT_EQ(cong->currentFrame(), c.frame);
        EXPECT_TRUE(cong->isPlaying());
        EXPECT_EQ(w.sounds().back(), c.sound);
        EXPECT_FALSE(w.main->homeFinished);
        EXPECT_TRUE(w.main->homeWork);
        EXPECT_TRUE(w.clip("mcHomeworks")->visible);  // the list shows the homework at once
    }
}

TEST(Home, TheResultAnimationsRestAsAuthored) {
    GameWorld w;
    w.startToHome();
    playHomework(w, 4, 25, 12, 30);
    // Ninety frames carry the result animation to its resting frame, 61, where it stays visible.
    w.frames(90);
    EXPECT_EQ(w.clip("mcCong")->currentFrame(), 61);
    EXPECT_TRUE(w.clip("mcCong")->visible);
    // Back home again while the homework is still on: the result plays as missed
    // and clears itself away.
    goTo(w, "menu");
    goTo(w, "home");
    // Coming home while the homework is still on restarts the clip at its "no" label. Seventy
    // frames later it has hidden itself and gone back to frame 1.
    EXPECT_EQ(w.clip("mcCong")->currentLabel(), "no");
    w.frames(70);
    EXPECT_FALSE(w.clip("mcCong")->visible);
    EXPECT_EQ(w.clip("mcCong")->currentFrame(), 1);
}

TEST(Home, RandomGameDrawsOneToElevenAndRedrawsAZero) {
    struct Case {
        std::vector<double> draws;
        double id;
        const char* label;
    } cases[] = {{{0.5}, 6, "g6"}, {{0.0, 0.3}, 4, "howto"}, {{0.999}, 11, "howto"}, {{0.01}, 1, "howto"}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        // Leaving homeWork on shows that a random game clears it and also turns practice off.
        w.main->homeWork = true;  // left over from a homework round
        w.draws(c.draws);
        ASSERT_TRUE(w.press("btnRandom"));
        EXPECT_EQ(w.main->gameMode, c.id);
        // Game 6 goes straight to its game frame, while the other drawn games stop at the
        // instructions.
        EXPECT_EQ(w.label(), c.label);
        EXPECT_FALSE(w.main->homeWork);
        EXPECT_EQ(w.main->getRelax(), 0);
    }
}

TEST(Home, NewsOpensOnceAndTheBadgeStaysAway) {
    GameWorld w;
    w.startToHome();
    EXPECT_TRUE(w.clip("mcNew")->visible);
    // Opening the news stores news 1 in a single flush, so the badge stays hidden after leaving
    // home and coming back.
    int before = flushes(w);
    ASSERT_TRUE(w.press("btnNews"));
    EXPECT_EQ(w.clip("news")->currentFrame(), 2);
    EXPECT_FALSE(w.clip("mcNew")->visible);
    EXPECT_EQ(w.storeFile("zumbrix")["news"], 1);
    EXPECT_EQ(flushes(w), before + 1);
    ASSERT_TRUE(w.press("news.btnClose"));
    EXPECT_EQ(w.clip("news")->currentFrame(), 1);
    ASSERT_TRUE(w.press("btnChoose"));
    ASSERT_TRUE(w.press("btnHome"));
    EXPECT_FALSE(w.clip("mcNew")->visible);
    EXPECT_EQ(w.clip("mcNew")->currentFrame(), 1);
}

TEST(Home, TheHomeworkPanelOpensAndClosesItself) {
    GameWorld w;
    w.startToHome();
    // Setting homeWork beforehand shows that closing the panel clears it.
    w.main->homeWork = true;
    ASSERT_TRUE(w.press("btnHomework"));
    EXPECT_TRUE(w.clip("mcHomeworks")->visible);
    EXPECT_FALSE(w.press("btnChoose"));  // the panel lies over the screen
    ASSERT_TRUE(w.press("mcHomeworks.mcInfo.btnClose"));  // its welcome note first
    ASSERT_TRUE(w.press("mcHomeworks.btnExit"));
    EXPECT_FALSE(w.clip("mcHomeworks")->visible);
    EXPECT_FALSE(w.main->homeWork);
}

TEST(Home, LinkButtonsOpenTheirSettingsAndAreHiddenWithoutAUsableOne) {
    // Each case sets both links the same way. Empty values, a script address and a local-file
    // address all hide the buttons; only the two https pages show them.
    const struct {
        const char* social;
        const char* other;
        bool shown;
    } cases[] = {
        {"", "", false},
        {"javascript:alert(1)", "file:///etc/passwd", false},
        {"https://example.org/social", "https://example.org/store", true},
    };
    for (const auto& c : cases) {
        GameWorld w;
        w.rt->setSetting("socialPage", c.social);
        w.rt->setSetting("otherProductPage", c.other);
        w.startToHome();
        w.clearSounds();
        EXPECT_EQ(w.at("btnFollow")->visible, c.shown) << c.social;
        EXPECT_EQ(w.at("btnOtherApp")->visible, c.shown) << c.other;
        // press returns false on a hidden button. A shown one opens its address without any sound.
        EXPECT_EQ(w.press("btnFollow"), c.shown);
        EXPECT_EQ(w.press("btnOtherApp"), c.shown);
        EXPECT_TRUE(w.sounds().empty()) << c.social;
        // The addresses open in the order pressed, the social page first.
        if (c.shown)
            EXPECT_EQ(w.rt->openedUrls(), (std::vector<std::string>{c.social, c.other}));
        else
            EXPECT_TRUE(w.rt->openedUrls().empty());
    }
}

// Whichever link buttons are left, the bottom row stands centred on the
// stage with even gaps, and no button overlaps another.
TEST(Home, TheBottomRowIsCentredWhateverLinksAreSet) {
    // The count is btnMore, which is always there, plus each link that is set.
    const struct {
        const char* social;
        const char* other;
        int shown;
    } cases[] = {
        {"", "", 1},
        {"https://example.org/social", "", 2},
        {"", "https://example.org/store", 2},
        {"https://example.org/social", "https://example.org/store", 3},
    };
    for (const auto& c : cases) {
        GameWorld w;
        w.rt->setSetting("socialPage", c.social);
        w.rt->setSetting("otherProductPage", c.other);
        w.startToHome();
        std::vector<zx::DisplayObject*> row;
        for (const char* name : {"btnMore", "btnFollow", "btnOtherApp"})
            if (auto* b = w.at(name); b && b->visible) row.push_back(b);
        ASSERT_EQ(static_cast<int>(row.size()), c.shown) << c.social << c.other;
        // Centring means the left margin equals the right one on a 480-wide stage: left = 480 −
        // right.
        double left = row.front()->x, right = row.back()->x + row.back()->width();
        EXPECT_NEAR(left, 480 - right, 0.5) << c.social << c.other;
        // Each neighbour starts 16 after the right edge of the one before it.
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_NEAR(row[i]->x - (row[i - 1]->x + row[i - 1]->width()), 16, 0.5);
    }
}

TEST(Home, MoreGamesOpensOnTopAndClosesThroughTheShell) {
    GameWorld w;
    w.startToHome();
    // More games opens OurGames as the shell's topmost child, and it blocks presses on btnChoose
    // beneath it.
    ASSERT_TRUE(w.press("btnMore"));
    ASSERT_TRUE(w.main->OurGames);
    EXPECT_EQ(w.main->getChildAt(w.main->numChildren() - 1), w.main->OurGames.get());
    EXPECT_FALSE(w.press("btnChoose"));
    // Time is advanced both before the close press and after it. Only then is OurGames gone from
    // the shell and from the display list.
    w.advance(500);
    ASSERT_TRUE(w.press("OurGames.btnClose"));
    w.advance(250);
    EXPECT_EQ(w.main->OurGames, nullptr);
    EXPECT_EQ(w.at("OurGames"), nullptr);
    EXPECT_TRUE(w.press("btnChoose"));
}

TEST(Menu, EntryResetsTheScoreAndShowsTheTotal) {
    GameWorld w;
    w.startToHome();
    // A stored total of 1234 and a leftover score of 55 show what entering the menu reads and what
    // it resets.
    w.zumbrix()->set("total", zx::Value(1234));
    w.main->score = 55;
    ASSERT_TRUE(w.press("btnChoose"));
    EXPECT_EQ(w.label(), "menu");
    EXPECT_EQ(w.main->score, 0);
    EXPECT_EQ(w.main->overall, 1234);
    EXPECT_EQ(w.text("tf_overall"), "1234");
    EXPECT_FALSE(w.clip("mcScreens")->visible);
    // The overall button's num is 100, the same id gameMode takes while that board is open.
    EXPECT_EQ(w.clip("btnRes100")->get("num").toNumber(), 100);
    ASSERT_TRUE(w.press("btnHome"));
    EXPECT_EQ(w.label(), "home");
}

TEST(Menu, ThePicturesButtonRetiresTheHintForGood) {
    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    EXPECT_TRUE(w.clip("mcHelp")->visible);
    ASSERT_TRUE(w.press("btnPic"));
    EXPECT_TRUE(w.clip("mcScreens")->visible);
    EXPECT_FALSE(w.clip("mcHelp")->visible);
    // helped3 is stored as 1, so the hint stays hidden after leaving the menu and coming back.
    EXPECT_EQ(w.storeFile("zumbrix")["helped3"], 1);
    goTo(w, "home");
    goTo(w, "menu");
    EXPECT_FALSE(w.clip("mcHelp")->visible);
}

TEST(Menu, ThePrivacyButtonTogglesTheNote) {
    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    EXPECT_EQ(w.clip("mcPrivacy")->currentFrame(), 1);
    w.frames(3);
    EXPECT_EQ(w.clip("mcPrivacy")->currentFrame(), 1);  // it rests until asked
    ASSERT_TRUE(w.press("btnPrivacy"));
    EXPECT_EQ(w.clip("mcPrivacy")->currentFrame(), 2);
    ASSERT_TRUE(w.press("btnPrivacy"));
    EXPECT_EQ(w.clip("mcPrivacy")->currentFrame(), 1);
}

TEST(Howto, PairsIsIdFifteenUntilTheInstructions) {
    GameWorld w;
    w.startToHome();
    openHowto(w, 15);
    // Choosing game 15 enters the instructions as 21. The help frame, the board button's num and
    // the game frame all use 21, and no variant is offered.
    EXPECT_EQ(w.main->gameMode, 21);
    EXPECT_EQ(w.clip("mcHelp")->currentFrame(), 21);
    EXPECT_FALSE(w.clip("ask")->visible);
    EXPECT_EQ(w.clip("btnRes")->get("num").toNumber(), 21);
    ASSERT_TRUE(w.press("btnStart"));
    EXPECT_EQ(w.label(), "g21");
}

TEST(Howto, TheOfferSwitchesToTheVariant) {
    struct Case {
        double id, variant;
        int yesFrame;
    } cases[] = {{1, 15, 1}, {2, 16, 1}, {3, 17, 1}, {10, 18, 1}, {6, 19, 1}, {5, 20, 2}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        openHowto(w, c.id);
        ASSERT_TRUE(w.clip("ask")->visible) << c.id;
        EXPECT_EQ(w.clip("ask.btn2")->currentFrame(), c.yesFrame);
        w.frames(2);
        EXPECT_EQ(w.clip("ask.btn2")->currentFrame(), c.yesFrame);  // no flicker between its looks
        ASSERT_TRUE(w.press("ask.btn2"));
        EXPECT_FALSE(w.clip("ask")->visible);
        // Accepting switches every later step to the variant id: gameMode, the board button, the
        // help frame and the game frame.
        EXPECT_EQ(w.main->gameMode, c.variant);
        EXPECT_EQ(w.clip("btnRes")->get("num").toNumber(), c.variant);
        EXPECT_EQ(w.clip("mcHelp")->currentFrame(), c.variant);  // the variant's own instructions
        ASSERT_TRUE(w.press("btnStart"));
        EXPECT_EQ(w.label(), "g" + zx::numberToString(c.variant));
    }
}

TEST(Howto, DecliningTheOfferKeepsTheGameAndItsBackButtonLeaves) {
    GameWorld w;
    w.startToHome();
    openHowto(w, 3);
    // The offer must be answered first. btn1 keeps game 3, ask.btnExit returns to the menu, and
    // game 4 shows no offer at all.
    EXPECT_FALSE(w.press("btnStart"));  // the offer covers the screen
    ASSERT_TRUE(w.press("ask.btn1"));
    EXPECT_EQ(w.main->gameMode, 3);
    openHowto(w, 2);
    ASSERT_TRUE(w.press("ask.btnExit"));
    EXPECT_EQ(w.label(), "menu");
    openHowto(w, 4);
    EXPECT_FALSE(w.clip("ask")->visible);
    ASSERT_TRUE(w.press("btnExit"));
    EXPECT_EQ(w.label(), "menu");
}

TEST(Howto, PracticeIsOfferedExceptForFlood) {
    GameWorld w;
    w.startToHome();
    // Game 12 hides the practice button, while 13 still shows it.
    openHowto(w, 12);
    EXPECT_FALSE(w.clip("btnPractice")->visible);
    openHowto(w, 13);
    EXPECT_TRUE(w.clip("btnPractice")->visible);
}

TEST(Howto, StartAndPracticeClickAndGoToTheGameFrame) {
    struct Case {
        double id;
        bool practice;
        const char* label;
        double relax;
    } cases[] = {{8, false, "g7", 0}, {9, true, "g7", 1}, {13, true, "g13", 1}, {22, false, "g22", 0}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        openHowto(w, c.id);
        w.clearSounds();
        ASSERT_TRUE(w.press(c.practice ? "btnPractice" : "btnStart"));
        EXPECT_EQ(w.label(), c.label);
        EXPECT_EQ(w.main->gameMode, c.id);
        EXPECT_EQ(w.main->getRelax(), c.relax);
        EXPECT_EQ(w.sounds(), std::vector<std::string>{"clickSound"});
    }
}

TEST(Howto, PracticeLastsUntilHowtoOrHome) {
    GameWorld w;
    w.startToHome();
    openHowto(w, 4);
    ASSERT_TRUE(w.press("btnPractice"));
    // Practice survives a trip to the menu, and opening the instructions again turns it off.
    goTo(w, "menu");
    EXPECT_EQ(w.main->getRelax(), 1);
    openHowto(w, 4);
    EXPECT_EQ(w.main->getRelax(), 0);
}

}  // namespace
