// The fonts text is drawn with: exactly the files the content names, in a
// private fontconfig configuration, so the look does not depend on what else
// is installed on the machine.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace zx {

class Library;

class FontBook {
public:
    // Loads every font file of the library. Files that cannot be read are
    // listed in problems() and left out.
    explicit FontBook(const Library& lib);
    ~FontBook();
    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

    // The family a content font name stands for ("Title" -> "Quicksand").
    std::string family(const std::string& contentFont) const;
    // A Pango context on the private font map; update it for a Cairo context
    // (pango_cairo_update_context) before laying out text.
    PangoContext* context() const { return context_; }
    const std::vector<std::string>& problems() const { return problems_; }
    int loadedFiles() const { return loaded_; }

private:
    std::map<std::string, std::string> aliases_;
    std::string fallback_;  // the first family of the content
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    std::vector<std::string> problems_;
    int loaded_ = 0;
};

}  // namespace zx
