// A whole game, headless, with the tests' score server on 127.0.0.1 as its
// `scoreServer`. Network time is real: net() waits for the transfers on the
// wire, then runs one frame so that their outcomes are delivered.
#pragma once

#include <chrono>
#include <string>

#include "tests/shell/shell_helpers.h"
#include "tests/support/game_world.h"
#include "tests/support/score_server.h"

namespace online_testing {

using shell_testing::asEvent;
using testing_support::GameWorld;
using testing_support::ScoreServer;

struct OnlineWorld {
    ScoreServer server;  // stops after the game has closed its connections
    GameWorld w;

    explicit OnlineWorld(bool withServer = true) {
        server.start();
        if (withServer) w.rt->setSetting("scoreServer", server.base());
        // Short enough for tests; the game's own are 10 s and 20 s.
        w.rt->http().policy().connectTimeoutMs = 1000;
        w.rt->http().policy().totalTimeoutMs = 1500;
        w.startToHome();
    }

    void net(int ms = 5000) {
        w.rt->settleOutside(ms);
        w.frames(1);
    }

    // The targets the server saw, in order, and then forgets them.
    std::vector<std::string> seen() {
        std::vector<std::string> out;
        for (const auto& l : server.log()) out.push_back(l.method + " " + l.target + (l.body.empty() ? "" : " " + l.body));
        server.clearLog();
        return out;
    }

    zx::MovieClip* panel() const { return w.main->leader.get(); }
};

}  // namespace online_testing
