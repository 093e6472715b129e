// HTTP in the runtime: URL loaders on one long-lived libcurl multi handle.
//
// Nothing here blocks. The runtime pumps the network once per frame; a
// transfer that has finished is delivered to its loader on the main loop as a
// completion or an I/O error, in the order transfers finish, and never from
// inside load(). Every transfer follows one policy: http and https only; at
// most 3 redirects, each checked before it is followed and none to a weaker
// transport (from https only to https, to plain http only on this machine);
// connect and total time-outs and a low-speed
// limit, TLS peer and host verification always on, the CA bundle file and no
// CA directory, no cookies, replies capped in size. A reply whose status is
// not 2xx is an I/O error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/url_variables.h"

namespace zx {

struct HttpPolicy {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 20000;
    // A transfer slower than this many bytes a second for lowSpeedSeconds is
    // given up.
    long lowSpeedBytesPerSecond = 32;
    long lowSpeedSeconds = 10;
    long maxRedirects = 3;
    size_t maxReplyBytes = 1024 * 1024;
};

struct URLRequest {
    enum class Method { Get, Post };
    URLRequest(std::string u = "", Method m = Method::Get, std::string b = "")
        : url(std::move(u)), method(m), body(std::move(b)) {}
    std::string url;
    Method method = Method::Get;
    std::string body;     // POST: form-encoded variables
    size_t maxBytes = 0;  // 0: the policy's cap
};

struct URLReply {
    long status = 0;
    std::string body;
    URLVariables data;  // loaders of variables: the decoded body
};

// One transfer as the network log keeps it (for the driver and tests).
struct HttpLogEntry {
    std::string method;  // "GET" or "POST"
    std::string url;
    std::string body;
    std::string refused;  // why it was never sent, or empty
};

class Http {
public:
    struct Finished;
    // Where a transfer's outcome goes; dropped when the sink is gone or has
    // moved on to another transfer.
    struct Sink {
        uint64_t current = 0;
        virtual ~Sink() = default;
        virtual void finished(Finished& f) = 0;
        // Called as the transfer finishes, outside any frame and before
        // delivery; a sink that takes the outcome here (to hand it to a
        // worker) returns true, and nothing is delivered.
        virtual bool takeEarly(Finished&) { return false; }
    };
    struct Finished {
        uint64_t id = 0;
        bool ok = false;
        URLReply reply;
        std::string error;
        std::weak_ptr<Sink> sink;
    };

    Http();
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    HttpPolicy& policy() { return policy_; }

    // Starts a transfer (or, for a refused request, queues its I/O error for
    // the next delivery) and returns its id.
    uint64_t start(const URLRequest& request, std::weak_ptr<Sink> sink);
    // Stops a transfer; nothing of it is delivered.
    void cancel(uint64_t id);

    // Moves transfers on without waiting and collects those that finished.
    void pump();
    // Hands every collected outcome to its sink, each through `dispatch`.
    void deliver(const std::function<void(const std::function<void()>&)>& dispatch);
    // Waits in real time, at most `ms`, for network activity, then pumps.
    void wait(int ms);

    // Transfers still on the wire.
    size_t inFlight() const { return transfers_.size(); }
    // On the wire or finished and not yet delivered.
    bool pending() const { return !transfers_.empty() || !finished_.empty(); }

    const std::vector<HttpLogEntry>& log() const { return log_; }

private:
    struct Transfer;
    static size_t onData(char* data, size_t size, size_t n, void* user);
    // A new easy handle for the transfer's next request, added to the multi.
    bool configure(Transfer& t, const URLRequest& request);
    void* multi();
    void record(const URLRequest& r, const std::string& refused);

    HttpPolicy policy_;
    void* multi_ = nullptr;
    uint64_t nextId_ = 1;
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
    std::vector<Finished> finished_;
    std::vector<HttpLogEntry> log_;
};

// A URL loader. It carries successive requests: a new load() abandons the
// one still pending. It belongs to its owner (a clip): when the loader goes,
// its transfer is cancelled and nothing is delivered, unless it runs to its
// end (a score submission), in which case the transfer still reaches the
// server and only its outcome is dropped.
class URLLoader {
public:
    enum class Format { Text, Variables };
    explicit URLLoader(Format format = Format::Text);
    ~URLLoader();
    URLLoader(const URLLoader&) = delete;
    URLLoader& operator=(const URLLoader&) = delete;

    void onComplete(std::function<void(const URLReply&)> f);
    void onIOError(std::function<void(const std::string& why)> f);
    void setRunsToEnd(bool on) { runsToEnd_ = on; }

    void load(const URLRequest& request);
    // Abandons the pending transfer, if any.
    void close();
    bool pending() const;

private:
    struct State;
    Format format_;
    bool runsToEnd_ = false;
    std::shared_ptr<State> state_;
    std::weak_ptr<Http> http_;
};

// The host part of an http or https address, lower case ("" when there is
// none); and whether it names this machine's loopback interface.
std::string urlHost(const std::string& url);
// Why a redirect from the address `first` to `target` is not followed, or
// "" when it may be.
std::string redirectRefusal(const std::string& first, const std::string& target);
bool isLoopbackHost(const std::string& host);

}  // namespace zx
