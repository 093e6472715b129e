/*
 * Binds the game's classes to their symbols in one library by calling the shell, quiz, board,
 * homework and online registrars in turn.
 */
#include "app/classes.h"

#include "games/board/register.h"
#include "games/quiz/register.h"
#include "homework/register.h"
#include "online/register.h"
#include "shell/main_timeline.h"

namespace app {

void registerAllClasses(zx::Library& lib) {
    shell::registerClasses(lib);
    quiz::registerClasses(lib);
    board::registerClasses(lib);
    homework::registerClasses(lib);
    online::registerClasses(lib);
}

}  // namespace app
