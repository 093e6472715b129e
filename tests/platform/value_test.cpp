/*
 * Tests the script-value layer. It covers number-to-text and back, the missing value and loose
 * equality, arrays shared by reference, the JSON bridge with its 64-level nesting limit, and the
 * order in which sortWith calls its comparator. Number text is pinned both by hand-picked cases
 * and by a table of raw bit patterns, so each case names one exact double.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <nlohmann/json.hpp>

#include "platform/value.h"

using namespace zx;

// 0.1 + 0.2 needs all 17 significant digits, because fewer would read back as 0.3. 1e21 already
// takes exponent form.
TEST(Value, NumbersPrintLikeTheGameCode) {
    struct Case {
        double d;
        const char* text;
    } cases[] = {{0, "0"}, {15, "15"}, {-5, "-5"}, {1.5, "1.5"}, {0.1 + 0.2, "0.30000000000000004"},
                 {146.66666666666666, "146.66666666666666"}, {std::nan(""), "NaN"}, {1e21, "1e+21"}};
    for (const auto& c : cases) EXPECT_EQ(numberToString(c.d), c.text) << c.d;
}

// Each number's text is the one a script engine's String(x) gives: the
// shortest digits that read back, plain decimal from 1e-7 up to below 1e21,
// exponent form with a signed exponent outside that.
TEST(Value, NumbersPrintAsAScriptEngineWritesThem) {
    struct Case {
        uint64_t bits;
        const char* text;
    } cases[] = {
#include "tests/platform/number_text_cases.inc"
    };
    // Counts the entries in exponent form, so the table is known to exercise that branch and not
    // only plain decimals.
    int exponentForms = 0;
    for (const auto& c : cases) {
        // The bits are reinterpreted rather than converted, so each case stands for one exact
        // double, NaN included.
        double d = std::bit_cast<double>(c.bits);
        EXPECT_EQ(numberToString(d), c.text) << std::hexfloat << d;
        exponentForms += std::string(c.text).find('e') != std::string::npos;
    }
    EXPECT_GT(exponentForms, 100);
}

// Surrounding spaces are ignored and empty text gives 0. Trailing junk makes the whole text NaN
// rather than yielding its numeric prefix.
TEST(Value, TextToNumber) {
    EXPECT_EQ(stringToNumber("15"), 15);
    EXPECT_EQ(stringToNumber(" 7 "), 7);
    EXPECT_EQ(stringToNumber(""), 0);
    EXPECT_EQ(stringToNumber("-2.5"), -2.5);
    EXPECT_TRUE(std::isnan(stringToNumber("12abc")));
    EXPECT_TRUE(std::isnan(stringToNumber("abc")));
}

// A default Value and one built from nullptr are both missing. Missing converts to NaN and is not
// loosely equal to 1, while the string "1" is.
TEST(Value, MissingAndConversions) {
    Value u;
    EXPECT_TRUE(u.isMissing());
    EXPECT_TRUE(std::isnan(u.toNumber()));
    EXPECT_TRUE(Value(nullptr).isMissing());
    EXPECT_EQ(Value("1").toNumber(), 1);
    EXPECT_TRUE(Value("1").looseEquals(Value(1)));
    EXPECT_FALSE(Value(1).looseEquals(Value()));
    EXPECT_EQ(Value(true).toString(), "true");
}

// The object stores the array itself: the push made after set shows through the object, and both
// pointers match.
TEST(Value, ArraysAreSharedByReference) {
    auto a = makeArray({Value(0)});
    auto o = makeObject();
    o->set("progress5", Value(a));
    a->push(Value(40));
    EXPECT_EQ(o->get("progress5").asArray()->size(), 2u);
    EXPECT_EQ(o->get("progress5").asArray().get(), a.get());
}

TEST(Value, JsonRoundTripKeepsIntegersIntegral) {
    auto o = makeObject();
    o->set("g1", Value(0));
    o->set("nick", Value("GUEST"));
    o->set("progress1", Value(makeArray({Value(0), Value(55)})));
    o->set("half", Value(2.5));
    auto j = toJson(Value(o));
    EXPECT_EQ(j.dump(), R"({"g1":0,"half":2.5,"nick":"GUEST","progress1":[0,55]})");
    auto back = fromJson(j).asObject();
    EXPECT_EQ(back->get("progress1").asArray()->at(1).toNumber(), 55);
}

// Three items take exactly 3 comparator calls, which pins the sorting procedure and not just its
// result.
TEST(Value, SortWithFixedComparisonOrder) {
    std::vector<int> v{3, 1, 2};
    int calls = 0;
    sortWith(v, [&](int a, int b) {
        ++calls;
        return a < b ? -1 : 1;
    });
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(calls, 3);
}

// A random comparator must mix: the first of 16 items should land anywhere,
// not mostly near the front.
TEST(Value, SortWithRandomComparatorMixes) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> uni(0, 1);
    int frontQuarter = 0;
    const int runs = 4000;
    for (int r = 0; r < runs; ++r) {
        std::vector<int> v(16);
        for (int i = 0; i < 16; ++i) v[i] = i;
        // The comparator ignores its arguments, so placement depends only on how the sort uses
        // random answers. A fair shuffle would put item 0 in the first four slots about 1000 times
        // in 4000 runs, and the bounds allow 720 to 1280.
        sortWith(v, [&](int, int) { return uni(gen) < 0.5 ? -1 : 1; });
        for (int i = 0; i < 4; ++i)
            if (v[i] == 0) ++frontQuarter;
    }
    // A fair shuffle puts it there a quarter of the time.
    EXPECT_GT(frontQuarter, runs * 0.18);
    EXPECT_LT(frontQuarter, runs * 0.32);
}

// The comparisons come in merge order: left half, right half, then the merge.
TEST(Value, SortWithMergeOrder) {
    std::vector<int> v{4, 3, 2, 1};
    std::vector<std::pair<int, int>> seen;
    sortWith(v, [&](int a, int b) {
        seen.emplace_back(a, b);
        return a < b ? -1 : 1;
    });
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4}));
    // Traced: [4,3] and [2,1] each take one comparison, becoming [3,4] and [1,2]. The merge
    // compares 3 with 1, taking 1, then 3 with 2, taking 2, after which 3 and 4 are copied without
    // comparing.
    std::vector<std::pair<int, int>> want{{4, 3}, {2, 1}, {3, 1}, {3, 2}};
    EXPECT_EQ(seen, want);
}

TEST(Value, ParsedJsonNestsAtMost64Deep) {
    // Wraps 1 in depth levels of [ or {"k":, so depth is exactly the nesting count.
    auto nested = [](int depth, bool arrays) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += arrays ? "[" : "{\"k\":";
            close += arrays ? "]" : "}";
        }
        return open + "1" + close;
    };
    for (bool arrays : {true, false}) {
        // Exactly kMaxJsonDepth levels parse. One more, or 50000, must throw runtime_error
        // carrying the 64-level message rather than failing some other way.
        auto j = parseJson(nested(kMaxJsonDepth, arrays));
        EXPECT_TRUE(fromJson(j).isArray() || fromJson(j).isObject());
        for (int depth : {kMaxJsonDepth + 1, 50000}) {
            try {
                parseJson(nested(depth, arrays));
                ADD_FAILURE() << depth << " levels accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos) << e.what();
            }
        }
    }
    // Brackets inside strings and comments are not nesting.
    const std::string deep(100, '[');
    // Each text has its 100 brackets only inside a string, a string opening with an escaped quote,
    // or a comment. The flag enables comments for the last three.
    const std::vector<std::pair<std::string, bool>> notNested{
        {"{\"k\": \"" + deep + "\"}", false},
        {"{\"k\": \"\\\"" + deep + "\"}", false},
        {"// " + deep + "\n{\"k\": 1}", true},
        {"/* " + deep + " */ {\"k\": [1, /* ]]] */ 2]}", true},
        {"{\"k\": \"//\", \"m\": \"/*\"}", true},
    };
    for (const auto& [text, comments] : notNested) EXPECT_NO_THROW(parseJson(text, comments)) << text;
    // A ] inside a string closes nothing, so the outer [ plus the 100 real ones make 101 levels,
    // which is past 64.
    EXPECT_THROW(parseJson("[\"]\", " + deep + "1" + std::string(100, ']') + "]"), std::runtime_error);
    // Without the second argument comments are refused, and the error is nlohmann's parse_error,
    // not the depth runtime_error.
    EXPECT_THROW(parseJson("// note\n{}"), nlohmann::json::parse_error);
    EXPECT_TRUE(parseJson("// note\n{}", true).is_object());
}
