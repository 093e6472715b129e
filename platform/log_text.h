// Text from outside the program (server replies, links, settings, store
// contents, file names) on its way into a diagnostic line: it must not forge
// lines, move the terminal or hide its own length.
#pragma once

#include <cstddef>
#include <string>

namespace zx {

inline constexpr size_t kLogValueCap = 200;
inline constexpr size_t kLogLineCap = 2000;

// One value from outside as it may stand in a log line: control characters,
// line and paragraph separators and bidirectional controls written as \xHH
// or \u{HHHH}, a backslash doubled, bytes that are not UTF-8 as U+FFFD, and
// cut after `cap` characters with "...".
std::string logValue(const std::string& text, size_t cap = kLogValueCap);
// A whole line as it is written to the log: the same escapes, backslashes
// left as they are (the values in it are already escaped), cut after
// kLogLineCap characters. Every writer of diagnostic lines passes its line
// through here.
std::string logLine(const std::string& line);

}  // namespace zx
