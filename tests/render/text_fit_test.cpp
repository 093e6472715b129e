// Every text of the content fits its box: each authored text field, each
// text an instance puts into a field of its symbol, and the longest texts
// the code puts into fields, laid out with the field's own font, size and
// box as they are drawn. A text that is cut off or runs out of its box fails,
// naming the symbol, the instance and the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "platform/library.h"
#include "platform/render/fonts.h"
#include "platform/render/raster.h"
#include "tests/support/content_geometry.h"

using namespace zx;

namespace {

// What the text layer may do to a text to make it fit (it shrinks a text
// down to a floor size, then cuts it with an ellipsis).
enum class May { Nothing, Shrink, Cut };

// The longest texts the code puts into fields of these instance names,
// wherever the content has such a field (or only in `symbol`, when given).
// Numbers may be set smaller to fit but never cut; a name from the score
// server (32 characters at most) may be cut.
struct CodeText {
    const char* instance;
    const char* text;
    May may = May::Shrink;
    const char* symbol = nullptr;
};
const CodeText kCodeTexts[] = {
    {"tf_counter", "00:00"},          // a game's clock
    {"tf_time", "00:00"},
    {"tf_limit", "+100"},             // a clock or a falling bonus
    {"tf_limit", "240"},
    {"tf_vzorec", "100 ÷ 10 ="},      // a formula waiting for its result
    {"tf_formula", "132 - 19"},       // a tile's formula, three digits deep into a round
    {"tf_formula", "108 + 100"},
    {"tf_result", "208"},
    {"tf_result", "-3"},
    {"tf_res", "-100"},               // a result
    {"tf_total", "15/15"},            // cards done
    {"tf_round", "10/10"},
    {"tf_score", "9995"},             // a round's score
    {"tf_score", "-995"},
    {"tf_score", "SCORE: 9995", May::Shrink, "Symbol3g_FFFF_378"},
    {"tf_level", "LEVEL 99", May::Shrink, "Symbol3g_FFFF_378"},
    {"tf_level", "12/12", May::Shrink, "_G13_plusg13_plusminus_333"},
    {"tf_best", "99999"},
    {"tf_overall", "999999"},
    {"tf_points", "9999"},
    {"tf_curr", "999"},
    {"score", "99999"},
    {"tf_n", "99"},                   // PLUS OR MINUS: a two-digit number in a row
    {"tf_nick", "MAXIMILIANSCHNEIDER"},
    {"tf_nick", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", May::Cut},
    {"tfd", "MAXIMILIANSCHNEIDER SCORED 1820"},
    {"tfd", "WWWWWWWWWWWWWWWWWWWW SCORED 99999"},  // the longest name a player can type
    {"tfd", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW SCORED 99999", May::Cut},
    {"tf", "ADDING GRID - PRO", May::Shrink, "ThumbHolder"},
};

std::shared_ptr<Library> content() {
    auto lib = std::make_shared<Library>();
    lib->loadDirectory(std::string(ZX_CONTENT_DIR) + "/library");
    return lib;
}

// Empty when `text` fits the field of `def` as the text layer draws it
// and as far as `may` allows, else what is wrong.
std::string fault(const TextDef& def, const std::string& text, const FontBook& fonts, May may = May::Nothing) {
    if (def.input) return "";  // typed text scrolls in its box
    TextField tf;
    testing_support::setUpField(tf, def, text);
    TextExtent e = measureText(tf, fonts);
    if (e.empty) return "";
    std::ostringstream out;
    if (e.bottom > def.height + kFitTolerance || e.top < -kFitTolerance)
        out << "cut off at the " << (e.top < -kFitTolerance ? "top" : "bottom") << " (ink " << e.top << ".." << e.bottom
            << " in a box " << def.height << " high, " << e.lines << " line(s))";
    else if (e.left < -kFitTolerance || e.right > def.width + kFitTolerance)
        out << "wider than its box (ink " << e.left << ".." << e.right << " in a box " << def.width << " wide)";
    else if (e.ellipsized && may != May::Cut)
        out << "cut with an ellipsis even at size " << e.size;
    else if (e.shrunk && may == May::Nothing)
        out << "only fits at size " << e.size << " instead of " << def.format.size;
    return out.str();
}

// The text field that a dotted path names below a symbol, or null.
const ChildDef* fieldAt(const Library& lib, const std::string& symbol, const std::string& path) {
    if (!lib.hasSymbol(symbol)) return nullptr;
    auto def = lib.symbol(symbol);
    std::string head = path.substr(0, path.find('.'));
    for (const auto& c : def->children) {
        if (c.name != head) continue;
        if (head == path) return c.kind == ChildDef::Kind::Text ? &c : nullptr;
        if (c.kind == ChildDef::Kind::Clip)
            if (const ChildDef* f = fieldAt(lib, c.symbol, path.substr(head.size() + 1))) return f;
    }
    return nullptr;
}

TEST(TextFit, EveryTextOfTheContentFitsItsBox) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto lib = content();
    FontBook fonts(*lib);
    ASSERT_TRUE(fonts.problems().empty()) << fonts.problems().front();
    std::vector<std::string> faults;
    int checked = 0;
    auto check = [&](const std::string& where, const TextDef& def, const std::string& text, May may = May::Nothing) {
        ++checked;
        std::string f = fault(def, text, fonts, may);
        if (!f.empty()) faults.push_back(where + " \"" + text + "\": " + f);
    };
    for (const auto& [name, sym] : lib->symbols()) {
        for (const auto& c : sym->children) {
            std::string where = name + " > " + (c.name.empty() ? "(unnamed)" : c.name);
            if (c.kind == ChildDef::Kind::Text) {
                check(where, c.text, c.text.text);
                for (const auto& ct : kCodeTexts)
                    if (c.name == ct.instance && (!ct.symbol || name == ct.symbol))
                        check(where + " (set by code)", c.text, ct.text, ct.may);
            }
            if (c.kind == ChildDef::Kind::Clip)
                for (const auto& [path, text] : c.texts)
                    if (const ChildDef* f = fieldAt(*lib, c.symbol, path))
                        check(where + "." + path + " [" + c.symbol + "]", f->text, text);
        }
    }
    EXPECT_GT(checked, 50);
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " text(s) do not fit:" << all;
}

// The check itself: an authored text that only fits when set smaller, a
// number that is cut, and a descender below the box are caught; a name may
// be cut.
TEST(TextFit, TheCheckCatchesCutAndOverflowingTexts) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto lib = content();
    FontBook fonts(*lib);
    TextDef def;
    def.format.font = "Title";
    def.format.size = 24;
    def.width = 200;
    def.height = 36;
    struct Case {
        const char* text;
        double width, height;
        bool wrap;
        May may;
        bool fits;
    };
    const Case cases[] = {
        {"Play", 200, 36, false, May::Nothing, true},
        {"A very long line that cannot fit", 200, 36, false, May::Nothing, false},
        {"A very long line that cannot fit", 200, 36, true, May::Nothing, false},  // wraps to lines below the box
        {"A very long line that cannot fit", 200, 120, true, May::Nothing, true},
        {"gjpqy", 200, 22, false, May::Nothing, false},  // the descenders are cut
        {"SCORED 1820", 140, 36, false, May::Shrink, true},
        {"MAXIMILIANSCHNEIDER SCORED 1820", 140, 36, false, May::Shrink, false},
        {"MAXIMILIANSCHNEIDER SCORED 1820", 140, 36, false, May::Cut, true},
    };
    for (const auto& c : cases) {
        def.width = c.width;
        def.height = c.height;
        def.wordWrap = def.multiline = c.wrap;
        EXPECT_EQ(fault(def, c.text, fonts, c.may).empty(), c.fits) << c.text << " " << c.width << "x" << c.height;
    }
}

}  // namespace
