/*
 * Binds every board and grid game through each family's own registration.
 */
#include "games/board/register.h"

namespace board {

void registerClasses(zx::Library& lib) {
    registerBlockBoardClasses(lib);
    registerGridClasses(lib);
    registerSmallBoardClasses(lib);
}

}  // namespace board
