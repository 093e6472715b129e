/*
 * Serves a fake score and promotion service over HTTP/1.1 on the loopback interface for tests.
 * start() binds a listening socket and runs an accept thread; each connection gets its own thread,
 * which reads one request in serve(), answers it in answer() and closes. Per-path Behaviour
 * entries let a test delay, hang, redirect, override status or body, drip or cut off the answer.
 * Scores, the request log, behaviours, featured ids, the list limit and the clock are shared by
 * test and connection threads and touched under mutex_. stop(), also run by the destructor, ends
 * pending waits and joins every thread.
 */
#include "tests/support/score_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "tests/support/picture_files.h"

namespace testing_support {

namespace {

// Percent-encodes every byte except letters, digits and - _ . with upper-case hex: "A B/1" becomes
// "A%20B%2F1".
std::string encode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// A '+' becomes a space, and %XX is decoded only when two hex digits follow; anything else, such
// as a lone % at the end, is kept: "a%2Bb+c" gives "a+b c".
std::string decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Splits on '&' and each piece at its first '='; pieces without '=' are dropped, and since emplace
// does not overwrite, the first of duplicate keys wins: "a=1&x&a=2" gives {a: 1}. An empty body
// gives an empty map.
std::map<std::string, std::string> form(const std::string& body) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        if (amp == std::string::npos) amp = body.size();
        std::string pair = body.substr(start, amp - start);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) out.emplace(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
        start = amp + 1;
    }
    return out;
}

// send may take fewer bytes than asked, so this loops; MSG_NOSIGNAL turns a peer that has hung up
// into a failed send instead of a SIGPIPE.
bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool sendAll(int fd, const std::string& s) { return sendAll(fd, s.data(), s.size()); }

// `extra` is inserted as raw header lines and so must end in CRLF; status codes not listed get the
// reason "Status".
std::string head(int status, const std::string& type, size_t length, const std::string& extra = "") {
    const char* reason = status == 200 ? "OK" : status == 302 ? "Found" : status == 307 ? "Temporary Redirect" : status == 404 ? "Not Found" : "Status";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n" + extra + "Connection: close\r\n\r\n";
}

void be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

}  // namespace

// A PNG without compression: each row is a filter byte and `width` RGB triples, wrapped in stored
// deflate blocks of at most 65535 bytes.
std::string ScoreServer::png(int width, int height, uint32_t rgb) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>((rgb >> 16) & 0xFF));
            raw.push_back(static_cast<char>((rgb >> 8) & 0xFF));
            raw.push_back(static_cast<char>(rgb & 0xFF));
        }
    }
    // zlib stream of stored (uncompressed) deflate blocks.
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // The raw.empty() term still emits one empty final block for a zero-sized picture. Each block
    // holds a final flag, its length low byte first and that length's complement; 120 x 120 is 120
    // * 361 = 43320 bytes, a single final block.
    for (size_t at = 0; at < raw.size() || raw.empty(); at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z += raw.substr(at, n);
        if (last) break;
    }
    be32(z, (b << 16) | a);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    be32(ihdr, static_cast<uint32_t>(width));
    be32(ihdr, static_cast<uint32_t>(height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
    appendPngChunk(out, "IHDR", ihdr);
    appendPngChunk(out, "IDAT", z);
    appendPngChunk(out, "IEND", "");
    return out;
}

// The default clock is wall-clock seconds since the epoch, used for submit times and the day
// filters of listReply.
ScoreServer::ScoreServer() {
    now_ = [] {
        return static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
}

ScoreServer::~ScoreServer() { stop(); }

std::string ScoreServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Port 0 lets the system choose a free port, which getsockname reads back into port_ for base();
// on any failure the socket is closed and start() returns false.
bool ScoreServer::start(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(addr.sin_port);
    stopping_ = false;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

// The accept thread is joined before the connection list is taken, so no thread is added after the
// swap, and the joins run outside the lock because serving threads lock mutex_ too. A second call
// finds nothing left to join or close.
void ScoreServer::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (acceptThread_.joinable()) acceptThread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
}

// The 50 ms poll bounds how long stop() waits for this loop to see stopping_; each accepted socket
// is served and closed by its own thread, kept in connections_ for stop() to join.
void ScoreServer::acceptLoop() {
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// True when the full time passed, false as soon as stop() is requested, since wait_for with a
// predicate returns the predicate's value.
bool ScoreServer::pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void ScoreServer::serve(int fd) {
    // Reads one request: the head, then a body of Content-Length bytes.
    std::string data;
    size_t headEnd = std::string::npos;
    size_t want = 0;
    // Head and body must arrive within 10 seconds; a head that never completes gets no answer,
    // while a short body is answered with what arrived.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buf[8192];
    while (std::chrono::steady_clock::now() < deadline) {
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + want) break;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) return;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t k = ::recv(fd, buf, sizeof buf, 0);
        if (k <= 0) return;
        data.append(buf, static_cast<size_t>(k));
        // A request past 8 MiB (8 << 20 = 8388608 bytes) is dropped unanswered.
        if (data.size() > (8u << 20)) return;
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string lower;
            for (char c : data.substr(0, headEnd)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            // The head is lower-cased so the name matches in any case; the leading CRLF keeps the
            // request line out, and 17 is the pattern's length (2 + 15). Without the header the
            // body counts as empty.
            size_t cl = lower.find("\r\ncontent-length:");
            if (cl != std::string::npos) want = static_cast<size_t>(std::atoll(lower.c_str() + cl + 17));
        }
    }
    if (headEnd == std::string::npos) return;
    Request req;
    std::string line = data.substr(0, data.find("\r\n"));
    // Method and target sit around the first and last spaces: "GET /loadAir.php?gameid=3 HTTP/1.1"
    // gives path /loadAir.php and the query {gameid: 3}.
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return;
    req.method = line.substr(0, sp1);
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    req.body = data.substr(headEnd + 4, want);
    size_t q = req.target.find('?');
    req.path = req.target.substr(0, q);
    if (q != std::string::npos) req.query = form(req.target.substr(q + 1));
    answer(fd, req);
}

// Each request that reaches here is logged before any behaviour, so hung and delayed ones count
// too; the behaviour, matched on the path without its query, is copied under the lock, so behave()
// calls made meanwhile leave this answer alone.
void ScoreServer::answer(int fd, const Request& req) {
    Behaviour b;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back({req.method, req.target, req.body});
        if (auto it = behaviours_.find(req.path); it != behaviours_.end()) b = it->second;
    }
    // A hang sends nothing and waits up to 120 seconds or until stop().
    if (b.hang) {
        pause(120000);
        return;
    }
    if (b.delayMs > 0 && !pause(b.delayMs)) return;
    if (!b.redirect.empty()) {
        sendAll(fd, head(b.redirectStatus, "text/plain", 0, "Location: " + b.redirect + "\r\n"));
        return;
    }

    // The normal answer.
    int status = 200;
    std::string type = "text/plain", body;
    auto get = [&](const char* k) {
        auto it = req.query.find(k);
        return it == req.query.end() ? std::string() : it->second;
    };
    // With any override of status, body or close, a submit is answered but not recorded.
    bool special = b.status || b.hasBody || b.close;
    if (req.method == "POST" && req.path == "/submitAir.php") {
        if (!special) {
            auto f = form(req.body);
            std::lock_guard<std::mutex> lock(mutex_);
            // operator[] gives an empty text for a missing form field, so a partial submit is
            // recorded with empty fields.
            scores_.push_back({f["nickname"], f["score"], f["gameid"], f["gameMode"], now_()});
        }
        body = "ok=1";
    } else if (req.method == "GET" && req.path == "/loadAir.php") {
        body = listReply(req);
    } else if (req.method == "GET" && req.path == "/settings/zumbra/loadLatest.php") {
        body = latestReply(get("typ"));
    } else if (req.method == "GET" && req.path == "/promo/loadiosMore.php") {
        body = promoReply(get("typ"));
    } else if (req.method == "GET" && req.path.rfind("/promo/img/", 0) == 0) {
        static const uint32_t colours[] = {0xFFD23F, 0xEF476F, 0x3BB273, 0x3A86FF, 0x8A6AD8, 0xFF8C42};
        // The number after "/promo/img/" (11 characters) picks a colour: "3.png" gives index 3, 7
        // wraps to 1 and a negative number gives 0.
        int n = std::atoi(req.path.c_str() + 11);
        body = png(120, 120, colours[static_cast<size_t>(n < 0 ? 0 : n) % 6]);
        type = "image/png";
    } else if (req.method == "GET" && req.path.rfind("/promo/app/", 0) == 0) {
        body = "<html><body><h1>App " + req.path.substr(11) + "</h1></body></html>";
        type = "text/html";
    } else {
        status = 404;
    }
    // A status override empties the body, but a body override applied after it puts one back.
    if (b.status) {
        status = b.status;
        body.clear();
    }
    if (b.hasBody) body = b.body;

    if (b.close) {
        // Promise the whole body, send half of it, then hang up.
        if (body.empty()) body = "cant=0";
        sendAll(fd, head(status, type, body.size()));
        sendAll(fd, body.data(), body.size() / 2);
        return;
    }
    if (!sendAll(fd, head(status, type, body.size()))) return;
    // Dripping sends one byte per pause and stops when stop() is requested or a send fails.
    if (b.dripMs > 0) {
        for (char c : body)
            if (!pause(b.dripMs) || !sendAll(fd, &c, 1)) return;
        return;
    }
    sendAll(fd, body);
}

// Filters by gameid and mod; datum "1" keeps today and "2" yesterday by day number time / 86400,
// any other value every day. At now 172800 today is day 2, so a score at 90000 (day 1) passes only
// datum "2" or no day filter.
std::string ScoreServer::listReply(const Request& req) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto get = [&](const char* k) {
        auto it = req.query.find(k);
        return it == req.query.end() ? std::string() : it->second;
    };
    std::string gameid = get("gameid"), mod = get("mod"), datum = get("datum");
    int64_t today = now_() / 86400;
    std::vector<const Score*> rows;
    for (const auto& s : scores_) {
        if (s.gameid != gameid || s.gameMode != mod) continue;
        int64_t day = s.time / 86400;
        if (datum == "1" && day != today) continue;
        if (datum == "2" && day != today - 1) continue;
        rows.push_back(&s);
    }
    // Highest numeric score first; stable_sort keeps equal scores in arrival order, and a score
    // that is not a number counts as 0.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Score* a, const Score* b) { return std::atof(a->score.c_str()) > std::atof(b->score.c_str()); });
    if (rows.size() > listLimit_) rows.resize(listLimit_);
    std::string out = "cant=" + std::to_string(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        out += "&nick" + std::to_string(i) + "=" + encode(rows[i]->nick) + "&score" + std::to_string(i) + "=" +
               encode(rows[i]->score);
    return out;
}

std::string ScoreServer::latestReply(const std::string& typ) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The feeds' query reads "typ=1?c=...": the value starts with the type.
    std::string out;
    // A type starting with '2' returns the featured ids; any other, or none, returns up to 10
    // scores, newest first.
    if (!typ.empty() && typ[0] == '2') {
        out = "cant=" + std::to_string(featured_.size());
        for (size_t i = 0; i < featured_.size(); ++i)
            out += "&gameMode" + std::to_string(i) + "=" + encode(featured_[i]);
        return out;
    }
    std::vector<const Score*> rows;
    for (auto it = scores_.rbegin(); it != scores_.rend() && rows.size() < 10; ++it) rows.push_back(&*it);
    out = "cant=" + std::to_string(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string n = std::to_string(i);
        out += "&nick" + n + "=" + encode(rows[i]->nick) + "&score" + n + "=" + encode(rows[i]->score) +
               "&gameMode" + n + "=" + encode(rows[i]->gameMode);
    }
    return out;
}

std::string ScoreServer::promoReply(const std::string& typ) const {
    // 3 entries for "premium_ios" and 6 for any other type, each pointing back at this server's
    // image and app routes.
    size_t count = typ == "premium_ios" ? 3 : 6;
    std::string out = "cant=" + std::to_string(count);
    for (size_t i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        out += "&image" + n + "=" + encode(base() + "/promo/img/" + n + ".png") + "&link" + n + "=" +
               encode(base() + "/promo/app/" + n);
    }
    return out;
}

void ScoreServer::behave(const std::string& path, const Behaviour& b) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces any behaviour already set for this path; the key is a path without query.
    behaviours_[path] = b;
}

void ScoreServer::clearBehaviours() {
    std::lock_guard<std::mutex> lock(mutex_);
    behaviours_.clear();
}

void ScoreServer::setClock(std::function<int64_t()> now) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ = std::move(now);
}

// Adds a score directly, with no request logged.
void ScoreServer::addScore(const Score& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    scores_.push_back(s);
}

std::vector<ScoreServer::Score> ScoreServer::scores() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scores_;
}

void ScoreServer::setFeatured(const std::vector<std::string>& ids) {
    std::lock_guard<std::mutex> lock(mutex_);
    featured_ = ids;
}

void ScoreServer::setListLimit(size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    listLimit_ = n;
}

std::vector<ScoreServer::Logged> ScoreServer::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void ScoreServer::clearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

size_t ScoreServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_.size();
}

}  // namespace testing_support
