#include "games/board/register.h"
#include "platform/library.h"

namespace board {

void registerBlockBoardClasses(zx::Library&) {}

}  // namespace board
