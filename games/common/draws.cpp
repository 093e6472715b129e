/*
 * Forwards each random draw to the runtime's single source, and prints numbers into text fields
 * while skipping a missing field.
 */
#include "games/common/draws.h"

#include "platform/display.h"
#include "platform/runtime.h"

namespace games {

double draw() { return zx::Runtime::current().randomNumber(); }

void showText(zx::TextField* f, double v) {
    if (f) f->setText(zx::numberToString(v));
}

}  // namespace games
