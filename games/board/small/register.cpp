#include "games/board/register.h"
#include "platform/library.h"

namespace board {

void registerSmallBoardClasses(zx::Library&) {}

}  // namespace board
