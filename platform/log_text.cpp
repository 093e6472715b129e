/*
 * Escapes outside text for diagnostic lines. It decodes the text to code points, writes the risky
 * ones as visible ASCII escapes and cuts the result at a character cap.
 */
#include "platform/log_text.h"

#include <cstdio>

#include "platform/utf8.h"

namespace zx {

namespace {

std::string escaped(const std::string& text, size_t cap, bool doubleBackslash) {
    std::u32string in = utf8Decode(text), out;
    size_t shown = 0;
    for (char32_t c : in) {
        // The cap counts input code points, not output bytes; with cap 3, "abcd" becomes "abc..."
        // while "abc" stays whole.
        if (shown == cap) {
            out += U"...";
            break;
        }
        ++shown;
        char buf[16] = {};
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
        } else if (c == 0x2028 || c == 0x2029 || isBidiControl(c)) {
            std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(c));
        } else if (c == '\\' && doubleBackslash) {
            out += U"\\\\";
            continue;
        } else {
            out.push_back(c);
            continue;
        }
        // Copies the ASCII escape text, such as "\x0A" for a newline, into the output one
        // character at a time.
        for (const char* p = buf; *p; ++p) out.push_back(static_cast<char32_t>(*p));
    }
    return utf8Encode(out);
}

}  // namespace

std::string logValue(const std::string& text, size_t cap) { return escaped(text, cap, true); }

std::string logLine(const std::string& line) { return escaped(line, kLogLineCap, false); }

}  // namespace zx
