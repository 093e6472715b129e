// The homework store "homeworks43": the samples on the first visit, ids that
// are never given twice, the add screen that writes new homework, and what a
// damaged store becomes.
#include <fstream>
#include <regex>
#include <set>

#include "tests/homework/homework_world.h"

namespace {

using namespace homework_testing;

json withoutPin(json r) {
    r.erase(5);
    return r;
}

TEST(HomeworkStore, TheFirstVisitWritesTheSixtyFourSamples) {
    HomeworkWorld h;
    h.open();
    json s = h.stored();
    ASSERT_EQ(s["homeworks"].size(), 64u);
    EXPECT_EQ(s["lastID"], 64);
    EXPECT_EQ(s["currentPage"], 0);
    EXPECT_FALSE(s.contains("justadded"));
    EXPECT_EQ(h.flushes(), 1);
    const json& list = s["homeworks"];
    for (int i = 0; i < 64; ++i) EXPECT_EQ(list[i][4], 64 - i);  // id 64 first
    const std::pair<int, json> spots[] = {
        {1, json::array({1, 35, "2018-10-01", 0, 1})},
        {8, json::array({10, 225, "2018-10-01", 0, 8})},
        {9, json::array({1, 80, "2018-10-01", 0, 9})},
        {64, json::array({10, 1800, "2018-10-01", 0, 64})},
    };
    for (const auto& [id, fields] : spots) EXPECT_EQ(withoutPin(list[64 - id]), fields) << id;
    // Each sample: six values, marked as a sample (its PIN is the sample PIN
    // of the day of its removal).
    for (const auto& r : list) {
        ASSERT_EQ(r.size(), 6u);
        EXPECT_EQ(r[5], "sample");
    }
    // The panel works on the stored list itself, not on a copy.
    EXPECT_EQ(h.panel()->homeworks.get(), h.panel()->sopic->data->get("homeworks").asArray().get());
    h.noErrors();
}

TEST(HomeworkStore, ALaterVisitReadsAndWritesNothing) {
    HomeworkWorld h;
    h.open();
    json before = h.stored();
    h.reenter();
    h.reenter();
    EXPECT_EQ(h.stored(), before);
    EXPECT_EQ(h.flushes(), 1);
}

TEST(HomeworkStore, AnEmptyListIsNotSeededAgain) {
    HomeworkWorld h;
    h.storeList(json::array(), 70);
    h.open();
    EXPECT_EQ(h.stored()["homeworks"], json::array());
    EXPECT_EQ(h.flushes(), 0);
    EXPECT_TRUE(h.ids().empty());
    EXPECT_FALSE(h.clip("btnNext")->visible);
    EXPECT_FALSE(h.clip("btnPrev")->visible);
}

TEST(HomeworkStore, IdsAreNeverGivenOutTwice) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    h.add(1, "40", true, "1111");
    h.add(2, "50", true, "2222");
    EXPECT_EQ(h.ids(), (std::vector<std::string>{"#66", "#65", "#1", "#2", "#3", "#4"}));
    h.remove(1, "1111");  // #65
    h.w.frames(30);
    EXPECT_EQ(h.ids(), (std::vector<std::string>{"#66", "#1", "#2", "#3", "#4", "#5"}));
    h.add(3, "60", true, "3333");
    EXPECT_EQ(h.ids().front(), "#67");
    EXPECT_EQ(h.stored()["lastID"], 67);
    h.noErrors();
}

TEST(HomeworkStore, AddingAHomeworkStoresItAndOpensTheListOnItsFirstPage) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.storeList(records(20), 20, 12);
    h.open();
    ASSERT_EQ(h.panel()->currentPage, 12);
    h.add(3, "150", false, "1234");
    json s = h.stored();
    json added = s["homeworks"].back();
    EXPECT_EQ(withoutPin(added), json::array({3, "150", kToday, 0, 21, 2}));
    EXPECT_EQ(std::string(added[5]).size(), 97u);
    EXPECT_TRUE(homework::pinAccepted("1234", added[5], ""));
    EXPECT_EQ(s["lastID"], 21);
    EXPECT_EQ(s["justadded"], 0);
    EXPECT_EQ(s["currentPage"], 0);
    // The list: page 0, the new homework first with its highlight, no clock.
    EXPECT_EQ(h.clip("")->currentFrame(), 1);
    EXPECT_FALSE(h.dialog()->visible);
    EXPECT_EQ(h.row(0, "tf_id"), "#21");
    EXPECT_EQ(h.row(0, "tf_game"), "Find Formula");
    EXPECT_EQ(h.row(0, "tf_points"), "150");
    EXPECT_EQ(h.row(0, "tf_date"), kToday);
    EXPECT_FALSE(h.clip("holder.row0.mcClock")->visible);
    EXPECT_EQ(h.clip("holder.row0.bc.bc")->currentFrame(), 2);
    EXPECT_TRUE(h.clip("holder.row0.bc.bc")->isPlaying());
    EXPECT_FALSE(h.clip("holder.row1.bc.bc")->isPlaying());
    h.w.frames(30);
    EXPECT_EQ(h.clip("holder.row0.bc.bc")->currentFrame(), 1);  // played once
    // A later visit opens where the list stood, without the highlight.
    ASSERT_TRUE(h.press("btnNext"));
    h.reenter();
    EXPECT_EQ(h.panel()->currentPage, 6);
    EXPECT_FALSE(h.clip("holder.row0.bc.bc")->isPlaying());
    h.noErrors();
}

TEST(HomeworkStore, ATimedHomeworkKeepsItsClock) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    h.add(8, "012", true, "4321");
    EXPECT_EQ(withoutPin(h.stored()["homeworks"].back()), json::array({8, "012", kToday, 0, 65, 1}));
    EXPECT_EQ(h.row(0, "tf_game"), "Adding Grid");
    EXPECT_EQ(h.row(0, "tf_points"), "012");
    EXPECT_TRUE(h.clip("holder.row0.mcClock")->visible);
}

TEST(HomeworkStore, NoHomeworkIsAddedWithoutTheSecureSource) {
    HomeworkWorld h;
    h.welcomeSeen();
    h.open();
    json before = h.stored();
    int flushes = h.flushes();
    homework::sources().secureBytes = [](unsigned char*, size_t) { return false; };
    h.add(2, "77", true, "1234");
    EXPECT_EQ(h.stored(), before);
    EXPECT_EQ(h.flushes(), flushes);
    EXPECT_EQ(h.clip("")->currentFrame(), 2);  // still on the add screen
    EXPECT_EQ(h.panel()->lastID, 64);
}

TEST(HomeworkStore, TheSamplesNeedNoSecureSource) {
    // They are marked as samples, not sealed with a secret.
    HomeworkWorld h;
    h.welcomeSeen();
    homework::sources().secureBytes = [](unsigned char*, size_t) { return false; };
    h.open();
    EXPECT_EQ(h.stored()["homeworks"].size(), 64u);
    EXPECT_EQ(h.ids().front(), "#1");
    h.remove(0, kSamplePin);
    EXPECT_EQ(h.stored()["homeworks"].size(), 63u);
}

TEST(HomeworkStore, WithoutASamplePinOnlyTheMasterRemovesASample) {
    const struct {
        const char* master;
        bool removed;
    } cases[] = {{kMasterPin, true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.master);
        HomeworkWorld h(false);
        h.w.rt->setSetting(homework::kMasterPinSetting, c.master);
        h.welcomeSeen();
        h.open();
        h.remove(0, "0000");
        EXPECT_TRUE(h.clip("mcInfo.info3")->visible);
        ASSERT_TRUE(h.press("mcInfo.btnExit"));
        h.remove(0, kMasterPin);
        EXPECT_EQ(h.stored()["homeworks"].size(), c.removed ? 63u : 64u);
    }
}

TEST(HomeworkStore, ADamagedStoreIsRepaired) {
    struct Case {
        const char* what;
        json data;
        int shown;      // records the list shows
        int nextId;     // the id of the next homework added
        size_t stored;  // records in the store after that add
    };
    json odd = records(3);
    odd.insert(odd.begin() + 1, 5);                          // not a list
    odd.insert(odd.begin() + 1, json::array({1, 20, "x"}));  // too short
    const Case cases[] = {
        {"lastID missing", {{"homeworks", records(5)}}, 5, 6, 6},
        {"lastID not a number", {{"homeworks", records(5)}, {"lastID", "9"}}, 5, 6, 6},
        {"lastID below the highest id", {{"homeworks", records(5)}, {"lastID", 2}}, 5, 6, 6},
        {"homeworks not a list, lastID kept", {{"homeworks", {{"a", 1}}}, {"lastID", 80}}, 64, 81, 65},
        {"records that are not lists of six", {{"homeworks", odd}, {"lastID", 3}}, 3, 4, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeworkWorld h;
        h.welcomeSeen();
        h.storeHomework(c.data);
        h.open();
        EXPECT_EQ(h.panel()->shownRecords().size(), static_cast<size_t>(c.shown));
        h.add(4, "300", true, "1234");
        json s = h.stored();
        EXPECT_EQ(s["lastID"], c.nextId);
        EXPECT_EQ(s["homeworks"].back()[4], c.nextId);
        EXPECT_EQ(s["homeworks"].size(), c.stored);
        h.noErrors();
    }
}

TEST(HomeworkStore, AListThatIsNoListIsReported) {
    HomeworkWorld h;
    h.storeHomework({{"homeworks", "junk"}});
    h.open();
    const auto& reports = h.w.rt->stores().reports();
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                            [](const std::string& r) { return r.find("not a list") != std::string::npos; }));
    EXPECT_EQ(h.stored()["homeworks"].size(), 64u);
}

TEST(HomeworkStore, RecordsThatCannotBeReadStayInTheStoreUntouched) {
    HomeworkWorld h;
    h.welcomeSeen();
    json list = records(2);
    list.push_back("a note");
    list.push_back(json::array({1, 2}));
    h.storeList(list, 2);
    h.open();
    EXPECT_EQ(h.ids(), (std::vector<std::string>{"#2", "#1"}));
    h.remove(0, "1111");
    json s = h.stored()["homeworks"];
    EXPECT_EQ(s, json::array({records(1)[0], "a note", json::array({1, 2})}));
}

// A list as big as a store may be: every page step and restart keeps every
// record. A step that would make the file one byte too big is not written
// (and says so); the list on disk stays whole and readable.
TEST(HomeworkStore, AStoreAtTheSizeLimitSurvivesPageStepsAndRestarts) {
    const size_t limit = 16u << 20;
    std::string text = "{\"currentPage\":0,\"homeworks\":[";
    size_t count = 0;
    const std::string tail = "],\"lastID\":999999}\n";
    for (;;) {
        std::string r = (count ? "," : "") + std::string("[1,\"35\",\"2020-01-02\",0,") + std::to_string(count + 1) +
                        ",\"1111\",1]";
        if (text.size() + r.size() + tail.size() + 40 > limit) break;
        text += r;
        ++count;
    }
    // The last record's target fills the file to the byte.
    const size_t fill = limit - text.size() - tail.size() - std::string(",[1,\"\",\"2020-01-02\",0,999999,\"1111\",1]").size();
    text += ",[1,\"" + std::string(fill, '7') + "\",\"2020-01-02\",0,999999,\"1111\",1]" + tail;
    ++count;
    ASSERT_EQ(text.size(), limit);

    std::string onDisk = text;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        HomeworkWorld h;
        h.welcomeSeen();
        h.w.writeStoreText("homeworks43", onDisk);
        h.open();
        ASSERT_EQ(h.panel()->shownRecords().size(), count);
        // First run: page 6 is as long as page 0 and written; 12 is one byte
        // over and refused. The second run opens on page 6, as stored.
        ASSERT_TRUE(h.press("btnNext"));
        ASSERT_TRUE(h.press("btnNext"));
        ASSERT_TRUE(h.press("btnPrev"));
        ASSERT_TRUE(h.press("btnNext"));
        EXPECT_EQ(h.ids().front(), "#" + std::to_string(count - 12 - 6 * run));
        EXPECT_EQ(h.stored()["currentPage"], 6);
        const auto& reports = h.w.rt->stores().reports();
        EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const std::string& r) {
            return r.find("store 'homeworks43' not saved") != std::string::npos;
        }));
        for (const auto& r : reports) EXPECT_EQ(r.find("could not be read"), std::string::npos) << r;
        std::ifstream in(h.w.data.path / "homeworks43.json");
        onDisk.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_LE(onDisk.size(), limit);
        EXPECT_EQ(h.stored()["homeworks"].size(), count);
    }
}

}  // namespace
