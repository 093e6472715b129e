// The leaderboard panel, opened by the shell on its name entry (frame 1) or
// its lists (frame 2). On frame 1 the player types a name on the on-screen
// keyboard (or the real one), gives consent once and sends the score; a sent
// score moves the panel to its lists: all time, today and yesterday of the
// game id, chosen by three tabs.
//
// The panel is modal: it covers the screen while open, and the game id it
// sends a score under is taken when the name entry opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "online/score_protocol.h"
#include "platform/display.h"
#include "platform/http.h"

namespace online {

// The tab art of the lists (BTNaLL_479, BTNTOD_480, BTNYES_481): frame 1
// chosen, frame 2 not; each holds still on frame 1 when created.
class LeaderTab : public zx::MovieClip {
public:
    LeaderTab() {
        addFrameScript(0, [this] { stop(); });
    }
};

class leaderboard : public zx::MovieClip {
public:
    leaderboard();
    void frame1();
    void frame2();

    // Name entry.
    void writeChar(zx::Event& e);
    void erase(zx::Event& e);
    void submitMe(zx::Event& e);
    void finalSubmit(zx::Event* e = nullptr);
    void closeConsent(zx::Event& e);
    void submitResult(double score, const std::string& name);
    void handleLoadSuccessful();
    void handleLoadError();
    void redirect();

    // Lists.
    void loadAll(zx::Event& e);
    void loadToday(zx::Event& e);
    void loadYesterday(zx::Event& e);
    void onResLoad(const zx::URLReply& reply);
    void onResFailed();
    void removeEntries();

    void close(zx::Event& e);
    void playAgain(zx::Event& e);

    std::vector<std::string> charkeys;
    zx::Value tempscore;
    std::unique_ptr<zx::URLLoader> myLoaderRes;
    std::vector<std::shared_ptr<zx::MovieClip>> entries;
    double counter = 1;
    double spacerY = 0;

private:
    void wireAgain();
    void wireClose(const char* name);
    void loadPeriod(ListPeriod period, zx::Event& e);
    void pressYes(zx::Event& e) { finalSubmit(&e); }
    void refocus(zx::Event& e);
    void showSending(bool sending, const std::string& line);
    double mode() const;

    bool modeTaken_ = false;
    double mode_ = 0;
};

}  // namespace online
