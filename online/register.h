#pragma once

namespace zx {
class Library;
}

namespace online {
// Binds the classes of the online panels to their symbols.
void registerClasses(zx::Library& lib);
}  // namespace online
