// Every class of the game, bound to its symbol in the content library.
#pragma once

namespace zx {
class Library;
}

namespace app {
void registerAllClasses(zx::Library& lib);
}
