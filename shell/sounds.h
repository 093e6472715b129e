// The twelve sound effects, one class each, as the games name them. Every
// play makes a new instance.
#pragma once

#include "platform/sound.h"

namespace shell {

#define ZX_SOUND_CLASS(Name) \
    struct Name : zx::Sound { \
        Name() : zx::Sound(#Name) {} \
    }

ZX_SOUND_CLASS(CorrectSound);
ZX_SOUND_CLASS(WrongSound);
ZX_SOUND_CLASS(SuccessSound);
ZX_SOUND_CLASS(endSound);
ZX_SOUND_CLASS(clickSound);
ZX_SOUND_CLASS(Tick);
ZX_SOUND_CLASS(tick);
ZX_SOUND_CLASS(secSound);
ZX_SOUND_CLASS(wrong);
ZX_SOUND_CLASS(Stone);
ZX_SOUND_CLASS(StoneHit);
ZX_SOUND_CLASS(Chalk);

#undef ZX_SOUND_CLASS

// Their names, for content checks.
inline constexpr const char* kSoundNames[] = {"CorrectSound", "WrongSound", "SuccessSound", "endSound",
                                              "clickSound",   "Tick",       "tick",         "secSound",
                                              "wrong",        "Stone",      "StoneHit",     "Chalk"};

}  // namespace shell
