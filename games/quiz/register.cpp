#include "games/quiz/register.h"

#include <memory>

#include "games/quiz/formula/card_games.h"
#include "games/quiz/formula/cue_clips.h"
#include "games/quiz/formula/true_or_false.h"
#include "platform/library.h"

namespace quiz {

template <class T>
static void bind(zx::Library& lib, const char* name) {
    lib.registerClass(name, [] { return std::make_shared<T>(); });
}

void registerClasses(zx::Library& lib) {
    bind<G1_214>(lib, "G1_214");
    bind<g15_370>(lib, "g15_370");
    bind<GAME2_229>(lib, "GAME2_229");
    bind<KopieGAME2_372>(lib, "KopieGAME2_372");
    bind<GAME3_233>(lib, "GAME3_233");
    bind<KopieGAME3_373>(lib, "KopieGAME3_373");
    bind<Symbol10_220>(lib, "Symbol10_220");
    bind<Symbol40gggg_369>(lib, "Symbol40gggg_369");
    bind<g16_371>(lib, "g16_371");
    bind<g16_AAAA_379>(lib, "g16_AAAA_379");
    bind<Symbol15_240>(lib, "Symbol15_240");
    bind<Symbol15_256>(lib, "Symbol15_256");
}

}  // namespace quiz
