// The homework list: pages of six, newest first; GO hands the homework to
// the shell; removal behind a PIN in the dialog; the welcome note; and the
// pages, presses and records that the list must survive.
#include "tests/homework/homework_world.h"

namespace {

using namespace homework_testing;

// Builds ids "#from" up to "#to" in ascending order, the order the sample list shows. A from above
// to gives an empty vector; idRange(61, 64) gives the four ids on the last sample page.
std::vector<std::string> idRange(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back("#" + std::to_string(i));
    return v;
}

// The ids in display order for records(n): newest (n) first.
std::vector<std::string> newestFirst(int from, int to) {
    // Counts down, so a from below to yields an empty vector; newestFirst(12, 7) gives #12, #11,
    // #10, #9, #8, #7.
    std::vector<std::string> v;
    for (int i = from; i >= to; --i) v.push_back("#" + std::to_string(i));
    return v;
}

// With nothing stored, the list opens under the welcome note but is already filled with the first
// six samples, their names, targets and date.
TEST(HomeworkList, TheFirstPageShowsTheFirstSixSamples) {
    HomeworkWorld h;
    h.open();
    EXPECT_TRUE(h.clip("")->visible);
    EXPECT_TRUE(h.dialog()->visible);
    EXPECT_EQ(h.dialog()->currentLabel(), "welcome");
    EXPECT_EQ(h.ids(), idRange(1, 6));
    const char* names[] = {"True & False", "Find Result", "Find Formula", "Two Numbers", "Left or Right", "Math Connect"};
    const char* targets[] = {"35", "50", "30", "250", "50", "30"};
    // Rows sit in two columns 175 apart and rows 170 apart: row s is at x = (s % 2) * 175, y = (s
    // / 2) * 170, so row 3 lands at (175, 170) and row 4 at (0, 340).
    const double xs[] = {0, 175, 0, 175, 0, 175};
    const double ys[] = {0, 0, 170, 170, 340, 340};
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(h.row(s, "tf_game"), names[s]);
        EXPECT_EQ(h.row(s, "tf_points"), targets[s]);
        EXPECT_EQ(h.row(s, "tf_date"), "2018-10-01");
        auto* row = h.clip("holder.row" + std::to_string(s));
        EXPECT_EQ(row->x, xs[s]);
        EXPECT_EQ(row->y, ys[s]);
        EXPECT_TRUE(h.clip("holder.row" + std::to_string(s) + ".mcClock")->visible);
        // Frame 1 of bc is the not-done mark; the finished tests expect frame 2 for a done
        // homework.
        EXPECT_EQ(h.clip("holder.row" + std::to_string(s) + ".bc")->currentFrame(), 1);
    }
    EXPECT_FALSE(h.clip("btnPrev")->visible);
    EXPECT_TRUE(h.clip("btnNext")->visible);
    h.noErrors();
}

// currentPage counts records, not pages: each Next adds 6, so ten presses from 0 reach 60, where
// the 64 samples leave #61 to #64.
TEST(HomeworkList, PagingThroughTheSamples) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(h.press("btnNext")) << i;
    EXPECT_EQ(h.panel()->currentPage, 60);
    EXPECT_EQ(h.stored()["currentPage"], 60);
    EXPECT_EQ(h.ids(), idRange(61, 64));
    EXPECT_FALSE(h.clip("btnNext")->visible);
    // On the last page Next is hidden, and a press on it is refused without turning or flushing.
    EXPECT_FALSE(h.press("btnNext"));
    // A short page keeps the grid: its fourth row stays at y 170.
    EXPECT_EQ(h.clip("holder.row3")->y, 170);
    ASSERT_TRUE(h.press("btnPrev"));
    EXPECT_EQ(h.ids(), idRange(55, 60));
    // Prev subtracts 6 (60 to 54), shows #55 to #60 and writes 54 back to the store at once.
    EXPECT_EQ(h.stored()["currentPage"], 54);
    EXPECT_TRUE(h.clip("btnNext")->visible);
    // Count: one seeding flush, ten Next presses and one Prev press make 12; the refused press
    // adds none.
    EXPECT_EQ(h.flushes(), 12);  // the seeding, then every page turned
    h.noErrors();
}

TEST(HomeworkList, TwelveRecordsMakeTwoPages) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.storeList(records(12), 12);
    h.open();
    EXPECT_EQ(h.ids(), newestFirst(12, 7));
    ASSERT_TRUE(h.press("btnNext"));
    EXPECT_EQ(h.ids(), newestFirst(6, 1));
    EXPECT_FALSE(h.clip("btnNext")->visible);
    EXPECT_TRUE(h.clip("btnPrev")->visible);
    ASSERT_TRUE(h.press("btnPrev"));
    EXPECT_FALSE(h.clip("btnPrev")->visible);
    EXPECT_TRUE(h.clip("btnNext")->visible);
}

// Each case stores a currentPage and a record count and checks where the list opens. Values that
// are not numbers, are negative or fall between page starts go back to a page start. 1e9 with 20
// records is clamped to 18, the page holding records 19 and 20. 12 with 8 records goes to 6.
TEST(HomeworkList, AStalePageIsBroughtBackToAPageWithRecords) {
    const struct {
        const char* what;
        json page;
        int records;
        double expected;
        bool rewritten;
    } cases[] = {
        {"not a number", "soon", 20, 0, true}, {"negative", -6, 20, 0, true},  {"between pages", 5, 20, 0, true},
        {"far beyond", 1e9, 20, 18, true},     {"past the last", 12, 8, 6, true}, {"the last page", 18, 20, 18, false},
        {"no records", 6, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeworkWorld h;
        h.welcomeSeen();
        h.storeHomework({{"homeworks", records(c.records)}, {"lastID", c.records}, {"currentPage", c.page}});
        h.open();
        EXPECT_EQ(h.panel()->currentPage, c.expected);
        // Only a corrected value is written back, with one flush; a valid one stays in the store
        // as it was, unflushed.
        EXPECT_EQ(h.stored()["currentPage"], c.rewritten ? json(c.expected) : c.page);
        EXPECT_EQ(h.flushes(), c.rewritten ? 1 : 0);
        // Prev shows exactly when the page is past the first; with no records the list opens
        // empty.
        EXPECT_EQ(h.clip("btnPrev")->visible, c.expected > 0);
        EXPECT_EQ(h.ids().empty(), c.records == 0);
        // Stepping back and forth returns to the corrected page, so Next works after the
        // correction itself, not only after a press.
        if (c.expected > 0) {
            ASSERT_TRUE(h.press("btnPrev"));
            EXPECT_TRUE(h.clip("btnNext")->visible);
            ASSERT_TRUE(h.press("btnNext"));  // always wired
            EXPECT_EQ(h.panel()->currentPage, c.expected);
        }
    }
}

TEST(HomeworkList, FinishedHomeworkIsDoneAndCannotStartAgain) {
    HomeworkWorld h;
    // Writes the store directly with #3 and #17 finished and the welcome already closed, so no
    // note covers the list.
    h.w.writeStore("homework11", {{"finished", {3, 17}}, {"welcome", 1}});
    h.open();
    // Row 2 holds #3, the finished one, so its mark is on frame 2 while row 0 (#1) keeps frame 1.
    EXPECT_EQ(h.clip("holder.row2.bc")->currentFrame(), 2);
    EXPECT_EQ(h.clip("holder.row0.bc")->currentFrame(), 1);
    ASSERT_TRUE(h.press("holder.row2.btnGo"));
    // Go on a finished homework is pressable but starts nothing: the shell stays on home with no
    // homework set.
    EXPECT_EQ(h.w.label(), "home");
    EXPECT_FALSE(h.w.main->homeWork);
    h.remove(2, kSamplePin);
    EXPECT_EQ(h.stored()["homeworks"].size(), 63u);
}

TEST(HomeworkList, GoHandsTheHomeworkToTheShell) {
    struct Case {
        const char* what;
        json record;
        double game, target, id;
        int mode;
        const char* label;
    };
    // Each record is the only row. The expected mode follows the number-to-mode table checked in
    // records_test (5 gives 6, 6 gives 11). The target is read as a number, so "012" becomes 12,
    // and the case names pair mode 2 with untimed and 1 with timed.
    const Case cases[] = {
        {"a sample", record(1, 35, 1), 1, 35, 1, 1, "g1"},
        {"untimed, typed with a zero in front", record(9, "012", 5, "1111", 2), 9, 12, 5, 2, "g7"},
        {"timed, homework 6 is MATH CONNECT", record(6, "40", 7, "1111", 1), 11, 40, 7, 1, "g11"},
        {"homework 5 is LEFT OR RIGHT", record(5, 90, 8), 6, 90, 8, 1, "g6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeworkWorld h;
        h.welcomeSeen();
        h.storeList(json::array({c.record}), 10);
        h.open();
        ASSERT_TRUE(h.press("holder.row0.btnGo"));
        EXPECT_EQ(h.w.label(), c.label);
        EXPECT_TRUE(h.w.main->homeWork);
        EXPECT_EQ(h.w.main->gameMode, c.game);
        EXPECT_EQ(h.w.main->targetScore, c.target);
        EXPECT_EQ(h.w.main->targetID, c.id);
        EXPECT_EQ(h.w.main->timeLimitedHomework.toNumber(), c.mode);
        h.noErrors();
    }
}

TEST(HomeworkList, AHomeworkDoneIsMarkedInTheListAndOnHome) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    ASSERT_TRUE(h.press("holder.row3.btnGo"));  // #4: TWO NUMBERS to 250, not built yet
    EXPECT_EQ(h.w.label(), "g4");
    // The round reaches its target as a game ends it.
    asEvent(h.w, [&] {
        // Sample #4 has target 250, so a score of 260 with homeFinished set counts as reaching it.
        h.w.main->score = 260;
        h.w.main->homeFinished = true;
        h.w.main->gotoAndStop("over");
    });
    // Reaching "over" with the homework finished sends the shell home with the list shown and the
    // congratulation clip up, and only row 3 is marked done.
    EXPECT_EQ(h.w.label(), "home");
    EXPECT_TRUE(h.clip("")->visible);
    EXPECT_TRUE(h.w.clip("mcCong")->visible);
    EXPECT_EQ(h.clip("holder.row3.bc")->currentFrame(), 2);
    EXPECT_EQ(h.clip("holder.row2.bc")->currentFrame(), 1);
    // Exit clears the homework flag, so a later round is no homework.
    ASSERT_TRUE(h.press("btnExit"));
    EXPECT_FALSE(h.w.main->homeWork);
    h.noErrors();
}

// Leaving g4, by its exit button or by jumping to menu, must leave the shell able to come home to
// an intact first page.
TEST(HomeworkList, AGameNotBuiltYetIsLeftWithoutHarm) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    ASSERT_TRUE(h.press("holder.row3.btnGo"));
    EXPECT_EQ(h.w.label(), "g4");
    // The stand-in of a game still to come leaves for "menu"; a built game
    // is left the same way here.
    if (!h.w.press("mcGame.btnExit")) goTo(h.w, "menu");
    EXPECT_EQ(h.w.label(), "menu");
    goTo(h.w, "home");
    EXPECT_TRUE(h.clip("")->visible);
    EXPECT_EQ(h.ids(), idRange(1, 6));
    h.noErrors();
}

// Game numbers 0 and 11 have no game, and targets "0", "-5", "abc", "5-" and "" are no positive
// whole number; each record is still listed as a row.
TEST(HomeworkList, RecordsTheCodeCannotPlayKeepGoInert) {
    const json cases[] = {
        record(0, 30, 1),     record(11, 30, 1),     record(2, "0", 1),  record(2, "-5", 1),
        record(2, "abc", 1),  record(2, "5-", 1),    record(2, "", 1),
    };
    for (const auto& r : cases) {
        SCOPED_TRACE(r.dump());
        HomeworkWorld h;
        h.welcomeSeen();
        h.storeList(json::array({r}), 1);
        h.open();
        ASSERT_EQ(h.ids().size(), 1u);
        ASSERT_TRUE(h.press("holder.row0.btnGo"));  // pressable, but nothing starts
        EXPECT_EQ(h.w.label(), "home");
        EXPECT_FALSE(h.w.main->homeWork);
        h.noErrors();
    }
}

// The removal dialog opens on frame 3 with the wrong-PIN note hidden and focus already in the PIN
// field.
TEST(HomeworkList, RemovingAskForThePinAndTellsAWrongOne) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    ASSERT_TRUE(h.press("holder.row1.btnRemove"));  // #2
    EXPECT_TRUE(h.dialog()->visible);
    EXPECT_EQ(h.dialog()->currentFrame(), 3);
    EXPECT_FALSE(h.clip("mcInfo.info3")->visible);
    EXPECT_EQ(h.w.rt->stage().focus, h.w.field("mcHomeworks.mcInfo.tf_pass"));
    // Only digits are taken, so "12a" leaves "12".
    h.type("12a");
    EXPECT_EQ(h.text("mcInfo.tf_pass"), "12");
    ASSERT_TRUE(h.press("mcInfo.btnRemove"));  // too short: the hint plays
    // Fewer than four digits only plays the hint in info2; no PIN is checked.
    EXPECT_EQ(h.clip("mcInfo.info2")->currentFrame(), 2);
    h.typePin("00");
    ASSERT_TRUE(h.press("mcInfo.btnRemove"));  // wrong
    // "12" plus "00" makes "1200", which is refused: the wrong-PIN note replaces the hint, the
    // digits stay and the dialog keeps its removal frame.
    EXPECT_TRUE(h.clip("mcInfo.info3")->visible);
    EXPECT_FALSE(h.clip("mcInfo.info2")->visible);
    EXPECT_EQ(h.text("mcInfo.tf_pass"), "1200");
    EXPECT_EQ(h.dialog()->currentFrame(), 3);
    EXPECT_EQ(h.flushes(), 2);  // the seeding, and the wrong PIN counted
    EXPECT_EQ(h.stored()["wrongPins"], 1);
    // Key code 8 is Backspace; four presses clear the four digits before the right PIN is typed.
    h.w.rt->keyDown(8);
    h.w.rt->keyDown(8);
    h.w.rt->keyDown(8);
    h.w.rt->keyDown(8);
    h.type(kSamplePin);
    ASSERT_TRUE(h.press("mcInfo.btnRemove"));
    // The right PIN removes #2 at once and plays the removed note; the page refills, so #7 moves
    // up into the last row.
    EXPECT_EQ(h.dialog()->currentLabel(), "removed");
    EXPECT_TRUE(h.dialog()->isPlaying());
    EXPECT_EQ(h.ids(), (std::vector<std::string>{"#1", "#3", "#4", "#5", "#6", "#7"}));
    EXPECT_EQ(h.stored()["homeworks"].size(), 63u);
    // Twenty frames let the note play out, after which the dialog hides, rewinds to frame 1 and
    // stops.
    h.w.frames(20);
    EXPECT_FALSE(h.dialog()->visible);
    EXPECT_EQ(h.dialog()->currentFrame(), 1);
    EXPECT_FALSE(h.dialog()->isPlaying());
    h.noErrors();
}

TEST(HomeworkList, TheMasterPinRemovesAnyHomework) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    // The added homework comes first in the list, so row 0 is it. Removing it and then sample #1
    // leaves #2 first and 64 + 1 - 2 = 63 records.
    h.add(2, "99", true, "1357");
    h.remove(0, kMasterPin);  // the one just added
    // The frames let the removed note end, since the dialog takes every press while it shows.
    h.w.frames(20);
    h.remove(0, kMasterPin);  // a sample
    h.w.frames(20);
    EXPECT_EQ(h.ids().front(), "#2");
    EXPECT_EQ(h.stored()["homeworks"].size(), 63u);
}

TEST(HomeworkList, ClosingTheRemovalAbandonsIt) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    ASSERT_TRUE(h.press("holder.row0.btnRemove"));
    h.typePin("24");
    ASSERT_TRUE(h.press("mcInfo.btnExit"));
    EXPECT_FALSE(h.dialog()->visible);
    EXPECT_EQ(h.dialog()->currentFrame(), 1);
    EXPECT_EQ(h.text("mcInfo.tf_pass"), "");
    // The full sample PIN is needed here; the "24" typed before the exit is gone.
    h.remove(1, kSamplePin);  // another row: its own PIN check
    EXPECT_EQ(h.stored()["homeworks"].back()[4], 1);
    EXPECT_EQ(h.stored()["homeworks"].size(), 63u);
}

TEST(HomeworkList, TheDialogTakesEveryPressWhileItShows) {
    HomeworkWorld h;
    h.open();  // the welcome note stands over the list
    // While the welcome note shows, presses on a row's buttons and on Add are refused.
    EXPECT_FALSE(h.press("holder.row0.btnRemove"));
    EXPECT_FALSE(h.press("holder.row0.btnGo"));
    EXPECT_FALSE(h.press("btnAdd"));
    h.closeWelcome();
    h.remove(0, kSamplePin);
    ASSERT_EQ(h.dialog()->currentLabel(), "removed");
    EXPECT_FALSE(h.press("holder.row0.btnRemove"));
    // Even a row's remove handler, reached while the note plays, removes nothing.
    zx::Event e(zx::MouseEvent::MOUSE_DOWN, true);
    e.target = e.currentTarget = h.clip("holder.row0.btnRemove");
    asEvent(h.w, [&] { h.panel()->removeHomework(e); });
    EXPECT_EQ(h.dialog()->currentLabel(), "removed");
    // Still 63: only the removal made through the dialog counted.
    EXPECT_EQ(h.stored()["homeworks"].size(), 63u);
    h.w.frames(20);
    EXPECT_FALSE(h.dialog()->visible);
    h.noErrors();
}

// A removal is started and abandoned, then the dialog is set to the welcome note; a handler call
// from its close button must not remove the row asked for earlier.
TEST(HomeworkList, TheDialogRemovesOnlyFromItsRemovalFrame) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    ASSERT_TRUE(h.press("holder.row0.btnRemove"));  // a removal under way
    ASSERT_TRUE(h.press("mcInfo.btnExit"));
    // The dialog now stands on another note: a press from it is no removal,
    // whatever removal was asked for before.
    asEvent(h.w, [&] {
        h.dialog()->visible = true;
        h.dialog()->gotoAndStop("welcome");
    });
    zx::Event e(zx::MouseEvent::MOUSE_DOWN, true);
    e.target = e.currentTarget = h.clip("mcInfo.btnClose");
    asEvent(h.w, [&] { h.panel()->removeHomework(e); });
    EXPECT_EQ(h.dialog()->currentLabel(), "welcome");
    // Nothing removed: 64 records and only the seeding flush.
    EXPECT_EQ(h.stored()["homeworks"].size(), 64u);
    EXPECT_EQ(h.flushes(), 1);
    h.noErrors();
}

TEST(HomeworkList, RemovingTheLastRecordOfAPageStepsBack) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.storeList(records(7), 7);
    h.open();
    ASSERT_TRUE(h.press("btnNext"));
    EXPECT_EQ(h.ids(), std::vector<std::string>{"#1"});
    // Removing the only record on page 6 leaves six records, so the list steps back to page 0,
    // stores it, shows #7 to #2 and hides both buttons, since all six fit one page.
    h.remove(0, "1111");
    EXPECT_EQ(h.panel()->currentPage, 0);
    EXPECT_EQ(h.stored()["currentPage"], 0);
    EXPECT_EQ(h.ids(), newestFirst(7, 2));
    EXPECT_FALSE(h.clip("btnPrev")->visible);
    EXPECT_FALSE(h.clip("btnNext")->visible);
}

TEST(HomeworkList, TheWelcomeNoteIsStoredOnceClosed) {
    HomeworkWorld h;
    h.open();
    EXPECT_EQ(h.dialog()->currentLabel(), "welcome");
    // Leaving and entering again before closing shows the note again.
    h.reenter();
    EXPECT_EQ(h.dialog()->currentLabel(), "welcome");  // not closed yet: again
    // Only flushes of the homework11 store are counted.
    int before = shell_testing::flushes(h.w, "homework11");
    h.closeWelcome();
    EXPECT_FALSE(h.dialog()->visible);
    // Closing the note writes welcome 1 with exactly one flush, and later entries skip the note.
    EXPECT_EQ(h.w.storeFile("homework11")["welcome"], 1);
    EXPECT_EQ(shell_testing::flushes(h.w, "homework11"), before + 1);
    h.reenter();
    EXPECT_FALSE(h.dialog()->visible);
    // Closing any other note stores nothing.
    ASSERT_TRUE(h.press("holder.row0.btnRemove"));
    // Exiting the removal dialog writes nothing, so the count stays unchanged.
    ASSERT_TRUE(h.press("mcInfo.btnExit"));
    EXPECT_EQ(shell_testing::flushes(h.w, "homework11"), before + 1);
}

TEST(HomeworkList, AFinishedValueThatIsNoListCountsAsEmpty) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    // A string in place of an array marks no row after reentering: row 0 (#1) stays on frame 1 and
    // Go starts g1.
    h.w.homework11()->set("finished", zx::Value("1,2"));
    h.reenter();
    EXPECT_EQ(h.clip("holder.row0.bc")->currentFrame(), 1);
    ASSERT_TRUE(h.press("holder.row0.btnGo"));
    EXPECT_EQ(h.w.label(), "g1");
    h.noErrors();
}

}  // namespace
