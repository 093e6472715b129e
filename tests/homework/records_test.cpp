// Homework records on their own: the game numbers, the PIN field and its
// check, the PIN settings and the date.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "homework/records.h"
#include "platform/runtime.h"
#include "tests/support/game_world.h"

namespace {

using homework::pinAccepted;
using zx::Value;

struct Sources {
    // Resets homework's replaceable sources on entry and exit, so a test that swaps secureBytes
    // leaves the next test with the defaults.
    Sources() { homework::resetSources(); }
    ~Sources() { homework::resetSources(); }
};

// getName and getGameMode share one table. Game numbers 1 to 10 each have a name, but the mode is
// not the number (5 gives 6, 6 gives 11, 7 gives 5). 0, 11, 2.5, -1 and an undefined value give ""
// and 0, while the string "3" is read as 3.
TEST(Records, GameNumbersNameAndMapTheirGames) {
    const struct {
        Value number;
        const char* name;
        double id;
    } cases[] = {
        {Value(1), "True & False", 1},   {Value(2), "Find Result", 2},      {Value(3), "Find Formula", 3},
        {Value(4), "Two Numbers", 4},    {Value(5), "Left or Right", 6},    {Value(6), "Math Connect", 11},
        {Value(7), "Crush & Count", 5},  {Value(8), "Adding Grid", 8},      {Value(9), "Adding Grid Pro", 9},
        {Value(10), "Math Test", 10},    {Value(0), "", 0},                 {Value(11), "", 0},
        {Value(2.5), "", 0},             {Value(-1), "", 0},                {Value(), "", 0},
        {Value("3"), "Find Formula", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toString());
        EXPECT_EQ(homework::getName(c.number), c.name);
        EXPECT_EQ(homework::getGameMode(c.number), c.id);
    }
}

TEST(Records, APinFieldIsASaltedDigestWithItsOwnSalt) {
    Sources s;
    const std::regex form("[0-9a-f]{32}:[0-9a-f]{64}");
    auto a = homework::makePinField("1234");
    auto b = homework::makePinField("1234");
    ASSERT_TRUE(a && b);
    // The field is a salt of 32 lowercase hex digits, a colon and a 64-digit digest: 32 + 1 + 64 =
    // 97 characters.
    EXPECT_EQ(a->size(), 97u);
    EXPECT_TRUE(std::regex_match(*a, form)) << *a;
    // Two fields for the same PIN differ in salt, and so as a whole, since each call draws fresh
    // bytes.
    EXPECT_NE(a->substr(0, 32), b->substr(0, 32));
    EXPECT_NE(*a, *b);
    // SHA-256 of the salt bytes, then the PIN: a known salt gives a known digest.
    homework::sources().secureBytes = [](unsigned char* out, size_t n) {
        for (size_t i = 0; i < n; ++i) out[i] = 0;
        return true;
    };
    EXPECT_EQ(*homework::makePinField("1234"),
              std::string(32, '0') + ":" + "e4ae0c82639990744974cc3495a82432d8c5366e5e5f1796b2f9a36ad12664b5");
}

TEST(Records, NoPinFieldWithoutTheSecureSource) {
    Sources s;
    // When secureBytes returns false, makePinField returns no value.
    homework::sources().secureBytes = [](unsigned char*, size_t) { return false; };
    EXPECT_FALSE(homework::makePinField("1234"));
}

// A master PIN that passes the setting rule is tried first and accepts against any field, even a
// malformed one, while "123" as master accepts nothing. Otherwise a digest field needs lowercase
// hex, a 32-digit salt and a colon, and a plain field must be exactly four characters equal to the
// typed text. An empty master matches nothing.
TEST(Records, ThePinCheckTakesTheMasterThenTheDigestThenAPlainPin) {
    Sources s;
    const std::string digest = *homework::makePinField("1234");
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        const char* what;
        std::string field;
        const char* typed;
        const char* master;
        bool accepted;
    } cases[] = {
        {"digest, its PIN", digest, "1234", "", true},
        {"digest, another PIN", digest, "1235", "", false},
        {"digest, the master", digest, "9753", "9753", true},
        {"digest, its PIN with a master set", digest, "1234", "9753", true},
        {"digest, a wrong PIN with a master set", digest, "0000", "9753", false},
        {"plain, its PIN", "5678", "5678", "", true},
        {"plain, another PIN", "5678", "5679", "", false},
        {"plain, the master", "5678", "9753", "9753", true},
        {"plain, no master: the master's digits are nothing", "5678", "9753", "", false},
        {"digest with a damaged salt", "zz" + digest.substr(2), "1234", "", false},
        {"digest in capitals", upper, "1234", "", false},
        {"digest without its colon", digest.substr(0, 32) + "-" + digest.substr(33), "1234", "", false},
        {"a field of three characters", "123", "123", "", false},
        {"a field of five characters", "12345", "1234", "", false},
        {"an empty field", "", "", "", false},
        {"a malformed field, the master", "xyz", "9753", "9753", true},
        {"three typed characters equal to a plain field", "123", "123", "123", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pinAccepted(c.typed, c.field, c.master), c.accepted);
    }
}

// Exactly four ASCII digits: Arabic-Indic digits, a leading space, three or five digits and the
// empty string all fail.
TEST(Records, PinSettingsAreFourAsciiDigitsOrUnset) {
    const struct {
        const char* value;
        bool valid;
    } cases[] = {{"1234", true},  {"0000", true},  {"123", false},        {"12345", false},
                 {"12a4", false}, {" 123", false}, {"\u0661\u0662\u0663\u0664", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(homework::isPinSetting(c.value), c.valid);
    }
}

TEST(Records, AnUnusablePinSettingIsReportedWithoutItsValue) {
    testing_support::GameWorld w;
    w.rt->setSetting(homework::kSamplePinSetting, "2468");
    w.rt->setSetting(homework::kMasterPinSetting, "97531");
    std::ostringstream err;
    // One line is reported per unusable setting, naming it without its value; the master's five
    // digits fail, the sample's four pass.
    homework::reportPinSettings(*w.rt, err);
    const std::string said = err.str();
    EXPECT_NE(said.find("homeworkMasterPin"), std::string::npos);
    EXPECT_EQ(said.find("homeworkSamplePin"), std::string::npos);
    EXPECT_EQ(said.find("97531"), std::string::npos);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    // pinSetting gives "" for a setting that fails the rule, so a bad master accepts nothing.
    EXPECT_EQ(homework::pinSetting(*w.rt, homework::kMasterPinSetting), "");
    EXPECT_EQ(homework::pinSetting(*w.rt, homework::kSamplePinSetting), "2468");

    std::ostringstream quiet;
    // An empty setting counts as unset and is not reported.
    w.rt->setSetting(homework::kMasterPinSetting, "");
    homework::reportPinSettings(*w.rt, quiet);
    EXPECT_EQ(quiet.str(), "");
}

TEST(Records, SamplesAreMarkedAndTakeTheSamplePinOfTheDay) {
    Sources s;
    // The 64 samples carry the text "sample" in their sixth field. removalAccepted takes the
    // sample PIN setting or the master for them; typing "samp" does not match the mark.
    auto samples = homework::sampleHomeworks();
    ASSERT_EQ(samples->size(), 64u);
    // Written by an older version: the sample's content with a digest (or
    // plain PIN) in place of the mark.
    auto oldSample = [](const std::string& field) {
        // Builds a record with sample #1's content but a digest or plain PIN in the sixth field.
        // Such records still count as samples and accept both their own PIN and the sample PIN.
        return zx::makeArray({Value(1), Value(35), Value("2018-10-01"), Value(0), Value(1), Value(field)});
    };
    const std::string digest = *homework::makePinField("1357");
    // A seventh field, or a target of 36 instead of 35, makes a record no sample, so the sample
    // PIN does not remove it.
    auto added = zx::makeArray({Value(1), Value("35"), Value("2018-10-01"), Value(0), Value(1), Value(digest), Value(1)});
    auto wrongTarget = zx::makeArray({Value(1), Value(36), Value("2018-10-01"), Value(0), Value(1), Value(digest)});
    const struct {
        const char* what;
        zx::ArrayPtr record;
        bool sample;
        const char* typed;
        const char* samplePin;
        const char* master;
        bool accepted;
    } cases[] = {
        {"marked, the sample PIN", samples->at(63).asArray(), true, "2468", "2468", "", true},
        {"marked, another PIN", samples->at(63).asArray(), true, "2469", "2468", "", false},
        {"marked, no sample PIN: its digits are nothing", samples->at(0).asArray(), true, "2468", "", "", false},
        {"marked, the master", samples->at(0).asArray(), true, "9753", "", "9753", true},
        {"marked, the mark typed", samples->at(0).asArray(), true, "samp", "", "", false},
        {"older digest, its own PIN", oldSample(digest), true, "1357", "", "", true},
        {"older digest, today's sample PIN", oldSample(digest), true, "2468", "2468", "", true},
        {"older plain PIN", oldSample("4321"), true, "4321", "2468", "", true},
        {"an added homework is no sample", added, false, "2468", "2468", "", false},
        {"nor is one with another target", wrongTarget, false, "2468", "2468", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(homework::isSample(*c.record), c.sample);
        EXPECT_EQ(homework::removalAccepted(c.typed, *c.record, c.samplePin, c.master), c.accepted);
    }
    EXPECT_EQ(samples->at(0).asArray()->at(5).toString(), "sample");
}

// Accepted ids are whole numbers up to 2^53 - 1 = 9007199254740991. 2^53, 1e300, fractions, -1,
// NaN, undefined and the string "7" are refused.
TEST(Records, IdsAreWholeNumbersUpToTwoToTheFiftyThreeMinusOne) {
    const struct {
        Value id;
        bool ok;
    } cases[] = {{Value(1), true},           {Value(9007199254740991.0), true}, {Value(9007199254740992.0), false},
                 {Value(1e300), false},      {Value(2.5), false},              {Value(-1), false},
                 {Value("7"), false},        {Value(std::nan("")), false},     {Value(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toString());
        EXPECT_EQ(homework::isHomeworkId(c.id), c.ok);
    }
}

TEST(Records, TheDateIsTheLocalDateInAsciiDigits) {
    // Year, month and day in four, two and two ASCII digits, joined by hyphens.
    EXPECT_TRUE(std::regex_match(homework::localDate(), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
}

}  // namespace
