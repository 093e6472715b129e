/*
 * Tests the form-body codec. decodeVariables turns a body into URLVariables or reports it
 * undecodable, while urlEncode and encodeVariables write such bodies. A table of cases fixes the
 * decoder's rules. A seeded fuzz loop checks that arbitrary bytes decode without crashing and that
 * encoded pairs decode back to equal pairs.
 */
#include "platform/url_variables.h"

#include <gtest/gtest.h>

#include <random>

using namespace zx;

namespace {

// The expected outcome for one body: whether it decodes, and if so the pairs it yields.
struct DecodeCase {
    const char* body;
    bool decodable;
    URLVariables vars;
};

TEST(UrlVariables, DecodesTheWaysServersWriteThem) {
    // These cases set the rules. A + becomes a space, and %XX is decoded only when well-formed.
    // Empty pairs and trailing CR/LF are dropped, and the first of duplicate keys wins. A
    // non-empty pair lacking = makes the whole body undecodable.
    const DecodeCase cases[] = {
        {"", true, {}},
        {"cant=2&nick0=Ann", true, {{"cant", "2"}, {"nick0", "Ann"}}},
        {"a=1+2&b=%41%62%3d%26", true, {{"a", "1 2"}, {"b", "Ab=&"}}},
        {"a=1&&b=2&", true, {{"a", "1"}, {"b", "2"}}},  // empty pairs skipped
        {"a=1\r\n", true, {{"a", "1"}}},                // trailing CR/LF stripped
        {"a=1\n\n", true, {{"a", "1"}}},
        {"a=first&a=second", true, {{"a", "first"}}},   // the first of duplicates wins
        {"a=100%&b=%zz&c=%4", true, {{"a", "100%"}, {"b", "%zz"}, {"c", "%4"}}},  // invalid % kept
        {"a=&=v", true, {{"a", ""}, {"", "v"}}},
        {"a=x=y", true, {{"a", "x=y"}}},
        {"a%3Db=1", true, {{"a=b", "1"}}},
        {"a=1&junk", false, {}},  // a non-empty pair without "="
        {"<html>", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto got = decodeVariables(c.body);
        // ASSERT ends the test on a mismatch, so *got is never read from an empty result.
        ASSERT_EQ(got.has_value(), c.decodable);
        if (got) {
            EXPECT_EQ(*got, c.vars);
        }
    }
}

TEST(UrlVariables, EncodesFormBodies) {
    // A space becomes +, and - _ . * pass unchanged. Non-ASCII text is encoded byte by byte from
    // its UTF-8 form.
    EXPECT_EQ(urlEncode("A B&C"), "A+B%26C");
    EXPECT_EQ(urlEncode("x-y_z.w*1"), "x-y_z.w*1");
    EXPECT_EQ(urlEncode("é=%+"), "%C3%A9%3D%25%2B");
    EXPECT_EQ(encodeVariables({{"nickname", "A B&C"}, {"score", "12.5"}}), "nickname=A+B%26C&score=12.5");
    EXPECT_EQ(encodeVariables({}), "");
}

// Arbitrary bytes never crash the decoder, and whatever the encoder writes
// decodes back to the same pairs.
TEST(UrlVariables, FuzzDecodeAnyBytesAndRoundTrip) {
    std::mt19937 gen(12345);
    // The length 14 is passed explicitly so the embedded NUL, and the bytes after it, stay in the
    // alphabet.
    const std::string alphabet("ab=&%+2F\r\n\0\xff\xc3 ", 14);
    for (int round = 0; round < 3000; ++round) {
        std::string body;
        int n = static_cast<int>(gen() % 40);
        for (int i = 0; i < n; ++i) body.push_back(alphabet[gen() % alphabet.size()]);
        (void)decodeVariables(body);

        URLVariables pairs;
        std::vector<std::pair<std::string, std::string>> list;
        // Keys k0, k1 and so on are distinct, so the map and the list hold the same entries and
        // first-wins never applies. Values may hold any byte from 0 to 255.
        for (int k = 0, m = static_cast<int>(gen() % 4); k < m; ++k) {
            std::string key = "k" + std::to_string(k), value;
            for (int i = 0, len = static_cast<int>(gen() % 12); i < len; ++i) value.push_back(static_cast<char>(gen() % 256));
            pairs.emplace(key, value);
            list.emplace_back(key, value);
        }
        auto back = decodeVariables(encodeVariables(list));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, pairs);
    }
}

}  // namespace
