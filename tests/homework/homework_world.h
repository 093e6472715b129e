// The homework panel on a whole game, headless: the date is fixed, the PIN
// settings are given per test, and small steps drive the panel as a parent
// or a child would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "homework/dialog.h"
#include "homework/homework_panel.h"
#include "homework/records.h"
#include "tests/shell/shell_helpers.h"
#include "tests/support/game_world.h"

namespace homework_testing {

using nlohmann::json;
using shell_testing::asEvent;
using shell_testing::goTo;
using testing_support::GameWorld;

inline constexpr const char* kToday = "2026-03-14";
inline constexpr const char* kSamplePin = "2468";
inline constexpr const char* kMasterPin = "9753";

// A record as a test writes it into a store file: plain PIN, timed or not.
inline json record(int game, json target, int id, const std::string& pin = "1111", int mode = 0) {
    json r = json::array({game, target, "2020-01-02", 0, id, pin});
    if (mode) r.push_back(mode);
    return r;
}

// n added homeworks with ids 1 to n (stored oldest first), plain PIN "1111".
inline json records(int n) {
    json list = json::array();
    for (int id = 1; id <= n; ++id) list.push_back(record(1 + (id - 1) % 7, 10 * id, id));
    return list;
}

struct HomeworkWorld {
    GameWorld w;

    explicit HomeworkWorld(bool withPins = true) {
        homework::resetSources();
        homework::sources().today = [] { return std::string(kToday); };
        if (withPins) {
            w.rt->setSetting(homework::kSamplePinSetting, kSamplePin);
            w.rt->setSetting(homework::kMasterPinSetting, kMasterPin);
        }
    }
    ~HomeworkWorld() { homework::resetSources(); }

    // Before start(): the homework store as it would be on disk.
    void storeHomework(const json& data) { w.writeStore("homeworks43", data); }
    void storeList(const json& list, int lastID, int page = 0) {
        storeHomework({{"homeworks", list}, {"lastID", lastID}, {"currentPage", page}});
    }
    // The welcome note closed in an earlier run.
    void welcomeSeen() { w.writeStore("homework11", {{"finished", json::array()}, {"welcome", 1}}); }

    // "home", with the homework panel shown.
    void open() {
        w.startToHome();
        ASSERT_TRUE(w.press("btnHomework"));
    }
    // "home" entered again: the panel comes into being anew.
    void reenter() {
        goTo(w, "menu");
        goTo(w, "home");
        ASSERT_TRUE(w.press("btnHomework"));
    }

    homework::homewor_mcHomework_31* panel() const {
        return dynamic_cast<homework::homewor_mcHomework_31*>(w.clip("mcHomeworks"));
    }
    homework::homewor_Symbol9_43* dialog() const {
        return dynamic_cast<homework::homewor_Symbol9_43*>(w.clip("mcHomeworks.mcInfo"));
    }
    static std::string in(const std::string& path) { return path.empty() ? "mcHomeworks" : "mcHomeworks." + path; }
    bool press(const std::string& path) { return w.press(in(path)); }
    std::string text(const std::string& path) const { return w.text(in(path)); }
    zx::MovieClip* clip(const std::string& path) const { return w.clip(in(path)); }
    std::string row(int slot, const std::string& field) const {
        return text("holder.row" + std::to_string(slot) + "." + field);
    }
    // The ids the page shows, slot by slot.
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (int s = 0; s < 6; ++s)
            if (clip("holder.row" + std::to_string(s))) out.push_back(row(s, "tf_id"));
        return out;
    }

    json stored() const { return w.storeFile("homeworks43"); }
    int flushes() const { return shell_testing::flushes(const_cast<GameWorld&>(w), "homeworks43"); }

    // Types into the focused field (the keyboard).
    void type(const std::string& s) { w.rt->typeText(s); }
    void typePin(const std::string& pin) {
        ASSERT_TRUE(press("mcInfo.tf_pass"));
        type(pin);
    }
    // The add screen, from the list: a game, keypad presses, the time mode.
    void fillIn(int game, const std::string& digits, bool timed) {
        ASSERT_TRUE(press("btnAdd"));
        ASSERT_TRUE(press("g" + std::to_string(game)));
        for (char c : digits) ASSERT_TRUE(press("btn" + std::to_string(c - '0' + 1)));
        ASSERT_TRUE(press(timed ? "t1" : "t2"));
    }
    void add(int game, const std::string& digits, bool timed, const std::string& pin) {
        fillIn(game, digits, timed);
        ASSERT_TRUE(press("btnSubmit"));
        typePin(pin);
        ASSERT_TRUE(press("mcInfo.btnFinnish"));
    }
    // Asks to remove the row in a slot with a PIN.
    void remove(int slot, const std::string& pin) {
        ASSERT_TRUE(press("holder.row" + std::to_string(slot) + ".btnRemove"));
        typePin(pin);
        ASSERT_TRUE(press("mcInfo.btnRemove"));
    }
    void closeWelcome() { ASSERT_TRUE(press("mcInfo.btnClose")); }

    void noErrors() const { EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front(); }
};

}  // namespace homework_testing
