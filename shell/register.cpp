/*
 * Registers the shell's clip classes with the library under symbol names. A clip built for one of
 * these names is then of that C++ class, with its frame scripts.
 */
#include "platform/library.h"
#include "shell/intro.h"
#include "shell/links_and_decor.h"
#include "shell/main_timeline.h"
#include "shell/menu_pages.h"
#include "shell/offer_dialog.h"
#include "shell/preview_browser.h"
#include "shell/progress_graph.h"

namespace shell {

void registerClasses(zx::Library& lib) {
    lib.registerClass<MainTimeline>("MainTimeline");
    lib.registerClass<Symbol152_1>("Symbol152_1");
    lib.registerClass<Kopiebc_extra2_208>("Kopiebc_extra2_208");
    lib.registerClass<Symbol134_91>("Symbol134_91");
    lib.registerClass<mcMenu_92>("mcMenu_92");
    lib.registerClass<screens_152>("screens_152");
    lib.registerClass<sc_Symbol1_159>("sc_Symbol1_159");
    lib.registerClass<progress_201>("progress_201");
    lib.registerClass<KopieSymbol1432_29>("KopieSymbol1432_29");
    lib.registerClass<Symbol118_141>("Symbol118_141");
    lib.registerClass<KopiebtnSubmitcopy___loading3_452>("KopiebtnSubmitcopy___loading3_452");
    lib.registerClass<Symbol4_68>("Symbol4_68");
    lib.registerClass<PrivacyNote>("PrivacyNote");
    lib.registerClass<ResultsTitle>("ResultsTitle");
    lib.registerClass<OfferYesButton>("OfferYesButton");
    lib.registerClass<NewBestBadge>("NewBestBadge");
    // Every name in stillDecorations shares the one StillClip class.
    for (const auto& name : stillDecorations()) lib.registerClass<StillClip>(name);
    lib.registerClass<StopOnFrame<83>>("Symbol94_19");
    lib.registerClass<Symbol66_281>("Symbol66_281");
    // Two symbol names map to the same Preloader class.
    lib.registerClass<Preloader>("preloaderr_87");
    lib.registerClass<Preloader>("preloaderrasdas_485");
}

}  // namespace shell
