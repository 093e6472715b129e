// Every button shows that it is held: pressed, it shows "down" (its face
// lowered onto its shadow or darkened); slid off, "up"; slid back, "down";
// released, "up" again with its texts as they were, and the press does what
// it always did.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/probe.h"
#include "tests/shell/shell_helpers.h"

namespace {

using shell_testing::asEvent;
using shell_testing::GameWorld;
using shell_testing::openHowto;
using shell_testing::playRound;
using zx::DisplayObject;
using zx::MovieClip;

bool isButtonArt(const MovieClip* mc) { return mc && mc->frameOfLabel("up") > 0 && mc->frameOfLabel("down") > 0; }

// The clip that shows a button held: the button's own art, or the face that
// its topmost child carries across the button's state frames.
MovieClip* heldLook(DisplayObject* button) {
    auto* mc = dynamic_cast<MovieClip*>(button);
    if (!mc || isButtonArt(mc)) return mc;
    if (mc->numChildren() == 0) return nullptr;
    auto* face = dynamic_cast<MovieClip*>(mc->children().back().get());
    return isButtonArt(face) ? face : nullptr;
}

// What the button looks like: every visible part and where it is.
void describe(const DisplayObject* o, std::ostringstream& out) {
    if (!o->visible) return;
    out << static_cast<int>(o->kind()) << "@" << o->x << "," << o->y << ";";
    if (auto* c = dynamic_cast<const zx::DisplayObjectContainer*>(o))
        for (const auto& k : c->children()) describe(k.get(), out);
}
std::string looks(const DisplayObject* o) {
    std::ostringstream out;
    describe(o, out);
    return out.str();
}

// The named text fields below a button (the ones code may set), by path.
void collectTexts(const DisplayObject* o, const std::string& at, std::map<std::string, std::string>& out) {
    auto* f = dynamic_cast<const zx::TextField*>(o);
    if (f && !o->name.empty()) out[at + o->name] = f->text();
    if (auto* c = dynamic_cast<const zx::DisplayObjectContainer*>(o))
        for (const auto& k : c->children()) collectTexts(k.get(), at + o->name + ".", out);
}
std::map<std::string, std::string> texts(const DisplayObject* o) {
    std::map<std::string, std::string> out;
    collectTexts(o, "", out);
    return out;
}

// A stage point straight below the object (above it near the bottom).
double yOff(DisplayObject* o) {
    zx::Rect r = o->boundsIn(nullptr);
    return r.y + r.h + 40 < 800 ? r.y + r.h + 40 : r.y - 40;
}

bool under(GameWorld& w, DisplayObject* button, double x, double y) {
    auto* box = dynamic_cast<zx::DisplayObjectContainer*>(button);
    return box && box->contains(w.rt->targetAt(x, y));
}

// Holds the button at `path`, slides off and back, releases: it shows that
// it is held throughout, its texts untouched. Many presses act at once (a
// panel opens over the button, the screen changes): the look is read as the
// press arrives, and the sliding is tried while the button is still there.
void holdAndRelease(GameWorld& w, const std::string& path) {
    DisplayObject* button = w.at(path);
    ASSERT_NE(button, nullptr) << path;
    auto keep = button->shared_from_this();
    MovieClip* look = heldLook(button);
    ASSERT_NE(look, nullptr) << path << " has no held look";
    double x, y;
    ASSERT_TRUE(zx::pressablePoint(*w.rt, button, x, y)) << path;
    auto before = texts(button);
    std::string up = looks(look);
    std::string atPress, looksAtPress;
    button->addEventListener(zx::MouseEvent::MOUSE_DOWN, "held probe", [&](zx::Event&) {
        if (MovieClip* l = heldLook(button)) {
            atPress = l->currentLabel();
            looksAtPress = looks(l);
        }
    });

    w.rt->pointerDown(x, y);
    EXPECT_EQ(atPress, "down") << path;
    EXPECT_NE(looksAtPress, up) << path << ": nothing visible changed";
    look = heldLook(button);
    ASSERT_NE(look, nullptr);
    if (button->onStage() && under(w, button, x, y)) {
        EXPECT_EQ(look->currentLabel(), "down") << path;
        w.rt->pointerMove(x, yOff(button));
        EXPECT_EQ(look->currentLabel(), "up") << path << " slid off";
        w.rt->pointerMove(x, y);
        EXPECT_EQ(look->currentLabel(), "down") << path << " slid back";
    }
    w.rt->pointerUp(x, y);
    if (button->onStage()) {
        EXPECT_EQ(look->currentLabel(), "up") << path;
        auto after = texts(button);
        EXPECT_EQ(after, before) << path;
    }
    button->removeEventListener(zx::MouseEvent::MOUSE_DOWN, "held probe");
    EXPECT_TRUE(w.rt->errors().empty()) << w.rt->errors().front();
}

void toMenu(GameWorld& w) {
    w.startToHome();
    ASSERT_TRUE(w.press("btnChoose"));
}
void toAddHomework(GameWorld& w) {
    w.startToHome();
    ASSERT_TRUE(w.press("btnHomework"));
    ASSERT_TRUE(w.press("mcHomeworks.mcInfo.btnClose"));  // the welcome note
    ASSERT_TRUE(w.press("mcHomeworks.btnAdd"));
}

struct Kind {
    const char* name;
    std::function<void(GameWorld&)> reach;
    const char* path;
    std::function<void(GameWorld&)> did;
};

const Kind kKinds[] = {
    {"PurplePill", [](GameWorld& w) { w.startToHome(); }, "btnHomework",
     [](GameWorld& w) { EXPECT_TRUE(w.at("mcHomeworks")->visible); }},
    {"BluePill", [](GameWorld& w) { w.startToHome(); }, "btnNews",
     [](GameWorld& w) { EXPECT_EQ(w.clip("news")->currentFrame(), 2); }},
    {"SurpriseButton",
     [](GameWorld& w) {
         w.startToHome();
         w.draws({0.01});
     },
     "btnRandom", [](GameWorld& w) { EXPECT_EQ(w.label(), "howto"); }},
    {"HomeTile", [](GameWorld& w) { w.startToHome(); }, "btnMore",
     [](GameWorld& w) { EXPECT_NE(w.at("OurGames"), nullptr); }},
    {"SoundSwitch", [](GameWorld& w) { w.startToHome(); }, "btnMute",
     [](GameWorld& w) {
         EXPECT_EQ(w.clip("btnMute")->currentFrame(), 2);
         EXPECT_EQ(shell_testing::stored(w, "mute"), 1);
     }},
    {"MenuCard", toMenu, "mcMenu.mcMenu.btn1", [](GameWorld& w) { EXPECT_EQ(w.label(), "howto"); }},
    {"RoundTrophy", toMenu, "btnRes100", [](GameWorld& w) { EXPECT_TRUE(w.main->leader); }},
    {"RoundArrow", toMenu, "mcMenu.mcMenu.btnNext",
     [](GameWorld& w) {
         w.frames(30);
         EXPECT_EQ(w.clip("mcMenu")->currentLabel(), "t2");
     }},
    {"RoundInfo", toMenu, "btnPrivacy", [](GameWorld& w) { EXPECT_EQ(w.clip("mcPrivacy")->currentFrame(), 2); }},
    {"OfferYes", [](GameWorld& w) { w.startToHome(), openHowto(w, 1); }, "ask.btn2",
     [](GameWorld& w) {
         EXPECT_FALSE(w.at("ask")->visible);
         EXPECT_EQ(w.main->gameMode, 15);
     }},
    {"AutoSendSwitch", [](GameWorld& w) { w.startToHome(), openHowto(w, 4); }, "btnSubmit",
     [](GameWorld& w) { EXPECT_EQ(w.clip("btnSubmit")->currentFrame(), 1); }},
    {"RoundChart", [](GameWorld& w) { w.startToHome(), openHowto(w, 4); }, "btnProgress",
     [](GameWorld& w) { EXPECT_EQ(w.clip("mcProgress")->currentFrame(), 2); }},
    {"TrueButton",
     [](GameWorld& w) {
         w.startToHome();
         openHowto(w, 1);
         ASSERT_TRUE(w.press("ask.btn1"));
         ASSERT_TRUE(w.press("btnStart"));
         w.draws({0, 0.5, 0.3, 0.9});  // 3 + 2 = 5: true
         w.advance(3000);
     },
     "game.btnCorrect", [](GameWorld& w) { EXPECT_EQ(w.text("game.tf_c"), "10"); }},
    {"LeaderKey", [](GameWorld& w) { w.startToHome(), playRound(w, 1, 30), w.advance(500); }, "leader.btn2",
     [](GameWorld& w) { EXPECT_EQ(w.main->leader->tf("tf_name")->text().back(), 'Q'); }},
    {"LeaderTab",
     [](GameWorld& w) {
         toMenu(w);
         ASSERT_TRUE(w.press("btnRes100"));
         ASSERT_EQ(w.main->leader->currentFrame(), 2);
     },
     "leader.btn2", [](GameWorld& w) { EXPECT_EQ(w.clip("leader.btn2")->currentFrame(), 1); }},
    {"HomeworkKey", toAddHomework, "mcHomeworks.btn3",
     [](GameWorld& w) { EXPECT_EQ(w.text("mcHomeworks.tf_score"), "2"); }},
    {"HomeworkChip", toAddHomework, "mcHomeworks.g3",
     [](GameWorld& w) {
         EXPECT_EQ(w.clip("mcHomeworks.g3")->currentFrame(), 2);
         EXPECT_EQ(w.clip("mcHomeworks.g1")->currentFrame(), 1);
     }},
    {"HomeworkPill",
     [](GameWorld& w) {
         w.startToHome();
         ASSERT_TRUE(w.press("btnHomework"));
     },
     "mcHomeworks.mcInfo.btnClose", [](GameWorld& w) { EXPECT_FALSE(w.at("mcHomeworks.mcInfo")->visible); }},
};

class HeldButton : public ::testing::TestWithParam<Kind> {};

TEST_P(HeldButton, ShowsItIsHeldUntilReleasedAndStillWorks) {
    const Kind& k = GetParam();
    GameWorld w;
    k.reach(w);
    ASSERT_FALSE(HasFatalFailure());
    holdAndRelease(w, k.path);
    k.did(w);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeldButton, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Code that sets a button's label: the text stays through the press.
TEST(HeldButton, ALabelSetByCodeSurvivesThePress) {
    GameWorld w;
    w.startToHome();
    playRound(w, 1, 30);
    asEvent(w, [&] { w.main->leader->mc("btnAgain")->tf("label")->setText("ONE MORE"); });
    double x, y;
    ASSERT_TRUE(zx::pressablePoint(*w.rt, w.at("leader.btnAgain"), x, y));
    w.rt->pointerDown(x, y);
    w.rt->pointerMove(x, y + 200);
    w.rt->pointerMove(x, y);
    // Whatever the press did, a label that is still there reads as code set it.
    if (auto* f = w.field("leader.btnAgain.label")) {
        EXPECT_EQ(f->text(), "ONE MORE");
    }
    w.rt->pointerUp(x, y);
    if (auto* f = w.field("leader.btnAgain.label")) {
        EXPECT_EQ(f->text(), "ONE MORE");
    }
}

// Game pieces that are played on a board, not buttons: they keep their own
// looks (a chosen tile, a card, a statement checked or not).
const std::set<std::string> kPieces = {
    "TileBreak", "BreakBoard", "LrHalf", "LrTile", "QuizCard", "MtStatement", "Block", "TileMath",
    "LetterFlood", "mcVzorec", "_G13_plusSymbol1_335", "leaderboard"};

// Everything that takes presses on a screen, and is not a game piece.
void buttonsOn(GameWorld& w, DisplayObject* o, std::vector<DisplayObject*>& out) {
    if (!o->visible) return;
    auto* mc = dynamic_cast<MovieClip*>(o);
    bool presses = o->hasEventListener(zx::MouseEvent::MOUSE_DOWN) || o->hasEventListener(zx::MouseEvent::MOUSE_UP) ||
                   (mc && mc->buttonMode);
    if (mc && presses && o != w.main && !kPieces.count(mc->symbolName())) out.push_back(o);
    if (auto* c = dynamic_cast<zx::DisplayObjectContainer*>(o))
        for (const auto& k : c->children()) buttonsOn(w, k.get(), out);
}

void everyButtonShowsItIsHeld(GameWorld& w, const std::string& screen) {
    std::vector<DisplayObject*> buttons;
    buttonsOn(w, w.main, buttons);
    for (DisplayObject* b : buttons) {
        double x, y;
        if (!zx::pressablePoint(*w.rt, b, x, y)) continue;  // covered or hidden here
        SCOPED_TRACE(screen + ": " + zx::pathOf(b) + " [" + static_cast<MovieClip*>(b)->symbolName() + "]");
        // A press there shows on the button's own look: the nearest button
        // art from the press target up, or the face of a button on the way.
        MovieClip* shown = nullptr;
        for (DisplayObject* o = w.rt->targetAt(x, y); o && !shown; o = o->parent()) {
            auto* mc = dynamic_cast<MovieClip*>(o);
            if (isButtonArt(mc)) shown = mc;
            else if (mc && mc->buttonMode) shown = heldLook(mc);
        }
        ASSERT_NE(shown, nullptr) << "shows nothing while held";
        auto* box = dynamic_cast<zx::DisplayObjectContainer*>(b);
        EXPECT_TRUE(shown == b || box->contains(shown)) << "held look " << shown->symbolName() << " is another's";
    }
}

TEST(HeldButton, EveryButtonOfTheShellHasAHeldLook) {
    {
        GameWorld w;
        w.startToHome();
        everyButtonShowsItIsHeld(w, "home");
        ASSERT_TRUE(w.press("btnHomework"));
        everyButtonShowsItIsHeld(w, "homework welcome");
        ASSERT_TRUE(w.press("mcHomeworks.mcInfo.btnClose"));
        everyButtonShowsItIsHeld(w, "homework list");
        ASSERT_TRUE(w.press("mcHomeworks.btnAdd"));
        everyButtonShowsItIsHeld(w, "homework add");
    }
    {
        GameWorld w;
        w.startToHome();
        ASSERT_TRUE(w.press("btnMore"));
        everyButtonShowsItIsHeld(w, "more games");
    }
    {
        GameWorld w;
        toMenu(w);
        for (int page = 1; page <= 4; ++page) {
            asEvent(w, [&] { w.clip("mcMenu")->gotoAndStop("t" + std::to_string(page)); });
            everyButtonShowsItIsHeld(w, "menu page " + std::to_string(page));
        }
        ASSERT_TRUE(w.press("btnPic"));
        everyButtonShowsItIsHeld(w, "pictures");
        ASSERT_TRUE(w.press("mcScreens.btnRes"));
        everyButtonShowsItIsHeld(w, "top scores");
    }
    {
        GameWorld w;
        w.startToHome();
        playRound(w, 1, 30);
        everyButtonShowsItIsHeld(w, "send score");
        ASSERT_TRUE(w.press("leader.btnClose"));
        everyButtonShowsItIsHeld(w, "results");
    }
}

// Every game: its instructions and its board.
TEST(HeldButton, EveryButtonOfTheGamesHasAHeldLook) {
    for (int id = 1; id <= 22; ++id) {
        GameWorld w;
        w.startToHome();
        openHowto(w, id);
        everyButtonShowsItIsHeld(w, "howto " + std::to_string(id));
        asEvent(w, [&] {
            w.main->gameMode = id;
            w.main->gotoAndStop(shell::MainTimeline::frameOfGame(id));
        });
        w.advance(5000);
        everyButtonShowsItIsHeld(w, "game " + std::to_string(id));
    }
}

}  // namespace
