// The leaderboard panel against the tests' score server: name entry,
// consent, submission, the lists and their tabs, and what a silent or
// hostile server does to them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "online/leaderboard.h"
#include "tests/online/online_world.h"
#include "tests/online/scroll_check.h"

using namespace online_testing;

namespace {

const int64_t kDay = 86400;
const int64_t kNow = 20000 * kDay + 3600;

// The name entry for `score`, as the shell opens it for game `mode`.
void openEntry(OnlineWorld& o, double mode, double score) {
    asEvent(o.w, [&] {
        o.w.main->gameMode = mode;
        o.w.main->submit(score);
    });
    o.w.advance(500);  // the name entry takes presses after its first moment
}

void openLists(OnlineWorld& o, double mode) {
    asEvent(o.w, [&] { o.w.main->gameMode = mode; });
    zx::Event e(zx::MouseEvent::MOUSE_DOWN);
    asEvent(o.w, [&] { o.w.main->showResScreens(e); });
}

void giveConsent(OnlineWorld& o) { o.w.zumbrix()->set("consent", zx::Value(1)); }

std::vector<std::string> rows(OnlineWorld& o) {
    std::vector<std::string> out;
    auto* holder = o.panel()->mc("holder");
    for (int i = 0; i < holder->numChildren(); ++i) {
        auto* row = static_cast<zx::MovieClip*>(holder->getChildAt(i));
        out.push_back(row->tf("tf_id")->text() + " " + row->tf("tf_nick")->text() + " " + row->tf("tf_score")->text());
    }
    return out;
}

bool loading(OnlineWorld& o) { return o.panel()->mc("mcLoading")->visible; }

TEST(Leaderboard, TheKeyboardWritesTheName) {
    OnlineWorld o;
    o.w.main->nick = "Sam";
    openEntry(o, 5, 10);
    auto* panel = o.panel();
    EXPECT_EQ(panel->currentFrame(), 1);
    EXPECT_EQ(o.w.text("leader.tf_name"), "Sam");
    EXPECT_EQ(panel->mc("btn2")->tf("key")->text(), "Q");
    EXPECT_EQ(panel->mc("btn21")->tf("key")->text(), "M");
    EXPECT_EQ(panel->mc("btn27")->tf("key")->text(), "Z");
    ASSERT_TRUE(o.w.press("leader.btn1"));  // the blank key adds nothing
    ASSERT_TRUE(o.w.press("leader.btn2"));
    ASSERT_TRUE(o.w.press("leader.btn21"));
    EXPECT_EQ(o.w.text("leader.tf_name"), "SamQM");
    ASSERT_TRUE(o.w.press("leader.btnBack"));
    EXPECT_EQ(o.w.text("leader.tf_name"), "SamQ");
    // The real keyboard types too, within "a-zA-Z0-9".
    o.w.rt->typeText("b-7 !");
    EXPECT_EQ(o.w.text("leader.tf_name"), "SamQb7");
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(o.w.press("leader.btnBack"));
    EXPECT_EQ(o.w.text("leader.tf_name"), "");
}

TEST(Leaderboard, ConsentIsAskedOnceThenTheScoreGoesAndTheListFollows) {
    OnlineWorld o;
    o.server.setClock([] { return kNow; });
    o.server.addScore({"Zoe", "90", "236", "5", kNow});
    o.w.main->nick = "Ann";
    openEntry(o, 5, 12.5);
    auto* consent = o.panel()->mc("consent");
    EXPECT_FALSE(consent->visible);

    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    EXPECT_TRUE(consent->visible);
    ASSERT_TRUE(o.w.press("leader.consent.btnNo"));
    EXPECT_FALSE(consent->visible);
    o.net();
    EXPECT_TRUE(o.seen().empty());
    EXPECT_EQ(shell_testing::stored(o.w, "consent"), 0);

    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    ASSERT_TRUE(o.w.press("leader.consent.btnYes"));
    EXPECT_EQ(shell_testing::stored(o.w, "consent"), 1);
    EXPECT_FALSE(o.panel()->mc("btnSubmit")->visible);
    EXPECT_EQ(o.panel()->currentFrame(), 1);  // not before the reply
    o.net();
    EXPECT_EQ(o.panel()->currentFrame(), 2);
    EXPECT_EQ(o.panel()->mc("btn1")->currentFrame(), 1);
    EXPECT_EQ(o.panel()->mc("btn2")->currentFrame(), 2);
    o.net();
    EXPECT_EQ(o.seen(), (std::vector<std::string>{"POST /submitAir.php nickname=Ann&score=12.5&gameid=236&gameMode=5",
                                                  "GET /loadAir.php?gameid=236&mod=5"}));
    EXPECT_FALSE(loading(o));
    EXPECT_EQ(rows(o), (std::vector<std::string>{"01. ZOE 90", "02. ANN 12.5"}));

    // With consent stored, the next name entry sends at once.
    openEntry(o, 5, 3);
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    EXPECT_FALSE(o.panel()->mc("consent")->visible);
    o.net();
    EXPECT_EQ(o.server.scores().size(), 3u);
}

TEST(Leaderboard, NamesAreCutOrReplacedBeforeSending) {
    OnlineWorld o;
    giveConsent(o);
    o.w.main->nick = "";
    openEntry(o, 4, 8);
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    EXPECT_EQ(o.w.text("leader.tf_name"), "GUEST");
    EXPECT_EQ(shell_testing::stored(o.w, "nick"), "");
    o.net();
    EXPECT_TRUE(o.seen().empty());
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    o.net();
    EXPECT_EQ(o.server.scores().at(0).nick, "GUEST");

    const std::string long25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    o.w.main->nick = long25;
    openEntry(o, 4, 8);
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    EXPECT_EQ(o.w.main->nick, long25);
    EXPECT_EQ(shell_testing::stored(o.w, "nick"), long25);
    EXPECT_EQ(o.w.text("leader.tf_name"), long25.substr(0, 20));
    o.net();
    EXPECT_EQ(o.server.scores().at(1).nick, long25.substr(0, 20));
}

TEST(Leaderboard, TheOverallTotalCountsAsSentOnlyOnceTheServerTookIt) {
    OnlineWorld o;
    giveConsent(o);
    o.w.zumbrix()->set("best", zx::Value(100));
    ScoreServer::Behaviour broken;
    broken.status = 500;
    o.server.behave("/submitAir.php", broken);
    openEntry(o, 100, 350);
    EXPECT_DOUBLE_EQ(o.panel()->mc("btnAgain")->alpha, 0.2);
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    EXPECT_EQ(shell_testing::stored(o.w, "best"), 100);  // nothing written before the reply
    o.net();
    // A failure: the score stays, and the child can send it again.
    EXPECT_EQ(o.panel()->currentFrame(), 1);
    EXPECT_TRUE(o.panel()->mc("btnSubmit")->visible);
    EXPECT_EQ(shell_testing::stored(o.w, "best"), 100);

    o.server.clearBehaviours();
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    o.net();
    EXPECT_EQ(shell_testing::stored(o.w, "best"), 350);
    EXPECT_EQ(o.panel()->currentFrame(), 2);
    EXPECT_DOUBLE_EQ(o.panel()->mc("btnAgain")->alpha, 0.2);
    o.net();
    auto seen = o.seen();
    EXPECT_EQ(seen.back(), "GET /loadAir.php?gameid=236&mod=100");
    EXPECT_EQ(o.server.scores().at(0).gameMode, "100");
}

// The total is sent from the menu and the panel is closed before the server
// answers: an accepted total is stored and no longer offered, a refused one
// is offered again.
TEST(Leaderboard, TheAnswerToATotalCountsAfterThePanelClosed) {
    const struct {
        int status;
        double best;
        bool offered;
    } cases[] = {{200, 350, false}, {500, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        OnlineWorld o;
        giveConsent(o);
        o.w.zumbrix()->set("best", zx::Value(100));
        o.w.zumbrix()->set("total", zx::Value(350));
        o.w.zumbrix()->set("submit", zx::Value(0));
        ScoreServer::Behaviour slow;
        slow.delayMs = 200;
        slow.status = c.status;
        o.server.behave("/submitAir.php", slow);
        ASSERT_TRUE(o.w.press("btnChoose"));
        ASSERT_TRUE(o.w.press("btnSubmit"));
        o.w.advance(500);  // the name entry takes presses after its first moment
        ASSERT_TRUE(o.w.press("leader.btnSubmit"));
        ASSERT_TRUE(o.w.press("leader.btnClose"));
        ASSERT_EQ(o.w.main->leader, nullptr);
        EXPECT_TRUE(o.w.clip("btnSubmit")->visible);  // no answer yet
        o.net();
        EXPECT_EQ(shell_testing::stored(o.w, "best"), c.best);
        EXPECT_EQ(o.w.clip("btnSubmit")->visible, c.offered);
        EXPECT_EQ(o.w.press("btnSubmit"), c.offered);
        EXPECT_EQ(o.w.main->leader != nullptr, c.offered);
        EXPECT_EQ(o.server.log().size(), 1u);
        EXPECT_TRUE(o.w.rt->errors().empty());
    }
}

// The panel is modal; the id of the game is the one of its opening.
TEST(Leaderboard, TheScoreGoesUnderTheGameOfTheOpening) {
    OnlineWorld o;
    giveConsent(o);
    openEntry(o, 5, 40);
    o.w.main->gameMode = 9;
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    o.net();
    o.net();
    EXPECT_EQ(o.server.scores().at(0).gameMode, "5");
    EXPECT_EQ(o.seen().back(), "GET /loadAir.php?gameid=236&mod=5");
}

TEST(Leaderboard, AutoSubmitAfterARoundAndPlayAgain) {
    OnlineWorld o;
    giveConsent(o);
    shell_testing::playRound(o.w, 3, 40);
    o.w.advance(500);
    ASSERT_TRUE(o.panel());
    EXPECT_EQ(o.panel()->tf("score")->text(), "40");
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    o.net();
    o.net();
    EXPECT_EQ(o.server.scores().at(0).score, "40");
    EXPECT_EQ(o.server.scores().at(0).gameMode, "3");
    EXPECT_EQ(o.panel()->currentFrame(), 2);
    EXPECT_DOUBLE_EQ(o.panel()->mc("btnAgain")->alpha, 1);
    ASSERT_TRUE(o.w.press("leader.btnAgain"));
    EXPECT_EQ(o.w.main->leader, nullptr);
    EXPECT_EQ(o.w.label(), "g3");
}

// A round can end under a finger that is still tapping (PAIRS ends on a
// wrong pair): the name entry that opens over the results takes no press in
// its first half second, on any of its buttons (SHARE listens for itself).
TEST(Leaderboard, TheNameEntryIgnoresPressesInItsFirstHalfSecond) {
    const struct {
        const char* button;
        std::function<bool(OnlineWorld&)> acted;
    } cases[] = {
        {"leader.btn2", [](OnlineWorld& o) { return o.w.text("leader.tf_name") == "AnnQ"; }},
        {"leader.btnBack", [](OnlineWorld& o) { return o.w.text("leader.tf_name") == "An"; }},
        {"leader.btnSubmit", [](OnlineWorld& o) { return o.panel() && o.panel()->mc("consent")->visible; }},
        {"leader.btnClose2", [](OnlineWorld& o) { return !o.panel(); }},
        {"leader.btnClose", [](OnlineWorld& o) { return !o.panel(); }},
        {"leader.btnAgain", [](OnlineWorld& o) { return o.w.label() == "g21"; }},
        {"leader.btnShare",
         [](OnlineWorld& o) {
             const auto& shares = o.w.rt->shares();
             return !shares.empty() && shares.back().text.rfind("I just scored 70 points", 0) == 0;
         }},
    };
    // A round of 70 points ends and the name entry opens over its results.
    auto roundEnds = [](OnlineWorld& o) {
        o.w.main->nick = "Ann";
        o.w.zumbrix()->set("submit", zx::Value(1));
        shell_testing::playRound(o.w, 21, 70);
        return o.panel() != nullptr;
    };
    for (const auto& c : cases) {
        OnlineWorld o;
        ASSERT_TRUE(roundEnds(o));
        o.w.advance(100);
        ASSERT_TRUE(o.w.press(c.button)) << c.button;
        EXPECT_FALSE(c.acted(o)) << c.button;
        EXPECT_EQ(o.w.text("leader.tf_name"), "Ann") << c.button;
        o.w.advance(399);
        ASSERT_TRUE(o.w.press(c.button)) << c.button;
        EXPECT_FALSE(c.acted(o)) << c.button;
        o.w.advance(1);
        ASSERT_TRUE(o.w.press(c.button)) << c.button;
        EXPECT_TRUE(c.acted(o)) << c.button;

        // A first press well after the guard acts too.
        OnlineWorld later;
        ASSERT_TRUE(roundEnds(later));
        later.w.advance(600);
        ASSERT_TRUE(later.w.press(c.button)) << c.button;
        EXPECT_TRUE(c.acted(later)) << c.button << " at 600 ms";
    }
}

TEST(Leaderboard, TabsListAllTimeTodayAndYesterday) {
    OnlineWorld o;
    o.server.setClock([] { return kNow; });
    o.server.setListLimit(50);
    for (int i = 0; i < 12; ++i) o.server.addScore({"p" + std::to_string(i), std::to_string(100 - i), "236", "6", kNow - 2 * kDay});
    o.server.addScore({"today", "5", "236", "6", kNow});
    o.server.addScore({"yesterday", "4", "236", "6", kNow - kDay});
    openLists(o, 6);
    o.net();
    auto all = rows(o);
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all[0], "01. P0 100");
    EXPECT_EQ(all[8].substr(0, 3), "09.");
    EXPECT_EQ(all[9].substr(0, 3), "10.");
    EXPECT_EQ(all[11], "12. P11 89");
    // Rows stack from the top without gaps.
    auto* holder = o.panel()->mc("holder");
    double y = 0;
    for (int i = 0; i < holder->numChildren(); ++i) {
        EXPECT_DOUBLE_EQ(holder->getChildAt(i)->y, y);
        y += holder->getChildAt(i)->height();
    }

    ASSERT_TRUE(o.w.press("leader.btn2"));
    EXPECT_TRUE(rows(o).empty());
    EXPECT_TRUE(loading(o));
    EXPECT_EQ(o.panel()->mc("btn2")->currentFrame(), 1);
    EXPECT_EQ(o.panel()->mc("btn1")->currentFrame(), 2);
    o.net();
    EXPECT_EQ(rows(o), std::vector<std::string>{"01. TODAY 5"});

    // Two presses while loading: only the second list is built.
    ScoreServer::Behaviour slow;
    slow.delayMs = 150;
    o.server.behave("/loadAir.php", slow);
    o.seen();
    ASSERT_TRUE(o.w.press("leader.btn1"));
    ASSERT_TRUE(o.w.press("leader.btn3"));
    o.net();
    o.net();
    EXPECT_EQ(rows(o), std::vector<std::string>{"01. YESTERDAY 4"});
    auto seen = o.seen();
    EXPECT_EQ(seen.back(), "GET /loadAir.php?gameid=236&mod=6&datum=2");
}

std::string status(OnlineWorld& o) { return o.w.text("leader.tf_status"); }

// Offline, and against a server that fails in each way it can: a line says
// what happened, no mark waits for ever, and the child can try again.
TEST(Leaderboard, FailuresSayNoConnectionAndNothingSpinsOn) {
    struct Case {
        const char* what;
        bool server;
        ScoreServer::Behaviour b;
    };
    std::vector<Case> cases = {{"no server", false, {}}};
    ScoreServer::Behaviour b;
    b.status = 500;
    b.hasBody = true;
    b.body = "cant=1&nick0=X&score0=1";
    cases.push_back({"status 500", true, b});
    b = {};
    b.status = 404;
    cases.push_back({"status 404", true, b});
    b = {};
    b.close = true;
    cases.push_back({"closed", true, b});
    b = {};
    b.hasBody = true;
    b.body = "<html>oops</html>";
    cases.push_back({"not variables", true, b});
    b = {};
    b.hang = true;
    cases.push_back({"no answer", true, b});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineWorld o(c.server);
        o.server.behave("/loadAir.php", c.b);
        giveConsent(o);
        // A submission's reply is never read: any body that arrives counts.
        bool submitFails = !c.b.hasBody || c.b.status != 0;
        if (submitFails) o.server.behave("/submitAir.php", c.b);
        openEntry(o, 5, 20);
        EXPECT_EQ(o.w.text("leader.tf_sendStatus"), "");
        ASSERT_TRUE(o.w.press("leader.btnSubmit"));
        // While the score is on its way a mark stands where SEND was.
        EXPECT_FALSE(o.panel()->mc("btnSubmit")->visible);
        EXPECT_TRUE(o.panel()->mc("mcSending")->visible);
        o.net();
        if (submitFails) {
            EXPECT_TRUE(o.panel()->mc("btnSubmit")->visible);
            EXPECT_FALSE(o.panel()->mc("mcSending")->visible);
            EXPECT_EQ(o.w.text("leader.tf_sendStatus"), online::kNoConnection);
            EXPECT_EQ(o.panel()->currentFrame(), 1);
        } else {
            EXPECT_EQ(o.panel()->currentFrame(), 2);
        }
        o.net();
        EXPECT_FALSE(o.w.rt->transfersPending());
        ASSERT_TRUE(o.w.press("leader.btnClose"));

        openLists(o, 5);
        EXPECT_TRUE(loading(o));
        EXPECT_EQ(status(o), "");
        o.net();
        EXPECT_FALSE(loading(o));
        EXPECT_EQ(status(o), online::kNoConnection);
        EXPECT_TRUE(rows(o).empty());
        // A tab tries again: the mark while it is on its way, then the line.
        ASSERT_TRUE(o.w.press("leader.btn2"));
        EXPECT_TRUE(loading(o));
        EXPECT_EQ(status(o), "");
        o.net();
        EXPECT_FALSE(loading(o));
        EXPECT_EQ(status(o), online::kNoConnection);
        if (!c.server) {
            EXPECT_EQ(o.server.requestCount(), 0u);
            EXPECT_FALSE(o.w.rt->http().log().back().refused.empty());
        }
        EXPECT_TRUE(o.w.rt->errors().empty());
    }
}

TEST(Leaderboard, AnEmptyListSaysSoAndALaterListClearsTheLine) {
    OnlineWorld o;
    o.server.setClock([] { return kNow; });
    o.server.addScore({"yesterday", "4", "236", "6", kNow - kDay});
    openLists(o, 6);
    o.net();
    EXPECT_EQ(rows(o), std::vector<std::string>{"01. YESTERDAY 4"});
    EXPECT_EQ(status(o), "");
    ASSERT_TRUE(o.w.press("leader.btn2"));
    o.net();
    EXPECT_TRUE(rows(o).empty());
    EXPECT_FALSE(loading(o));
    EXPECT_EQ(status(o), online::kNoScores);
    ASSERT_TRUE(o.w.press("leader.btn3"));
    o.net();
    EXPECT_EQ(rows(o), std::vector<std::string>{"01. YESTERDAY 4"});
    EXPECT_EQ(status(o), "");
}

TEST(Leaderboard, ListsWithoutAGameWaitForATab) {
    for (double mode : {0.0, std::nan("")}) {
        OnlineWorld o;
        openLists(o, mode);
        o.net();
        EXPECT_TRUE(o.seen().empty()) << mode;
        EXPECT_TRUE(loading(o));
        ASSERT_TRUE(o.w.press("leader.btn1"));
        o.net();
        EXPECT_EQ(o.seen(), std::vector<std::string>{"GET /loadAir.php?gameid=236&mod=" + zx::numberToString(mode)});
        EXPECT_FALSE(loading(o));
    }
}

TEST(Leaderboard, AHostileListIsShownSafely) {
    OnlineWorld o;
    ScoreServer::Behaviour b;
    b.hasBody = true;
    b.body = "cant=1000000000&nick0=" + std::string(10000, 'a') + "&score0=5&nick1=b%FF%01c&score1=4" +
             "&nick2=%E2%80%AEnhoJ%E2%81%A6x%E2%81%A9&score2=%E2%80%AE321";
    o.server.behave("/loadAir.php", b);
    openLists(o, 5);
    o.net();
    EXPECT_EQ(rows(o), (std::vector<std::string>{"01. " + std::string(32, 'A') + " 5", "02. B\xEF\xBF\xBD" "C 4",
                                                 "03. NHOJX 321"}));
}

TEST(Leaderboard, RepliesAfterThePanelClosedAreDropped) {
    OnlineWorld o;
    giveConsent(o);
    ScoreServer::Behaviour slow;
    slow.delayMs = 200;
    o.server.behave("/loadAir.php", slow);
    o.server.behave("/submitAir.php", slow);
    openLists(o, 5);
    ASSERT_TRUE(o.w.press("leader.btnClose"));
    EXPECT_EQ(o.w.main->leader, nullptr);
    // A submission still reaches the server once its panel has gone.
    openEntry(o, 100, 77);
    ASSERT_TRUE(o.w.press("leader.btnSubmit"));
    ASSERT_TRUE(o.w.press("leader.btnClose"));
    o.net();
    o.w.frames(3);
    EXPECT_EQ(o.server.scores().size(), 1u);
    EXPECT_TRUE(o.w.rt->errors().empty());
    EXPECT_FALSE(o.w.rt->transfersPending());
}

}  // namespace

// A list longer than its card: every row is there, in order; the card shows
// what fits, drawn within it, and a drag or the wheel brings the last row in.
TEST(Leaderboard, AFiftyRowListScrollsToItsLastRowWithinItsCard) {
    for (Gesture how : {Gesture::Drag, Gesture::Wheel}) {
        OnlineWorld o;
        o.server.setClock([] { return kNow; });
        o.server.setListLimit(50);
        for (int i = 0; i < 60; ++i) o.server.addScore({"p" + std::to_string(i), std::to_string(1000 - i), "236", "6", kNow});
        openLists(o, 6);
        o.net();
        auto all = rows(o);
        ASSERT_EQ(all.size(), 50u);
        EXPECT_EQ(all.back(), "50. P49 951");
        auto* holder = o.panel()->mc("holder");
        EXPECT_FALSE(lastEntryInView(*holder));
        EXPECT_EQ(drawnOutsideWindow(*o.w.rt, *holder), "");
        EXPECT_GT(scrollToEnd(*o.w.rt, *holder, how), 1);
        EXPECT_TRUE(lastEntryInView(*holder));
        EXPECT_DOUBLE_EQ(holder->scrollRect->y, zx::scrollRange(*holder));
        EXPECT_EQ(drawnOutsideWindow(*o.w.rt, *holder), "");
        // A tab press starts the new list at its top.
        ASSERT_TRUE(o.w.press("leader.btn1"));
        EXPECT_DOUBLE_EQ(holder->scrollRect->y, 0);
        o.net();
        EXPECT_EQ(rows(o).size(), 50u);
        EXPECT_DOUBLE_EQ(holder->scrollRect->y, 0);
        EXPECT_TRUE(o.w.rt->errors().empty());
    }
}
