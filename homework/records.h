// Homework records: the game numbers of homework mode, the ready-made
// samples, the date of a new homework and the PIN field that guards removal.
//
// A record is a list [game number, target, date, status, id, PIN field] with
// an optional seventh value, the time mode (1 against the clock, 2 without
// a time limit). The PIN field holds a salted SHA-256 digest of the PIN:
// 32 hex digits of a 16-byte salt, ":", 64 hex digits of SHA-256(salt, PIN).
// Old records may hold a plain four-character PIN instead; it is still read.
// A ready-made sample holds the text "sample" there: it is guarded by the
// sample PIN of the installation as it is set at the time of removal, so a
// parent may set that PIN whenever they like. (Samples written by older
// versions with a digest are still known by their content.)
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/value.h"

namespace zx {
class Runtime;
}

namespace homework {

// The name a list row shows for a homework game number ("" when none).
std::string getName(const zx::Value& number);
// The game id a homework game number starts (0 when none).
double getGameMode(const zx::Value& number);

// Where new homework gets its date and its salts. Tests replace them; the
// defaults are the local date and OpenSSL's secure random source.
struct Sources {
    std::function<std::string()> today;
    // Fills `n` bytes; false when the source failed.
    std::function<bool(unsigned char* out, size_t n)> secureBytes;
    // Wall-clock milliseconds since 1970, read once a run; the runtime's
    // clock counts on from there.
    std::function<double()> wallMs;
};
Sources& sources();
// Puts the default sources back.
void resetSources();
// Counts the calls of resetSources: a wall clock read before is read again.
uint64_t sourcesGeneration();

// "yyyy-MM-dd" of the local date, in ASCII digits.
std::string localDate();

// The PIN field of a PIN with a fresh salt, or nothing when the secure
// source failed.
std::optional<std::string> makePinField(const std::string& pin);
// Whether a typed PIN removes a homework with this PIN field: the master PIN
// (when set) always does, then the digest, then a plain four-character PIN.
bool pinAccepted(const std::string& typed, const std::string& field, const std::string& masterPin);
// The PIN field of a ready-made sample.
inline constexpr const char* kSampleMark = "sample";
// Whether a record is one of the ready-made samples: marked so, or written
// by an older version exactly as sample of its id.
bool isSample(const zx::Array& record);
// Whether a typed PIN removes this record: the master PIN, then for a sample
// the sample PIN, then the record's own PIN field (pinAccepted).
bool removalAccepted(const std::string& typed, const zx::Array& record, const std::string& samplePin,
                     const std::string& masterPin);

// Ids are whole numbers up to 2^53 - 1: beyond that two ids can be one number.
inline constexpr double kMaxHomeworkId = 9007199254740991.0;
bool isHomeworkId(const zx::Value& v);

// The PIN settings of the installation: exactly four ASCII digits, else
// unset (empty).
inline constexpr const char* kSamplePinSetting = "homeworkSamplePin";
inline constexpr const char* kMasterPinSetting = "homeworkMasterPin";
bool isPinSetting(const std::string& value);
std::string pinSetting(const zx::Runtime& rt, const char* key);
// Reports, once, every PIN setting that is given but not four digits (the
// value itself is never written out).
void reportPinSettings(const zx::Runtime& rt, std::ostream& err);

// The 64 sample homeworks in stored order (id 64 first), marked as samples.
zx::ArrayPtr sampleHomeworks();

// A record as the list can read it: a list of at least six values.
zx::ArrayPtr asRecord(const zx::Value& v);

}  // namespace homework
