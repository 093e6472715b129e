/*
 * Checks a link, in order, for length, characters and scheme, then for a host in its authority.
 * linkRefusal gives the reason and isOpenableLink turns it into a yes or no.
 */
#include "platform/links.h"

#include <cctype>

namespace zx {

namespace {

constexpr size_t kMaxLinkLength = 2048;

// Lowers only the text's characters, so the prefix must be written in lower case; text shorter
// than the prefix fails.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string linkRefusal(const std::string& url) {
    if (url.empty()) return "empty";
    if (url.size() > kMaxLinkLength) return "longer than 2048 characters";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return "a space or control character";
    size_t rest;
    if (startsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (startsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return "not an http or https address";
    }
    // The authority ends at the path, query or fragment; a user part and a
    // port may surround the host, which must not be empty.
    size_t end = url.find_first_of("/?#", rest);
    std::string authority = url.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    if (authority.find('\\') != std::string::npos) return "a backslash in the host";
    // The last '@' ends any user part, so "a@b@host" leaves the host "host".
    size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    // A bracketed host passes when a ']' follows at least one character after '['; "[]" gives "no
    // host".
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        return close != std::string::npos && close > 1 ? "" : "no host";
    }
    // Everything from the first colon is dropped, so "host:8080" keeps "host" and ":8080" leaves
    // no host.
    size_t colon = host.find(':');
    if (colon != std::string::npos) host = host.substr(0, colon);
    return host.empty() ? "no host" : "";
}

bool isOpenableLink(const std::string& url) { return linkRefusal(url).empty(); }

}  // namespace zx
