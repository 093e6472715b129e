// The hearts that are left stay in the middle of their row.
#include <gtest/gtest.h>

#include <memory>

#include "games/common/hearts.h"
#include "platform/display.h"

namespace {

// A row as the content lays it out: three icons 44 apart, the middle one at
// 220 (left edges).
std::shared_ptr<zx::MovieClip> row(const std::string& prefix, int first) {
    auto clip = std::make_shared<zx::MovieClip>();
    for (int i = 0; i < 3; ++i) {
        auto icon = std::make_shared<zx::MovieClip>();
        icon->name = prefix + std::to_string(first + i);
        icon->x = 176 + 44 * i;
        clip->addChild(icon);
    }
    return clip;
}

TEST(HeartRow, WhatIsLeftStandsInTheMiddle) {
    struct Case {
        const char* what;
        std::vector<bool> shown;
        std::vector<double> x;  // of the shown icons, in order
    };
    const Case cases[] = {
        {"three", {true, true, true}, {176, 220, 264}},
        {"two", {true, true, false}, {198, 242}},
        {"one", {true, false, false}, {220}},
        {"none", {false, false, false}, {}},
    };
    for (const auto& c : cases) {
        auto clip = row("h", 1);
        // Lives go one at a time, the row is laid out after each.
        for (int i = 3; i >= 1; --i) {
            if (c.shown[i - 1]) break;
            clip->getChildByName("h" + std::to_string(i))->visible = false;
            games::centreRow(clip.get(), "h", 1, 3);
        }
        std::vector<double> xs;
        for (int i = 1; i <= 3; ++i)
            if (auto* d = clip->getChildByName("h" + std::to_string(i)); d->visible) xs.push_back(d->x);
        EXPECT_EQ(xs, c.x) << c.what;
    }
}

TEST(HeartRow, ARowNumberedFromZeroAndMissingIconsAreFine) {
    auto clip = row("l", 0);
    clip->getChildByName("l2")->visible = false;
    games::centreRow(clip.get(), "l", 0, 2);
    EXPECT_EQ(clip->getChildByName("l0")->x, 198);
    EXPECT_EQ(clip->getChildByName("l1")->x, 242);
    games::centreRow(clip.get(), "x", 0, 2);  // no such icons
    games::centreRow(nullptr, "l", 0, 2);
}

}  // namespace
