#include "online/register.h"

#include "online/leaderboard.h"
#include "online/more_games.h"
#include "online/news_panel.h"
#include "platform/library.h"

namespace online {

void registerClasses(zx::Library& lib) {
    lib.registerClass<leaderboard>("leaderboard");
    for (const char* tab : {"BTNaLL_479", "BTNTOD_480", "BTNYES_481"}) lib.registerClass<LeaderTab>(tab);
    lib.registerClass<McMore>("McMore");
    lib.registerClass<news_holder_79>("news_holder_79");
}

}  // namespace online
