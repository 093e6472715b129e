/*
 * Backs the homework records: it maps homework game numbers to list names and game ids, builds and
 * checks salted SHA-256 PIN fields through OpenSSL, reads the PIN settings of the installation,
 * and builds and recognizes the 64 ready-made samples. Salt bytes and the wall clock come from the
 * shared object returned by sources(), which tests may overwrite and resetSources puts back.
 * Removal checks go through layers: removalAccepted tries the master PIN and the sample PIN, then
 * hands the record's own field to pinAccepted, which tries the digest form and then a plain
 * four-character field.
 */
#include "homework/records.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <ostream>

#include "platform/runtime.h"
#include "platform/utf8.h"

namespace homework {

using zx::Value;

namespace {

struct GameEntry {
    const char* name;
    double id;
};

// Homework numbers its games in an order of its own.
constexpr std::array<GameEntry, 10> kGames = {{
    {"True & False", 1},
    {"Find Result", 2},
    {"Find Formula", 3},
    {"Two Numbers", 4},
    {"Left or Right", 6},
    {"Math Connect", 11},
    {"Crush & Count", 5},
    {"Adding Grid", 8},
    {"Adding Grid Pro", 9},
    {"Math Test", 10},
}};

const GameEntry* gameOf(const Value& number) {
    if (!number.isNumber() && !number.isString()) return nullptr;
    double n = number.toNumber();
    if (!(n >= 1 && n <= 10) || n != std::floor(n)) return nullptr;
    return &kGames[static_cast<size_t>(n) - 1];
}

constexpr size_t kSaltBytes = 16;
constexpr size_t kDigestBytes = 32;
// Length of a digest PIN field: 32 salt hex digits, one colon and 64 digest hex digits, 97
// characters in all.
constexpr size_t kFieldChars = 2 * kSaltBytes + 1 + 2 * kDigestBytes;

// Lowercase, high nibble first, so the byte 0xA7 becomes "a7".
std::string hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lowercase hex of exactly n bytes.
bool unhex(const std::string& s, unsigned char* out, size_t n) {
    // Uppercase hex digits are refused as well as wrong lengths, so only text in the form hex
    // writes decodes.
    if (s.size() != 2 * n) return false;
    for (size_t i = 0; i < n; ++i) {
        int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

// Hashes the salt bytes, then the PIN bytes, into out, which must hold kDigestBytes; any OpenSSL
// failure or unexpected length gives false, and the context is freed in both cases.
bool sha256(const unsigned char* salt, const std::string& pin, unsigned char* out) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    unsigned int len = 0;
    bool ok = EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 && EVP_DigestUpdate(ctx, salt, kSaltBytes) == 1 &&
              EVP_DigestUpdate(ctx, pin.data(), pin.size()) == 1 && EVP_DigestFinal_ex(ctx, out, &len) == 1 &&
              len == kDigestBytes;
    EVP_MD_CTX_free(ctx);
    return ok;
}

bool sameBytes(const std::string& a, const std::string& b) {
    // CRYPTO_memcmp needs equal lengths, so the sizes are compared first; its time does not depend
    // on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Counts code points, not bytes, so a four-character PIN may take more than four bytes.
size_t characters(const std::string& s) { return zx::utf8Decode(s).size(); }

Sources defaultSources() {
    return {localDate, [](unsigned char* out, size_t n) { return RAND_bytes(out, static_cast<int>(n)) == 1; },
            [] {
                return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
            }};
}

uint64_t g_generation = 0;

}  // namespace

std::string getName(const Value& number) {
    const GameEntry* g = gameOf(number);
    return g ? g->name : "";
}

double getGameMode(const Value& number) {
    const GameEntry* g = gameOf(number);
    return g ? g->id : 0;
}

Sources& sources() {
    // Built on the first call; an assignment through the returned reference changes the sources
    // for every later caller.
    static Sources s = defaultSources();
    return s;
}

void resetSources() {
    sources() = defaultSources();
    ++g_generation;
}

uint64_t sourcesGeneration() { return g_generation; }

std::string localDate() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[48];
    // Each modulo caps a field at its printed width, so the result is always ten characters in the
    // form yyyy-MM-dd.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", (t.tm_year + 1900) % 10000, (t.tm_mon + 1) % 100, t.tm_mday % 100);
    return buf;
}

std::optional<std::string> makePinField(const std::string& pin) {
    unsigned char salt[kSaltBytes];
    unsigned char digest[kDigestBytes];
    auto& fill = sources().secureBytes;
    // An unset or failing byte source yields no field at all, so no record is ever written with an
    // unsalted digest.
    if (!fill || !fill(salt, kSaltBytes)) return std::nullopt;
    if (!sha256(salt, pin, digest)) return std::nullopt;
    return hex(salt, kSaltBytes) + ":" + hex(digest, kDigestBytes);
}

bool pinAccepted(const std::string& typed, const std::string& field, const std::string& masterPin) {
    // The typed value must be four code points whatever the field holds; a five-character entry
    // fails even when its first four match the master PIN.
    if (characters(typed) != 4) return false;
    if (!masterPin.empty() && sameBytes(typed, masterPin)) return true;
    // Digest form: exactly 97 characters with the colon right after the salt; a field that fails
    // to decode or hash is refused here and is not tried again as a plain PIN.
    if (field.size() == kFieldChars && field[2 * kSaltBytes] == ':') {
        unsigned char salt[kSaltBytes];
        unsigned char stored[kDigestBytes];
        unsigned char digest[kDigestBytes];
        if (!unhex(field.substr(0, 2 * kSaltBytes), salt, kSaltBytes) ||
            !unhex(field.substr(2 * kSaltBytes + 1), stored, kDigestBytes) || !sha256(salt, typed, digest))
            return false;
        return CRYPTO_memcmp(stored, digest, kDigestBytes) == 0;
    }
    // Legacy plain field: a stored four-character PIN is compared byte for byte with the typed
    // one.
    if (characters(field) == 4) return sameBytes(typed, field);
    return false;
}

bool isPinSetting(const std::string& value) {
    // Counts bytes and allows only ASCII 0 to 9, so a digit outside ASCII never passes.
    if (value.size() != 4) return false;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string pinSetting(const zx::Runtime& rt, const char* key) {
    std::string v = rt.setting(key);
    return isPinSetting(v) ? v : std::string();
}

void reportPinSettings(const zx::Runtime& rt, std::ostream& err) {
    for (const char* key : {kSamplePinSetting, kMasterPinSetting}) {
        std::string v = rt.setting(key);
        if (!v.empty() && !isPinSetting(v))
            err << "zumbrix: the setting " << key << " must be exactly four digits (0-9); it is ignored\n";
    }
}

namespace {

// Targets by level 1 to 8; the samples cycle through these games.
constexpr double kSampleGames[8] = {1, 2, 3, 4, 5, 6, 7, 10};
constexpr const char* kSampleDate = "2018-10-01";

double sampleTarget(int id) {
    static const double trueOrFalse[8] = {35, 80, 160, 210, 240, 270, 300, 330};
    static const double step[8] = {0, 50, 30, 250, 50, 30, 100, 225};
    // The slot gives the place in the game cycle and the level rises every eight ids: id 10 gives
    // slot 1, level 2 and target 50 × 2 = 100, while id 1 gives slot 0, level 1 and 35 from the
    // first table.
    int slot = (id - 1) % 8;
    int level = (id + 7) / 8;
    return slot == 0 ? trueOrFalse[level - 1] : step[slot] * level;
}

}  // namespace

zx::ArrayPtr sampleHomeworks() {
    auto list = zx::makeArray();
    // Counts down so that the stored list holds id 64 first; each record gets the fixed date,
    // status 0 and the sample mark.
    for (int id = 64; id >= 1; --id)
        list->push(Value(zx::makeArray({Value(kSampleGames[(id - 1) % 8]), Value(sampleTarget(id)), Value(kSampleDate),
                                        Value(0), Value(id), Value(kSampleMark)})));
    return list;
}

bool isSample(const zx::Array& r) {
    const Value& field = r.at(5);
    if (field.isString() && field.toString() == kSampleMark) return true;
    // As older versions wrote them: six values, the date and content of the
    // sample of that id.
    const Value& id = r.at(4);
    // The legacy test needs exactly six values, an id from 1 to 64, the sample date, and a game,
    // target and status equal to what sampleHomeworks gives that id; a seventh value or any edit
    // makes the record an ordinary one.
    if (r.size() != 6 || !id.isNumber() || !r.at(2).isString() || r.at(2).toString() != kSampleDate) return false;
    double k = id.toNumber();
    if (!(k >= 1 && k <= 64) || k != std::floor(k)) return false;
    int n = static_cast<int>(k);
    return r.at(0).isNumber() && r.at(0).toNumber() == kSampleGames[(n - 1) % 8] && r.at(1).isNumber() &&
           r.at(1).toNumber() == sampleTarget(n) && r.at(3).looseEquals(Value(0));
}

bool removalAccepted(const std::string& typed, const zx::Array& record, const std::string& samplePin,
                     const std::string& masterPin) {
    if (characters(typed) != 4) return false;
    if (!masterPin.empty() && sameBytes(typed, masterPin)) return true;
    // The sample PIN counts only when it is set and only for samples; otherwise the record's own
    // field decides, and the master PIN is not passed on a second time.
    if (isSample(record) && !samplePin.empty() && sameBytes(typed, samplePin)) return true;
    return pinAccepted(typed, record.at(5).toString(), "");
}

bool isHomeworkId(const Value& v) {
    if (!v.isNumber()) return false;
    double d = v.toNumber();
    // Negative, fractional and non-number values are refused, and so is anything above 2^53 − 1.
    return d >= 0 && d <= kMaxHomeworkId && d == std::floor(d);
}

zx::ArrayPtr asRecord(const Value& v) {
    zx::ArrayPtr a = v.asArray();
    // Null for a non-array or a list shorter than six, so callers may read indexes 0 to 5 of any
    // record it returns.
    return a && a->size() >= 6 ? a : nullptr;
}

}  // namespace homework
