/*
 * Implements the script value as a 24-byte tagged buffer. Byte 0 holds the type. Short strings
 * live inline, with their length in byte 1. Long strings, arrays, objects and display references
 * are smart pointers built in place at offset 8. Because that payload is built in place, copy,
 * move and destroy must each switch on the tag. The rest of the file does conversions by script
 * rules (number, string, boolean and loose equality) and JSON both ways: through nlohmann::json
 * trees, or straight between Value and text with a nesting limit.
 */
#include "platform/value.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <new>
#include <stdexcept>

#include "platform/display.h"

namespace zx {

// 8 header bytes (tag, text length, inline text start) plus a 16-byte payload at offset 8.
static_assert(sizeof(Value) == 24, "a value is kept small: stores hold millions");

Value::Value(ArrayPtr a) {
    // A null pointer becomes a Null value, not an Array holding null, so an Array value always has
    // a pointer.
    raw_[0] = static_cast<unsigned char>(a ? Type::Array : Type::Null);
    if (a) new (raw_ + 8) Ref(std::move(a));
}

Value::Value(ObjectPtr o) {
    raw_[0] = static_cast<unsigned char>(o ? Type::Object : Type::Null);
    if (o) new (raw_ + 8) Ref(std::move(o));
}

Value::Value(const std::shared_ptr<DisplayObject>& d) {
    raw_[0] = static_cast<unsigned char>(d ? Type::Display : Type::Null);
    if (d) new (raw_ + 8) Display(d);
}

void Value::setString(std::string_view s) {
    raw_[0] = static_cast<unsigned char>(Type::String);
    // Text of up to kShortText bytes is stored inline from offset 2; byte 1 holds its length.
    // Longer text sets the kLongText marker in byte 1 and shares an immutable heap string.
    if (s.size() <= kShortText) {
        raw_[1] = static_cast<unsigned char>(s.size());
        if (!s.empty()) __builtin_memcpy(raw_ + 2, s.data(), s.size());
    } else {
        raw_[1] = kLongText;
        new (raw_ + 8) Text(std::make_shared<const std::string>(s));
    }
}

std::string_view Value::text() const noexcept {
    // The kLongText marker in byte 1 decides where the text lives.
    if (raw_[1] == kLongText) return *longText();
    return std::string_view(reinterpret_cast<const char*>(raw_ + 2), raw_[1]);
}

void Value::copyFrom(const Value& o) {
    // The first 8 bytes carry the tag and, for short text, its length and first six bytes; the
    // switch then fills the payload.
    __builtin_memcpy(raw_, o.raw_, 8);
    switch (o.type()) {
        case Type::Boolean:
        case Type::Number: setNumber(o.type(), o.number()); break;
        case Type::String:
            // Inline text continues into the payload bytes, so copying the 16 payload bytes
            // completes the copy.
            if (o.raw_[1] == kLongText)
                new (raw_ + 8) Text(o.longText());
            else
                __builtin_memcpy(raw_ + 8, o.raw_ + 8, 16);
            break;
        case Type::Array:
        case Type::Object: new (raw_ + 8) Ref(o.ref()); break;
        case Type::Display: new (raw_ + 8) Display(o.display()); break;
        default: break;
    }
}

void Value::moveFrom(Value& o) noexcept {
    __builtin_memcpy(raw_, o.raw_, 8);
    switch (o.type()) {
        case Type::Boolean:
        case Type::Number: setNumber(o.type(), o.number()); break;
        case Type::String:
            if (o.raw_[1] == kLongText)
                new (raw_ + 8) Text(std::move(o.longText()));
            else
                __builtin_memcpy(raw_ + 8, o.raw_ + 8, 16);
            break;
        case Type::Array:
        case Type::Object: new (raw_ + 8) Ref(std::move(o.ref())); break;
        case Type::Display: new (raw_ + 8) Display(std::move(o.display())); break;
        default: break;
    }
    // The moved-from pointers are empty, so destroying them frees nothing; the source ends up
    // Undefined.
    o.destroy();
    o.raw_[0] = static_cast<unsigned char>(Type::Undefined);
}

// Runs the destructor of whichever object was built at offset 8; inline text and numbers need
// none.
void Value::destroy() noexcept {
    switch (type()) {
        case Type::String:
            if (raw_[1] == kLongText) longText().~Text();
            break;
        case Type::Array:
        case Type::Object: ref().~Ref(); break;
        case Type::Display: display().~Display(); break;
        default: break;
    }
    raw_[0] = static_cast<unsigned char>(Type::Undefined);
}

double Value::toNumber() const {
    switch (type()) {
        case Type::Undefined: return std::nan("");
        case Type::Null: return 0;
        case Type::Boolean:
        case Type::Number: return number();
        // Text goes through stringToNumber, so blank text gives 0 and text that is not a number
        // gives NaN.
        case Type::String: return stringToNumber(std::string(text()));
        // An array converts like its only element: [] gives 0, ["5"] gives 5, [1,2] gives NaN.
        case Type::Array: {
            auto a = asArray();
            if (a->items.empty()) return 0;
            if (a->items.size() == 1) return a->items[0].toNumber();
            return std::nan("");
        }
        default: return std::nan("");
    }
}

std::string Value::toString() const {
    switch (type()) {
        case Type::Undefined: return "undefined";
        case Type::Null: return "null";
        case Type::Boolean: return number() != 0 ? "true" : "false";
        case Type::Number: return numberToString(number());
        case Type::String: return std::string(text());
        case Type::Array: {
            std::string out;
            auto a = asArray();
            for (size_t i = 0; i < a->items.size(); ++i) {
                if (i) out += ",";
                // Items that report missing add nothing between commas, so such an item between 1
                // and 3 gives "1,,3".
                if (!a->items[i].isMissing()) out += a->items[i].toString();
            }
            return out;
        }
        case Type::Object: return "[object Object]";
        // A display reference whose object has gone prints as "null".
        case Type::Display: return display().expired() ? "null" : "[object MovieClip]";
    }
    return "";
}

bool Value::toBoolean() const {
    switch (type()) {
        case Type::Undefined:
        case Type::Null: return false;
        case Type::Boolean: return number() != 0;
        // NaN is false even though it is not zero.
        case Type::Number: return number() != 0 && !std::isnan(number());
        case Type::String: return !text().empty();
        case Type::Display: return !display().expired();
        // Arrays and objects are true even when empty.
        default: return true;
    }
}

int Value::toInt() const {
    double d = toNumber();
    // NaN and infinities give 0; otherwise the value is truncated toward zero, so -2.7 gives -2.
    if (std::isnan(d) || std::isinf(d)) return 0;
    return static_cast<int>(std::trunc(d));
}

ArrayPtr Value::asArray() const { return type() == Type::Array ? std::static_pointer_cast<Array>(ref()) : nullptr; }

ObjectPtr Value::asObject() const { return type() == Type::Object ? std::static_pointer_cast<Object>(ref()) : nullptr; }

std::shared_ptr<DisplayObject> Value::asDisplay() const {
    return type() == Type::Display ? display().lock() : nullptr;
}

// Values of the same type compare directly, with arrays and objects by identity. Mixed numbers,
// booleans and strings compare as numbers: "2" equals 2 and true equals "1". Any other mix is
// unequal.
bool Value::looseEquals(const Value& o) const {
    if (isMissing() && o.isMissing()) return true;
    if (isMissing() || o.isMissing()) return false;
    if (type() == o.type()) {
        switch (type()) {
            case Type::String: return text() == o.text();
            case Type::Boolean:
            case Type::Number: return number() == o.number();
            case Type::Array:
            case Type::Object: return ref() == o.ref();
            // Both expired references lock to null, so they compare equal.
            case Type::Display: return display().lock() == o.display().lock();
            default: return true;
        }
    }
    auto numericSide = [](Type t) { return t == Type::Number || t == Type::Boolean || t == Type::String; };
    if (numericSide(type()) && numericSide(o.type())) return toNumber() == o.toNumber();
    return false;
}

const Value& Array::at(size_t i) const {
    static const Value undef;
    // Out of range gives one shared Undefined, returned by reference.
    return i < items.size() ? items[i] : undef;
}

bool Array::containsNumber(double d) const {
    for (const auto& v : items) {
        if (v.isNumber() && v.toNumber() == d) return true;
        // A number kept as text: "2" is 2 (but blank text is no number).
        if (v.isString() && v.toString().find_first_not_of(" \t\r\n") != std::string::npos && v.toNumber() == d)
            return true;
    }
    return false;
}

Value Object::get(const std::string& key) const {
    auto it = props.find(key);
    // A missing key gives Undefined, not Null.
    return it == props.end() ? Value() : it->second;
}

bool Object::has(const std::string& key) const { return props.count(key) > 0; }

// A number's text as a script engine writes it (String(x)): the fewest
// digits that read back as the same double, in plain decimal from 1e-7 up to
// below 1e21 and in exponent form ("5e-7", "1.5e+21") outside that.
std::string numberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0) return "0";
    // Negatives are formatted as their magnitude with a minus sign in front.
    if (d < 0) return "-" + numberToString(-d);
    // The shortest round-trip digits and the exponent of the first one.
    char buf[64];
    // Scientific format with no precision gives the shortest digits that read back as the same
    // double, e.g. 123.45 gives "1.2345e+02".
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    size_t e = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    int k = static_cast<int>(digits.size());
    // For "1.2345e+02" the digits are "12345", so k = 5 and n = 3.
    int n = std::stoi(sci.substr(e + 1)) + 1;  // the value is 0.digits x 10^n
    // The digits fit before the point: 1.5e3 (digits "15", n = 4) gives "1500".
    if (k <= n && n <= 21) return digits + std::string(n - k, '0');
    // The point falls inside the digits: k = 5, n = 3 gives "123.45".
    if (0 < n && n <= 21) return digits.substr(0, n) + "." + digits.substr(n);
    // A small fraction: 0.001 has n = -2 and gives "0.001".
    if (-6 < n && n <= 0) return "0." + std::string(-n, '0') + digits;
    std::string exp = (n - 1 < 0 ? "-" : "+") + std::to_string(std::abs(n - 1));
    // Exponent form: 5e-7 has n = -6 and gives "5e-7"; 1.5e21 has n = 22 and gives "1.5e+21".
    return digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + exp;
}

double stringToNumber(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    // Text that is empty after trimming white space is 0.
    if (b == e) return 0;
    std::string t = s.substr(b, e - b);
    // "0x1F" is parsed as hex and gives 31; any character left over gives NaN. "0x" alone is too
    // short for this branch and ends as NaN below.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        char* end = nullptr;
        long long v = std::strtoll(t.c_str() + 2, &end, 16);
        return (*end == 0) ? static_cast<double>(v) : std::nan("");
    }
    if (t == "Infinity" || t == "+Infinity") return INFINITY;
    if (t == "-Infinity") return -INFINITY;
    double v = 0;
    const char* first = t.c_str();
    // from_chars rejects a leading "+", so it is skipped first.
    if (*first == '+') ++first;
    auto r = std::from_chars(first, t.c_str() + t.size(), v);
    // The whole trimmed text must be consumed: "12px" gives NaN.
    if (r.ec != std::errc() || r.ptr != t.c_str() + t.size()) return std::nan("");
    return v;
}

nlohmann::json toJson(const Value& v) {
    switch (v.type()) {
        case Value::Type::Undefined:
        case Value::Type::Null:
        case Value::Type::Display: return nullptr;
        case Value::Type::Boolean: return v.toBoolean();
        case Value::Type::Number: {
            double d = v.toNumber();
            // Whole values below 9e15 are written as integers, so 3 serialises as 3, not 3.0.
            if (std::trunc(d) == d && std::fabs(d) < 9e15) return static_cast<long long>(d);
            // JSON has no NaN or Infinity, so they become null.
            if (std::isnan(d) || std::isinf(d)) return nullptr;
            return d;
        }
        case Value::Type::String: return v.toString();
        case Value::Type::Array: {
            auto j = nlohmann::json::array();
            for (const auto& item : v.asArray()->items) j.push_back(toJson(item));
            return j;
        }
        case Value::Type::Object: {
            auto j = nlohmann::json::object();
            for (const auto& [k, item] : v.asObject()->props)
                if (!item.isUndefined()) j[k] = toJson(item);
            return j;
        }
    }
    return nullptr;
}

Value fromJson(const nlohmann::json& j) {
    if (j.is_null()) return Value(nullptr);
    if (j.is_boolean()) return Value(j.get<bool>());
    // Every JSON number becomes a double, integers included.
    if (j.is_number()) return Value(j.get<double>());
    if (j.is_string()) return Value(j.get<std::string>());
    if (j.is_array()) {
        auto a = makeArray();
        for (const auto& item : j) a->push(fromJson(item));
        return Value(a);
    }
    if (j.is_object()) {
        auto o = makeObject();
        for (auto it = j.begin(); it != j.end(); ++it) o->set(it.key(), fromJson(it.value()));
        return Value(o);
    }
    return Value();
}

namespace {

// The deepest nesting of arrays and objects in JSON text, counted with a
// light scan that skips strings and (where allowed) comments; it stops
// counting once past `limit`. Exact for text the parser accepts.
int nestingDepth(std::string_view t, bool comments, int limit) {
    int depth = 0, deepest = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"') {
            // A backslash skips the next character, so an escaped quote does not end the string.
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n') ++i;
        } else if (comments && c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            size_t end = t.find("*/", i + 2);
            // Moves i onto the closing "/"; the loop's increment then steps past it, and an
            // unclosed comment ends the scan.
            i = end == std::string_view::npos ? t.size() : end + 1;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops as soon as the limit is passed, so a huge input is scanned no further than
            // needed.
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') {
            // Depth may go negative on unbalanced text; only the deepest count is reported.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

nlohmann::json parseJson(std::string_view text, bool allowComments) {
    // Counted before parsing: the parser keeps its own stack and never
    // recurses, and the plain parser is much quicker than one that calls
    // back at every value (the content is parsed at every start).
    if (nestingDepth(text, allowComments, kMaxJsonDepth) > kMaxJsonDepth)
        throw std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    // The arguments are no callback, exceptions on error, and comments skipped when allowed.
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, true, allowComments);
}

}  // namespace zx

namespace zx {

namespace {

// Length of the valid UTF-8 sequence at s[i] (as a JSON reader checks it:
// no overlong forms, no surrogates, nothing past U+10FFFF), or 0.
size_t utf8SequenceAt(std::string_view s, size_t i) {
    // Positions past the end read as 0, which fails every continuation check, so a truncated
    // sequence returns 0.
    auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return at(k) >= lo && at(k) <= hi; };
    unsigned c = at(0);
    if (c < 0x80) return 1;
    // C0 and C1 would only start overlong forms, so two-byte leads start at C2.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    // After E0 the second byte must be at least A0; lower values encode overlong forms.
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    // After ED the second byte is capped at 9F, which excludes the surrogates D800 to DFFF.
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    // After F4 the second byte is capped at 8F, which keeps the value at or below U+10FFFF.
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

void appendJsonString(std::string_view s, std::string& out) {
    static const char* hexDigits = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t n = utf8SequenceAt(s, i);
            if (n == 0) {
                // Each invalid byte becomes one escaped U+FFFD, and the scan resumes at the next
                // byte.
                out += "\\ufffd";
                ++i;
            } else {
                // Valid multi-byte sequences are copied raw, not escaped.
                out.append(s.data() + i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hexDigits[c >> 4];
                    out += hexDigits[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void appendJsonNumber(double d, std::string& out) {
    char buf[64];
    std::to_chars_result r{};
    if (std::isnan(d) || std::isinf(d)) {
        out += "null";
        return;
    }
    // Uses the same integer rule as toJson, so both JSON paths write numbers alike.
    if (std::trunc(d) == d && std::fabs(d) < 9e15)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d));
    else
        r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr);
}

bool appendJsonAt(const Value& v, std::string& out, int depth) {
    switch (v.type()) {
        case Value::Type::Undefined:
        case Value::Type::Null:
        case Value::Type::Display: out += "null"; return true;
        case Value::Type::Boolean: out += v.toBoolean() ? "true" : "false"; return true;
        case Value::Type::Number: appendJsonNumber(v.toNumber(), out); return true;
        case Value::Type::String: appendJsonString(v.toString(), out); return true;
        case Value::Type::Array: {
            // Top-level containers are at depth 0, so at most kMaxJsonDepth levels are written.
            // Past that, false is returned and the partial text is left for appendJsonText to cut.
            if (depth >= kMaxJsonDepth) return false;
            out += '[';
            bool first = true;
            for (const auto& item : v.asArray()->items) {
                if (!first) out += ',';
                first = false;
                if (!appendJsonAt(item, out, depth + 1)) return false;
            }
            out += ']';
            return true;
        }
        case Value::Type::Object: {
            if (depth >= kMaxJsonDepth) return false;
            out += '{';
            bool first = true;
            for (const auto& [k, item] : v.asObject()->props) {
                // Properties holding Undefined are left out; first is updated only for written
                // entries, so no stray comma appears.
                if (item.isUndefined()) continue;
                if (!first) out += ',';
                first = false;
                appendJsonString(k, out);
                out += ':';
                if (!appendJsonAt(item, out, depth + 1)) return false;
            }
            out += '}';
            return true;
        }
    }
    out += "null";
    return true;
}

// Builds values as the parser meets them. Arrays are kept exactly as long
// as they are: a list of a million short records costs no spare room.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    // Receives the top-level value once the parse finishes.
    Value result;

    bool null() override { return put(Value(nullptr)); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t n) override { return put(Value(static_cast<double>(n))); }
    bool number_unsigned(number_unsigned_t n) override { return put(Value(static_cast<double>(n))); }
    bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
    bool string(string_t& s) override { return put(Value(std::move(s))); }
    bool binary(binary_t&) override { return put(Value(nullptr)); }
    bool start_object(std::size_t) override {
        // Objects are filled in place as members arrive; arrays gather their items first.
        stack_.push_back(Open{makeObject(), {}, {}, nullptr});
        return true;
    }
    bool key(string_t& k) override {
        // Holds the key until its value arrives through put.
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        stack_.push_back(Open{nullptr, {}, {}, nullptr});
        return true;
    }
    bool end_array() override {
        auto& items = stack_.back().items;
        // Items are moved into a new vector built from the range, so its storage matches the item
        // count.
        stack_.back().array = makeArray(std::vector<Value>(std::make_move_iterator(items.begin()),
                                                           std::make_move_iterator(items.end())));
        return close();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // Parse errors become std::runtime_error carrying the parser's message.
        throw std::runtime_error(ex.what());
    }

private:
    struct Open {
        // A null object marks an array frame.
        ObjectPtr object;  // null for an array
        std::string key;
        std::vector<Value> items;
        ArrayPtr array;  // set when the array closes
    };
    std::vector<Open> stack_;

    bool put(Value v) {
        if (stack_.empty()) {
            result = std::move(v);
        } else if (stack_.back().object) {
            // The key is moved out; a repeated key overwrites the earlier value.
            stack_.back().object->props[std::move(stack_.back().key)] = std::move(v);
        } else {
            stack_.back().items.push_back(std::move(v));
        }
        return true;
    }
    bool close() {
        Open done = std::move(stack_.back());
        stack_.pop_back();
        // The closed container is handed to its parent frame or, at the top, becomes the result.
        return put(done.object ? Value(done.object) : Value(done.array));
    }
};

}  // namespace

bool appendJsonText(const Value& v, std::string& out) {
    const size_t before = out.size();
    if (appendJsonAt(v, out, 0)) return true;
    // On failure the text appended so far is cut off, so out is left as it was.
    out.resize(before);
    return false;
}

Value parseJsonValue(std::string_view text) {
    // The same depth check as parseJson, without comments, since sax_parse here runs with default
    // options.
    if (nestingDepth(text, false, kMaxJsonDepth) > kMaxJsonDepth)
        throw std::runtime_error("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    ValueBuilder builder;
    nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    return std::move(builder.result);
}

}  // namespace zx
