// The document clip: the application itself.
//
// Its frames are the screens ("home", "menu", "howto", "over") and the game
// frames "g1" to "g22"; its public fields are the shell state that screens,
// games and panels read and write through the main timeline.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/http.h"
#include "platform/sound.h"
#include "platform/store.h"
#include "platform/value.h"

namespace zx {
class Library;
}

namespace shell {

using zx::Event;
using zx::MovieClip;
using zx::Value;

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class MainTimeline : public MovieClip {
public:
    MainTimeline();

    // ---- state (fields as the rest of the system knows them)
    zx::SharedObject* sopic = nullptr;           // store "zumbrix"
    zx::SharedObject* sopic_complete = nullptr;  // store "homework11"
    zx::ArrayPtr completeHomeworks;
    double gameID = NaN;
    std::string nick;
    double gameMode = NaN;
    double og = NaN;
    Value current;
    Value relaxMode;
    bool homeWork = false;
    bool homeFinished = false;
    double targetScore = NaN;
    double targetID = NaN;
    Value timeLimitedHomework;
    double score = NaN;
    Value round, lives, lang, level;
    Value record;
    double overall = NaN;
    double audio = NaN;
    std::shared_ptr<MovieClip> leader;
    std::shared_ptr<MovieClip> OurGames;
    // progress[1] to progress[22]: the stored history arrays themselves.
    std::array<zx::ArrayPtr, 23> progress{};
    zx::ArrayPtr progressField(double game) const;

    // ---- start-up
    void frame1();
    void frame2();

    // ---- game ids and the shell-game contract
    double getRelax() const;
    bool getHomework() const { return homeWork; }
    double getTargetScore() const { return targetScore; }
    bool getHomeFinished() const { return homeFinished; }
    void startHomework(const Value& game, const Value& target, const Value& homeworkId, const Value& timeMode);
    // The frame label of a game id: "g7" for 8 and 9, else "g" + id.
    static std::string frameOfGame(double id);
    void frame6();
    void frame7();
    void frame8();
    void frame9();
    void frame10();
    void frame11();
    void frame12();
    void frame13();
    void frame14();
    void frame15();
    void frame16();
    void frame17();
    void frame18();
    void frame19();
    void frame20();
    void frame21();
    void frame22();
    void frame23();
    void frame24();
    void frame25();
    void frame26();
    void frame27();

    void plainGameFrame(double id);
    void mathTestFrame(double id);

    // ---- sound effects and the switch
    void playSound(const zx::Sound& sound, double volume, double loops = 0, double start = 0);
    void mute(Event& e);
    void setMute(MovieClip* button);

    // ---- screens and navigation
    void frame3();
    void frame4();
    void frame5();
    void chooseGame(Event& e);
    void Game10(Event& e);
    void goHomewoks(Event& e);
    void goNews(Event& e);
    void startGame(Event& e);
    void startGameScreens(Event& e);
    void backHome(Event& e);
    void backMenu(Event& e);
    void exit(Event& e);
    void finalStart(Event& e);
    void practice(Event& e);
    void showScreens(Event& e);
    void openPrivacy(Event& e);
    void showOur(Event* e = nullptr);
    void closeOur(Event* e = nullptr);

    // ---- results screen and score keeping
    void frame31();
    void saveGame(double score, double game);
    void saveProgress(double score, double game);
    void checkTotal();
    void submitTotal(Event& e);
    void submit(double score);
    void showRes(Event& e);
    void showResScreens(Event& e);
    void closeLeaderboard(Event* e = nullptr);
    void saveNick(const std::string& name);
    void saveConsent(const Value& value);
    // A score submission outlives the panel that sent it: the shell keeps
    // its loader, so that the server's answer still counts after the panel
    // has closed.
    void keepSubmission(std::unique_ptr<zx::URLLoader> loader);
    // The server took the overall total: it is stored as the best sent and
    // the overall-total button is checked again, so it is never offered
    // twice.
    void totalAccepted(const Value& total);
    void again(Event& e);
    void setSubmit(Event& e);

    // ---- statistics
    void showStats(Event& e);

    // The stored value of a key in "zumbrix" (undefined when missing).
    Value stored(const std::string& key) const;

private:
    std::vector<std::unique_ptr<zx::URLLoader>> submissions_;
};

// The document clip as seen from any clip on the stage (null off the stage).
MainTimeline* mainOf(const zx::DisplayObject* obj);

// Binds the shell's classes to their symbols.
void registerClasses(zx::Library& lib);

}  // namespace shell
