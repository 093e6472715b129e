#include "online/register.h"

#include <memory>

#include "online/leaderboard.h"
#include "online/more_games.h"
#include "online/news_panel.h"
#include "platform/library.h"

namespace online {

template <class T>
static void bind(zx::Library& lib, const char* name) {
    lib.registerClass(name, [] { return std::make_shared<T>(); });
}

void registerClasses(zx::Library& lib) {
    bind<leaderboard>(lib, "leaderboard");
    bind<McMore>(lib, "McMore");
    bind<news_holder_79>(lib, "news_holder_79");
}

}  // namespace online
