// The homework panel's content: every name, frame and label its code relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/homework/homework_world.h"
#include "tests/support/game_world.h"

namespace {

// True when a child with this name is placed on a span of frames, from and to inclusive, that
// covers the frame.
bool hasChild(const zx::SymbolDef& def, int frame, const std::string& name) {
    for (const auto& c : def.children)
        if (c.name == name && frame >= c.from && frame <= c.to) return true;
    return false;
}

TEST(HomeworkContent, EveryNameTheCodeAddressesIsThere) {
    auto lib = testing_support::contentLibrary();
    struct Need {
        const char* symbol;
        int frame;
        std::vector<std::string> names;
    };
    // The add screen's names all sit on frame 2 of the panel symbol: its fixed buttons plus btn1
    // to btn10 and g1 to g10.
    std::vector<std::string> add = {"btnBack", "btnSubmit", "btnExit", "t1", "t2", "tf_score", "tf_best", "mcInfo"};
    for (int n = 1; n <= 10; ++n) {
        add.push_back("btn" + std::to_string(n));
        add.push_back("g" + std::to_string(n));
    }
    const Need needs[] = {
        {"homewor_mcHomework_31", 1, {"holder", "btnAdd", "btnPrev", "btnNext", "btnExit", "mcInfo"}},
        {"homewor_mcHomework_31", 2, add},
        {"HomeWork", 1, {"bc", "btnGo", "btnRemove", "mcClock", "tf_date", "tf_game", "tf_id", "tf_points"}},
        {"HomeworkRowBack", 1, {"bc"}},
        {"HomeworkRowBack", 2, {"bc"}},
        {"homewor_Symbol9_43", 1, {"tf_pass", "btnFinnish", "btnExit", "info"}},
        {"homewor_Symbol9_43", 2, {"btnClose", "btnExit"}},
        {"homewor_Symbol9_43", 3, {"tf_pass", "btnRemove", "btnExit", "info2", "info3"}},
        {"homewor_Symbol9_43", 22, {"btnClose", "btnExit"}},
    };
    // Each missing name is reported with its symbol and frame, so one run lists every gap.
    for (const auto& n : needs)
        for (const auto& name : n.names) EXPECT_TRUE(hasChild(*lib->symbol(n.symbol), n.frame, name))
                                             << n.symbol << " frame " << n.frame << ": " << name;
    // Every keypad key shows its character in `key`.
    for (const auto& c : lib->symbol("homewor_mcHomework_31")->children)
        if (c.name.rfind("btn", 0) == 0 && c.name.size() <= 5 && std::isdigit(static_cast<unsigned char>(c.name[3]))) {
                EXPECT_TRUE(hasChild(*lib->symbol(c.symbol), 1, "key")) << c.name;
        }
    // The tf_score field is the add screen's alone.
    EXPECT_FALSE(hasChild(*lib->symbol("homewor_mcHomework_31"), 1, "tf_score"));
}

TEST(HomeworkContent, ClipsHaveTheFramesTheCodeMoves) {
    auto lib = testing_support::contentLibrary();
    auto dialog = lib->symbol("homewor_Symbol9_43");
    EXPECT_EQ(dialog->frames, 22);
    std::map<std::string, int> labels(dialog->labels.begin(), dialog->labels.end());
    // The welcome label is on the dialog's last frame, and removed falls between frame 4 and frame
    // 20.
    EXPECT_EQ(labels["welcome"], 22);
    EXPECT_GE(labels["removed"], 4);
    EXPECT_LE(labels["removed"], 20);
    EXPECT_EQ(lib->symbol("homewor_Symbol12_48")->frames, 20);
    EXPECT_EQ(lib->symbol("HomeworkHint")->frames, 12);
    EXPECT_EQ(lib->symbol("homewor_mcHomework_31")->frames, 2);
    EXPECT_EQ(lib->symbol("HomeworkRowBack")->frames, 2);
    EXPECT_EQ(lib->symbol("homewor_Symbol11_47")->frames, 2);
    // The ten game-button symbols each need two frames, for the unselected and selected looks the
    // add screen switches between, and a class of their own.
    for (const char* g : {"homewor_Symbol5_50", "homewor_KopieSymbol5_51", "homewor_KopieSymbol52_52",
                          "homewor_KopieSymbol522_53", "homewor_KopieSymbol5222_54", "homewor_KopieSymbol52222_56",
                          "homewor_KopieSymbol522222_55", "homewor_KopieSymbol522223_57",
                          "homewor_KopieSymbol5222232_58", "homewor_KopieSymbol52222322_60"}) {
        EXPECT_EQ(lib->symbol(g)->frames, 2) << g;
        EXPECT_TRUE(lib->hasClass(g)) << g;
    }
}

// The welcome note lies over the list, whose close button is still drawn
// under the note's dim: the note's own close button sits exactly on it, so
// the child sees one, and that one closes the note.
TEST(HomeworkContent, TheWelcomeShowsOneCloseButton) {
    homework_testing::HomeworkWorld h;
    h.open();
    ASSERT_EQ(h.dialog()->currentLabel(), "welcome");
    std::vector<zx::Rect> shown;
    // Walks only the visible part of the tree and collects the stage bounds of every CloseButton
    // clip, so hidden ones never count.
    std::function<void(const zx::DisplayObject*)> walk = [&](const zx::DisplayObject* o) {
        if (!o->visible) return;
        auto* clip = dynamic_cast<const zx::MovieClip*>(o);
        if (clip && clip->symbolName() == "CloseButton") shown.push_back(o->boundsIn(nullptr));
        if (auto* c = dynamic_cast<const zx::DisplayObjectContainer*>(o))
            for (const auto& k : c->children()) walk(k.get());
    };
    walk(h.panel());
    ASSERT_FALSE(shown.empty());
    auto same = [](const zx::Rect& a, const zx::Rect& b) {
        return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01 && std::abs(a.w - b.w) < 0.01 &&
               std::abs(a.h - b.h) < 0.01;
    };
    auto apart = [](const zx::Rect& a, const zx::Rect& b) {
        // Edges that only touch count as apart.
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    // Every pair of close buttons must either lie wholly apart or match within 0.01, so that two
    // of them never overlap in part.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_TRUE(apart(shown[i], shown[j]) || same(shown[i], shown[j]))
                << "close buttons at (" << shown[i].x << ", " << shown[i].y << ") and (" << shown[j].x << ", "
                << shown[j].y << ")";
    EXPECT_FALSE(h.press("btnExit"));  // under the note
    ASSERT_TRUE(h.press("mcInfo.btnExit"));
    EXPECT_FALSE(h.dialog()->visible);
}

}  // namespace
