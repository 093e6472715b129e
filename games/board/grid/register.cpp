#include "games/board/register.h"
#include "platform/library.h"

namespace board {

void registerGridClasses(zx::Library&) {}

}  // namespace board
