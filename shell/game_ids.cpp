/*
 * Lookups into kGameIds that accept an id only when it is a whole number from 1 to 22.
 */
#include "shell/game_ids.h"

#include <cmath>

namespace shell {

const GameId* gameInfo(double id) {
    if (!(id >= 1 && id <= 22) || id != std::floor(id)) return nullptr;
    return &kGameIds[static_cast<size_t>(id) - 1];
}

int gameOfPreviewPage(int page) {
    for (const auto& g : kGameIds)
        if (g.previewPage == page) return g.id == kPairs ? kPairsChoice : g.id;
    return 0;
}

int offerOf(double id) {
    const GameId* g = gameInfo(id);
    return g ? g->offer : 0;
}

bool isCumulative(double id) {
    const GameId* g = gameInfo(id);
    return g && g->cumulative;
}

}  // namespace shell
