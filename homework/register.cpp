/*
 * Registers the sixteen homework panel classes with the library, each under a string identical to
 * its own class name. The string is the name the library uses for the class, so renaming a class
 * means changing both the type and its string.
 */
#include "homework/register.h"

#include "homework/dialog.h"
#include "homework/homework_panel.h"
#include "platform/library.h"

namespace homework {

// Each call pairs the template type with its name; a class left out here is not registered under
// any name by this function.
void registerClasses(zx::Library& lib) {
    lib.registerClass<homewor_mcHomework_31>("homewor_mcHomework_31");
    lib.registerClass<homewor_Symbol9_43>("homewor_Symbol9_43");
    lib.registerClass<homewor_Symbol5_50>("homewor_Symbol5_50");
    lib.registerClass<homewor_KopieSymbol5_51>("homewor_KopieSymbol5_51");
    lib.registerClass<homewor_KopieSymbol52_52>("homewor_KopieSymbol52_52");
    lib.registerClass<homewor_KopieSymbol522_53>("homewor_KopieSymbol522_53");
    lib.registerClass<homewor_KopieSymbol5222_54>("homewor_KopieSymbol5222_54");
    lib.registerClass<homewor_KopieSymbol52222_56>("homewor_KopieSymbol52222_56");
    lib.registerClass<homewor_KopieSymbol522222_55>("homewor_KopieSymbol522222_55");
    lib.registerClass<homewor_KopieSymbol522223_57>("homewor_KopieSymbol522223_57");
    lib.registerClass<homewor_KopieSymbol5222232_58>("homewor_KopieSymbol5222232_58");
    lib.registerClass<homewor_KopieSymbol52222322_60>("homewor_KopieSymbol52222322_60");
    lib.registerClass<homewor_Symbol11_47>("homewor_Symbol11_47");
    lib.registerClass<homewor_Symbol12_48>("homewor_Symbol12_48");
    lib.registerClass<homewor_Symbol6copy_32>("homewor_Symbol6copy_32");
    lib.registerClass<HomeworkHint>("HomeworkHint");
}

}  // namespace homework
