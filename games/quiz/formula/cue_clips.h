// The count-in cue of the formula games, which afterwards shows the right and
// wrong marks, and the small clips of the same content.
#pragma once

#include "platform/display.h"

namespace quiz {

// Counts 3, 2, 1 with a tick each, then starts the game it sits in. The
// games play its labels "correct" and "wrong" as answer feedback.
class Symbol10_220 : public zx::MovieClip {
public:
    Symbol10_220();
    void frame2();
    void frame26();
    void frame51();
    void frame76();
    void frame87();
    void frame97();

private:
    void tick();
};

// A decoration that rests on its first frame.
class Symbol40gggg_369 : public zx::MovieClip {
public:
    Symbol40gggg_369();
    void frame1();
};

// Decorations that play as drawn.
class g16_371 : public zx::MovieClip {};
class g16_AAAA_379 : public zx::MovieClip {};

// Eight-frame clips that rest on frame 1 and stop again on frame 8. Nothing
// plays them; their frame 6 would start a game on the main timeline, which
// starts no games itself, so it does nothing.
class EightFrameClip : public zx::MovieClip {
public:
    EightFrameClip();
    void frame1();
    void frame6();
    void frame8();
};

class Symbol15_240 : public EightFrameClip {};
class Symbol15_256 : public EightFrameClip {};

}  // namespace quiz
