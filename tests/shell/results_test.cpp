// The results screen: best, total and history, the cumulative grid games,
// homework rounds, the overall-total button, auto-submit and replay.
#include <gtest/gtest.h>

#include "tests/shell/shell_helpers.h"

using namespace shell_testing;
using nlohmann::json;

namespace {

// A hand-edited store: bests, the total and history entries that are not
// numbers read as 0, so the next round stores real values; other keys stay.
TEST(Results, StoredScoresOfTheWrongKindReadAs0) {
    // A store written before start-up: every best is 0 and every history is {0}, then single keys
    // get values of the wrong kind.
    GameWorld w;
    json j = json::object();
    for (int i = 1; i <= 22; ++i) {
        j["g" + std::to_string(i)] = 0;
        j["progress" + std::to_string(i)] = json::array({0});
    }
    j["g4"] = "abc";
    j["g5"] = true;
    j["g6"] = json::array({7});
    j["g7"] = 15;
    j["g9"] = nullptr;  // missing: keeps its meaning
    j["total"] = "12x";
    j["best"] = json::object();
    j["nick"] = "ANNA";
    j["consent"] = 1;
    j["submit"] = 0;
    j["news"] = "kept";
    // The non-number history entries ("x", null and the nested array) are expected to become 0,
    // while 40 stays.
    j["progress4"] = json::array({0, "x", nullptr, 40, json::array({5})});
    w.writeStore("zumbrix", j);
    w.startToHome();
    auto d = w.storeFile("zumbrix");
    // Start-up has already written the cleaned values back, so the file reads 0 for each
    // wrong-kind key.
    for (const char* k : {"g4", "g5", "g6", "total", "best"}) EXPECT_EQ(d[k], 0) << k;
    EXPECT_EQ(d["g7"], 15);
    EXPECT_TRUE(d["g9"].is_null());
    EXPECT_EQ(d["nick"], "ANNA");
    EXPECT_EQ(d["news"], "kept");
    EXPECT_EQ(d["progress4"], json::array({0, 0, 0, 40, 0}));

    // With g4 and the total now 0, a round of 120 is a new best. The total goes from 0 to 120, and
    // 120 is appended to the cleaned history.
    playRound(w, 4, 120);
    d = w.storeFile("zumbrix");
    EXPECT_EQ(d["g4"], 120);
    EXPECT_EQ(d["total"], 120);
    EXPECT_EQ(w.text("tf_overall"), "120");
    EXPECT_EQ(d["progress4"], json::array({0, 0, 0, 40, 0, 120}));
    EXPECT_TRUE(w.main->record.toBoolean());
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(Results, ANormalRoundSavesBestTotalAndHistory) {
    GameWorld w;
    w.startToHome();
    w.clearSounds();
    playRound(w, 4, 120);
    EXPECT_EQ(w.label(), "over");
    EXPECT_EQ(w.text("tf_score"), "120");
    auto file = w.storeFile("zumbrix");
    EXPECT_EQ(file["g4"], 120);
    EXPECT_EQ(file["total"], 120);
    EXPECT_EQ(file["progress4"], json::array({0, 120}));
    EXPECT_EQ(w.text("tf_overall"), "120");
    // og holds the game just played.
    EXPECT_EQ(w.main->og, 4);
    EXPECT_TRUE(w.main->record.toBoolean());
    // mcBest frame 2 marks a new best and frame 1 no new best, as the second round checks.
    EXPECT_EQ(w.clip("mcBest")->currentFrame(), 2);
    EXPECT_EQ(w.sounds(), std::vector<std::string>{"SuccessSound"});
    // The first logged sound event is a stop of every sound.
    EXPECT_EQ(w.rt->sound().log().front().kind, zx::SoundLogEntry::StopAll);
    // A lower score later is no new best.
    ASSERT_TRUE(w.main->leader);
    // Closes the panel that the first round opened by itself.
    ASSERT_TRUE(w.press("leader.btnClose"));
    w.clearSounds();
    playRound(w, 4, 50);
    EXPECT_FALSE(w.main->record.toBoolean());
    EXPECT_EQ(w.clip("mcBest")->currentFrame(), 1);
    EXPECT_EQ(w.storeFile("zumbrix")["g4"], 120);
    // The total adds every round, 120 + 50 = 170, while the best stays 120.
    EXPECT_EQ(w.storeFile("zumbrix")["total"], 170);
    EXPECT_EQ(w.sounds(), std::vector<std::string>{"endSound"});
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(Results, GridGamesAddTheStoredBestToEveryRound) {
    struct Case {
        double id, best, score, shown;
        bool record;
    } cases[] = {{7, 40, 15, 55, true}, {7, 40, 0, 40, false}, {8, 10, 5, 15, true}, {9, 0, 0, 0, false},
                 {22, 30, 2, 32, true}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        std::string key = "g" + zx::numberToString(c.id);
        w.zumbrix()->set(key, zx::Value(c.best));
        w.clearSounds();
        playRound(w, c.id, c.score);
        std::string where = key + " " + zx::numberToString(c.score);
        EXPECT_EQ(w.text("tf_score"), zx::numberToString(c.shown)) << where;
        auto file = w.storeFile("zumbrix");
        EXPECT_EQ(file[key], c.record ? c.shown : c.best) << where;
        // A fresh store's total starts at 0, so after one round the total equals the shown score.
        EXPECT_EQ(file["total"], c.shown) << where;
        EXPECT_EQ(file["progress" + zx::numberToString(c.id)].back(), c.shown) << where;
        EXPECT_EQ(w.sounds().back(), c.record ? "SuccessSound" : "endSound") << where;
        ASSERT_TRUE(w.main->leader);
        EXPECT_EQ(w.main->leader->tf("score")->text(), zx::numberToString(c.shown)) << where;
        EXPECT_EQ(w.main->leader->tf("tf_record")->text(), c.record ? "YOUR NEW BEST!" : "") << where;
    }
}

TEST(Results, PracticeShowsTheScoreAndSavesNothing) {
    struct Case {
        double id;
        const char* shown;
    } cases[] = {{22, "12"}, {7, "-"}, {8, "-"}, {9, "-"}, {4, "12"}};
    for (const auto& c : cases) {
        GameWorld w;
        w.startToHome();
        auto before = w.storeFile("zumbrix");
        w.main->relaxMode = zx::Value(1);
        w.clearSounds();
        playRound(w, c.id, 12);
        EXPECT_EQ(w.text("tf_score"), c.shown) << c.id;
        // The whole store file must be identical to how it was before the round.
        EXPECT_EQ(w.storeFile("zumbrix"), before) << c.id;
        EXPECT_EQ(w.clip("mcTitle")->currentFrame(), 2) << c.id;
        EXPECT_EQ(w.main->leader, nullptr) << c.id;
        EXPECT_EQ(w.sounds().back(), "endSound");
        // og still follows the practice game, even though nothing is saved.
        EXPECT_EQ(w.main->og, c.id);
    }
}

TEST(Results, ANegativeOrMissingScoreCountsAsZero) {
    // Both -5 and NaN end as 0, and a 0 is still appended to the history.
    for (double score : {-5.0, std::nan("")}) {
        GameWorld w;
        w.startToHome();
        playRound(w, 2, score);
        EXPECT_EQ(w.main->score, 0);
        EXPECT_EQ(w.text("tf_score"), "0");
        auto file = w.storeFile("zumbrix");
        EXPECT_EQ(file["total"], 0);
        EXPECT_EQ(file["g2"], 0);
        EXPECT_EQ(file["progress2"], json::array({0, 0}));
    }
}

TEST(Results, ACompletedHomeworkIsRecordedOnceAndKeptOnDisk) {
    GameWorld w;
    w.startToHome();
    w.main->og = 3;
    // With these arguments the round completes homework 12. 12 is written to finished in the
    // homework11 store, and the score is saved like any round.
    playHomework(w, 4, 25, 12, 30);
    EXPECT_EQ(w.label(), "home");
    EXPECT_EQ(w.storeFile("homework11")["finished"], json::array({12}));
    auto file = w.storeFile("zumbrix");
    EXPECT_EQ(file["g4"], 30);
    EXPECT_EQ(file["total"], 30);
    EXPECT_EQ(file["progress4"], json::array({0, 30}));
    EXPECT_EQ(w.main->og, 3);  // a homework round is not the last game played
    EXPECT_EQ(w.main->leader, nullptr);
    // Counts writes of homework11 so the test can show that completing the same homework again
    // writes nothing.
    int before = flushes(w, "homework11");
    playHomework(w, 4, 25, 12, 40);
    EXPECT_EQ(w.storeFile("homework11")["finished"], json::array({12}));
    EXPECT_EQ(flushes(w, "homework11"), before);
    // The repeat round still adds to the total: 30 + 40 = 70.
    EXPECT_EQ(w.storeFile("zumbrix")["total"], 70);
}

TEST(Results, AMissedHomeworkIsSavedButNotRecorded) {
    GameWorld w;
    w.startToHome();
    playHomework(w, 7, 500, 3, 20);  // no cumulative addition in a homework round
    EXPECT_EQ(w.label(), "home");
    EXPECT_EQ(w.storeFile("homework11")["finished"], json::array());
    // g7 and the total both hold the round's own 20, so no stored best was added.
    EXPECT_EQ(w.storeFile("zumbrix")["g7"], 20);
    EXPECT_EQ(w.storeFile("zumbrix")["total"], 20);
}

TEST(Results, TheTotalCanBeSentOnlyWhenItBeatsTheLastSentOne) {
    GameWorld w;
    w.startToHome();
    // best holds the last total sent. With the total equal to it, the menu offers nothing to send.
    w.zumbrix()->set("best", zx::Value(300));
    w.zumbrix()->set("total", zx::Value(300));
    w.zumbrix()->set("submit", zx::Value(0));
    ASSERT_TRUE(w.press("btnChoose"));
    EXPECT_FALSE(w.clip("btnSubmit")->visible);
    // The round lifts the total to 350, above the 300 last sent, so the button appears.
    playRound(w, 2, 50);
    ASSERT_TRUE(w.clip("btnSubmit")->visible);
    ASSERT_TRUE(w.press("btnSubmit"));
    // Sending opens the overall board (gameMode 100) on its name-entry frame 1, showing the total.
    EXPECT_EQ(w.main->gameMode, 100);
    ASSERT_TRUE(w.main->leader);
    EXPECT_EQ(w.main->leader->currentFrame(), 1);
    EXPECT_EQ(w.main->leader->tf("score")->text(), "350");
    // The panel stores the sent total; on closing the button goes away.
    w.zumbrix()->set("best", zx::Value(350));
    w.advance(500);  // the name entry takes presses after its first moment
    ASSERT_TRUE(w.press("leader.btnClose"));
    EXPECT_EQ(w.main->leader, nullptr);
    EXPECT_FALSE(w.clip("btnSubmit")->visible);
    EXPECT_FALSE(w.press("btnSubmit"));
}

TEST(Results, NoTotalNoSendButton) {
    GameWorld w;
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
    EXPECT_FALSE(w.clip("btnSubmit")->visible);
    // best -1 lies below the fresh total of 0, yet the button stays hidden after re-entering the
    // menu.
    w.zumbrix()->set("best", zx::Value(-1));
    goTo(w, "home");
    goTo(w, "menu");
    EXPECT_FALSE(w.clip("btnSubmit")->visible);  // a total of 0 is never offered
}

TEST(Results, AutoSubmitOpensTheNameEntryWithTheScore) {
    GameWorld w;
    w.startToHome();
    playRound(w, 1, 70);
    ASSERT_TRUE(w.main->leader);
    auto* panel = w.main->leader.get();
    EXPECT_EQ(panel->currentFrame(), 1);
    // The panel that opens by itself is scaled to 0.85, moved to x -5 and made the shell's topmost
    // child.
    EXPECT_EQ(panel->scaleX, 0.85);
    EXPECT_EQ(panel->scaleY, 0.85);
    EXPECT_EQ(panel->x, -5);
    EXPECT_EQ(w.main->getChildAt(w.main->numChildren() - 1), panel);
    EXPECT_EQ(panel->tf("score")->text(), "70");
    EXPECT_EQ(panel->tf("tf_record")->text(), "YOUR NEW BEST!");
}

TEST(Results, WithoutAutoSubmitANewBestStillSoundsButNoPanelOpens) {
    GameWorld w;
    w.startToHome();
    w.zumbrix()->set("submit", zx::Value(0));
    w.clearSounds();
    playRound(w, 1, 70);
    EXPECT_EQ(w.main->leader, nullptr);
    // openBoards counts leaderboard panels. None exist, and only the success sound marks the new
    // best.
    EXPECT_EQ(openBoards(w), 0);
    EXPECT_EQ(w.sounds(), std::vector<std::string>{"SuccessSound"});
}

TEST(Results, AgainAfterTheOverallBoardReplaysTheLastGame) {
    GameWorld w;
    w.startToHome();
    w.zumbrix()->set("submit", zx::Value(0));
    playRound(w, 8, 30);
    // Game 8 plays on the g7 frame. The overall board then opens on frame 2 over the results.
    ASSERT_TRUE(w.press("btnRes100"));
    EXPECT_EQ(w.main->gameMode, 100);
    ASSERT_TRUE(w.main->leader);
    EXPECT_EQ(w.main->leader->currentFrame(), 2);
    EXPECT_FALSE(w.press("btnAgain"));  // the panel lies over the screen
    // The panel blocks the Again button, so again() is called directly inside an event. It closes
    // the panel and replays game 8 on the g7 frame.
    asEvent(w, [&] {
        zx::Event e(zx::MouseEvent::MOUSE_DOWN);
        w.main->again(e);
    });
    EXPECT_EQ(w.main->leader, nullptr);
    EXPECT_EQ(openBoards(w), 0);
    EXPECT_EQ(w.label(), "g7");
    EXPECT_EQ(w.main->gameMode, 8);
}

TEST(Results, AgainKeepsPracticeAndExitLeadsToTheMenu) {
    GameWorld w;
    w.startToHome();
    w.main->relaxMode = zx::Value(1);
    playRound(w, 13, 5);
    ASSERT_TRUE(w.press("btnAgain"));
    EXPECT_EQ(w.label(), "g13");
    // Replaying keeps practice on (getRelax 1), and the results screen's exit leads to the menu.
    EXPECT_EQ(w.main->getRelax(), 1);
    goTo(w, "over");
    ASSERT_TRUE(w.press("btnExit2"));
    EXPECT_EQ(w.label(), "menu");
}

TEST(Results, ANewPanelReplacesOneStillOpen) {
    GameWorld w;
    w.startToHome();
    playRound(w, 5, 10);
    ASSERT_EQ(openBoards(w), 1);
    // Keeps the first panel so the test can check it was detached rather than left behind the new
    // one.
    auto first = w.main->leader;
    asEvent(w, [&] {
        zx::Event e(zx::MouseEvent::MOUSE_DOWN);
        // Opening a board while one is open replaces it: there is still one board, it is a
        // different object, and the old one has no parent.
        w.main->showResScreens(e);
    });
    EXPECT_EQ(openBoards(w), 1);
    EXPECT_NE(w.main->leader, first);
    EXPECT_EQ(first->parent(), nullptr);
}

TEST(Results, AListLeftOpenDuringARoundDoesNotStopTheSaving) {
    GameWorld w;
    w.startToHome();
    w.zumbrix()->set("submit", zx::Value(0));
    openHowto(w, 4);
    // A game's board opened from the instructions stays open through the round, yet the history
    // still gets 25 and no error is raised.
    ASSERT_TRUE(w.press("btnRes"));
    playRound(w, 4, 25);
    EXPECT_EQ(w.main->leader->currentFrame(), 2);
    EXPECT_EQ(w.storeFile("zumbrix")["progress4"], json::array({0, 25}));
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

TEST(Results, ClosingAPanelOnHowtoLeavesTheAutoSendSwitchAlone) {
    GameWorld w;
    w.startToHome();
    openHowto(w, 4);
    ASSERT_TRUE(w.press("btnRes"));
    // From the instructions, btnRes opens the game's board on frame 2 without changing gameMode.
    EXPECT_EQ(w.main->leader->currentFrame(), 2);
    EXPECT_EQ(w.main->gameMode, 4);
    ASSERT_TRUE(w.press("leader.btnClose"));
    EXPECT_TRUE(w.clip("btnSubmit")->visible);
    // After closing, btnSubmit is the auto-send switch, still on, and one press turns it off
    // (frame 1).
    ASSERT_TRUE(w.press("btnSubmit"));
    EXPECT_EQ(w.clip("btnSubmit")->currentFrame(), 1);
}

TEST(Results, TheAutoSendSwitchFlipsAndRetiresItsHint) {
    GameWorld w;
    w.startToHome();
    openHowto(w, 4);
    auto* toggle = w.clip("btnSubmit");
    // Frame 2 means the switch is on. mouseEnabled is false on the switch clip itself.
    EXPECT_EQ(toggle->currentFrame(), 2);
    EXPECT_FALSE(toggle->mouseEnabled);
    EXPECT_TRUE(w.clip("mcHelp2")->visible);
    int before = flushes(w);
    // Presses reach the switch through the art inside it.
    ASSERT_TRUE(w.press("btnSubmit"));
    EXPECT_EQ(toggle->currentFrame(), 1);
    EXPECT_FALSE(w.clip("mcHelp2")->visible);
    auto file = w.storeFile("zumbrix");
    // Turning it off stores submit 0 and submitting 1 in a single flush, and hides the hint
    // mcHelp2.
    EXPECT_EQ(file["submit"], 0);
    EXPECT_EQ(file["submitting"], 1);
    EXPECT_EQ(flushes(w), before + 1);
    // Reopening the instructions keeps the off state and the hidden hint. A second press stores
    // submit 1 and shows frame 2.
    openHowto(w, 4);
    EXPECT_EQ(w.clip("btnSubmit")->currentFrame(), 1);
    EXPECT_FALSE(w.clip("mcHelp2")->visible);
    ASSERT_TRUE(w.press("btnSubmit"));
    EXPECT_EQ(w.storeFile("zumbrix")["submit"], 1);
    EXPECT_EQ(w.clip("btnSubmit")->currentFrame(), 2);
}

TEST(Results, NameAndConsentAreStoredAtOnce) {
    GameWorld w;
    w.startToHome();
    // Both setters write the file at once, with no round played.
    w.main->saveNick("ANNA");
    w.main->saveConsent(zx::Value(1));
    auto file = w.storeFile("zumbrix");
    EXPECT_EQ(file["nick"], "ANNA");
    EXPECT_EQ(file["consent"], 1);
}

TEST(Results, ThePanelOverTheResultsPlaysTheGameAgainButNotTheOverallTotal) {
    GameWorld w;
    w.startToHome();
    playRound(w, 4, 120);
    ASSERT_TRUE(w.main->leader);
    // On a game's own results panel btnAgain is fully opaque, and it replays game 4 and closes the
    // panel.
    EXPECT_EQ(w.main->leader->mc("btnAgain")->alpha, 1);
    w.advance(500);  // the name entry takes presses after its first moment
    ASSERT_TRUE(w.press("leader.btnAgain"));
    EXPECT_EQ(w.label(), "g4");
    EXPECT_EQ(w.main->leader, nullptr);

    playRound(w, 4, 10);
    w.advance(500);
    ASSERT_TRUE(w.press("leader.btnClose"));
    ASSERT_TRUE(w.press("btnRes100"));
    ASSERT_TRUE(w.main->leader);
    // On the overall board btnAgain is dimmed to 0.2, and pressing it leaves the results screen
    // where it is.
    EXPECT_EQ(w.main->leader->mc("btnAgain")->alpha, 0.2);
    ASSERT_TRUE(w.press("leader.btnAgain"));
    EXPECT_EQ(w.label(), "over");
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

}  // namespace
