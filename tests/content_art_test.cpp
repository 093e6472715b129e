// The authored pictures and texts of the shell: the intro, the instructions of
// every game, the preview pages and the privacy note. Each stays inside the box
// its screen gives it, shows the right game on the right frame and tells the
// facts of the game it explains. And the layers of the panels that lie over
// one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/library.h"
#include "platform/picture.h"
#include "tests/support/content_geometry.h"
#include "tests/support/game_world.h"

namespace {

using testing_support::keyedAt;
using zx::ChildDef;
using zx::SymbolDef;

// Bounding box that starts inverted, with min at 1e9 and max at -1e9, so the first add sets both
// corners. A box that never received a point fails any inside check, because x0 stays at 1e9.
struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // Allows half a unit of slack on every side. For example, x1 = 440.4 still counts as inside a
    // width of 440, but 440.6 does not.
    bool inside(double w, double h) const { return x0 >= -0.5 && y0 >= -0.5 && x1 <= w + 0.5 && y1 <= h + 0.5; }
};

std::string show(const Box& b) {
    return "(" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + ") - (" + std::to_string(b.x1) + ", " +
           std::to_string(b.y1) + ")";
}

// The library is loaded once and shared by every test in this file; the returned reference points
// into it. An unknown name throws, so the test that asked for it fails with that message instead
// of reading a null pointer.
const SymbolDef& symbol(const std::string& name) {
    static auto lib = testing_support::contentLibrary();
    auto s = lib->symbol(name);
    if (!s) throw std::runtime_error("no symbol " + name);
    return *s;
}

// The frame range is inclusive at both ends (from..to). The pointers refer to the symbol's own
// children, in their declared order.
std::vector<const ChildDef*> onFrame(const SymbolDef& s, int frame) {
    std::vector<const ChildDef*> out;
    for (const auto& c : s.children)
        if (c.from <= frame && frame <= c.to) out.push_back(&c);
    return out;
}

// Keeps the children's declared order, so front() is the first text child on the frame; the tests
// below treat that one as the title.
std::vector<std::string> textsOn(const SymbolDef& s, int frame) {
    std::vector<std::string> out;
    for (const auto* c : onFrame(s, frame))
        if (c->kind == ChildDef::Kind::Text) out.push_back(c->text.text);
    return out;
}

// Each text ends with a newline, so a searched phrase that has no newline cannot match across the
// end of one text and the start of the next.
std::string allText(const SymbolDef& s, int frame) {
    std::string all;
    for (const auto& t : textsOn(s, frame)) all += t + "\n";
    return all;
}

// What one drawing covers, its stroke included.
void addArt(Box& box, const zx::Primitive& p) {
    // A stroke is centred on the path, so it reaches half its width past each point. For example,
    // width 4 pads 2 on every side, which is why both padded corners are added for each point.
    double pad = p.stroke ? p.stroke->width / 2 : 0;
    for (const auto& poly : zx::flatten(p.path))
        for (const auto& [x, y] : poly) {
            box.add(x - pad, y - pad);
            box.add(x + pad, y + pad);
        }
}

// Where a child of art or text lies in its parent at a frame.
Box boundsAt(const ChildDef& c, int frame) {
    Box local;
    // A text child occupies its field, from its local origin to (width, height).
    if (c.kind == ChildDef::Kind::Text) {
        local.add(0, 0);
        local.add(c.text.width, c.text.height);
    } else if (c.kind == ChildDef::Kind::Shape) {
        for (const auto& p : c.art) addArt(local, p);
    } else {
        ADD_FAILURE() << "a nested clip where only art and text are expected";
    }
    // Each transform value is looked up among the child's motion keys at this frame, with the
    // child's own static value passed as the fallback.
    double x = keyedAt(c, frame, &zx::MotionKey::x, c.x), y = keyedAt(c, frame, &zx::MotionKey::y, c.y);
    double sx = keyedAt(c, frame, &zx::MotionKey::scaleX, c.scaleX);
    double sy = keyedAt(c, frame, &zx::MotionKey::scaleY, c.scaleY);
    // Motion rotation is in degrees; cos and sin need radians.
    double r = keyedAt(c, frame, &zx::MotionKey::rotation, c.rotation) * M_PI / 180;
    Box out;
    // Scales, rotates and translates the four local corners, then keeps their bounding box. For
    // example, a 100 by 20 text at (50, 0) rotated 90 degrees maps x to 50 - py and y to px, which
    // gives (30, 0) - (50, 100).
    for (double px : {local.x0, local.x1})
        for (double py : {local.y0, local.y1})
            out.add(x + std::cos(r) * sx * px - std::sin(r) * sy * py, y + std::sin(r) * sx * px + std::cos(r) * sy * py);
    return out;
}

// Every child visible on the frame must fit the w by h box. The message names the text, or says
// "art", together with its bounds.
void expectInside(const std::string& name, int frame, double w, double h) {
    for (const auto* c : onFrame(symbol(name), frame)) {
        Box b = boundsAt(*c, frame);
        EXPECT_TRUE(b.inside(w, h)) << name << " frame " << frame << ": "
                                    << (c->kind == ChildDef::Kind::Text ? "text '" + c->text.text + "'" : "art") << " at "
                                    << show(b);
    }
}

// Game id to title. The instruction frame with the same number, and the preview pages through
// their id table, must show this title first.
const std::map<int, std::string> kTitles = {
    {1, "TRUE OR FALSE"},   {2, "FIND RESULT"},     {3, "FIND FORMULA"},      {4, "TWO NUMBERS"},
    {5, "CRUSH AND COUNT"}, {6, "LEFT OR RIGHT"},   {7, "HIDDEN NUMBERS"},    {8, "ADDING GRID"},
    {9, "ADDING GRID - PRO"}, {10, "MATH TEST"},    {11, "MATH CONNECT"},     {12, "FLOOD"},
    {13, "PLUS OR MINUS"},  {14, "MATH BREAK"},     {15, "TRUE OR FALSE 2"},  {16, "FIND RESULT 2"},
    {17, "FIND FORMULA 2"}, {18, "MATH TEST 2"},    {19, "LEFT OR RIGHT 2"},  {20, "CRUSH AND COUNT 2"},
    {21, "PAIRS"},          {22, "TIMES GRID"}};

// Looks at all children on every frame, not just one frame. Each text must use a font the library
// aliases and must not be empty.
TEST(ShellArt, EveryTextUsesAFontOfTheContent) {
    auto lib = testing_support::contentLibrary();
    for (const char* name : {"Symbol152_1", "HelpPages", "sc_Symbol1_159", "PrivacyNote"})
        for (const auto& c : symbol(name).children)
            if (c.kind == ChildDef::Kind::Text) {
                EXPECT_TRUE(lib->fontAliases.count(c.text.format.font)) << name << ": " << c.text.text;
                EXPECT_FALSE(c.text.text.empty()) << name;
            }
}

TEST(ShellArt, InstructionsHaveAPageForEveryGameId) {
    const auto& help = symbol("HelpPages");
    // With exactly 22 frames, frame n is the page of game id n.
    ASSERT_EQ(help.frames, 22);
    for (int id = 1; id <= 22; ++id) {
        auto texts = textsOn(help, id);
        ASSERT_GE(texts.size(), 4u) << id;
        EXPECT_EQ(texts.front(), kTitles.at(id)) << "the title comes first on frame " << id;
        // Instruction pages must fit a 440 by 430 area.
        expectInside("HelpPages", id, 440, 430);
    }
}

TEST(ShellArt, InstructionsTellTheRulesOfEachGame) {
    // Phrases that must appear somewhere in the frame's joined texts. std::string::find is case
    // sensitive, so "TRUE" and "true" are different.
    const std::map<int, std::vector<std::string>> facts = {
        {1, {"TRUE", "FALSE", "10 points", "5 points off", "59 seconds", "3 hearts"}},
        {2, {"card", "10 points", "5 points off", "60 seconds", "3 hearts"}},
        {3, {"card", "10 points", "5 points off", "60 seconds", "3 hearts"}},
        {4, {"two numbers", "100", "every second", "2 minutes"}},
        {5, {"3 or more", "25 points", "3 minutes", "bigger one first"}},
        {6, {"bottom tile", "10 points", "45 seconds", "2 more seconds", "3 lives"}},
        {7, {"straight line", "500 points", "1 every second", "best score"}},
        {8, {"add up", "500 points", "best score"}},
        {9, {"in your head", "500 points", "best score"}},
        {10, {"4 sums", "check button", "25 points", "59 seconds", "10 rounds", "250 points"}},
        {11, {"target", "5 points", "240 seconds"}},
        {12, {"10 points", "every 4 seconds", "board is full", "3 lives"}},
        {13, {"plus (+)", "minus (-)", "25 points", "100", "5 points off", "12 rows"}},
        {14, {"target", "seconds left", "10 points", "30 seconds"}},
        {15, {"times (*)", "divide (÷)", "59 seconds", "3 hearts"}},
        {16, {"times (*)", "divide (÷)", "60 seconds", "3 hearts"}},
        {17, {"times (*)", "divide (÷)", "60 seconds", "3 hearts"}},
        {18, {"times (*)", "divide (÷)", "59 seconds", "10 rounds", "250 points"}},
        {19, {"times (*)", "divide (÷)", "45 seconds", "3 lives"}},
        {20, {"multiply", "25 points", "3 minutes"}},
        {21, {"pair", "10 points", "25 points", "75 seconds", "3 hearts"}},
        {22, {"number grid", "multiply", "100 points", "every 2 seconds", "best score"}},
    };
    const auto& help = symbol("HelpPages");
    for (const auto& [id, says] : facts) {
        std::string all = allText(help, id);
        for (const auto& s : says) EXPECT_NE(all.find(s), std::string::npos) << "frame " << id << " should say '" << s << "'";
    }
}

TEST(ShellArt, PreviewPagesFollowThePageOrder) {
    // Page order differs from id order: page p shows game ids[p - 1]. For example, page 5 shows
    // game 6 (LEFT OR RIGHT) and page 7 shows game 5.
    const int ids[16] = {1, 2, 3, 4, 6, 8, 5, 11, 10, 9, 7, 12, 13, 14, 21, 22};
    const auto& pages = symbol("sc_Symbol1_159");
    ASSERT_EQ(pages.frames, 16);
    // With no labels, the pages can only be addressed by frame number.
    EXPECT_TRUE(pages.labels.empty());
    for (int page = 1; page <= 16; ++page) {
        auto texts = textsOn(pages, page);
        ASSERT_FALSE(texts.empty()) << page;
        EXPECT_EQ(texts.front(), kTitles.at(ids[page - 1])) << "page " << page;
        // The picture: a frame of the game, the whole stage, drawn at most at
        // twice the size the page shows it. It is decoded when shown; its
        // size is known from the start.
        const zx::Primitive* picture = nullptr;
        // If a page has several on-demand drawings, the last one found is checked.
        for (const auto* c : onFrame(pages, page))
            for (const auto& p : c->art)
                if (p.onDemand) picture = &p;
        ASSERT_TRUE(picture) << "page " << page << " has a picture";
        // 480 / 800 = 0.6 is the stage's aspect ratio. Both the box the page shows and the decoded
        // image's pixel size must keep it, within 0.01.
        EXPECT_NEAR(picture->imageBox.w / picture->imageBox.h, 480.0 / 800.0, 0.01) << page;
        EXPECT_NEAR(double(picture->onDemand->width) / picture->onDemand->height, 480.0 / 800.0, 0.01) << page;
        // The +1 allows rounding. For example, a box 150 wide accepts an image up to 301 pixels
        // wide.
        EXPECT_LE(picture->onDemand->width, 2 * picture->imageBox.w + 1) << page;
        expectInside("sc_Symbol1_159", page, 400, 454);
    }
}

TEST(ShellArt, PrivacyNoteIsClosedOnFrameOneAndTellsWhatIsKeptAndSent) {
    const auto& note = symbol("PrivacyNote");
    ASSERT_EQ(note.frames, 2);
    // An empty frame 1 is the closed state.
    EXPECT_TRUE(onFrame(note, 1).empty());
    expectInside("PrivacyNote", 2, 436, 514);
    std::string all = allText(note, 2);
    for (const char* s : {"this device", "Best scores", "the total", "score history", "homework list", "score server",
                          "submits", "has agreed", "web browser"})
        EXPECT_NE(all.find(s), std::string::npos) << "the note should say '" << s << "'";
}

TEST(ShellArt, IntroSpellsTheNameAndIsStillFromFrame87On) {
    const auto& intro = symbol("Symbol152_1");
    ASSERT_GE(intro.frames, 87);
    std::string name;
    int moving = 0;
    for (const auto& c : intro.children) {
        // Single letters are joined in child order to spell the name. isalpha needs the cast to
        // unsigned char, because a negative char is outside its allowed input range.
        if (c.kind == ChildDef::Kind::Text && c.text.text.size() == 1 && std::isalpha(static_cast<unsigned char>(c.text.text[0])))
            name += c.text.text;
        if (!c.keys.empty()) ++moving;
        // The intro is checked up to frame 87, so a key after it would never be reached.
        for (const auto& k : c.keys) EXPECT_LE(k.frame, 87) << "nothing after frame 87 is seen";
        EXPECT_LE(c.from, 87);
    }
    EXPECT_EQ(name, "Zumbrix");
    EXPECT_GE(moving, 10);
    // Once everything has arrived, all that moved in lies on the stage (the
    // still background may run over its edges).
    for (const auto& c : intro.children) {
        // Only children with a key that gives x or y count as arriving. Children that only scale
        // or rotate are skipped, and so is the still background.
        bool travels = std::any_of(c.keys.begin(), c.keys.end(), [](const zx::MotionKey& k) { return k.x || k.y; });
        if (!travels) continue;
        Box b = boundsAt(c, 87);
        EXPECT_TRUE(b.inside(480, 800)) << (c.kind == ChildDef::Kind::Text ? c.text.text : "art") << " at " << show(b);
    }
}

// The consent box asks over the send panel: its dimming layer, the box's
// bottom child, lies exactly on the panel's card (its frame included), no
// strip of the card left bright and nothing dimmed outside it.
TEST(PanelArt, TheConsentBoxDimsExactlyTheSendPanel) {
    const auto& panel = symbol("leaderboard");
    const ChildDef* consent = nullptr;
    Box card;
    double cardArea = 0;
    for (const auto* c : onFrame(panel, 1)) {
        if (c->name == "consent") consent = c;
        if (c->kind != ChildDef::Kind::Shape) continue;
        for (const auto& p : c->art) {
            // An unstroked fill is skipped even if it is larger.
            if (!p.stroke) continue;  // the card is the panel's largest framed drawing
            Box b;
            addArt(b, p);
            double area = (b.x1 - b.x0) * (b.y1 - b.y0);
            if (area > cardArea) {
                cardArea = area;
                // The card is shifted by its child's offset only, which moves it into panel
                // coordinates. The child's scale and rotation are not applied.
                card = Box{b.x0 + c->x, b.y0 + c->y, b.x1 + c->x, b.y1 + c->y};
            }
        }
    }
    ASSERT_TRUE(consent);
    ASSERT_GT(cardArea, 0);
    // The dimming box is only offset by the consent child's position below, so that child must be
    // unscaled for the comparison to hold.
    EXPECT_EQ(consent->scaleX, 1);
    EXPECT_EQ(consent->scaleY, 1);
    const auto& box = symbol(consent->symbol);
    ASSERT_FALSE(box.children.empty());
    // The first child is the lowest layer, which is the dimming layer.
    Box dim = boundsAt(box.children.front(), 1);
    dim = Box{dim.x0 + consent->x, dim.y0 + consent->y, dim.x1 + consent->x, dim.y1 + consent->y};
    // Each edge must match within 0.01, so a gap or an overhang on any side fails.
    EXPECT_NEAR(dim.x0, card.x0, 0.01) << show(dim) << " on " << show(card);
    EXPECT_NEAR(dim.y0, card.y0, 0.01) << show(dim) << " on " << show(card);
    EXPECT_NEAR(dim.x1, card.x1, 0.01) << show(dim) << " on " << show(card);
    EXPECT_NEAR(dim.y1, card.y1, 0.01) << show(dim) << " on " << show(card);
}

}  // namespace
