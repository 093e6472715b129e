// A score server for tests and for contributors: plain HTTP/1.1 on 127.0.0.1
// and a free port, one request per connection, answering the requests the game sends (score submission and
// lists, the two news feeds, the promotion feed and its pictures) from its
// own memory. It keeps a log of the requests it saw, and can be told per path
// to misbehave: a status, a body, a delay, a hang, a slow drip, a closed
// connection or a redirect.
//
// It speaks HTTP itself over POSIX sockets: the news feeds' query carries a
// second "?" ("typ=1?c=..."), which cpp-httplib refuses with a 400.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ScoreServer {
public:
    struct Logged {
        std::string method;
        std::string target;  // path and query as sent
        std::string body;
    };
    // How a path answers instead of its normal answer; empty fields keep
    // the normal behaviour.
    struct Behaviour {
        int status = 0;        // answer with this status (and the body below, or none)
        bool hasBody = false;  // answer with `body` instead of the normal reply
        std::string body;
        int delayMs = 0;       // wait this long before answering
        bool hang = false;     // never answer (until the server stops)
        int dripMs = 0;        // send the reply one byte every dripMs
        bool close = false;    // close the connection in the middle of the reply
        std::string redirect;  // answer redirectStatus with this Location
        int redirectStatus = 302;
    };
    struct Score {
        std::string nick, score, gameid, gameMode;
        int64_t time;  // seconds since the epoch, by the server's clock
    };

    ScoreServer();
    ~ScoreServer();  // stops; a hanging answer is released

    // Binds 127.0.0.1 (port 0: a free one) and serves from a thread.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    std::string base() const;  // "http://127.0.0.1:PORT"

    void behave(const std::string& path, const Behaviour& b);
    void clearBehaviours();

    // The server's clock (seconds since the epoch); the real one by default.
    void setClock(std::function<int64_t()> now);
    void addScore(const Score& s);
    std::vector<Score> scores() const;
    // The game ids the featured feed names, in order.
    void setFeatured(const std::vector<std::string>& ids);
    // How many rows a list reply holds at most (10 unless told).
    void setListLimit(size_t n);
    std::vector<Logged> log() const;
    void clearLog();
    size_t requestCount() const;

    // A small PNG picture, one colour (for the promotion tiles).
    static std::string png(int width, int height, uint32_t rgb);

private:
    struct Request {
        std::string method, target, path, body;
        std::map<std::string, std::string> query;
    };
    void acceptLoop();
    void serve(int fd);
    void answer(int fd, const Request& req);
    std::string listReply(const Request& req) const;
    std::string latestReply(const std::string& typ) const;
    std::string promoReply(const std::string& typ) const;
    // Waits up to ms; false when the server stops meanwhile.
    bool pause(int ms);

    int listenFd_ = -1;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Behaviour> behaviours_;
    std::vector<Logged> log_;
    std::vector<Score> scores_;
    std::vector<std::string> featured_{"6", "15", "3", "21"};
    std::function<int64_t()> now_;
    size_t listLimit_ = 10;
};

}  // namespace testing_support
