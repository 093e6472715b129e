// The homework panel on "home" (`mcHomeworks`).
//
// Frame 1 lists the homeworks six to a page, newest first; a child starts one
// with GO and a parent removes one behind its PIN. Frame 2 is the add screen:
// a game, a target typed on the keypad, timed or not, then a PIN. The panel
// keeps every homework in the store "homeworks43", seeded on the first visit
// with 64 ready-made homeworks. Its dialog `mcInfo` asks for PINs and shows
// the notes.
#pragma once

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/store.h"
#include "platform/timer.h"

namespace homework {

class homewor_Symbol9_43;

class homewor_mcHomework_31 : public zx::MovieClip {
public:
    homewor_mcHomework_31();

    // ---- the store
    zx::SharedObject* sopic = nullptr;  // "homeworks43"
    zx::ArrayPtr homeworks;             // the very list under the key `homeworks`
    double lastID = 0;
    double currentPage = 0;

    // ---- the list screen
    double posX = 0, posY = 0, counter = 0;
    bool anim = false;
    std::string pass;  // the PIN field of the homework whose removal is under way
    double idToRemove = 0;

    void frame1();
    void setInfo();
    void goAdd(zx::Event& e);
    void setNext(zx::Event& e);
    void setPrev(zx::Event& e);
    void startHomework(zx::Event& e);
    // A row's remove button opens the dialog; the dialog's remove button
    // (with four typed characters) checks the PIN and removes.
    void removeHomework(zx::Event& e);
    void hideHomeworks(zx::Event& e);

    // ---- the add screen
    double chosen = 1;
    double total = 10;
    std::vector<std::string> charkeys;

    void frame2();
    void initNumbers();
    void writeChar(zx::Event& e);
    void erase(zx::Event& e);
    void chooseG(zx::Event& e);
    void setTime(zx::Event& e);
    void submit(zx::Event& e);
    void goBack(zx::Event& e);
    // Adds the homework set on the add screen and returns to the list.
    void homeWorkReady(const std::string& pin);
    // Appends a record; false (and nothing written) when no PIN field could
    // be made, no fresh id is left or the store would grow too big.
    bool addHomework(const zx::Value& game, const std::string& target, const std::string& pin,
                     const zx::Value& timeMode = zx::Value(1));

    // The records the list shows, newest first.
    std::vector<zx::ArrayPtr> shownRecords() const;

    // Wrong removal PINs in a row: after kFreeTries each one makes the
    // dialog refuse tries for a wait, 30 s doubling up to an hour. The count
    // and the end of the wait (wall-clock milliseconds) are kept in the
    // store, so a restart does not clear them.
    static constexpr int kFreeTries = 5;
    static constexpr double kFirstWaitMs = 30000;
    static constexpr double kLongestWaitMs = 3600000;
    static double waitAfter(double wrongPins);
    // Milliseconds until PINs are taken again (0 when they are).
    double pinWaitLeftMs();
    // The dialog's line under its title, and its look: during a wait the
    // time left alone, counting down, with no PIN to type and REMOVE dimmed;
    // else how a parent sets a PIN where a sample has none to be removed
    // with.
    void showPinNote();

private:
    void openStore();
    bool appendRecord(const zx::Value& game, const std::string& target, const std::string& field,
                      const zx::Value& timeMode);
    void seed(double keepLastID);
    void repairIds(double storedLastID);
    zx::ArrayPtr findRecord(double id, const std::string& field) const;
    void countWrongPin();
    void clearWrongPins();
    // A damaged count or end of the wait becomes the longest wait from now.
    void mendPinWait();
    void tickPinNote(zx::Event& e);
    std::shared_ptr<zx::Timer> noteTimer_;
    void clampPage();
    void rebuild();
    void updatePaging();
    void removeRecord(double id, const std::string& field);
    void showBest();
    homewor_Symbol9_43* info() const;
};

}  // namespace homework
