// The quiz and card games, bound to their symbols in the content library.
#pragma once

namespace zx {
class Library;
}

namespace quiz {
void registerClasses(zx::Library& lib);
}
