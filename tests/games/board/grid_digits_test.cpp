// The digit grid (games 7, 8, 9 and 22): the round drawn, the drags a child
// makes across it, the countdown score and the ends of the round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/games/board/grid_round.h"

using board::GridPoint;
using grid_test::GridRound;
using grid_test::Mode;

namespace {

TEST(DigitGrid, EachIdPlaysItsMode) {
    struct Case {
        double id;
        int mode;
        int bcFrame;
        const char* limit;
    } cases[] = {{7, 1, 4, "+500"}, {8, 2, 6, "+500"}, {9, 3, 3, "+500"}, {22, 22, 4, "+100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        GridRound r(c.id);
        auto* g = r.game();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->gameMode, c.mode);
        EXPECT_EQ(g->mcT->currentFrame(), c.mode);
        EXPECT_EQ(g->bc->currentFrame(), c.bcFrame);
        EXPECT_EQ(r.text("tf_limit"), c.limit);
        // A full list, one text per item, showing the item's value in the
        // mode, four to a row.
        ASSERT_GE(g->usedWords.size(), 1u);
        ASSERT_LE(g->usedWords.size(), 16u);
        ASSERT_EQ(g->listTexts.size(), g->usedWords.size());
        for (size_t i = 0; i < g->usedWords.size(); ++i) {
            EXPECT_EQ(g->listTexts[i]->text(), g->valueOf(g->usedWords[i]));
            EXPECT_EQ(g->listTexts[i]->x, 95.0 * (i % 4));
            EXPECT_EQ(g->listTexts[i]->y, 90.0 + 22 * (i / 4));
        }
        // Every listed item is in the grid; a 9 only inside a product item.
        for (const auto& item : g->usedWords) EXPECT_TRUE(r.find(item)) << item;
        bool nine = false;
        for (int col = 0; col < 9; ++col)
            for (int row = 0; row < 9; ++row) nine = nine || r.digit(col, row) == "9";
        if (c.mode != 22) {
            EXPECT_FALSE(nine);
        }
        r.noErrors();
    }
}

TEST(DigitGrid, CandidatesFollowTheirDraws) {
    GridRound r(7);
    auto* g = r.game();
    auto firstPieces = [](const std::string& all, size_t n) {
        std::vector<std::string> out;
        size_t from = 0;
        while (out.size() < n) {
            size_t comma = all.find(',', from);
            out.push_back(all.substr(from, comma - from));
            from = comma + 1;
        }
        return out;
    };
    struct Case {
        int mode;
        std::vector<double> draws;
        std::vector<std::string> pieces;
    } cases[] = {
        // A discarded draw, the length (+2), then the digits.
        {1, {0.9, 0.2, 0.5, 0.1, 0.99, 0.7, 0.9, 0.5, 0.5, 0.5, 0.5, 0.5}, {"418", "44444"}},
        // The length (+1), then the digits.
        {2, {0.2, 0.3, 0.6, 0.9, 0.1, 0.2, 0.3, 0.4}, {"35", "1234"}},
        // Draws of 0: a length of 1 more than the least, digits of 1.
        {1, {0.0, 0.0, 0.0, 0.5, 0.5}, {"144"}},
        {3, {0.0, 0.0, 0.0}, {"11"}},
    };
    for (const auto& c : cases) {
        r.w.draws(c.draws);
        std::string all = g->generateNumbers(c.mode);
        EXPECT_EQ(std::count(all.begin(), all.end(), ','), 4999);
        EXPECT_EQ(firstPieces(all, c.pieces.size()), c.pieces);
    }
    std::string products = g->generateNumbers(22);
    EXPECT_EQ(std::count(products.begin(), products.end(), ','), 44);
    EXPECT_EQ(products.substr(0, 27), "11,12,13,14,15,16,17,18,19,");
    EXPECT_EQ(products.substr(27, 6), "22,23,");
    EXPECT_EQ(products.substr(products.size() - 3), ",99");
}

TEST(DigitGrid, SumsAndProductsAreListedOnce) {
    for (double id : {8.0, 22.0}) {
        GridRound r(id);
        std::vector<std::string> values;
        for (const auto& item : r.game()->usedWords) values.push_back(r.game()->valueOf(item));
        std::sort(values.begin(), values.end());
        EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end()) << id;
        // The list of mode 22 is drawn from 36 distinct products of pairs.
        if (id == 22) {
            for (const auto& item : r.game()->usedWords) EXPECT_LE(item[0], item[1]) << item;
        }
    }
}

TEST(DigitGrid, PlacingUsesFiveDrawsAnAttemptAndOverlapsOnEqualDigits) {
    GridRound r(7);
    auto* g = r.game();
    g->wordList = {"123", "32"};
    r.w.draws({
        0.0, 0.0, 0.0, 0.4, 0.4,    // no direction: spent
        0.0, 0.95, 0.0, 0.9, 0.4,   // "123" rightwards from column 8: off the grid
        0.0, 0.0, 0.0, 0.9, 0.9,    // "123" down the diagonal from (0, 0)
        0.0, 0.0, 0.0, 0.4, 0.9,    // "32" down from (0, 0): (0, 0) holds 1
        0.0, 0.25, 0.25, 0.0, 0.4,  // "32" from (2, 2) leftwards: shares the 3
    });
    auto cells = g->placeLetters();
    EXPECT_EQ(r.w.rt->random().scriptedLeft(), 0u);
    EXPECT_EQ(g->usedWords, (std::vector<std::string>{"123", "32"}));
    EXPECT_EQ(cells[0][0], "1");
    EXPECT_EQ(cells[1][1], "2");
    EXPECT_EQ(cells[2][2], "3");
    EXPECT_EQ(cells[1][2], "2");
    int filled = 0;
    for (const auto& col : cells)
        for (const auto& cell : col) filled += !cell.empty();
    EXPECT_EQ(filled, 4);
}

TEST(DigitGrid, ARoundNeverStartsWithNothingToFind) {
    // Every attempt of every placing has no direction: the first item is
    // laid along the top row instead, so the round can still be won.
    GridRound r(7);
    auto* g = r.game();
    g->cleanUp();
    g->wordList = {"12345"};
    std::vector<double> spent;
    for (int i = 0; i < 5 * 1500 * 5; ++i) spent.push_back(i % 5 < 3 ? 0.0 : 0.4);
    r.w.draws(spent);
    r.w.rt->dispatchTopLevel([&] { g->startWordSearch(); }, "test");
    EXPECT_EQ(g->usedWords, (std::vector<std::string>{"12345"}));
    EXPECT_EQ(r.digits({0, 0}, {4, 0}), "12345");
    ASSERT_EQ(g->listTexts.size(), 1u);
    r.drag({0, 0}, {4, 0});
    EXPECT_EQ(r.w.label(), "over");
    r.noErrors();
}

TEST(DigitGrid, OnlyAStraightRunOfTwoOrMoreIsJudged) {
    GridRound r(7);
    auto* g = r.game();
    const std::string item = g->usedWords.front();
    auto run = r.find(item);
    ASSERT_TRUE(run);
    GridPoint a = run->from, b = run->to;
    int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
    GridPoint second{a.x + sx, a.y + sy};
    // A knight's move from the start is never in line with it.
    GridPoint knight{a.x + (a.x < 7 ? 2 : -2), a.y + (a.y < 8 ? 1 : -1)};
    size_t listed = g->usedWords.size();

    struct Case {
        const char* what;
        std::vector<GridPoint> path;  // pressed on the first, released on the last
    } cases[] = {
        {"a tap", {a}},
        {"back onto the start", {a, second, a}},
        {"out of line at the release", {a, second, knight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        r.w.clearSounds();
        r.down(c.path.front());
        for (size_t i = 1; i < c.path.size(); ++i) r.moveTo(c.path[i]);
        r.up();
        EXPECT_EQ(g->usedWords.size(), listed);
        EXPECT_EQ(r.count("tick"), 0);
        EXPECT_EQ(g->sss, 0u);
        EXPECT_EQ(r.text("tf_res"), "");
        EXPECT_TRUE(g->outlineSprite->graphics.empty());
    }
    // The item itself, read the right way.
    r.w.clearSounds();
    r.drag(*run);
    EXPECT_EQ(g->usedWords.size(), listed - 1);
    EXPECT_EQ(std::count(g->usedWords.begin(), g->usedWords.end(), item), 0);
    EXPECT_EQ(r.count("tick"), 1);
    r.noErrors();
}

TEST(DigitGrid, NumbersReadInDragDirectionWithTheHint) {
    GridRound r(7);
    auto* g = r.game();
    // An item whose reverse is not listed.
    std::string item;
    for (const auto& it : g->usedWords) {
        std::string rev(it.rbegin(), it.rend());
        if (std::find(g->usedWords.begin(), g->usedWords.end(), rev) == g->usedWords.end()) {
            item = it;
            break;
        }
    }
    ASSERT_FALSE(item.empty());
    auto run = r.find(item);
    ASSERT_TRUE(run);
    size_t listed = g->usedWords.size();

    r.drag(run->to, run->from);  // reversed
    EXPECT_EQ(g->usedWords.size(), listed);
    EXPECT_EQ(r.count("tick"), 0);

    // Along the item: the text shows the digits, and on the last cell the
    // hint marks the item's list text with a beep.
    size_t index = std::find(g->usedWords.begin(), g->usedWords.end(), item) - g->usedWords.begin();
    zx::TextField* listed_text = g->listTexts[index];
    r.w.clearSounds();
    r.down(run->from);
    int dc = run->to.x - run->from.x, dr = run->to.y - run->from.y;
    int n = std::max(std::abs(dc), std::abs(dr));
    for (int j = 1; j <= n; ++j)
        r.moveTo({run->from.x + j * ((dc > 0) - (dc < 0)), run->from.y + j * ((dr > 0) - (dr < 0))});
    EXPECT_EQ(r.text("tf_res"), item);
    EXPECT_EQ(g->h->x, listed_text->x + 47);
    EXPECT_EQ(g->h->y, listed_text->y + 10);
    EXPECT_GE(r.count("secSound"), 1);
    EXPECT_FALSE(g->outlineSprite->graphics.empty());
    r.up();
    EXPECT_EQ(g->usedWords.size(), listed - 1);
    EXPECT_EQ(g->h->x, 3000);
    // The found item is crossed out where its text stands, and its bar stays.
    ASSERT_EQ(g->holder->numChildren(), 1);
    EXPECT_EQ(g->holder->getChildAt(0)->x, listed_text->x + 47);
    EXPECT_EQ(g->holder->getChildAt(0)->y, listed_text->y + 10);
    EXPECT_EQ(listed_text->text(), item);
    EXPECT_FALSE(g->oldOutlineSprite->graphics.empty());
    // The cross-out plays once and rests on its last frame.
    r.w.frames(20);
    auto* line = dynamic_cast<zx::MovieClip*>(g->holder->getChildAt(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->currentFrame(), 10);
    r.noErrors();
}

TEST(DigitGrid, AnyRunWithTheRightValueCounts) {
    struct Case {
        double id;
        char joint;  // between the digits in the live text; 0: the sum itself
    } cases[] = {{8, 0}, {9, '+'}, {22, '*'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        GridRound r(c.id);
        auto* g = r.game();
        // A run of the right value that is not where its item was hidden.
        std::optional<grid_test::Run> chosen;
        for (const auto& run : r.allRuns()) {
            std::string text = r.digits(run.from, run.to);
            std::string v = g->valueOf(text);
            bool listed = false, isItem = false;
            for (const auto& item : g->usedWords) {
                listed = listed || g->valueOf(item) == v;
                isItem = isItem || item == text;
            }
            if (listed && !isItem) {
                chosen = run;
                break;
            }
        }
        ASSERT_TRUE(chosen);
        std::string text = r.digits(chosen->from, chosen->to);
        std::string v = g->valueOf(text);
        r.down(chosen->from);
        r.moveTo(chosen->to);  // straight to the end: the cells between are skipped, the line is read
        std::string shown;
        if (!c.joint) {
            shown = v;
        } else {
            for (size_t i = 0; i < text.size(); ++i) {
                if (i) shown += c.joint;
                shown += text[i];
            }
        }
        EXPECT_EQ(r.text("tf_res"), shown);
        EXPECT_EQ(g->h->x, 3000);
        size_t listed = g->usedWords.size();
        r.up();
        EXPECT_EQ(g->usedWords.size(), listed - 1);
        for (const auto& item : g->usedWords) EXPECT_NE(g->valueOf(item), v);
        EXPECT_EQ(r.count("tick"), 1);
        r.noErrors();
    }
}

TEST(DigitGrid, BarColoursComeInTurn) {
    GridRound r(8);
    auto game = r.w.main->sharedChild(r.game());
    auto* g = static_cast<board::GAME7_285*>(game.get());
    ASSERT_GE(g->usedWords.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        auto run = r.anyMatch();
        ASSERT_TRUE(run);
        r.drag(*run);
    }
    const auto& bars = g->oldOutlineSprite->graphics.primitives();
    ASSERT_EQ(bars.size(), 8u);
    const uint32_t expected[] = {0xF26B1D, 0x1E90FF, 0x3DAE2B, 0xF03EBE, 0x9B6BFF, 0xE08A00, 0x00A88F, 0xF26B1D};
    for (size_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(bars[i].stroke);
        EXPECT_EQ(bars[i].stroke->color, expected[i]) << i;
        EXPECT_EQ(bars[i].stroke->width, 30);
        EXPECT_DOUBLE_EQ(bars[i].stroke->alpha, 0.85);
    }
    EXPECT_EQ(g->currColor, 1u);
    r.noErrors();
}

TEST(DigitGrid, TheCountdownIsTheScore) {
    struct Case {
        double id;
        Mode mode;
        double ms;          // time played before the list is finished
        const char* shown;  // tf_limit then
        double score;
    } cases[] = {
        {8, {}, 10000, "+490", 490},
        {8, {}, 600000, "+0", 0},
        {22, {}, 10000, "+95", 95},
        {22, {}, 250000, "+0", 0},
        {8, {true}, 600000, "-", 500},
        {22, {true}, 600000, "-", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.ms);
        GridRound r(c.id, c.mode);
        r.w.advance(c.ms);
        EXPECT_EQ(r.text("tf_limit"), c.shown);
        r.solve();
        EXPECT_EQ(r.w.label(), "over");
        EXPECT_EQ(r.w.main->score, c.score);
        r.noErrors();
    }
}

TEST(DigitGrid, AnUntimedHomeworkHidesTheCountdown) {
    GridRound r(9, {false, true, 1000, 2});
    EXPECT_FALSE(r.w.at("mcGame.tf_limit")->visible);
    r.w.advance(3000);
    EXPECT_EQ(r.game()->limit, 497);
    r.noErrors();
}

TEST(DigitGrid, HomeworkIsFinishedWhenTheListIsFoundWithTheTargetLeft) {
    struct Case {
        double id, target, ms;
        bool finished;
    } cases[] = {{8, 450, 10000, true}, {9, 495, 10000, false}, {7, 490, 10000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        GridRound r(c.id, {false, true, c.target, 1});
        r.w.advance(c.ms);
        r.solve();
        // The results screen records a finished homework and goes home.
        EXPECT_EQ(r.w.label(), "home");
        EXPECT_EQ(r.w.main->completeHomeworks->containsNumber(grid_test::kHomeworkId), c.finished);
        r.noErrors();
    }
}

TEST(DigitGrid, AfterTheEndNothingOfTheRoundActs) {
    // Finishing the list, and leaving by the exit button (to the menu, or
    // home during a homework, without a score).
    struct Case {
        const char* what;
        Mode mode;
        bool exit;
        const char* label;
    } cases[] = {
        {"finished", {}, false, "over"},
        {"left", {}, true, "menu"},
        {"left a homework", {false, true, 100, 1}, true, "home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridRound r(8, c.mode);
        auto game = r.w.main->sharedChild(r.game());
        auto* g = static_cast<board::GAME7_285*>(game.get());
        if (c.exit)
            ASSERT_TRUE(r.w.press("mcGame.btnExit"));
        else
            r.solve();
        EXPECT_EQ(r.w.label(), c.label);
        // Only a finished list writes the score.
        EXPECT_EQ(r.w.main->score == 500, !c.exit);
        double score = r.w.main->score;
        EXPECT_TRUE(g->ended);
        EXPECT_FALSE(g->timer->running());
        EXPECT_FALSE(r.w.rt->stage().hasEventListener(zx::MouseEvent::MOUSE_UP));
        if (c.exit) {
            EXPECT_EQ(g->gameSprite, nullptr);
        }
        // A release, and a minute of clock, change nothing more.
        double limit = g->limit;
        r.w.clearSounds();
        r.w.rt->dispatchTopLevel(
            [&] {
                zx::Event up(zx::MouseEvent::MOUSE_UP, true);
                r.w.rt->stage().dispatchEvent(up);
            },
            "test");
        r.w.advance(60000);
        EXPECT_EQ(g->limit, limit);
        EXPECT_EQ(r.w.main->score, score);
        r.noErrors();
    }
}

TEST(DigitGrid, FromTheMenuToTheResults) {
    struct Road {
        const char* slot;
        const char* frame;
        int mode;
        const char* key;  // the game's best in the store
    } roads[] = {{"btn7", "g7", 1, "g7"}, {"btn8", "g7", 2, "g8"}, {"btn9", "g7", 3, "g9"}, {"btn22", "g22", 22, "g22"}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.slot);
        GridRound r(GridRound::AtHome{});
        ASSERT_TRUE(r.w.press("btnChoose"));
        ASSERT_TRUE(r.w.press(std::string("mcMenu.mcMenu.") + road.slot));
        ASSERT_EQ(r.w.label(), "howto");
        if (r.w.at("ask")->visible) {
            ASSERT_TRUE(r.w.press("ask.btn1"));
        }
        ASSERT_TRUE(r.w.press("btnStart"));
        ASSERT_EQ(r.w.label(), road.frame);
        ASSERT_NE(r.game(), nullptr);
        EXPECT_EQ(r.game()->gameMode, road.mode);
        r.w.advance(4000);
        double left = r.game()->limit;
        r.solve();
        ASSERT_EQ(r.w.label(), "over");
        EXPECT_EQ(r.w.text("tf_score"), zx::numberToString(left));
        EXPECT_EQ(r.w.storeFile("zumbrix")[road.key], left);
        r.noErrors();
    }
}

}  // namespace
