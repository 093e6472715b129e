/*
 * Binds the digit grid, its cross-out stroke, MATH CONNECT and its count-in to their symbol names
 * in the content library.
 */
#include "games/board/grid/digit_grid.h"
#include "games/board/grid/math_connect.h"
#include "games/board/register.h"
#include "platform/library.h"

namespace board {

void registerGridClasses(zx::Library& lib) {
    lib.registerClass<GAME7_285>("GAME7_285");
    lib.registerClass<CrossLine>("CrossLine");
    lib.registerClass<Game_307>("Game_307");
    lib.registerClass<Symbol40_314>("Symbol40_314");
}

}  // namespace board
