/*
 * Registers the block board classes with the library under symbol names, so a symbol of that name
 * is built as that class. BlockRing and BlockOperator both map to StillClip, and BlockFade maps to
 * FadeEffect.
 */
#include "games/board/block/crush_and_count.h"
#include "games/board/block/two_numbers.h"
#include "games/board/register.h"
#include "platform/library.h"

namespace board {

void registerBlockBoardClasses(zx::Library& lib) {
    lib.registerClass<GAME4_237>("GAME4_237");
    lib.registerClass<GAME5_245>("GAME5_245");
    lib.registerClass<KopieGAME5_377>("KopieGAME5_377");
    lib.registerClass<Block>("Block");
    lib.registerClass<Counter_242>("Counter_242");
    lib.registerClass<KopieSymbol66_268>("KopieSymbol66_268");
    lib.registerClass<Symbol57_263>("Symbol57_263");
    lib.registerClass<Symbol41_238>("Symbol41_238");
    lib.registerClass<Symbol41_247>("Symbol41_247");
    // Authored pieces of the block games that rest until code moves them.
    lib.registerClass<StillClip>("BlockRing");
    lib.registerClass<StillClip>("BlockOperator");
    lib.registerClass<FadeEffect>("BlockFade");
}

}  // namespace board
