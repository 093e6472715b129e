// The statistics panel: the score history of one game as a line through
// point markers, with the best score and the number of rounds played.
#pragma once

#include "platform/display.h"

namespace shell {

class progress_201 : public zx::MovieClip {
public:
    progress_201();

    // The drawing area inside graph1: x from 0 to kWidth, y from 0 (score 0)
    // up to -kHeight (the highest score).
    static constexpr double kWidth = 390;
    static constexpr double kHeight = 220;
    // The pixel columns of that width (at the stage's own size): a history
    // longer than this is drawn one point per column.
    static constexpr size_t kColumns = 391;

    void frame1();
    void frame2();
    void closeMe(zx::Event& e);
    void initProgress(double g);
};

}  // namespace shell
