/*
 * Frame scripts of the count-in cue and of small decoration clips. The cue ticks on three frames,
 * then stops and hands over to the formula game it sits in; its later frames only stop.
 */
#include "games/quiz/formula/cue_clips.h"

#include "games/quiz/formula/formula_quiz_engine.h"
#include "shell/main_timeline.h"
#include "shell/sounds.h"

namespace quiz {

Symbol10_220::Symbol10_220() {
    // Frame scripts are indexed from 0, so index 1 runs on frame 2, and so on.
    addFrameScript(1, &Symbol10_220::frame2);
    addFrameScript(25, &Symbol10_220::frame26);
    addFrameScript(50, &Symbol10_220::frame51);
    addFrameScript(75, &Symbol10_220::frame76);
    addFrameScript(86, &Symbol10_220::frame87);
    addFrameScript(96, &Symbol10_220::frame97);
}

void Symbol10_220::tick() {
    // Without a main timeline, for example off the stage, the tick is silent.
    if (auto* main = shell::mainOf(this)) main->playSound(shell::Tick(), 1, 0);
}

void Symbol10_220::frame2() { tick(); }
void Symbol10_220::frame26() { tick(); }
void Symbol10_220::frame51() { tick(); }

void Symbol10_220::frame76() {
    stop();
    // Only a parent that is a formula game gets launched; anywhere else the cue just stops.
    if (auto* game = dynamic_cast<FormulaQuizEngine*>(parent())) game->launchGame();
}

void Symbol10_220::frame87() { stop(); }
void Symbol10_220::frame97() { stop(); }

Symbol40gggg_369::Symbol40gggg_369() { addFrameScript(0, &Symbol40gggg_369::frame1); }
void Symbol40gggg_369::frame1() { stop(); }

EightFrameClip::EightFrameClip() {
    addFrameScript(0, &EightFrameClip::frame1);
    addFrameScript(5, &EightFrameClip::frame6);
    addFrameScript(7, &EightFrameClip::frame8);
}
void EightFrameClip::frame1() { stop(); }
void EightFrameClip::frame6() {}
void EightFrameClip::frame8() { stop(); }

}  // namespace quiz
