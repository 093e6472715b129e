/*
 * Binds each library symbol name of the four small board games to the class that runs it, so that
 * create calls by name, such as "mcVzorec" or "bonusScoreBreak", build the right clip. Several
 * names share the generic StillClip, OneAnimationClip and TwoAnimationClip, which only control how
 * their frames play.
 */
#include "games/board/register.h"

#include "games/board/small/flood.h"
#include "games/board/small/math_break.h"
#include "games/board/small/pairs.h"
#include "games/board/small/plus_minus.h"
#include "platform/library.h"

namespace board {

void registerSmallBoardClasses(zx::Library& lib) {
    using namespace board::small;
    // FLOOD
    lib.registerClass<flood_g12_fastnumbers_315>("flood_g12_fastnumbers_315");
    lib.registerClass<flood_Symbol2_322>("flood_Symbol2_322");
    lib.registerClass<Symbol2copyflood_427>("Symbol2copyflood_427");
    lib.registerClass<KopieSymbol40_332>("KopieSymbol40_332");
    lib.registerClass<TwoAnimationClip>("flood_Symbol66_329");
    for (const char* still : {"flood_Symbol27_325", "flood_Symbol33_327", "Symbol140copy_312"})
        lib.registerClass<StillClip>(still);
    // PLUS OR MINUS
    lib.registerClass<_G13_plusg13_plusminus_333>("_G13_plusg13_plusminus_333");
    lib.registerClass<_G13_plusSymbol66_342>("_G13_plusSymbol66_342");
    lib.registerClass<OneAnimationClip>("_G13_plusSymbol3_337");
    lib.registerClass<OneAnimationClip>("PlusMinusTarget");
    for (const char* still : {"_G13_plusSymbol16copy3_353", "_G13_plusSymbol1_335", "_G13_plusSymbol5_338"})
        lib.registerClass<StillClip>(still);
    // MATH BREAK
    lib.registerClass<g144_354>("g144_354");
    lib.registerClass<bonusScoreBreak>("bonusScoreBreak");
    lib.registerClass<_G14_plusSymbol66_361>("_G14_plusSymbol66_361");
    lib.registerClass<StillClip>("gggggg_367");
    // PAIRS
    lib.registerClass<Symbol3g_FFFF_378>("Symbol3g_FFFF_378");
    lib.registerClass<Symbol4g_FFFF_385>("Symbol4g_FFFF_385");
    // PAIRS tiles play once and stop on their last frame when checkRes plays them from frame 2.
    lib.registerClass<OneAnimationClip>("mcVzorec");
    lib.registerClass<OneAnimationClip>("PairsWrongFlash");
    lib.registerClass<StillClip>("Symbol9g_FFFF_417");
}

}  // namespace board
