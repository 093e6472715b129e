// The add screen: keypad and keyboard, the game buttons with their best
// scores, the time tabs, the targets it refuses and the PIN it needs.
#include "tests/homework/homework_world.h"

namespace {

using namespace homework_testing;

// Skips the welcome note, opens the panel and goes straight to the add screen. It throws so that
// no test goes on from the list.
struct AddScreen : HomeworkWorld {
    AddScreen() {
        welcomeSeen();
        open();
        if (!press("btnAdd")) throw std::runtime_error("no add screen");
    }
};

TEST(HomeworkAdd, TheScreenStartsWithTheFirstGameTimedAndAnEmptyTarget) {
    AddScreen a;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        // Keypad button n shows the digit n - 1, so btn1 types 0 and btn10 types 9.
        EXPECT_EQ(a.text("btn" + std::to_string(n) + ".key"), std::to_string(n - 1));
        EXPECT_EQ(a.clip("g" + std::to_string(n))->currentFrame(), n == 1 ? 2 : 1);
    }
    EXPECT_EQ(a.clip("t1")->currentFrame(), 1);
    EXPECT_EQ(a.clip("t2")->currentFrame(), 2);
    EXPECT_EQ(a.text("tf_score"), "");
    EXPECT_EQ(a.text("tf_best"), "0");
    EXPECT_FALSE(a.dialog()->visible);
    // The two time tabs light up in turn: pressing t2 sends t1 to frame 2 and t2 to frame 1.
    ASSERT_TRUE(a.press("t2"));
    EXPECT_EQ(a.clip("t1")->currentFrame(), 2);
    EXPECT_EQ(a.clip("t2")->currentFrame(), 1);
    ASSERT_TRUE(a.press("g7"));
    EXPECT_EQ(a.clip("g1")->currentFrame(), 1);
    EXPECT_EQ(a.clip("g7")->currentFrame(), 2);
    // Back to the list, and in again: nothing is kept.
    ASSERT_TRUE(a.press("btnExit"));
    // An empty path names the panel itself, and its frame 1 is the list.
    EXPECT_EQ(a.clip("")->currentFrame(), 1);
    EXPECT_TRUE(a.clip("")->visible);
    ASSERT_TRUE(a.press("btnAdd"));
    EXPECT_EQ(a.clip("g1")->currentFrame(), 2);
    EXPECT_EQ(a.clip("t1")->currentFrame(), 1);
    a.noErrors();
}

TEST(HomeworkAdd, TheKeypadTypesFourCharactersAndTheKeyboardSix) {
    AddScreen a;
    // btn2 to btn6 type 1 to 5, but the keypad stops after four characters.
    for (int key : {2, 3, 4, 5, 6}) ASSERT_TRUE(a.press("btn" + std::to_string(key)));
    EXPECT_EQ(a.text("tf_score"), "1234");
    ASSERT_TRUE(a.press("btnBack"));
    EXPECT_EQ(a.text("tf_score"), "123");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(a.press("btnBack"));
    EXPECT_EQ(a.text("tf_score"), "");
    ASSERT_TRUE(a.press("tf_score"));
    // The keyboard drops letters, spaces and backslashes, keeps digits, '-' and '^', and stops at
    // six characters: "9a8 7-6^5\43" gives "987-6^".
    a.type("9a8 7-6^5\\43");
    EXPECT_EQ(a.text("tf_score"), "987-6^");
}

TEST(HomeworkAdd, EachGameShowsTheBestScoreOfItsGame) {
    AddScreen a;
    for (int id : {1, 3, 5, 6, 8, 9, 10, 11}) a.w.zumbrix()->set("g" + std::to_string(id), zx::Value(id * 100));
    a.w.zumbrix()->set("g4", zx::Value());  // never written
    // The game buttons do not match the stored ids one to one: g5 shows g6's 600, g6 shows g11's
    // 1100 and g7 shows g5's 500. A null best shows 0, and going back to g1 shows its value again.
    const std::pair<int, const char*> cases[] = {{1, "100"}, {3, "300"}, {4, "0"},  {5, "600"},  {6, "1100"},
                                                 {7, "500"}, {8, "800"}, {9, "900"}, {10, "1000"}, {1, "100"}};
    for (auto [game, best] : cases) {
        SCOPED_TRACE(game);
        ASSERT_TRUE(a.press("g" + std::to_string(game)));
        EXPECT_EQ(a.text("tf_best"), best);
    }
}

TEST(HomeworkAdd, ATargetThatIsNoNumberAboveZeroIsRefused) {
    const struct {
        const char* what;
        const char* keys;    // on the keypad
        const char* typed;   // then on the keyboard
    } cases[] = {{"zero", "0", ""}, {"nothing", "", ""}, {"negative", "", "-5"}, {"a sign behind", "5", "-"},
                 {"a caret", "", "^"}, {"zeros", "000", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AddScreen a;
        json before = a.stored();
        // The keypad key for a digit d is btn(d + 1).
        for (const char* k = c.keys; *k; ++k) ASSERT_TRUE(a.press("btn" + std::to_string(*k - '0' + 1)));
        ASSERT_TRUE(a.press("tf_score"));
        a.type(c.typed);
        ASSERT_TRUE(a.press("btnSubmit"));
        EXPECT_TRUE(a.dialog()->visible);
        EXPECT_EQ(a.dialog()->currentFrame(), 2);
        ASSERT_TRUE(a.press("mcInfo.btnClose"));
        EXPECT_FALSE(a.dialog()->visible);
        EXPECT_EQ(a.dialog()->currentFrame(), 1);
        // A refused target shows frame 2 of the dialog, and closing it brings back frame 1 with
        // nothing written to the store.
        EXPECT_EQ(a.stored(), before);
    }
}

TEST(HomeworkAdd, APinOfThreeCharactersAddsNothing) {
    AddScreen a;
    json before = a.stored();
    // btn3 and btn1 type the target "20".
    for (int key : {3, 1}) ASSERT_TRUE(a.press("btn" + std::to_string(key)));
    ASSERT_TRUE(a.press("btnSubmit"));
    EXPECT_EQ(a.dialog()->currentFrame(), 1);
    EXPECT_EQ(a.w.rt->stage().focus, a.w.field("mcHomeworks.mcInfo.tf_pass"));
    a.type("12a3");
    // The PIN field drops letters and shows a dot for each character it keeps.
    EXPECT_EQ(a.text("mcInfo.tf_pass"), "123");
    EXPECT_EQ(a.w.field("mcHomeworks.mcInfo.tf_pass")->shownText(), "\u25CF\u25CF\u25CF");
    ASSERT_TRUE(a.press("mcInfo.btnFinnish"));
    EXPECT_EQ(a.clip("mcInfo.info")->currentFrame(), 2);
    EXPECT_EQ(a.stored(), before);
    // With a three-character PIN the hint plays, the store is unchanged and the panel stays on the
    // add screen.
    EXPECT_EQ(a.clip("")->currentFrame(), 2);
    // The hint stays up; a fourth character then adds the homework.
    a.w.frames(20);
    // The hint's last frame is 12, and it stays there. A fourth typed character is then added
    // after the first three, and Finish stores the target as the text "20".
    EXPECT_EQ(a.clip("mcInfo.info")->currentFrame(), 12);
    a.type("4");
    ASSERT_TRUE(a.press("mcInfo.btnFinnish"));
    EXPECT_EQ(a.clip("")->currentFrame(), 1);
    EXPECT_EQ(a.stored()["homeworks"].back()[1], "20");
    a.noErrors();
}

TEST(HomeworkAdd, ClosingThePinDialogForgetsWhatWasTyped) {
    AddScreen a;
    ASSERT_TRUE(a.press("btn6"));
    ASSERT_TRUE(a.press("btnSubmit"));
    a.type("98");
    ASSERT_TRUE(a.press("mcInfo.btnExit"));
    EXPECT_FALSE(a.dialog()->visible);
    ASSERT_TRUE(a.press("btnSubmit"));
    // Leaving the dialog clears the PIN field, so reopening it starts empty.
    EXPECT_EQ(a.text("mcInfo.tf_pass"), "");
}

}  // namespace
