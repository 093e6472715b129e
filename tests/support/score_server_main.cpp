// zumbrix-test-server: the tests' score server, started by hand so that a
// contributor can see the online panels work. It serves plain HTTP on
// 127.0.0.1, keeps everything in memory and starts with a few scores.
//
//   build/tests/zumbrix-test-server [--port N]
//
// then play with --settings pointing at a file holding the line it prints.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "tests/support/score_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
            if (port <= 0 || port > 65535) {
                std::cerr << "zumbrix-test-server: --port needs a number from 1 to 65535\n";
                return 2;
            }
        } else {
            std::cerr << "usage: zumbrix-test-server [--port N]\n";
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    testing_support::ScoreServer server;
    if (!server.start(port)) {
        std::cerr << "zumbrix-test-server: cannot listen on 127.0.0.1" << (port ? ":" + std::to_string(port) : "")
                  << "\n";
        return 1;
    }
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    const char* nicks[] = {"Mia", "Leo", "Ava", "Noah", "Zoe", "Finn", "Ella", "Max"};
    for (int i = 0; i < 24; ++i) {
        int game = i % 3 == 0 ? 100 : 1 + i % 22;
        server.addScore({nicks[i % 8], std::to_string(40 + (i * 37) % 300), "236", std::to_string(game),
                         now - (i % 3) * 86400});
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::cout << "zumbrix-test-server on " << server.base() << "\n"
              << "settings file: {\"scoreServer\": \"" << server.base() << "\"}\n"
              << "Ctrl+C stops it." << std::endl;
    size_t seen = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto log = server.log();
        for (; seen < log.size(); ++seen)
            std::cout << log[seen].method << " " << log[seen].target
                      << (log[seen].body.empty() ? "" : "  " + log[seen].body) << std::endl;
    }
    server.stop();
    return 0;
}
