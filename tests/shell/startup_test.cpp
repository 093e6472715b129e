// Start-up: the two stores, the first-run defaults group by group, the
// histories that are the stored arrays themselves, and the intro.
#include <gtest/gtest.h>

#include "tests/support/game_world.h"

using testing_support::GameWorld;
using nlohmann::json;

namespace {

// What a first start writes: for each of the 22 games a score key and a one-element progress
// array, plus five shared keys, 49 keys in all.
json firstRunZumbrix() {
    json j = json::object();
    for (int i = 1; i <= 22; ++i) {
        j["g" + std::to_string(i)] = 0;
        j["progress" + std::to_string(i)] = json::array({0});
    }
    j["total"] = 0;
    j["nick"] = "GUEST";
    j["best"] = 0;
    j["consent"] = 0;
    j["submit"] = 1;
    return j;
}

TEST(StartUp, FirstStartWritesEveryDefaultGroupByGroup) {
    GameWorld w;
    w.start();
    EXPECT_EQ(w.storeFile("zumbrix"), firstRunZumbrix());
    EXPECT_EQ(w.storeFile("homework11"), json({{"finished", json::array()}}));
    // Twelve flushes of zumbrix, one per default group written whole, and one of homework11.
    EXPECT_EQ(w.rt->stores().getLocal("zumbrix").flushCount(), 12);
    EXPECT_EQ(w.rt->stores().getLocal("homework11").flushCount(), 1);
    EXPECT_EQ(w.main->nick, "GUEST");
    EXPECT_EQ(w.main->gameID, 236);
    EXPECT_EQ(w.main->gameMode, 1);
    EXPECT_FALSE(w.main->homeWork);
    EXPECT_TRUE(std::isnan(w.main->score));
    EXPECT_TRUE(w.main->relaxMode.isUndefined());
    // The first-start list of completed homework is its own array, not the stored one.
    EXPECT_NE(w.main->completeHomeworks.get(), w.homework11()->get("finished").asArray().get());
}

// Both stores already hold every key, so neither is flushed.
TEST(StartUp, SecondStartWritesNothingAndHistoriesAreTheStoredArrays) {
    GameWorld w;
    w.writeStore("zumbrix", firstRunZumbrix());
    w.writeStore("homework11", json({{"finished", json::array({3, 17})}}));
    w.start();
    EXPECT_EQ(w.rt->stores().getLocal("zumbrix").flushCount(), 0);
    EXPECT_EQ(w.rt->stores().getLocal("homework11").flushCount(), 0);
    // Pushing onto progress[5] grows the stored progress5 from one element to two, which shows the
    // timeline holds the store's array itself.
    w.main->progress[5]->push(zx::Value(40));
    EXPECT_EQ(w.zumbrix()->get("progress5").asArray()->size(), 2u);
    EXPECT_EQ(w.main->completeHomeworks.get(), w.homework11()->get("finished").asArray().get());
    EXPECT_EQ(w.main->completeHomeworks->size(), 2u);
}

// Games 1 to 11 and the shared keys are present with their own values; the 8 flushes are the
// groups found missing, written with defaults, while present keys stay as they were (g3 30,
// progress4 [0, 4]).
TEST(StartUp, MissingGroupsAreWrittenWholeAndOthersKeepTheirValues) {
    GameWorld w;
    json j = json::object();
    for (int i = 1; i <= 11; ++i) {
        j["g" + std::to_string(i)] = i * 10;
        j["progress" + std::to_string(i)] = json::array({0, i});
    }
    j["total"] = 500;
    j["nick"] = "ANNA";
    j["best"] = 300;
    j["consent"] = 1;
    j["submit"] = 0;
    w.writeStore("zumbrix", j);
    w.start();
    auto d = w.storeFile("zumbrix");
    EXPECT_EQ(d["g3"], 30);
    EXPECT_EQ(d["total"], 500);
    EXPECT_EQ(d["nick"], "ANNA");
    EXPECT_EQ(d["progress4"], json::array({0, 4}));
    EXPECT_EQ(d["g12"], 0);
    EXPECT_EQ(d["g22"], 0);
    EXPECT_EQ(d["progress20"], json::array({0}));
    EXPECT_EQ(d["submit"], 0);
    EXPECT_EQ(w.rt->stores().getLocal("zumbrix").flushCount(), 8);  // B to E, G to J
    EXPECT_EQ(w.main->nick, "ANNA");
}

// Only g1 is erased, yet nick, total, best and g5 all return to their defaults: group A is judged
// by that one key and rewritten whole in a single flush.
TEST(StartUp, GroupAIsRewrittenWholeWhenItsTestedKeyIsMissing) {
    GameWorld w;
    json j = firstRunZumbrix();
    j.erase("g1");
    j["nick"] = "ANNA";
    j["total"] = 500;
    j["g5"] = 70;
    w.writeStore("zumbrix", j);
    w.start();
    auto d = w.storeFile("zumbrix");
    EXPECT_EQ(d["nick"], "GUEST");
    EXPECT_EQ(d["total"], 0);
    EXPECT_EQ(d["best"], 0);
    EXPECT_EQ(d["g5"], 0);
    EXPECT_EQ(w.rt->stores().getLocal("zumbrix").flushCount(), 1);
}

// A truncated JSON text and a text that is not JSON: each store gives one report and is rebuilt to
// its first-run content, with no runtime error.
TEST(StartUp, UnreadableStoresAreSetAsideAndRebuilt) {
    GameWorld w;
    w.writeStoreText("zumbrix", "{\"g1\": 4, \"tot");
    w.writeStoreText("homework11", "\x7f garbage");
    w.start();
    EXPECT_EQ(w.storeFile("zumbrix"), firstRunZumbrix());
    EXPECT_EQ(w.storeFile("homework11"), json({{"finished", json::array()}}));
    EXPECT_EQ(w.rt->stores().reports().size(), 2u);
    EXPECT_TRUE(w.rt->errors().empty());
}

// After 1 + 85 frames the intro stands at its frame 86 with the main timeline still on frame 2;
// the next frame reaches home and removes the intro.
TEST(StartUp, TheIntroIsTheOnlyWayToHome) {
    GameWorld w;
    w.start();
    EXPECT_EQ(w.main->currentFrame(), 1);
    w.frames(1);
    EXPECT_EQ(w.main->currentFrame(), 2);
    ASSERT_NE(w.clip("intro"), nullptr);
    // The intro runs to its own frame 87, then the main timeline moves on.
    w.frames(85);
    EXPECT_EQ(w.main->currentFrame(), 2);
    EXPECT_EQ(w.clip("intro")->currentFrame(), 86);
    w.frames(1);
    EXPECT_EQ(w.label(), "home");
    EXPECT_EQ(w.clip("intro"), nullptr);
    // gtest builds the streamed message only when the check fails, so front() is read only on a
    // non-empty list.
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

}  // namespace

// Only a text is a player's name: anything else a damaged store holds under
// "nick" is shown and sent as GUEST, and the store keeps what it holds until
// the player sends a name.
TEST(StartUp, AStoredNameThatIsNotATextIsGuest) {
    // Null, a number, a boolean, an object and an array holding a text: none is itself a text, so
    // each reads as GUEST while the file keeps the value unchanged.
    const json cases[] = {nullptr, 42, true, json::object(), json::array({"ANNA"})};
    for (const json& stored : cases) {
        GameWorld w;
        json j = firstRunZumbrix();
        j["nick"] = stored;
        w.writeStore("zumbrix", j);
        w.start();
        EXPECT_EQ(w.main->nick, "GUEST") << stored.dump();
        EXPECT_EQ(w.storeFile("zumbrix")["nick"], stored) << stored.dump();
    }
    // A store with no nick key at all also gives GUEST.
    GameWorld w;
    json j = firstRunZumbrix();
    j.erase("nick");
    w.writeStore("zumbrix", j);
    w.start();
    EXPECT_EQ(w.main->nick, "GUEST");
}
