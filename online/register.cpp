#include "online/register.h"

#include "online/leaderboard.h"
#include "online/more_games.h"
#include "online/news_panel.h"
#include "platform/library.h"

namespace online {

void registerClasses(zx::Library& lib) {
    lib.registerClass<leaderboard>("leaderboard");
    lib.registerClass<McMore>("McMore");
    lib.registerClass<news_holder_79>("news_holder_79");
}

}  // namespace online
