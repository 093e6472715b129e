/*
 * Runs HTTP and HTTPS requests without blocking, on one libcurl multi handle created on first use,
 * and hands their outcomes to sinks such as URLLoader's state. start checks an address, gives it
 * an id and a Transfer with its own easy handle. pump drives libcurl, follows or refuses each
 * redirect itself by configuring a new easy handle on the same Transfer, and turns finished
 * handles into Finished records; deliver then passes each record to its sink. A sink's `current`
 * ties it to one transfer id: an outcome whose id no longer matches is dropped, and URLLoader
 * clears it to 0 to abandon a transfer. Calls go start, then pump or wait repeatedly, then
 * deliver.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/runtime.h"

namespace zx {

namespace {

// The CA bundle of the libcurl build, else Debian's.
const char* caBundle() {
    // The cainfo field exists only in version data of age CURLVERSION_SEVENTH or later, so older
    // data is never read past its end; an empty path counts as none and the fixed file is used.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && info->age >= CURLVERSION_SEVENTH && info->cainfo && *info->cainfo) return info->cainfo;
    return "/etc/ssl/certs/ca-certificates.crt";
}

bool webAddress(const std::string& url) {
    auto starts = [&](const char* p) {
        size_t n = std::char_traits<char>::length(p);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

std::string urlHost(const std::string& url) {
    if (!webAddress(url)) return "";
    CURLU* u = curl_url();
    std::string host;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) host = h;
        curl_free(h);
    }
    curl_url_cleanup(u);
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// ------------------------------------------------------------------ Http

struct Http::Transfer {
    // Stays the same across redirect hops, so the sink still matches the transfer after each new
    // easy handle.
    uint64_t id = 0;
    CURL* easy = nullptr;
    // Redirect rules are judged against this first address, not against the previous hop.
    std::string firstUrl;
    URLRequest::Method method = URLRequest::Method::Get;
    long redirects = 0;
    std::weak_ptr<Sink> sink;
    std::string body;
    // Held here because CURLOPT_POSTFIELDS only points at the data, which must outlive the easy
    // handle.
    std::string postBody;
    size_t cap = 0;
    // Set by onData when the cap is hit, so pump reports the size limit instead of libcurl's write
    // error.
    bool overCap = false;
    char error[CURL_ERROR_SIZE] = {};
};

Http::Http() = default;

// Each easy handle is taken out of the multi before it is freed, and the multi is freed last.
Http::~Http() {
    auto* m = static_cast<CURLM*>(multi_);
    for (auto& [id, t] : transfers_) {
        if (!t->easy) continue;
        if (m) curl_multi_remove_handle(m, t->easy);
        curl_easy_cleanup(t->easy);
    }
    transfers_.clear();
    if (m) curl_multi_cleanup(m);
}

void* Http::multi() {
    // curl_global_init runs once per process, shared by every Http; if curl_multi_init fails,
    // multi_ stays null and the next call tries again.
    if (!multi_) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }
    return multi_;
}

void Http::record(const URLRequest& r, const std::string& refused) {
    // Keeps the log bounded: on reaching 2000 entries the oldest 1000 go, so it grows back from
    // 1000 towards 2000.
    if (log_.size() >= 2000) log_.erase(log_.begin(), log_.begin() + 1000);
    log_.push_back({r.method == URLRequest::Method::Post ? "POST" : "GET", r.url,
                    r.method == URLRequest::Method::Post ? r.body : "", refused});
}

size_t Http::onData(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * n;
    // Example: with the 1 MiB cap (1048576) and 1040000 bytes held, a 16384-byte chunk would make
    // 1056384, so the transfer stops and none of the chunk is kept.
    if (t->body.size() + bytes > t->cap) {
        t->overCap = true;
        return 0;  // makes libcurl stop the transfer with a write error
    }
    t->body.append(data, bytes);
    return bytes;
}

// Where a redirect from `first` may lead: never to a weaker transport than
// the first address's own rule allows. https leads only to https; plain
// http only to this machine, as for the score server. Empty when allowed.
std::string redirectRefusal(const std::string& first, const std::string& target) {
    if (!webAddress(target)) return "not an http or https address";
    auto https = [](const std::string& u) { return u.size() >= 8 && std::tolower(static_cast<unsigned char>(u[4])) == 's'; };
    if (https(target)) return "";
    if (https(first)) return "it leaves https for plain http";
    if (!isLoopbackHost(urlHost(target))) return "plain http is only for this machine";
    return "";
}

bool Http::configure(Transfer& t, const URLRequest& request) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    t.easy = e;
    t.body.clear();
    t.overCap = false;
    t.error[0] = 0;
    t.method = request.method;
    t.postBody = request.method == URLRequest::Method::Post ? request.body : "";
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, each checked before any
    // connection is made to where it leads.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, policy_.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, policy_.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, policy_.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, policy_.lowSpeedSeconds);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // The bundle file alone: scanning a CA directory costs tens of
    // milliseconds per connection.
    curl_easy_setopt(e, CURLOPT_CAINFO, caBundle());
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    // Time-outs are then handled without signals, which a program with other threads needs.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Lets libcurl refuse early when the announced length is over the cap; onData still catches
    // replies that announce no length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Http::onData);
    // Both point at the heap Transfer, which stays put when its unique_ptr later moves into
    // transfers_.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    // This machine is never reached through a proxy.
    if (isLoopbackHost(urlHost(request.url))) curl_easy_setopt(e, CURLOPT_PROXY, "");
    if (request.method == URLRequest::Method::Post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size is given so the body is sent as exactly its bytes, an empty body as zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.postBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.c_str());
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        curl_easy_cleanup(e);
        t.easy = nullptr;
        return false;
    }
    return true;
}

// Every call gets a fresh id, even a refusal. A refusal is queued in finished_ with its sink made
// current, so its error arrives through deliver and never from inside start; making a sink current
// also drops whatever older transfer it was waiting for.
uint64_t Http::start(const URLRequest& request, std::weak_ptr<Sink> sink) {
    uint64_t id = nextId_++;
    auto refuse = [&](const std::string& why) {
        record(request, why);
        Finished f;
        f.id = id;
        f.error = why;
        f.sink = sink;
        finished_.push_back(std::move(f));
        if (auto s = sink.lock()) s->current = id;
        return id;
    };
    if (!webAddress(request.url)) return refuse("not an http or https address");
    if (!multi()) return refuse("the network layer could not start");

    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->sink = std::move(sink);
    // A request's maxBytes of 0 means the policy's cap.
    t->cap = request.maxBytes ? request.maxBytes : policy_.maxReplyBytes;
    t->firstUrl = request.url;
    if (!configure(*t, request)) return refuse("the network layer could not start");
    record(request, "");
    if (auto s = t->sink.lock()) s->current = id;
    transfers_.emplace(id, std::move(t));
    return id;
}

// Removes the live transfer if any, and any queued outcome with the id, so neither is delivered;
// an unknown id does nothing.
void Http::cancel(uint64_t id) {
    auto it = transfers_.find(id);
    if (it != transfers_.end()) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
        curl_easy_cleanup(it->second->easy);
        transfers_.erase(it);
    }
    finished_.erase(std::remove_if(finished_.begin(), finished_.end(), [id](const Finished& f) { return f.id == id; }),
                    finished_.end());
}

void Http::pump() {
    // Also leaves multi_ untouched while it may still be null.
    if (transfers_.empty()) return;
    auto* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        CURLcode result = msg->data.result;
        Transfer* t = nullptr;
        curl_easy_getinfo(e, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        Finished f;
        f.id = t->id;
        f.sink = t->sink;
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        f.reply.status = status;
        char* location = nullptr;
        // Only a finished 3xx with a Location is followed; a 3xx without one, such as 304, ends
        // below as a status error.
        if (result == CURLE_OK && status >= 300 && status <= 399)
            curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location);
        if (location) {
            URLRequest next(location);
            // 307 and 308 repeat the request as it was; the others fetch
            // the new address.
            if ((status == 307 || status == 308) && t->method == URLRequest::Method::Post) {
                next.method = URLRequest::Method::Post;
                next.body = t->postBody;
            }
            std::string refused = redirectRefusal(t->firstUrl, next.url);
            // The count is checked before it grows, so with maxRedirects 3 the first three
            // redirects are followed and the fourth is refused.
            if (refused.empty() && t->redirects >= policy_.maxRedirects) refused = "too many redirects";
            // The old handle goes first; the Transfer keeps its id and sink, so the new hop
            // finishes under the same id.
            curl_multi_remove_handle(m, e);
            curl_easy_cleanup(e);
            t->easy = nullptr;
            record(next, refused);
            if (refused.empty()) {
                ++t->redirects;
                // Followed: the transfer stays in transfers_ and nothing is reported yet.
                if (configure(*t, next)) continue;
                refused = "the network layer could not start";
            }
            f.error = "a redirect was not followed (" + refused + ")";
            uint64_t id = t->id;
            transfers_.erase(id);
            finished_.push_back(std::move(f));
            continue;
        }
        // Checked first: a stop from onData shows as a write error, and an announced size over the
        // cap as CURLE_FILESIZE_EXCEEDED.
        if (t->overCap || result == CURLE_FILESIZE_EXCEEDED) {
            f.error = "the reply is larger than " + std::to_string(t->cap) + " bytes";
        } else if (result != CURLE_OK) {
            f.error = t->error[0] ? t->error : curl_easy_strerror(result);
        } else if (status < 200 || status > 299) {
            f.error = "the server answered with status " + std::to_string(status);
        } else {
            f.ok = true;
            f.reply.body = std::move(t->body);
        }
        // Copied before erase, which destroys t.
        uint64_t id = t->id;
        curl_multi_remove_handle(m, e);
        curl_easy_cleanup(e);
        transfers_.erase(id);
        // A sink still on this transfer may take the outcome now; otherwise it waits in finished_
        // for deliver.
        if (auto s = f.sink.lock(); s && s->current == f.id && s->takeEarly(f)) continue;
        finished_.push_back(std::move(f));
    }
}

void Http::deliver(const std::function<void(const std::function<void()>&)>& dispatch) {
    if (finished_.empty()) return;
    // The batch is moved out first, so requests started or refused by handlers land in a fresh
    // finished_ for the next delivery.
    auto batch = std::move(finished_);
    finished_.clear();
    for (auto& f : batch) {
        // Checked at the moment of delivery: a handler earlier in the batch
        // may have closed a loader or sent it a new request.
        std::shared_ptr<Sink> sink = f.sink.lock();
        if (!sink || sink->current != f.id) continue;
        dispatch([&] {
            // Checked once more when the closure runs, in case the sink moved on between the first
            // check and the call.
            if (sink->current == f.id) sink->finished(f);
        });
    }
}

void Http::wait(int ms) {
    // Returns at once with nothing in flight; a negative wait counts as 0, and libcurl's poll
    // returns early on activity.
    if (transfers_.empty()) return;
    int fds = 0;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, std::max(0, ms), &fds);
    pump();
}

// --------------------------------------------------------------- URLLoader

struct URLLoader::State : Http::Sink {
    Format format = Format::Text;
    std::function<void(const URLReply&)> complete;
    std::function<void(const std::string&)> ioError;

    void finished(Http::Finished& f) override {
        // Cleared before the callbacks, so pending() is false inside them and a load() from a
        // handler cancels nothing.
        current = 0;
        if (!f.ok) {
            if (ioError) ioError(f.error);
            return;
        }
        if (format == Format::Variables) {
            auto vars = decodeVariables(f.reply.body);
            if (!vars) {
                // Not variables: the request failed, as far as its owner
                // can tell (no owner waits for ever on a reply it cannot read).
                zx::trace("a reply that is not URL-encoded variables was dropped");
                if (ioError) ioError("the reply is not URL-encoded variables");
                return;
            }
            f.reply.data = std::move(*vars);
        }
        if (complete) complete(f.reply);
    }
};

// The loader holds the runtime's Http only weakly; once that is gone, load does nothing and close
// only forgets the id.
URLLoader::URLLoader(Format format) : format_(format), state_(std::make_shared<State>()) {
    state_->format = format;
    http_ = Runtime::current().httpShared();
}

URLLoader::~URLLoader() {
    // A loader that runs to its end leaves its transfer alive; State dies with the loader, so the
    // sink can no longer be locked and the outcome is dropped.
    if (!runsToEnd_) close();
}

void URLLoader::onComplete(std::function<void(const URLReply&)> f) { state_->complete = std::move(f); }
void URLLoader::onIOError(std::function<void(const std::string&)> f) { state_->ioError = std::move(f); }

void URLLoader::load(const URLRequest& request) {
    auto http = http_.lock();
    if (!http) return;
    // A new request abandons the pending one; a loader that runs to its end
    // lets the old one reach the server and only drops its outcome.
    if (!runsToEnd_) close();
    // start makes this transfer current, so an older one still running for a loader that runs to
    // its end finishes unheard.
    http->start(request, state_);
}

void URLLoader::close() {
    uint64_t id = state_->current;
    state_->current = 0;
    if (auto http = http_.lock(); http && id) http->cancel(id);
}

bool URLLoader::pending() const { return state_->current != 0; }

}  // namespace zx
