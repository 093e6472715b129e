#include "app/classes.h"

#include "games/quiz/register.h"
#include "shell/main_timeline.h"

namespace app {

void registerAllClasses(zx::Library& lib) {
    shell::registerClasses(lib);
    quiz::registerClasses(lib);
}

}  // namespace app
