#include <memory>

#include "platform/library.h"
#include "shell/intro.h"
#include "shell/links_and_decor.h"
#include "shell/main_timeline.h"
#include "shell/menu_pages.h"
#include "shell/offer_dialog.h"
#include "shell/placeholder_game.h"
#include "shell/preview_browser.h"
#include "shell/progress_graph.h"

namespace shell {

template <class T>
static void bind(zx::Library& lib, const char* name) {
    lib.registerClass(name, [] { return std::make_shared<T>(); });
}

void registerClasses(zx::Library& lib) {
    bind<MainTimeline>(lib, "MainTimeline");
    bind<Symbol152_1>(lib, "Symbol152_1");
    bind<Kopiebc_extra2_208>(lib, "Kopiebc_extra2_208");
    bind<Symbol134_91>(lib, "Symbol134_91");
    bind<mcMenu_92>(lib, "mcMenu_92");
    bind<screens_152>(lib, "screens_152");
    bind<sc_Symbol1_159>(lib, "sc_Symbol1_159");
    bind<progress_201>(lib, "progress_201");
    bind<KopieSymbol1432_29>(lib, "KopieSymbol1432_29");
    bind<Symbol118_141>(lib, "Symbol118_141");
    bind<KopiebtnSubmitcopy___loading3_452>(lib, "KopiebtnSubmitcopy___loading3_452");
    bind<Symbol4_68>(lib, "Symbol4_68");
    bind<PrivacyNote>(lib, "PrivacyNote");
    bind<ResultsTitle>(lib, "ResultsTitle");
    bind<OfferYesButton>(lib, "OfferYesButton");
    bind<NewBestBadge>(lib, "NewBestBadge");
    bind<GamePlaceholder>(lib, "GamePlaceholder");
}

}  // namespace shell
