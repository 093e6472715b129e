#include "platform/render/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/library.h"

namespace zx {

namespace {

// Without the system's configuration there are no rules for faces a family
// lacks; these two give a slanted face for italic and an emboldened one for
// bold, as a desktop would.
const char* kSyntheticFaces = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="weight" compare="less_eq"><const>medium</const></test>
    <test target="pattern" name="weight" compare="more_eq"><const>bold</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <test name="slant" compare="eq"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>
      </times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
</fontconfig>
)";

// Told by GLib, on whichever thread drops a reference, whether the toggle
// reference is the last one left.
struct LastReference {
    std::mutex mutex;
    std::condition_variable changed;
    bool alone = false;
};

void onToggle(gpointer data, GObject*, gboolean isLast) {
    auto* last = static_cast<LastReference*>(data);
    std::lock_guard lock(last->mutex);
    last->alone = isLast;
    last->changed.notify_all();
}

}  // namespace

FontBook::FontBook(const Library& lib) : aliases_(lib.fontAliases) {
    // Pango's font thread sets up fontconfig's process-wide default, which
    // would read the system's configuration and font lists: time spent at
    // start-up on fonts nothing here uses. An empty default, put in place
    // once before that, is all it then finds.
    static const bool emptyDefault = [] {
        FcConfig* empty = FcConfigCreate();
        bool ok = FcConfigSetCurrent(empty);
        FcConfigDestroy(empty);  // the default keeps its own reference
        return ok;
    }();
    if (!emptyDefault) problems_.push_back("fontconfig's default configuration could not be set");

    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kSyntheticFaces), FcTrue))
        problems_.push_back("the rules for synthetic bold and italic faces did not load");
    for (const auto& f : lib.fonts) {
        if (fallback_.empty()) fallback_ = f.family;
        for (const auto& file : f.files) {
            if (FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())))
                ++loaded_;
            else
                problems_.push_back("cannot load font file " + file + " (family " + f.family + ")");
        }
    }
    fontMap_ = pango_cairo_font_map_new();
    // The map takes its own reference to the configuration.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), config);
    FcConfigDestroy(config);
    context_ = pango_font_map_create_context(fontMap_);

    // Glyph outlines unhinted and metrics unrounded: a layout is the same at
    // every raster scale, so a line wraps at the same word whatever the zoom.
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, opts);
    cairo_font_options_destroy(opts);
    pango_context_set_round_glyph_positions(context_, FALSE);
}

FontBook::~FontBook() {
    if (context_) g_object_unref(context_);
    if (!fontMap_) return;
    // Pango matches fonts on a thread of its own, and every match it has
    // queued holds the map until it ends. Taking the map apart here while
    // that thread ends a match and drops its hold on the map's patterns
    // changes the same tables from two threads and corrupts the heap. So the
    // map is taken apart once no reference but ours is left: a toggle
    // reference stands in for ours and says when it is the last.
    LastReference last;
    g_object_add_toggle_ref(G_OBJECT(fontMap_), onToggle, &last);
    g_object_unref(fontMap_);
    bool alone;
    {
        std::unique_lock lock(last.mutex);
        // The matches are short; the bound only keeps a hold nobody gives
        // back from stopping the program.
        alone = last.changed.wait_for(lock, std::chrono::seconds(10), [&] { return last.alone; });
    }
    // The map's finalizer does not give back its reference to the
    // configuration (Pango 1.50); taking the configuration away first does,
    // and is as safe with a Pango that does. Without the map to ourselves
    // it is left to the finalizer, on whichever thread lets the map go.
    if (alone) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap_), nullptr);
    g_object_remove_toggle_ref(G_OBJECT(fontMap_), onToggle, &last);
}

std::string FontBook::family(const std::string& contentFont) const {
    auto it = aliases_.find(contentFont);
    std::string fam = it != aliases_.end() ? it->second : contentFont;
    // The content's first family stands in for glyphs a face lacks.
    if (!fallback_.empty() && fam != fallback_) fam += "," + fallback_;
    return fam;
}

}  // namespace zx
