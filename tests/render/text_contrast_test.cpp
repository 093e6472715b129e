// Every text of the content can be read: its colour against the paint behind
// it reaches the contrast a child's eyes need (WCAG 2.x AA: 4.5:1, and 3:1
// for large text, 24 px and up or bold 19 px and up). Behind a text is what
// the content paints under its ink: the art below it in its own symbol, then
// in the symbols that place it, then the stage. Colours that the code gives
// texts and marks are checked against the paint they are shown on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>

#include "platform/graphics.h"
#include "platform/library.h"
#include "platform/render/fonts.h"
#include "platform/render/raster.h"
#include "tests/support/content_geometry.h"

using namespace zx;
using testing_support::keyedAt;
using testing_support::setUpField;

namespace {

// ------------------------------------------------------------ colour maths

double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

struct Rgb {
    double r = 1, g = 1, b = 1;  // 0..1, straight
    static Rgb of(uint32_t c) {
        return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
    }
    Rgb over(const Rgb& below, double alpha) const {
        auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
        return {mix(r, below.r), mix(g, below.g), mix(b, below.b)};
    }
    double luminance() const { return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b); }
    std::string hex() const {
        std::ostringstream o;
        o << "#" << std::hex << std::uppercase << std::setfill('0');
        for (double c : {r, g, b}) o << std::setw(2) << static_cast<int>(std::lround(c * 255));
        return o.str();
    }
};

double contrast(const Rgb& a, const Rgb& b) {
    double la = a.luminance(), lb = b.luminance();
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ratio a text needs: large text (24 px, or bold from 19 px) 3:1.
double needed(double size, bool bold) { return size >= 24 || (bold && size >= 19) ? 3.0 : 4.5; }

// ------------------------------------------------------------ the content

std::shared_ptr<Library> content() {
    static auto lib = [] {
        auto l = std::make_shared<Library>();
        l->loadDirectory(std::string(ZX_CONTENT_DIR) + "/library");
        return l;
    }();
    return lib;
}

bool onFrame(const ChildDef& c, int frame) { return c.allFrames || (c.from <= frame && frame <= c.to); }

// A child's x, y, scale and turn at a frame of its parent (keys held before
// the first and after the last, linear between).
struct Place {
    double x, y, sx, sy, rot;
};

Place placeAt(const ChildDef& c, int frame) {
    return {keyedAt(c, frame, &MotionKey::x, c.x), keyedAt(c, frame, &MotionKey::y, c.y),
            keyedAt(c, frame, &MotionKey::scaleX, c.scaleX), keyedAt(c, frame, &MotionKey::scaleY, c.scaleY),
            keyedAt(c, frame, &MotionKey::rotation, c.rotation) * M_PI / 180};
}

void toParent(const Place& p, double& x, double& y) {
    double px = x * p.sx, py = y * p.sy;
    x = p.x + std::cos(p.rot) * px - std::sin(p.rot) * py;
    y = p.y + std::sin(p.rot) * px + std::cos(p.rot) * py;
}

bool toChild(const Place& p, double& x, double& y) {
    if (p.sx == 0 || p.sy == 0) return false;
    double dx = x - p.x, dy = y - p.y;
    double lx = std::cos(p.rot) * dx + std::sin(p.rot) * dy, ly = -std::sin(p.rot) * dx + std::cos(p.rot) * dy;
    x = lx / p.sx;
    y = ly / p.sy;
    return true;
}

// Even-odd: the rule the art is filled with.
bool insidePath(const Primitive& p, double x, double y) {
    bool in = false;
    for (const auto& poly : flatten(p.path))
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            auto [xi, yi] = poly[i];
            auto [xj, yj] = poly[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
    return in;
}

// The colour of a fill at a height inside its primitive.
Rgb fillColour(const Primitive& p, double y, double& alpha) {
    const Fill& f = *p.fill;
    if (!f.gradient) {
        alpha = f.alpha;
        return Rgb::of(f.color);
    }
    double top = 1e9, bottom = -1e9;
    for (const auto& poly : flatten(p.path))
        for (auto [px, py] : poly) {
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
    double t = bottom > top ? std::clamp((y - top) / (bottom - top), 0.0, 1.0) : 0;
    alpha = f.alpha + (f.alpha2 - f.alpha) * t;
    return Rgb::of(f.color2).over(Rgb::of(f.color), t);
}

// Paint at a point, as layers from the top down; ends with an opaque layer
// when one is found.
struct Layer {
    Rgb colour;
    double alpha;
    std::string paint;  // the content's colour: "#RRGGBB", or "#top..#bottom" of a gradient
};
using Stack = std::vector<Layer>;

bool opaque(const Stack& s) { return !s.empty() && s.back().alpha >= 0.999; }

// Adds the paint of `sym`'s children below index `below` (all of them for
// -1) at frame `frame` and point (x, y) of the symbol, top down, until an
// opaque layer. Clips are looked into at their first frame.
void paintBelow(const Library& lib, const SymbolDef& sym, int frame, int below, double x, double y, Stack& out,
                int depth = 0) {
    if (depth > 12) return;
    int n = below < 0 ? static_cast<int>(sym.children.size()) : below;
    for (int i = n - 1; i >= 0 && !opaque(out); --i) {
        const ChildDef& c = sym.children[i];
        if (!onFrame(c, frame) || !c.visible || c.alpha <= 0.01) continue;
        Place p = placeAt(c, frame);
        double lx = x, ly = y;
        if (!toChild(p, lx, ly)) continue;
        if (c.kind == ChildDef::Kind::Shape) {
            for (auto it = c.art.rbegin(); it != c.art.rend() && !opaque(out); ++it) {
                if (!it->fill || !insidePath(*it, lx, ly)) continue;
                double a;
                Rgb col = fillColour(*it, ly, a);
                a *= c.alpha;
                std::string paint = Rgb::of(it->fill->color).hex();
                if (it->fill->gradient) paint += ".." + Rgb::of(it->fill->color2).hex();
                if (a > 0.01) out.push_back({col, a, paint});
            }
        } else if (c.kind == ChildDef::Kind::Clip && lib.hasSymbol(c.symbol)) {
            Stack inner;
            paintBelow(lib, *lib.symbol(c.symbol), 1, -1, lx, ly, inner, depth + 1);
            for (auto& l : inner) out.push_back({l.colour, l.alpha * c.alpha, l.paint});
        }
    }
}

// Where each symbol is placed by another: parent, child index.
std::multimap<std::string, std::pair<const SymbolDef*, int>> placements(const Library& lib) {
    std::multimap<std::string, std::pair<const SymbolDef*, int>> out;
    for (const auto& [name, sym] : lib.symbols())
        for (int i = 0; i < static_cast<int>(sym->children.size()); ++i)
            if (sym->children[i].kind == ChildDef::Kind::Clip)
                out.emplace(sym->children[i].symbol, std::make_pair(sym.get(), i));
    return out;
}

// Symbols that the code places (or moves) over other art: the symbol, the
// symbol it then stands on, that symbol's frame and the point it stands at.
struct CodePlace {
    const char* symbol;
    const char* parent;
    int frame;
    double x, y;
};
const CodePlace kCodePlaces[] = {
    // PLUS OR MINUS: the numbers and operator boxes of a row, on the chalkboard.
    {"_G13_plusSymbol5_338", "_G13_plusg13_plusminus_333", 1, 240, 300},
    {"_G13_plusSymbol1_335", "_G13_plusg13_plusminus_333", 1, 240, 300},
    // The digit grid: the hint ring over the list, in every mode's colours.
    {"GridHint", "GridBack", 3, 100, 120},
    {"GridHint", "GridBack", 4, 100, 120},
    {"GridHint", "GridBack", 6, 100, 120},
};

// A colour behind a point, and the content's paints it is made of.
struct Behind {
    Rgb colour;
    std::string paint;  // bottom up
};

// Every colour that can stand behind point (x, y) of `sym` below child
// `below`: one for each chain of placements up to the stage (a symbol that
// only code places, and that kCodePlaces does not name, stands on the
// stage's colour).

void backgrounds(const Library& lib, const SymbolDef& sym, int frame, int below, double x, double y, Stack stack,
                 std::vector<Behind>& out, int depth = 0) {
    static const auto placed = placements(lib);
    paintBelow(lib, sym, frame, below, x, y, stack);
    bool byCode = false;
    if (!opaque(stack) && depth <= 8)
        for (const auto& cp : kCodePlaces)
            if (sym.name == cp.symbol && lib.hasSymbol(cp.parent)) {
                byCode = true;
                double px = x + cp.x, py = y + cp.y;
                backgrounds(lib, *lib.symbol(cp.parent), cp.frame, -1, px, py, stack, out, depth + 1);
            }
    if (byCode) return;
    auto [from, to] = placed.equal_range(sym.name);
    if (opaque(stack) || from == to || depth > 8) {
        Rgb c = Rgb::of(lib.stage.color);
        std::string paint = opaque(stack) ? "" : "stage " + c.hex();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            c = it->colour.over(c, std::min(1.0, it->alpha));
            std::ostringstream o;
            o << it->paint;
            if (it->alpha < 0.999) o << "@" << std::setprecision(2) << it->alpha;
            paint += (paint.empty() ? "" : " + ") + o.str();
        }
        auto same = [&](const Behind& o) { return o.colour.hex() == c.hex(); };
        if (std::find_if(out.begin(), out.end(), same) == out.end())
            out.push_back({c, paint});
        return;
    }
    for (auto it = from; it != to; ++it) {
        const auto& [parent, index] = it->second;
        const ChildDef& c = parent->children[index];
        int pf = c.allFrames ? 1 : c.from;
        double px = x, py = y;
        toParent(placeAt(c, pf), px, py);
        backgrounds(lib, *parent, pf, index, px, py, stack, out, depth + 1);
    }
}

// Points of a text's ink to look behind: its middle and four inner points.
std::vector<std::pair<double, double>> inkPoints(const TextDef& def, const std::string& text, const FontBook& fonts) {
    TextField tf;
    setUpField(tf, def, text);
    TextExtent e = measureText(tf, fonts);
    if (e.empty) return {};
    double cx = (e.left + e.right) / 2, cy = (e.top + e.bottom) / 2;
    double qx = (e.right - e.left) / 4, qy = (e.bottom - e.top) / 4;
    return {{cx, cy}, {cx - qx, cy - qy}, {cx + qx, cy - qy}, {cx - qx, cy + qy}, {cx + qx, cy + qy}};
}

struct Reading {
    double ratio;
    Behind behind;
};

// The lowest contrast of a text colour over what is behind a text child.
std::optional<Reading> worst(const Library& lib, const SymbolDef& sym, int index, const std::string& text,
                             uint32_t colour, const FontBook& fonts) {
    const ChildDef& c = sym.children[index];
    int frame = c.allFrames ? 1 : c.from;
    Place p = placeAt(c, frame);
    std::optional<Reading> low;
    for (auto [x, y] : inkPoints(c.text, text, fonts)) {
        toParent(p, x, y);
        std::vector<Behind> behind;
        backgrounds(lib, sym, frame, index, x, y, {}, behind);
        for (const auto& b : behind) {
            double r = contrast(Rgb::of(colour), b.colour);
            if (!low || r < low->ratio) low = Reading{r, b};
        }
    }
    return low;
}

const FontBook& fonts() {
    static const FontBook book(*content());
    return book;
}

// Colours the code paints texts and marks in, on the content's paint at a
// point of a symbol's frame. A mark drawn translucent is seen as its colour
// over that paint; with `under`, the colours stand on each of those marks
// (drawn at `alpha`) instead.
struct CodePaint {
    const char* what;
    std::vector<uint32_t> colours;
    double alpha;
    double need;
    const char* symbol;
    int frame;
    double x, y;
    std::vector<uint32_t> under = {};
};
// The digit grid's selection bars, in the order the game uses them.
const std::vector<uint32_t> kBarColours = {0xF26B1D, 0x1E90FF, 0x3DAE2B, 0xF03EBE, 0x9B6BFF, 0xE08A00, 0x00A88F};
const CodePaint kCodePaints[] = {
    {"TWO NUMBERS: a tile's number (bold 30 px) on its plate",
     {0xFFFFFF, 0xFF0000, 0xFF9900, 0x66CCFF, 0x99CC00, 0xFFFF00, 0xCC00FF, 0x9999FF, 0x999999}, 1, 3.0,
     "BlockBoardFour", 1, 66, 360},
    {"LEFT OR RIGHT: black on a light half", {0x000000}, 1, 3.0, "LrHalfBg", 1, 112, 50},
    {"LEFT OR RIGHT: white on a dark half", {0xFFFFFF}, 1, 3.0, "LrHalfBg", 2, 112, 50},
    {"MATH CONNECT: a tile's number", {0xFFFFFF}, 1, 3.0, "TileMathBack", 1, 0, 0},
    {"MATH CONNECT: a tile's number", {0xFFFFFF}, 1, 3.0, "TileMathBack", 2, 0, 0},
    {"MATH CONNECT: a tile's number", {0xFFFFFF}, 1, 3.0, "TileMathBack", 3, 0, 0},
    {"MATH CONNECT: a tile's number", {0xFFFFFF}, 1, 3.0, "TileMathBack", 4, 0, 0},
    {"HIDDEN NUMBERS: a listed number (20 px)", {0xFFFFFF}, 1, 4.5, "GridBack", 4, 100, 120},
    {"ADDING GRID: a listed sum (20 px)", {0xFFFFFF}, 1, 4.5, "GridBack", 6, 100, 120},
    {"ADDING GRID - PRO: a listed sum (20 px)", {0xFFFFFF}, 1, 4.5, "GridBack", 3, 100, 120},
    {"HIDDEN NUMBERS: a listed number under the hint", {0xFFFFFF}, 1, 4.5, "GridHint", 1, 0, 4},
    {"the digit grid: a digit (34 px)", {0xFFFFFF}, 1, 3.0, "GridBack", 4, 200, 400},
    {"the digit grid: a digit (34 px)", {0xFFFFFF}, 1, 3.0, "GridBack", 6, 200, 400},
    {"the digit grid: a digit (34 px)", {0xFFFFFF}, 1, 3.0, "GridBack", 3, 200, 400},
    {"HIDDEN NUMBERS: a found bar", kBarColours, 0.85, 3.0, "GridBack", 4, 200, 400},
    {"HIDDEN NUMBERS: a digit on a found bar", {0xFFFFFF}, 0.85, 3.0, "GridBack", 4, 200, 400, kBarColours},
    {"ADDING GRID: a found bar", kBarColours, 0.85, 3.0, "GridBack", 6, 200, 400},
    {"ADDING GRID: a digit on a found bar", {0xFFFFFF}, 0.85, 3.0, "GridBack", 6, 200, 400, kBarColours},
    {"ADDING GRID - PRO: a found bar", kBarColours, 0.85, 3.0, "GridBack", 3, 200, 400},
    {"ADDING GRID - PRO: a digit on a found bar", {0xFFFFFF}, 0.85, 3.0, "GridBack", 3, 200, 400, kBarColours},
};

// Texts that are part of a picture, a logo or an icon have no contrast to
// keep (WCAG's "incidental" text): the name's letters, the operator bubbles
// around it, the pictures of the games on the preview pages and in the
// instructions. A region limits the exemption to the picture's box inside
// the symbol.
struct Incidental {
    const char* symbol;
    double x0 = -1e9, y0 = -1e9, x1 = 1e9, y1 = 1e9;
};
const Incidental kIncidental[] = {
    {"Symbol152_1"},          // the intro: the letters of the name
    {"HomeLogo"},             // the name and the operator bubbles around it
    {"AppIcon"},              // the desktop icon: the logo's letter and badges
    {"sc_Symbol1_159"},       // the preview pages: pictures of the games
    {"HelpPages", 0, 60, 170, 225},  // the picture beside the rules of each game
};

bool incidental(const SymbolDef& sym, const ChildDef& c) {
    for (const auto& e : kIncidental) {
        if (sym.name != e.symbol) continue;
        if (sym.name == "HomeLogo" && c.text.text == "MATH GAMES") return false;  // the tagline is read
        bool inside = c.x >= e.x0 && c.y >= e.y0 && c.x + c.text.width <= e.x1 + 6 && c.y + c.text.height <= e.y1 + 6;
        if (inside) return true;
    }
    return false;
}

TEST(TextContrast, EveryTextCanBeReadOnWhatIsBehindIt) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto lib = content();
    ASSERT_TRUE(fonts().problems().empty());
    std::vector<std::string> faults;
    int checked = 0;
    auto check = [&](const SymbolDef& sym, int i, uint32_t colour) {
        const ChildDef& c = sym.children[i];
        if (c.text.input || !c.visible || incidental(sym, c)) return;
        std::string text = c.text.text.empty() ? "00" : c.text.text;
        double scale = std::max(std::fabs(c.scaleX), std::fabs(c.scaleY));
        double need = needed(c.text.format.size * scale, c.text.format.bold);
        auto w = worst(*lib, sym, i, text, colour, fonts());
        if (!w) return;
        ++checked;
        if (w->ratio + 1e-9 < need) {
            std::ostringstream o;
            o << sym.name << " > " << (c.name.empty() ? "\"" + c.text.text + "\"" : c.name) << ": "
              << Rgb::of(colour).hex() << " on " << w->behind.colour.hex() << " (" << w->behind.paint << ") is "
              << std::setprecision(2) << std::fixed << w->ratio << ":1, needs " << need << ":1";
            faults.push_back(o.str());
        }
    };
    for (const auto& [name, sym] : lib->symbols())
        for (int i = 0; i < static_cast<int>(sym->children.size()); ++i) {
            const ChildDef& c = sym->children[i];
            if (c.kind != ChildDef::Kind::Text) continue;
            check(*sym, i, c.text.format.color);
        }
    for (const auto& cp : kCodePaints) {
        ASSERT_TRUE(lib->hasSymbol(cp.symbol)) << cp.symbol;
        std::vector<Behind> behind;
        backgrounds(*lib, *lib->symbol(cp.symbol), cp.frame, -1, cp.x, cp.y, {}, behind);
        std::vector<std::pair<Rgb, Rgb>> pairs;  // seen, behind
        for (uint32_t col : cp.colours)
            for (const auto& b : behind) {
                if (cp.under.empty()) pairs.push_back({Rgb::of(col).over(b.colour, cp.alpha), b.colour});
                for (uint32_t u : cp.under) pairs.push_back({Rgb::of(col), Rgb::of(u).over(b.colour, cp.alpha)});
            }
        for (const auto& [seen, back] : pairs) {
            ++checked;
            double r = contrast(seen, back);
            if (r + 1e-9 >= cp.need) continue;
            std::ostringstream o;
            o << cp.what << ": " << seen.hex() << " on " << back.hex() << " is " << std::setprecision(2) << std::fixed
              << r << ":1, needs " << cp.need << ":1";
            faults.push_back(o.str());
        }
    }
    EXPECT_GT(checked, 300);
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " text(s) cannot be read well:" << all;
}

// The measure itself, on known pairs.
TEST(TextContrast, RatiosFollowTheRelativeLuminanceOfWcag) {
    EXPECT_NEAR(contrast(Rgb::of(0x000000), Rgb::of(0xFFFFFF)), 21.0, 1e-9);
    EXPECT_NEAR(contrast(Rgb::of(0x777777), Rgb::of(0xFFFFFF)), 4.48, 0.01);
    EXPECT_NEAR(contrast(Rgb::of(0xFF8C42), Rgb::of(0xFFFFFF)), 2.31, 0.01);
    EXPECT_NEAR(contrast(Rgb::of(0xFFFFFF), Rgb::of(0xFFD23F)), 1.45, 0.01);
    EXPECT_EQ(needed(24, false), 3.0);
    EXPECT_EQ(needed(19, true), 3.0);
    EXPECT_EQ(needed(19, false), 4.5);
    EXPECT_EQ(needed(18, true), 4.5);
}

}  // namespace
