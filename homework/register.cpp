#include "homework/register.h"

#include <memory>

#include "homework/homework_panel.h"
#include "platform/library.h"

namespace homework {

void registerClasses(zx::Library& lib) {
    lib.registerClass("homewor_mcHomework_31", [] { return std::make_shared<homewor_mcHomework_31>(); });
}

}  // namespace homework
