// Loosely typed values, as the game code keeps them on clips and in stores.
//
// A Value is undefined, null, a Boolean, a number (always a double), a
// string, an array, an object or a reference to a display object. Arrays and
// objects are shared by reference, so a history array held in a field and the
// same array in a store's data are one object.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zx {

class DisplayObject;
struct Array;
struct Object;
using ArrayPtr = std::shared_ptr<Array>;
using ObjectPtr = std::shared_ptr<Object>;

class Value {
public:
    enum class Type : unsigned char { Undefined, Null, Boolean, Number, String, Array, Object, Display };

    Value() noexcept { raw_[0] = static_cast<unsigned char>(Type::Undefined); }
    Value(std::nullptr_t) noexcept { raw_[0] = static_cast<unsigned char>(Type::Null); }
    Value(bool b) noexcept { setNumber(Type::Boolean, b ? 1 : 0); }
    Value(double d) noexcept { setNumber(Type::Number, d); }
    Value(int i) noexcept { setNumber(Type::Number, i); }
    Value(long i) noexcept { setNumber(Type::Number, static_cast<double>(i)); }
    Value(long long i) noexcept { setNumber(Type::Number, static_cast<double>(i)); }
    Value(unsigned i) noexcept { setNumber(Type::Number, i); }
    Value(const char* s) { setString(s); }
    Value(const std::string& s) { setString(s); }
    Value(ArrayPtr a);
    Value(ObjectPtr o);
    Value(const std::shared_ptr<DisplayObject>& d);
    Value(const Value& o) { copyFrom(o); }
    Value(Value&& o) noexcept { moveFrom(o); }
    Value& operator=(const Value& o) {
        if (this != &o) {
            Value keep(o);  // o may live inside what this value holds
            destroy();
            moveFrom(keep);
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            Value keep(static_cast<Value&&>(o));
            destroy();
            moveFrom(keep);
        }
        return *this;
    }
    ~Value() { destroy(); }

    static Value undefined() { return Value(); }
    static Value nan() { return Value(std::nan("")); }

    Type type() const { return static_cast<Type>(raw_[0]); }
    bool isUndefined() const { return type() == Type::Undefined; }
    bool isNull() const { return type() == Type::Null; }
    // Undefined and null alike: a key that is not there.
    bool isMissing() const { return isUndefined() || isNull(); }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isBoolean() const { return type() == Type::Boolean; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }
    bool isDisplay() const { return type() == Type::Display; }

    // Conversions with the loose rules of the game code: Number("") is 0,
    // Number("abc") is NaN, String(3) is "3", String(1.5) is "1.5".
    double toNumber() const;
    std::string toString() const;
    bool toBoolean() const;
    int toInt() const;  // Number, then truncated toward zero; NaN gives 0

    ArrayPtr asArray() const;    // null unless an array
    ObjectPtr asObject() const;  // null unless an object
    std::shared_ptr<DisplayObject> asDisplay() const;  // null unless a live display object

    // Loose equality (==): numbers compare with strings by their number value.
    bool looseEquals(const Value& other) const;

private:
    // 24 bytes, as a store may hold millions of values: byte 0 the type;
    // a text of up to kShortText bytes in place from byte 2 (its length in
    // byte 1); else from byte 8 a number, the shared array or object, the
    // weak display reference or a shared longer text (byte 1 kLongText).
    static constexpr size_t kShortText = 22;
    static constexpr unsigned char kLongText = 255;
    using Text = std::shared_ptr<const std::string>;
    using Ref = std::shared_ptr<void>;             // Array or Object
    using Display = std::weak_ptr<DisplayObject>;  // not owning: the display list owns clips

    void setNumber(Type t, double d) noexcept {
        raw_[0] = static_cast<unsigned char>(t);
        __builtin_memcpy(raw_ + 8, &d, sizeof d);
    }
    double number() const noexcept {
        double d;
        __builtin_memcpy(&d, raw_ + 8, sizeof d);
        return d;
    }
    void setString(std::string_view s);
    std::string_view text() const noexcept;
    template <class T>
    T& payload() const noexcept {
        return *std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(raw_ + 8)));
    }
    Text& longText() const noexcept { return payload<Text>(); }
    Ref& ref() const noexcept { return payload<Ref>(); }
    Display& display() const noexcept { return payload<Display>(); }
    void copyFrom(const Value& o);
    void moveFrom(Value& o) noexcept;
    void destroy() noexcept;

    alignas(8) unsigned char raw_[24] = {};
};

struct Array {
    std::vector<Value> items;
    Array() = default;
    explicit Array(std::vector<Value> v) : items(std::move(v)) {}
    size_t size() const { return items.size(); }
    void push(Value v) { items.push_back(std::move(v)); }
    Value& operator[](size_t i) { return items[i]; }
    const Value& at(size_t i) const;  // undefined when out of range
    // Whether d is in the list as a number or as the text of one: "2", 2
    // and 2.0 are the same.
    bool containsNumber(double d) const;
};

struct Object {
    std::map<std::string, Value> props;
    // Missing keys read as undefined and are not created.
    Value get(const std::string& key) const;
    void set(const std::string& key, Value v) { props[key] = std::move(v); }
    bool has(const std::string& key) const;
};

inline ArrayPtr makeArray(std::vector<Value> v = {}) { return std::make_shared<Array>(std::move(v)); }
inline ObjectPtr makeObject() { return std::make_shared<Object>(); }

// Number to text the way the game code prints numbers: integers without a
// fraction, others in the shortest form that reads back the same.
std::string numberToString(double d);
// Text to number: surrounding white space ignored, "" is 0, junk is NaN.
double stringToNumber(const std::string& s);

// JSON round trip for stores. Integral numbers are written as integers.
nlohmann::json toJson(const Value& v);
Value fromJson(const nlohmann::json& j);

// How deep arrays and objects may nest in JSON from outside the code (stores,
// settings, content). The conversions above recurse once a level, so deeper
// text is refused while it is parsed, before anything recurses on it.
inline constexpr int kMaxJsonDepth = 64;

// Compact JSON text of a value, appended to `out`, as stores keep it: no
// white space, integral numbers as integers, NaN and infinities as null, text
// that is not valid UTF-8 mended with U+FFFD so that any reader takes it.
// False (and `out` left as it was) when arrays and objects nest deeper than
// kMaxJsonDepth, which no reader here would take back.
bool appendJsonText(const Value& v, std::string& out);

// Values straight from JSON text from outside, without a document in
// between: reading a store costs the text and the values, no more. Throws
// like parseJson.
Value parseJsonValue(std::string_view text);

// Parses JSON text from outside, optionally with comments. Throws
// nlohmann::json::parse_error on bad text and std::runtime_error on text
// nested deeper than kMaxJsonDepth.
nlohmann::json parseJson(std::string_view text, bool allowComments = false);

// Sorting with a comparator that may answer at random (the games shuffle by
// sorting with a comparator that ignores its arguments). A top-down merge
// sort: with a random comparator it mixes well (an insertion sort barely moves
// the first items), and for given answers the comparisons, and with them the
// random draws, come in one fixed order. Equal answers (<= 0) keep the left
// element first, so the sort is stable.
namespace detail {
template <class T, class Cmp>
void mergeSortRange(std::vector<T>& v, std::vector<T>& tmp, size_t lo, size_t hi, Cmp& cmp) {
    if (hi - lo < 2) return;
    const size_t mid = lo + (hi - lo) / 2;
    mergeSortRange(v, tmp, lo, mid, cmp);
    mergeSortRange(v, tmp, mid, hi, cmp);
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi) tmp[k++] = cmp(v[i], v[j]) <= 0 ? v[i++] : v[j++];
    while (i < mid) tmp[k++] = v[i++];
    while (j < hi) tmp[k++] = v[j++];
    for (size_t n = lo; n < hi; ++n) v[n] = tmp[n];
}
}  // namespace detail

template <class T, class Cmp>
void sortWith(std::vector<T>& v, Cmp cmp) {
    if (v.size() < 2) return;
    std::vector<T> tmp(v);
    detail::mergeSortRange(v, tmp, 0, v.size(), cmp);
}

}  // namespace zx
