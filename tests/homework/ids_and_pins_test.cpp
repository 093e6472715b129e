// Homework ids that are never given out twice, the samples guarded by the
// sample PIN of the day, and the wait after wrong PINs.
#include <cmath>
#include <optional>
#include <set>

#include "tests/homework/homework_world.h"

namespace {

using namespace homework_testing;

// Every id in the stored list, checked to be unique.
std::set<double> storedIds(const json& stored) {
    std::set<double> ids;
    for (const auto& r : stored["homeworks"]) {
        EXPECT_TRUE(ids.insert(r[4].get<double>()).second) << "id " << r[4] << " twice";
    }
    return ids;
}

TEST(HomeworkIds, DamagedIdsAreRepairedAndTwoAddsNeverShareAnId) {
    const double big = 9007199254740992.0;  // 2^53: 2^53 + 1 is 2^53 again
    json withBigId = records(3);
    withBigId[1][4] = big;
    json twice = records(3);
    twice[2][4] = 1;
    json withTextId = records(3);
    withTextId[0][4] = "x";
    const struct {
        const char* what;
        json data;
        double first, second;  // the ids of two adds
    } cases[] = {
        {"lastID 2^53", {{"homeworks", records(3)}, {"lastID", big}}, 4, 5},
        {"lastID 1e300", {{"homeworks", records(3)}, {"lastID", 1e300}}, 4, 5},
        {"lastID 2.5", {{"homeworks", records(3)}, {"lastID", 2.5}}, 4, 5},
        {"a record id 2^53", {{"homeworks", withBigId}, {"lastID", 3}}, 5, 6},  // that record gets 4
        {"a record id given twice", {{"homeworks", twice}, {"lastID", 3}}, 5, 6},
        {"a record id that is text", {{"homeworks", withTextId}, {"lastID", 3}}, 5, 6},
        {"lastID the largest safe id but one", {{"homeworks", records(3)}, {"lastID", big - 3}}, big - 2, big - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeworkWorld h;
        h.welcomeSeen();
        h.storeHomework(c.data);
        h.open();
        h.add(4, "300", true, "1234");
        h.add(5, "200", true, "5678");
        json s = h.stored();
        std::set<double> ids = storedIds(s);
        EXPECT_EQ(ids.size(), 5u);
        EXPECT_EQ(s["homeworks"][3][4].get<double>(), c.first);
        EXPECT_EQ(s["homeworks"][4][4].get<double>(), c.second);
        EXPECT_EQ(s["lastID"].get<double>(), c.second);
        // Each is removed with its own PIN, and only it.
        h.remove(0, "5678");
        json after = h.stored()["homeworks"];
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after.back()[4].get<double>(), c.first);
        h.noErrors();
    }
}

TEST(HomeworkIds, AnAddWithoutAFreshIdIsRefusedAndWritesNothing) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.storeHomework({{"homeworks", records(3)}, {"lastID", 9007199254740991.0}, {"currentPage", 0}});
    h.open();
    const json before = h.stored();
    h.add(4, "300", true, "1234");
    EXPECT_EQ(h.stored(), before);
    EXPECT_EQ(h.panel()->shownRecords().size(), 3u);
    EXPECT_EQ(h.clip("")->currentFrame(), 2);  // still on the add screen
    const auto& reports = h.w.rt->stores().reports();
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("no fresh homework id") != std::string::npos; }));
}

TEST(HomeworkIds, FinishedIdsCountAsNumbersWhateverTheirForm) {
    const struct {
        json finished;
        bool done;
    } cases[] = {{json::array({2}), true},     {json::array({"2"}), true},  {json::array({2.0}), true},
                 {json::array({" 2 "}), true}, {json::array({"2.0"}), true}, {json::array({"x", ""}), false},
                 {json::array({"22"}), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finished.dump());
        HomeworkWorld h;
        h.w.writeStore("homework11", {{"finished", c.finished}, {"welcome", 1}});
        h.storeList(records(3), 3);
        h.open();
        // Newest first: slot 1 is homework 2.
        ASSERT_EQ(h.row(1, "tf_id"), "#2");
        EXPECT_EQ(h.clip("holder.row1.bc")->currentFrame(), c.done ? 2 : 1);
        EXPECT_EQ(h.clip("holder.row1.btnGo")->hasEventListener(zx::MouseEvent::MOUSE_DOWN), !c.done);
    }
}

TEST(HomeworkSamples, TheSamplePinTakesEffectWhenSetNotWhenSeeded) {
    const struct {
        const char* what;
        const char* atSeeding;
        const char* atRemoval;
        const char* typed;
        bool removed;
    } cases[] = {
        {"set later", "", kSamplePin, kSamplePin, true},
        {"changed since", "1111", kSamplePin, kSamplePin, true},
        {"the old one after a change", "1111", kSamplePin, "1111", false},
        {"never set", "", "", kSamplePin, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json stored;
        {
            HomeworkWorld first(false);
            first.w.rt->setSetting(homework::kSamplePinSetting, c.atSeeding);
            first.welcomeSeen();
            first.open();
            stored = first.stored();
        }
        EXPECT_EQ(stored["homeworks"][0][5], "sample");
        HomeworkWorld h(false);
        h.w.rt->setSetting(homework::kSamplePinSetting, c.atRemoval);
        h.welcomeSeen();
        h.storeHomework(stored);
        h.open();
        h.remove(0, c.typed);
        EXPECT_EQ(h.stored()["homeworks"].size(), c.removed ? 63u : 64u);
    }
}

TEST(HomeworkSamples, SamplesSealedByAnOlderVersionTakeTheSamplePinToo) {
    // As older versions wrote them: each sample with a salted digest of a
    // PIN nobody knows any more.
    HomeworkWorld seedWorld(false);
    seedWorld.w.rt->setSetting(homework::kSamplePinSetting, "0000");
    seedWorld.welcomeSeen();
    seedWorld.open();
    json stored = seedWorld.stored();
    for (auto& r : stored["homeworks"]) r[5] = *homework::makePinField("abcd");
    HomeworkWorld h;
    h.welcomeSeen();
    h.storeHomework(stored);
    h.open();
    h.remove(0, kSamplePin);
    EXPECT_EQ(h.stored()["homeworks"].size(), 63u);
    EXPECT_EQ(h.stored()["homeworks"][0][5].get<std::string>().size(), 97u);  // the others keep their digest
}

TEST(HomeworkSamples, WithoutAnyPinTheDialogSaysHowAParentSetsOne) {
    const struct {
        const char* what;
        const char* samplePin;
        const char* masterPin;
        int slot;  // 0: a homework added, 1: a sample
        bool told;
    } cases[] = {
        {"a sample, no PIN set", "", "", 1, true},
        {"a sample, a sample PIN", kSamplePin, "", 1, false},
        {"a sample, a master PIN", "", kMasterPin, 1, false},
        {"an added homework, no PIN set", "", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeworkWorld h(false);
        h.w.rt->setSetting(homework::kSamplePinSetting, c.samplePin);
        h.w.rt->setSetting(homework::kMasterPinSetting, c.masterPin);
        h.welcomeSeen();
        h.open();
        h.add(3, "150", false, "4321");
        ASSERT_TRUE(h.press("holder.row" + std::to_string(c.slot) + ".btnRemove"));
        EXPECT_EQ(h.text("mcInfo.tf_note"), c.told ? "No PIN set yet: a parent adds one in settings.json" : "");
    }
}

// ---------------------------------------------------------- wrong PINs

struct WaitWorld {
    static constexpr double kWall = 1.7e12;
    HomeworkWorld h;
    double wall = kWall;
    WaitWorld() {
        homework::sources().wallMs = [this] { return wall; };
        h.welcomeSeen();
    }
    void openOn(const json& stored) {
        h.storeHomework(stored);
        h.open();
    }
    // A removal of the newest homework tried with a PIN; the dialog stays.
    void tryPin(const std::string& pin) {
        if (!h.dialog()->visible) {
            ASSERT_TRUE(h.press("holder.row0.btnRemove"));
        }
        h.w.field("mcHomeworks.mcInfo.tf_pass")->setText("");  // a wrong PIN stays typed
        h.typePin(pin);
        ASSERT_TRUE(h.press("mcInfo.btnRemove"));
    }
    size_t count() const { return h.stored()["homeworks"].size(); }
    std::string note() const { return h.text("mcInfo.tf_note"); }
};

TEST(HomeworkPinWait, FiveWrongPinsInARowStartAWaitThatDoubles) {
    WaitWorld t;
    t.openOn({{"homeworks", records(3)}, {"lastID", 3}});
    for (int i = 0; i < 4; ++i) t.tryPin("0000");
    EXPECT_EQ(t.note(), "");
    EXPECT_EQ(t.h.stored()["wrongPins"], 4);
    t.tryPin("0000");  // the fifth
    EXPECT_EQ(t.note(), "Too many wrong PINs: wait 0:30");
    EXPECT_EQ(t.h.stored()["wrongPins"], 5);
    EXPECT_EQ(t.h.stored()["pinWaitUntil"].get<double>(), t.wall + 30000);
    // During the wait even the right PIN is not tried.
    t.h.w.advance(29000);
    EXPECT_EQ(t.note(), "Too many wrong PINs: wait 0:01");  // the line counts down
    t.tryPin("1111");
    EXPECT_EQ(t.count(), 3u);
    t.h.w.advance(1000);
    // The sixth wrong PIN waits twice as long, the seventh four times.
    const struct {
        double waitMs;
        const char* shown;
    } steps[] = {{60000, "Too many wrong PINs: wait 1:00"},
                 {120000, "Too many wrong PINs: wait 2:00"},
                 {240000, "Too many wrong PINs: wait 4:00"}};
    for (const auto& s : steps) {
        t.tryPin("0000");
        EXPECT_EQ(t.note(), s.shown);
        t.h.w.advance(s.waitMs - 1000);
        t.tryPin("1111");
        EXPECT_EQ(t.count(), 3u);
        t.h.w.advance(1000);
    }
    // The right PIN, once the wait is over, removes and clears the count.
    t.tryPin("1111");
    EXPECT_EQ(t.count(), 2u);
    json s = t.h.stored();
    EXPECT_FALSE(s.contains("wrongPins"));
    EXPECT_FALSE(s.contains("pinWaitUntil"));
}

TEST(HomeworkPinWait, TheWaitIsCappedAtAnHour) {
    for (double wrong : {12.0, 13.0, 40.0, 1e9}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(homework::homewor_mcHomework_31::waitAfter(wrong), 3600000);
    }
    EXPECT_EQ(homework::homewor_mcHomework_31::waitAfter(11), 1920000);
    EXPECT_EQ(homework::homewor_mcHomework_31::waitAfter(4), 0);
}

TEST(HomeworkPinWait, ARestartKeepsTheWaitAndAClockSetBackDoesNotEndIt) {
    const struct {
        const char* what;
        double wallMovedMs;  // between the two runs
        const char* shown;   // on the next run
        double stillLockedAfterMs;
    } cases[] = {
        {"restarted at once", 0, "Too many wrong PINs: wait 0:30", 29000},
        {"restarted 20 s later", 20000, "Too many wrong PINs: wait 0:10", 9000},
        {"the clock set back a day", -86400000.0, "Too many wrong PINs: wait 0:30", 29000},
        {"restarted after the wait", 31000, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json stored;
        double wall = 0;
        {
            WaitWorld t;
            t.openOn({{"homeworks", records(3)}, {"lastID", 3}});
            for (int i = 0; i < 5; ++i) t.tryPin("0000");
            stored = t.h.stored();
            wall = t.wall;
        }
        WaitWorld t;
        t.wall = wall + c.wallMovedMs;
        t.openOn(stored);
        ASSERT_TRUE(t.h.press("holder.row0.btnRemove"));
        EXPECT_EQ(t.note(), c.shown);
        if (c.stillLockedAfterMs >= 0) {
            t.h.w.advance(c.stillLockedAfterMs);
            t.tryPin("1111");
            EXPECT_EQ(t.count(), 3u);
            t.h.w.advance(1000);
        }
        t.tryPin("1111");
        EXPECT_EQ(t.count(), 2u);
    }
}

// What a store can hold where the wait should be: each of these is the
// longest wait, one hour from when the list reads it, written back as
// numbers at once. It then runs out like any other wait, on the game's clock
// and after a restart, and both the master PIN and a homework's own PIN
// remove again.
TEST(HomeworkPinWait, ADamagedWaitIsTheLongestAndEnds) {
    const double hour = 3600000;
    const double wall = WaitWorld::kWall;
    const double sane = wall + 30000;
    const json list = records(4);
    const struct {
        const char* what;
        std::optional<json> until;
        std::optional<json> count;
    } cases[] = {
        {"an end that is text", json("soon"), json(6)},
        {"an end that is an object", json{{"at", 1}}, json(6)},
        {"an end that is null", json(nullptr), json(6)},
        {"an end that is a boolean", json(true), json(6)},
        {"a negative end", json(-5000), json(6)},
        {"an end past any clock", json(1e300), json(6)},
        {"a huge count", json(sane), json(1e300)},
        {"a missing count", json(sane), std::nullopt},
        {"a count that is text", json(sane), json("many")},
        {"a negative count", json(sane), json(-2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json stored = {{"homeworks", list}, {"lastID", 4}};
        if (c.until) stored["pinWaitUntil"] = *c.until;
        if (c.count) stored["wrongPins"] = *c.count;
        json kept;
        {
            WaitWorld t;
            t.openOn(stored);
            kept = t.h.stored();
            auto number = [&](const char* key) {
                return kept.contains(key) && kept[key].is_number() ? kept[key].get<double>() : std::nan("");
            };
            EXPECT_NEAR(number("pinWaitUntil"), wall + hour, 1) << kept["pinWaitUntil"];
            EXPECT_EQ(homework::homewor_mcHomework_31::waitAfter(number("wrongPins")), hour) << kept["wrongPins"];
            ASSERT_TRUE(t.h.press("holder.row0.btnRemove"));
            EXPECT_EQ(t.note(), "Too many wrong PINs: wait 60:00");
            t.tryPin(kMasterPin);
            EXPECT_EQ(t.count(), 4u);
        }
        // The game restarted from what that run wrote, near the end of the
        // wait: the same wait, and it runs out.
        WaitWorld t;
        t.wall = wall + hour - 2000;
        t.openOn(kept);
        ASSERT_TRUE(t.h.press("holder.row0.btnRemove"));
        EXPECT_EQ(t.note(), "Too many wrong PINs: wait 0:02");
        t.h.w.advance(1000);
        t.tryPin("1111");
        EXPECT_EQ(t.count(), 4u);
        t.h.w.advance(1000);
        t.tryPin("1111");
        EXPECT_EQ(t.count(), 3u);
        t.h.w.frames(20);  // the removal plays out
        t.tryPin(kMasterPin);
        EXPECT_EQ(t.count(), 2u);
        json s = t.h.stored();
        EXPECT_FALSE(s.contains("wrongPins"));
        EXPECT_FALSE(s.contains("pinWaitUntil"));
    }
    // Without a restart the hour runs out on the game's clock alone.
    WaitWorld t;
    t.openOn({{"homeworks", list}, {"lastID", 4}, {"pinWaitUntil", "soon"}, {"wrongPins", 6}});
    ASSERT_TRUE(t.h.press("holder.row0.btnRemove"));
    EXPECT_EQ(t.note(), "Too many wrong PINs: wait 60:00");
    t.h.w.advance(hour - 1000);
    EXPECT_EQ(t.note(), "Too many wrong PINs: wait 0:01");
    t.tryPin(kMasterPin);
    EXPECT_EQ(t.count(), 4u);
    t.h.w.advance(1000);
    t.tryPin(kMasterPin);
    EXPECT_EQ(t.count(), 3u);
    t.h.w.frames(20);
    t.tryPin("1111");
    EXPECT_EQ(t.count(), 2u);
}

// During a wait the removal dialog says one thing, the time left, and takes
// no PIN: nothing is typed, REMOVE is dimmed and deaf. When the wait ends it
// is the dialog it was before the wrong PINs.
TEST(HomeworkPinWait, DuringAWaitTheDialogShowsOnlyTheTimeLeftAndTakesNoPin) {
    WaitWorld t;
    HomeworkWorld& h = t.h;
    t.openOn({{"homeworks", records(3)}, {"lastID", 3}});
    for (int i = 0; i < 5; ++i) t.tryPin("0000");
    auto expectWaiting = [&](const char* shown) {
        EXPECT_EQ(t.note(), shown);
        EXPECT_FALSE(h.clip("mcInfo.info3")->visible);  // no "Wrong PIN" with it
        EXPECT_FALSE(h.clip("mcInfo.info2")->visible);
        EXPECT_EQ(h.text("mcInfo.tf_pass"), "");
        EXPECT_LT(h.clip("mcInfo.btnRemove")->alpha, 1);
        ASSERT_TRUE(h.press("mcInfo.tf_pass"));
        h.type("1111");
        EXPECT_EQ(h.text("mcInfo.tf_pass"), "");
        ASSERT_TRUE(h.press("mcInfo.btnRemove"));
        EXPECT_FALSE(h.clip("mcInfo.info2")->visible);  // not even the hint
        EXPECT_EQ(t.count(), 3u);
        EXPECT_EQ(h.stored()["wrongPins"], 5);
    };
    {
        SCOPED_TRACE("the fifth wrong PIN");
        expectWaiting("Too many wrong PINs: wait 0:30");
    }
    h.w.advance(15000);
    {
        SCOPED_TRACE("counting down");
        expectWaiting("Too many wrong PINs: wait 0:15");
    }
    ASSERT_TRUE(h.press("mcInfo.btnExit"));
    ASSERT_TRUE(h.press("holder.row0.btnRemove"));
    {
        SCOPED_TRACE("opened again");
        expectWaiting("Too many wrong PINs: wait 0:15");
    }
    h.w.advance(14999);
    {
        SCOPED_TRACE("the last moment");
        expectWaiting("Too many wrong PINs: wait 0:01");
    }
    h.w.advance(1);
    // As before: nothing said, REMOVE lit, the PIN typed straight in.
    EXPECT_EQ(t.note(), "");
    EXPECT_FALSE(h.clip("mcInfo.info3")->visible);
    EXPECT_EQ(h.clip("mcInfo.btnRemove")->alpha, 1);
    h.type("1111");
    EXPECT_EQ(h.text("mcInfo.tf_pass"), "1111");
    ASSERT_TRUE(h.press("mcInfo.btnRemove"));
    EXPECT_EQ(t.count(), 2u);
    h.noErrors();
}

}  // namespace
