/*
 * Parses a character restriction spec into ordered ranges and uses it to filter what is typed into
 * a text field. Typing and backspace work on code points, then go through setText, which, like the
 * colour and format setters, bumps version_ only when something may have changed. Hit testing maps
 * the point into local coordinates and checks the box from the origin to fieldWidth by
 * fieldHeight.
 */
#include "platform/display.h"
#include "platform/utf8.h"

namespace zx {

CharRestriction::CharRestriction(const std::string& spec) {
    active_ = true;
    std::u32string s = utf8Decode(spec);
    // Each item is a character or a range; "^" switches between allowing and
    // excluding what follows; a backslash takes the next character literally.
    bool allow = true;
    // Only the first item decides startsAllowing_: a leading '^' means the spec starts by
    // excluding, so characters that no range covers are allowed.
    bool first = true;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c == U'^') {
            if (first) startsAllowing_ = false;
            allow = !allow;
            first = false;
            continue;
        }
        if (first) startsAllowing_ = true;
        first = false;
        if (c == U'\\' && i + 1 < s.size()) c = s[++i];
        char32_t hi = c;
        // The bounds are ordered when stored, so "z-a" equals "a-z"; an escaped upper bound takes
        // one more character.
        if (i + 2 < s.size() && s[i + 1] == U'-') {
            char32_t h = s[i + 2];
            size_t skip = 2;
            if (h == U'\\' && i + 3 < s.size()) {
                h = s[i + 3];
                skip = 3;
            }
            hi = h;
            i += skip;
        }
        ranges_.push_back({std::min(c, hi), std::max(c, hi), allow});
    }
}

bool CharRestriction::allows(char32_t c) const {
    if (!active_) return true;
    // With only exclusions, everything else is allowed.
    bool allowed = !startsAllowing_;
    // The last matching range wins: with "a-z^q", 'q' matches the allowing range and then the
    // excluding one, so it is refused.
    for (const auto& r : ranges_)
        if (c >= r.lo && c <= r.hi) allowed = r.allow;
    return allowed;
}

void TextField::setText(const std::string& t) {
    if (t == text_) return;
    text_ = t;
    ++version_;
}

void TextField::setTextColor(uint32_t c) {
    if (format_.color == c) return;
    format_.color = c;
    ++version_;
}

void TextField::setFormat(const TextFormat& f) {
    format_ = f;
    ++version_;
}

void TextField::setRestrict(const std::string& spec) {
    restrictSpec_ = spec;
    restriction_ = spec.empty() ? CharRestriction() : CharRestriction(spec);
}

void TextField::typeText(const std::string& utf8) {
    std::u32string cur = utf8Decode(text_);
    for (char32_t c : utf8Decode(utf8)) {
        if (c < 0x20) continue;
        if (!restriction_.allows(c)) continue;
        // A maxChars of zero or less means no limit; at the cap the rest of the input is dropped.
        if (maxChars > 0 && static_cast<int>(cur.size()) >= maxChars) break;
        cur.push_back(c);
    }
    setText(utf8Encode(cur));
}

void TextField::typeBackspace() {
    std::u32string cur = utf8Decode(text_);
    if (cur.empty()) return;
    cur.pop_back();
    setText(utf8Encode(cur));
}

std::string TextField::shownText() const {
    if (!displayAsPassword) return text_;
    std::string dots;
    for (size_t n = utf8Decode(text_).size(); n > 0; --n) dots += "\u25CF";
    return dots;
}

Rect TextField::localBounds() const {
    Rect r;
    r.include(0, 0);
    r.include(fieldWidth, fieldHeight);
    return r;
}

bool TextField::hitTestPoint(double sx, double sy) const {
    if (!visible) return false;
    double lx, ly;
    globalToLocal(sx, sy, lx, ly);
    return localBounds().contains(lx, ly);
}

}  // namespace zx
