// Outside text in diagnostic lines: escaped and cut, never a line or a
// terminal control of its own.
#include "platform/log_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime.h"

using namespace zx;

TEST(LogText, ValuesAreEscapedAndCut) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "https://example.org/a?b=1", "https://example.org/a?b=1"},
        {"a forged line", "x\nerror: line 1: forged", "x\\x0Aerror: line 1: forged"},
        {"a carriage return", "a\rb", "a\\x0Db"},
        {"a terminal escape", "\x1b[2Jcleared", "\\x1B[2Jcleared"},
        {"a C1 control", "a\xC2\x9B" "b", "a\\x9Bb"},
        {"DEL and NUL", std::string("a\x7f\0b", 4), "a\\x7F\\x00b"},
        {"a line separator", "a\xE2\x80\xA8" "b", "a\\u{2028}b"},
        {"a right-to-left override", "\xE2\x80\xAE" "nhoJ", "\\u{202E}nhoJ"},
        {"an isolate", "\xE2\x81\xA6x\xE2\x81\xA9", "\\u{2066}x\\u{2069}"},
        {"a backslash, doubled", "a\\x0Ab", "a\\\\x0Ab"},
        {"bytes that are not UTF-8", "a\xff" "b", "a\xEF\xBF\xBD" "b"},
        {"letters of any script", "Z\xC3\xA9ro \xE4\xB8\xAD", "Z\xC3\xA9ro \xE4\xB8\xAD"},
        {"a long value, cut", std::string(500, 'a'), std::string(kLogValueCap, 'a') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(logValue(c.in), c.out);
    }
    // The second argument replaces the cap: six characters capped at 3 leave "abc" plus "...".
    EXPECT_EQ(logValue("abcdef", 3), "abc...");
    // A line keeps its backslashes (its values are already escaped) but no
    // control gets through.
    EXPECT_EQ(logLine("a\\x0A b\nc"), "a\\x0A b\\x0Ac");
    // A line is cut at kLogLineCap characters and then gets the three-character "..." marker.
    EXPECT_EQ(logLine(std::string(5000, 'b')).size(), kLogLineCap + 3);
}

// Both a plain trace and a refused link's trace line pass through escaping, whether they are
// stored in traceLog or written to stderr.
TEST(LogText, EveryTracedLineStaysOneLine) {
    auto lib = std::make_shared<Library>();
    lib->loadJson(nlohmann::json::parse(R"({"stage": {"fps": 30}, "symbols": {"Doc": {}}})"), "t");
    Runtime rt(lib);
    rt.setTraceToStderr(true);
    testing::internal::CaptureStderr();
    rt.trace("a link: https://e.org/\nerror: line 1: forged\x1b[2J");
    rt.openUrl("javascript:x\nerror: line 1: forged\x1b[2J");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rt.traceLog().size(), 2u);
    EXPECT_EQ(rt.traceLog()[0], "a link: https://e.org/\\x0Aerror: line 1: forged\\x1B[2J");
    EXPECT_EQ(rt.traceLog()[1],
              "refused to open a link (a space or control character): "
              "javascript:x\\x0Aerror: line 1: forged\\x1B[2J");
    // Each of the two traced lines ends in exactly one newline, so any newline from the inputs
    // would show up as a third.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_EQ(err.find("\nerror:"), std::string::npos);
}
