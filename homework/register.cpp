#include "homework/register.h"

#include "homework/homework_panel.h"
#include "platform/library.h"

namespace homework {

void registerClasses(zx::Library& lib) {
    lib.registerClass<homewor_mcHomework_31>("homewor_mcHomework_31");
}

}  // namespace homework
