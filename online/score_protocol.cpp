/*
 * Turns the scoreServer setting into a checked base address and joins each request's path to it.
 * It also reads the indexed fields of replies into rows and cleans server text before it is shown.
 */
#include "online/score_protocol.h"

#include <cctype>
#include <cmath>

#include "platform/runtime.h"
#include "platform/utf8.h"
#include "platform/value.h"

namespace online {

namespace {

// Letters, digits, dots and hyphens only; an underscore or a slash in a host is refused.
bool hostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }

}  // namespace

std::string checkServerBase(const std::string& value, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return std::string();
    };
    // An empty value is refused with an empty reason, so serverBase traces nothing when the
    // setting is unset.
    if (value.empty()) return refuse("");
    std::string v = value;
    if (v.back() == '/') v.pop_back();
    std::string lower;
    for (char c : v) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::string scheme;
    if (lower.rfind("https://", 0) == 0)
        scheme = "https";
    else if (lower.rfind("http://", 0) == 0)
        scheme = "http";
    else
        return refuse("it must start with https://");
    std::string authority = v.substr(scheme.size() + 3);
    if (authority.find('@') != std::string::npos) return refuse("it must not hold a user name or password");
    std::string host = authority, port;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return refuse("the host is not valid");
        host = authority.substr(0, close + 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return refuse("it must be only https://host or https://host:port");
            port = after.substr(1);
            if (port.empty()) return refuse("the port is missing");
        }
        if (host != "[::1]") return refuse("the host is not valid");
    } else {
        // The authority is split at its first colon, so "h:1:2" leaves the port "1:2", which fails
        // the digit check.
        size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return refuse("the port is missing");
        }
        if (host.empty()) return refuse("the host is missing");
        for (char c : host)
            if (!hostChar(c)) return refuse("it must be only https://host or https://host:port");
    }
    if (!port.empty()) {
        // The five-digit cap keeps stoi in range. "00080" passes as 80 but is returned as written.
        if (port.size() > 5) return refuse("the port is not valid");
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return refuse("the port is not valid");
        int p = std::stoi(port);
        if (p < 1 || p > 65535) return refuse("the port is not valid");
    }
    std::string hostLower;
    for (char c : host) hostLower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (scheme == "http" && !zx::isLoopbackHost(hostLower))
        return refuse("plain http:// is only for a server on this machine; use https://");
    if (why) why->clear();
    // The scheme and host come back in lower case; the port comes back exactly as given.
    return scheme + "://" + hostLower + (port.empty() ? "" : ":" + port);
}

std::string serverBase() {
    zx::Runtime* rt = zx::Runtime::currentOrNull();
    if (!rt) return "";
    std::string value = rt->setting("scoreServer"), why;
    std::string base = checkServerBase(value, &why);
    // The last refused value is kept across calls, so the same refused setting is traced once and
    // a changed one is traced again.
    static std::string reported;
    if (base.empty() && !why.empty() && reported != value) {
        reported = value;
        rt->trace("the setting scoreServer is refused (" + why + "): playing without a score server");
    }
    return base;
}

double cacheBustingValue() { return zx::Runtime::current().randomNumber() * 100; }

zx::URLRequest scoreSubmitRequest(double score, const std::string& name, double gameID, double gameMode) {
    std::vector<std::pair<std::string, std::string>> form = {
        {"nickname", name}, {"score", zx::numberToString(score)}, {"gameid", zx::numberToString(gameID)}};
    // A gameMode of 0 or NaN leaves the field out of the form.
    if (gameMode != 0 && !std::isnan(gameMode)) form.emplace_back("gameMode", zx::numberToString(gameMode));
    return {serverBase() + "/submitAir.php", zx::URLRequest::Method::Post, zx::encodeVariables(form)};
}

zx::URLRequest scoreListRequest(double gameID, double gameMode, ListPeriod period) {
    // All time adds no datum, today adds datum=1 and yesterday adds datum=2.
    const char* suffix = period == ListPeriod::Today ? "&datum=1" : period == ListPeriod::Yesterday ? "&datum=2" : "";
    return {serverBase() + "/loadAir.php?gameid=" + zx::numberToString(gameID) + "&mod=" + zx::numberToString(gameMode) +
            suffix};
}

zx::URLRequest latestScoresFeed(double cacheBust) {
    return {serverBase() + "/settings/zumbra/loadLatest.php?typ=1?c=" + zx::numberToString(cacheBust)};
}

zx::URLRequest featuredGamesFeed(double cacheBust) {
    return {serverBase() + "/settings/zumbra/loadLatest.php?typ=2?c=" + zx::numberToString(cacheBust)};
}

zx::URLRequest promotionFeed(double cacheBust, const std::string& listType) {
    return {serverBase() + "/promo/loadiosMore.php?c=" + zx::numberToString(cacheBust) + "&typ=" + listType};
}

std::vector<Row> readRows(const zx::URLVariables& reply, std::initializer_list<const char*> fields, size_t cap) {
    std::vector<Row> rows;
    auto cant = reply.find("cant");
    if (cant == reply.end()) return rows;
    double count = zx::stringToNumber(cant->second);
    if (std::isnan(count) || count <= 0) return rows;
    // A fractional count rounds up. For cant "3.5", rows 0 to 3 are read, because 3 is less than
    // 3.5.
    for (size_t i = 0; static_cast<double>(i) < count && i < cap; ++i) {
        Row row;
        for (const char* f : fields) {
            auto it = reply.find(f + std::to_string(i));
            // Rows read so far are kept. With cant 3 and no field for row 2, two rows come back.
            if (it == reply.end()) return rows;
            row[f] = it->second;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string plainText(const std::string& text, size_t cap) {
    std::u32string out;
    for (char32_t c : zx::utf8Decode(text)) {
        // The cap counts the characters kept after filtering, not the characters read.
        if (out.size() >= cap) break;
        // Bidirectional controls would show the text reordered: a name
        // written backwards, a score on the wrong side.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || zx::isBidiControl(c)) continue;
        // Surrogate code points and values above U+10FFFF become U+FFFD.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        out.push_back(c);
    }
    return zx::utf8Encode(out);
}

std::string upperCase(const std::string& text) {
    std::u32string s = zx::utf8Decode(text);
    for (char32_t& c : s) {
        // ASCII a to z, and Latin-1 à to þ except ÷, move down by 32. ÿ becomes U+0178, and ß
        // stays as it is.
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 32;
        else if (c == 0xFF)
            c = 0x178;
    }
    return zx::utf8Encode(s);
}

}  // namespace online
