// The news panel on "home": frame 1 closed, frame 2 open. Each opening asks
// the score server for the latest scores of all players and four featured
// games; a row or a featured button starts its game.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/http.h"

namespace online {

class news_holder_79 : public zx::MovieClip {
public:
    news_holder_79();
    void frame1();
    void frame2();
    void closeMe(zx::Event& e);
    void onResLoad(const zx::URLReply& reply);
    void handleLoadError(const std::string& why);
    void onResLoad2(const zx::URLReply& reply);
    void handleLoadError2(const std::string& why);
    void playGame(zx::Event& e);
    // The title of a game id; any id without one, 22 included, gives
    // "TRUE OR FALSE".
    static std::string getName(double id);

    std::unique_ptr<zx::URLLoader> myLoaderRes;   // latest scores
    std::unique_ptr<zx::URLLoader> myLoaderRes2;  // featured games
    double spacerY = 0;

private:
    // Replies count only while this panel is the shell's news panel and open.
    bool open() const;
    void dropLoaders();
};

// A game id from the server: a whole number 1 to 22, else 0. Anything else
// would name a screen the game does not have.
int serverGameId(const std::string& text);

}  // namespace online
