/*
 * Converts form-encoded text both ways. urlDecode and urlEncode handle a single key or value.
 * encodeVariables joins encoded pairs with "&". decodeVariables walks the body segment by segment
 * between "&" characters and splits each one at its first "=".
 */
#include "platform/url_variables.h"

namespace zx {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string urlDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string urlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    for (unsigned char c : s) {
        // Only this fixed set passes through unchanged; every other byte, including non-ASCII
        // bytes, is escaped.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '*';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // High and low nibble, e.g. "/" (0x2F) becomes "%2F".
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string encodeVariables(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) {
        // "&" goes only between pairs, so an empty list gives an empty string.
        if (!out.empty()) out.push_back('&');
        out += urlEncode(k);
        out.push_back('=');
        out += urlEncode(v);
    }
    return out;
}

std::optional<URLVariables> decodeVariables(const std::string& body) {
    size_t end = body.size();
    while (end > 0 && (body[end - 1] == '\n' || body[end - 1] == '\r')) --end;
    URLVariables vars;
    size_t start = 0;
    while (start <= end) {
        size_t amp = body.find('&', start);
        // Clamped to the stripped end so that trailing CR/LF never becomes part of the last value.
        if (amp == std::string::npos || amp > end) amp = end;
        // An empty segment (as in "&&" or a leading "&") is skipped.
        if (amp > start) {
            size_t eq = body.find('=', start);
            // The search for "=" starts at the segment but may find one in a later segment; that
            // case, like no "=" at all, means this segment lacks one. Example: "a=1&b" gives
            // nullopt.
            if (eq == std::string::npos || eq >= amp) return std::nullopt;
            // emplace keeps the first of duplicate keys.
            vars.emplace(urlDecode(body.substr(start, eq - start)), urlDecode(body.substr(eq + 1, amp - eq - 1)));
        }
        // After the last segment start becomes end + 1, which ends the loop.
        start = amp + 1;
    }
    return vars;
}

}  // namespace zx
