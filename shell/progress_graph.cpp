#include "shell/progress_graph.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"
#include "shell/main_timeline.h"

namespace shell {

using zx::MouseEvent;

void MainTimeline::showStats(Event&) {
    // On "over" the leaderboard buttons may have changed gameMode since the
    // round; the graph is that of the game just played.
    if (currentLabel() == "over") gameMode = og;
    mc("mcProgress")->gotoAndStop(2);
}

progress_201::progress_201() {
    addFrameScript(0, &progress_201::frame1);
    addFrameScript(1, &progress_201::frame2);
}

void progress_201::frame1() { stop(); }

void progress_201::frame2() {
    mc("btnExit")->addEventListener(MouseEvent::MOUSE_DOWN, this, &progress_201::closeMe);
    if (MainTimeline* main = mainOf(this)) initProgress(main->gameMode);
    stop();
}

void progress_201::closeMe(zx::Event&) { gotoAndStop(1); }

void progress_201::initProgress(double g) {
    MainTimeline* main = mainOf(this);
    if (!main) return;
    zx::ArrayPtr history = main->progressField(g);
    if (!history || history->size() == 0) return;  // no game, nothing to draw
    std::vector<double> a;
    a.reserve(history->size());
    for (const auto& v : history->items) a.push_back(v.toNumber());
    const size_t n = a.size();
    const double max = *std::max_element(a.begin(), a.end());

    // With only the seed there is no step between points, and with nothing
    // but zeros no height to scale to: the single point stands at x 0, and
    // zeros lie flat on the base line.
    auto xAt = [n](size_t i) { return n > 1 ? kWidth / static_cast<double>(n - 1) * static_cast<double>(i) : 0.0; };
    auto yAt = [max](double v) { return max != 0 ? v / max * -kHeight : 0.0; };

    MovieClip* graph = mc("graph1");
    graph->graphics.lineStyle(3, 0x009999);
    graph->graphics.moveTo(0, yAt(a[0]));
    tf("tf_best")->setText(main->stored("g" + zx::numberToString(g)).toString());
    tf("tf_played")->setText(zx::numberToString(static_cast<double>(n - 1)) + "x");
    auto& lib = zx::Runtime::current().library();
    auto addPoint = [&](double x, double y) {
        auto point = lib.create("mcPoint");
        point->x = x;
        point->y = y;
        graph->addChild(point);
    };
    if (n <= kColumns) {
        for (size_t i = 0; i < n; ++i) {
            addPoint(xAt(i), yAt(a[i]));
            graph->graphics.lineTo(xAt(i), yAt(a[i]));
        }
        return;
    }
    // More rounds than the graph has pixel columns: each column draws the
    // lowest and highest score of its rounds as one stroke (the end nearer
    // the line so far first), and its one point stands at its last score.
    // The history itself stays whole; only the drawing is thinned.
    size_t i = 0;
    double pen = a[0];
    for (size_t col = 0; col < kColumns && i < n; ++col) {
        double lo = a[i], hi = a[i], last = a[i];
        for (; i < n && static_cast<size_t>(std::lround(xAt(i))) == col; ++i) {
            lo = std::min(lo, a[i]);
            hi = std::max(hi, a[i]);
            last = a[i];
        }
        const double x = static_cast<double>(col);
        const bool upwards = std::fabs(pen - lo) <= std::fabs(pen - hi);
        graph->graphics.lineTo(x, yAt(upwards ? lo : hi));
        if (hi != lo) graph->graphics.lineTo(x, yAt(upwards ? hi : lo));
        pen = upwards ? hi : lo;
        addPoint(x, yAt(last));
    }
}

}  // namespace shell
