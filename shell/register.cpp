#include <memory>

#include "platform/library.h"
#include "shell/intro.h"
#include "shell/main_timeline.h"

namespace shell {

template <class T>
static void bind(zx::Library& lib, const char* name) {
    lib.registerClass(name, [] { return std::make_shared<T>(); });
}

void registerClasses(zx::Library& lib) {
    bind<MainTimeline>(lib, "MainTimeline");
    bind<Symbol152_1>(lib, "Symbol152_1");
}

}  // namespace shell
