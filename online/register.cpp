/*
 * Binds library symbol names to classes, so that creating a symbol builds the right class. Several
 * names can share one class.
 */
#include "online/register.h"

#include "online/leaderboard.h"
#include "online/more_games.h"
#include "online/news_panel.h"
#include "online/promotion_grid.h"
#include "online/share_buttons.h"
#include "platform/library.h"
#include "shell/links_and_decor.h"

namespace online {

void registerClasses(zx::Library& lib) {
    lib.registerClass<leaderboard>("leaderboard");
    // All three tab symbols share LeaderTab, so each one holds on frame 1 when it is created.
    for (const char* tab : {"BTNaLL_479", "BTNTOD_480", "BTNYES_481"}) lib.registerClass<LeaderTab>(tab);
    lib.registerClass<McMore>("McMore");
    lib.registerClass<news_holder_79>("news_holder_79");
    lib.registerClass<Symbol2copy2_393>("Symbol2copy2_393");
    lib.registerClass<KopieSymbol41_470>("KopieSymbol41_470");
    lib.registerClass<Symbol5_391>("Symbol5_391");
    // Every name in onlineStillClips, and the six listed below it, gets shell::StillClip.
    for (const auto& name : onlineStillClips()) lib.registerClass<shell::StillClip>(name);
    // Marks and badges that code moves to a frame and that rest there.
    for (const char* name : {"NewsLoading", "FeaturedGame", "GameBadge", "GridTabFree", "GridTabPremium", "GetMark"})
        lib.registerClass<shell::StillClip>(name);
    lib.registerClass<hholders___loading_437>("hholders___loading_437");
    lib.registerClass<PhotoHolder___loading>("PhotoHolder___loading");
}

}  // namespace online
