/*
 * Lays out a row of numbered icons so that the visible ones sit one step apart around the row's
 * authored middle. The middle and the step are measured once and cached on the first icon found.
 */
#include "games/common/hearts.h"

#include <algorithm>
#include <vector>

#include "platform/display.h"

namespace games {

namespace {
// Kept on the row's first icon: the row's middle and step as authored.
const char* const kMiddle = "rowMiddle";
const char* const kStep = "rowStep";
}  // namespace

void centreRow(zx::DisplayObjectContainer* in, const std::string& prefix, int first, int last) {
    if (!in) return;
    std::vector<zx::DisplayObject*> row;
    for (int i = first; i <= last; ++i)
        if (auto* d = in->getChildByName(prefix + std::to_string(i))) row.push_back(d);
    // With fewer than two icons there is no step to measure, so the row is left as it is.
    if (row.size() < 2) return;
    zx::DisplayObject* lead = row.front();
    // Measured only once, because after icons have moved their positions no longer show the
    // authored layout.
    if (!lead->hasProp(kMiddle)) {
        auto [lo, hi] = std::minmax_element(row.begin(), row.end(),
                                            [](const auto* a, const auto* b) { return a->x < b->x; });
        lead->prop(kMiddle) = zx::Value(((*lo)->x + (*hi)->x) / 2);
        lead->prop(kStep) = zx::Value(((*hi)->x - (*lo)->x) / static_cast<double>(row.size() - 1));
    }
    double middle = lead->prop(kMiddle).toNumber(), step = lead->prop(kStep).toNumber();
    auto shown = std::count_if(row.begin(), row.end(), [](const auto* d) { return d->visible; });
    // Example: middle 100, step 40 and two icons shown give x = 100 - 20 = 80 for the first icon
    // and 120 for the second.
    double x = middle - step * static_cast<double>(shown - 1) / 2;
    for (auto* d : row) {
        if (!d->visible) continue;
        d->x = x;
        x += step;
    }
}

}  // namespace games
