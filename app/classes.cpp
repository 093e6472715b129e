#include "app/classes.h"

#include "shell/main_timeline.h"

namespace app {

void registerAllClasses(zx::Library& lib) { shell::registerClasses(lib); }

}  // namespace app
