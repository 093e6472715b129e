#pragma once

namespace zx {
class Library;
}

namespace homework {
// Binds the classes of the homework panel to their symbols.
void registerClasses(zx::Library& lib);
}  // namespace homework
