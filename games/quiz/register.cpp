/*
 * Registers the quiz and card game classes with the content library, one call per class, so the
 * library can create each one by its name. Every call pairs a C++ type with the string it is
 * looked up by, and here that string is always the type's own name spelled the same way. The list
 * holds 23 classes, and the body does nothing else.
 */
#include "games/quiz/register.h"

#include "games/quiz/formula/card_games.h"
#include "games/quiz/formula/cue_clips.h"
#include "games/quiz/formula/true_or_false.h"
#include "games/quiz/leftright/left_or_right.h"
#include "games/quiz/mathtest/math_test_game.h"
#include "platform/library.h"

namespace quiz {

// Adding a game class takes a line here, or the library has no way to make it from its name.
void registerClasses(zx::Library& lib) {
    lib.registerClass<G1_214>("G1_214");
    lib.registerClass<g15_370>("g15_370");
    lib.registerClass<GAME2_229>("GAME2_229");
    lib.registerClass<KopieGAME2_372>("KopieGAME2_372");
    lib.registerClass<GAME3_233>("GAME3_233");
    lib.registerClass<KopieGAME3_373>("KopieGAME3_373");
    lib.registerClass<Symbol10_220>("Symbol10_220");
    lib.registerClass<Symbol40gggg_369>("Symbol40gggg_369");
    lib.registerClass<g16_371>("g16_371");
    lib.registerClass<g16_AAAA_379>("g16_AAAA_379");
    lib.registerClass<Symbol15_240>("Symbol15_240");
    lib.registerClass<Symbol15_256>("Symbol15_256");
    lib.registerClass<GAME6_272>("GAME6_272");
    lib.registerClass<KopieGAME6_375>("KopieGAME6_375");
    lib.registerClass<LeftRightCue>("LeftRightCue");
    lib.registerClass<game12_292>("game12_292");
    lib.registerClass<g18new_374>("g18new_374");
    lib.registerClass<Symbol16copy2_304>("Symbol16copy2_304");
    lib.registerClass<Symbol10copy4_291>("Symbol10copy4_291");
    lib.registerClass<Symbol3copy3_295>("Symbol3copy3_295");
    lib.registerClass<Symbol4copy4_294>("Symbol4copy4_294");
    lib.registerClass<Symbol5copy6_301>("Symbol5copy6_301");
    lib.registerClass<Symbol16copy3_306>("Symbol16copy3_306");
}

}  // namespace quiz
