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

using namespace zx;

namespace {

// The longest texts the code puts into fields of these instance names,
// wherever the content has such a field.
struct CodeText {
    const char* instance;
    const char* text;
};
const CodeText kCodeTexts[] = {
    {"tf_counter", "00:00"},           // a game's clock
    {"tf_vzorec", "100 ÷ 10 ="},       // a formula waiting for its result
    {"tf_res", "100"},                 // a result
    {"tf_total", "15/15"},             // cards done
};

// How far ink may stand past the box (antialiasing of a glyph's edge).
constexpr double kTolerance = 0.5;

std::shared_ptr<Library> content() {
    auto lib = std::make_shared<Library>();
    lib->loadDirectory(std::string(ZX_CONTENT_DIR) + "/library");
    return lib;
}

// Empty when `text` fits the field of `def`, else what is wrong.
std::string fault(const TextDef& def, const std::string& text, const FontBook& fonts) {
    if (def.input) return "";  // typed text scrolls in its box
    TextField tf;
    tf.setFormat(def.format);
    tf.fieldWidth = def.width;
    tf.fieldHeight = def.height;
    tf.multiline = def.multiline;
    tf.wordWrap = def.wordWrap;
    tf.setText(text);
    TextExtent e = measureText(tf, fonts);
    if (e.empty) return "";
    std::ostringstream out;
    if (e.bottom > def.height + kTolerance || e.top < -kTolerance)
        out << "cut off at the " << (e.top < -kTolerance ? "top" : "bottom") << " (ink " << e.top << ".." << e.bottom
            << " in a box " << def.height << " high, " << e.lines << " line(s))";
    else if (e.left < -kTolerance || e.right > def.width + kTolerance)
        out << "wider than its box (ink " << e.left << ".." << e.right << " in a box " << def.width << " wide)";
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
    auto check = [&](const std::string& where, const TextDef& def, const std::string& text) {
        ++checked;
        std::string f = fault(def, text, fonts);
        if (!f.empty()) faults.push_back(where + " \"" + text + "\": " + f);
    };
    for (const auto& [name, sym] : lib->symbols()) {
        for (const auto& c : sym->children) {
            std::string where = name + " > " + (c.name.empty() ? "(unnamed)" : c.name);
            if (c.kind == ChildDef::Kind::Text) {
                check(where, c.text, c.text.text);
                for (const auto& ct : kCodeTexts)
                    if (c.name == ct.instance) check(where + " (set by code)", c.text, ct.text);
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

// The check itself: a text too long, too tall or with a descender below the
// box is caught; one that fits passes.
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
        bool wrap, fits;
    };
    const Case cases[] = {
        {"Play", 200, 36, false, true},
        {"A very long line that cannot fit", 200, 36, false, false},
        {"A very long line that cannot fit", 200, 36, true, false},  // wraps to lines below the box
        {"A very long line that cannot fit", 200, 120, true, true},
        {"gjpqy", 200, 22, false, false},  // the descenders are cut
    };
    for (const auto& c : cases) {
        def.width = c.width;
        def.height = c.height;
        def.wordWrap = def.multiline = c.wrap;
        EXPECT_EQ(fault(def, c.text, fonts).empty(), c.fits) << c.text << " " << c.width << "x" << c.height;
    }
}

}  // namespace
