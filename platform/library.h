// The content library: symbols written as data, and the classes that give
// some of them behaviour.
//
// A symbol has frames, frame labels and children. Each child lives on a span
// of frames and is a nested symbol, a shape of vector art or a text field,
// with an instance name, a transform and optional keyframed motion. A symbol
// whose name is a registered class is created as that class; any other is a
// plain clip.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/display.h"

namespace zx {

struct MotionKey {
    int frame = 1;
    std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
};

struct TextDef {
    std::string text;
    TextFormat format;
    double width = 100, height = 30;
    bool multiline = false, wordWrap = false, input = false, password = false;
    int maxChars = 0;
    std::string restrict;
    std::optional<uint32_t> background, border;
};

struct ChildDef {
    enum class Kind { Clip, Shape, Text } kind = Kind::Shape;
    std::string name;
    std::string symbol;           // Clip
    std::vector<Primitive> art;   // Shape
    TextDef text;                 // Text
    int from = 1, to = 1;         // the frame span
    bool allFrames = false;       // no span given: every frame of the symbol
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    std::vector<MotionKey> keys;                  // sorted by frame
    std::map<std::string, std::string> texts;     // "a.b" path of a text field below -> text
    std::optional<bool> mouseEnabled, mouseChildren, buttonMode;
    // A clip that shows its content through a window of this width and
    // height, scrolling it when it is taller ("scroll": [w, h]).
    std::optional<std::pair<double, double>> scroll;
};

struct SymbolDef {
    std::string name;
    int frames = 1;
    std::vector<std::pair<std::string, int>> labels;  // in frame order
    std::vector<ChildDef> children;                   // bottom to top
    std::string origin;                               // the file it came from
};

struct StageDef {
    double width = 480, height = 800;
    int fps = 30;
    uint32_t color = 0xFFFFFF;
};

struct FontDef {
    std::string family;  // the name content uses
    std::vector<std::string> files;
};

// A picture file that content names, and the picture it is decoded into
// once every file has been read; or, for a picture decoded on demand, where
// its header's size goes (the file is only checked then).
struct PictureFile {
    std::string path;
    std::shared_ptr<Picture> into;
    std::shared_ptr<PictureOnDemand> onDemand;
};
struct PictureFiles {
    std::string dir;  // where the names are found
    std::vector<PictureFile> files;
};

class Library {
public:
    using Factory = std::function<std::shared_ptr<MovieClip>()>;

    // Loads every *.json below `dir` (sorted by path). Throws
    // std::runtime_error naming the file on malformed content.
    void loadDirectory(const std::string& dir);
    // `dir` is where the pictures the content names are found.
    void loadJson(const nlohmann::json& j, const std::string& origin, const std::string& dir = ".");

    void registerClass(const std::string& name, Factory f) { classes_[name] = std::move(f); }
    template <class T>
    void registerClass(const std::string& name) {
        registerClass(name, [] { return std::make_shared<T>(); });
    }
    bool hasClass(const std::string& name) const { return classes_.count(name) > 0; }

    bool hasSymbol(const std::string& name) const { return symbols_.count(name) > 0; }
    std::shared_ptr<const SymbolDef> symbol(const std::string& name) const;
    const std::map<std::string, std::shared_ptr<SymbolDef>>& symbols() const { return symbols_; }

    // A new instance of a symbol or class, on frame 1, as code's `new`: its
    // frame-1 scripts are queued on the runtime.
    std::shared_ptr<MovieClip> create(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> create(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(create(name));
    }

    // A child of a timeline, with its entries recorded in `entries`.
    std::shared_ptr<DisplayObject> instantiate(const ChildDef& def, std::vector<FrameEntry>& entries) const;
    std::shared_ptr<MovieClip> createClip(const std::string& name, std::vector<FrameEntry>& entries) const;

    // Adds the children (and labels) of every "extend" entry to the symbol it
    // names. loadDirectory does this after reading all files, so a file may
    // extend a symbol of a file read later.
    void resolveExtends();

    // Problems of the loaded content as a whole: missing symbols, spans and
    // labels outside the frames, one instance name twice at once.
    std::vector<std::string> validate() const;

    StageDef stage;
    std::vector<FontDef> fonts;
    std::map<std::string, std::string> fontAliases;  // e.g. "Arial" -> "Liberation Sans"
    std::map<std::string, std::shared_ptr<nlohmann::json>> sounds;  // sound recipes by class name

private:
    // The symbols and extensions one file defines, read apart from the
    // library so that files can be read side by side.
    struct FileDefs {
        std::vector<std::pair<std::string, std::shared_ptr<SymbolDef>>> symbols, extends;
        PictureFiles pictures;
    };
    static FileDefs readDefs(const nlohmann::json& j, const std::string& origin, const std::string& dir);
    // The stage, fonts, font aliases and sounds of one file.
    void readHead(const nlohmann::json& j, const std::string& origin);
    void addDefs(FileDefs&& defs, const std::string& origin);

    std::map<std::string, std::shared_ptr<SymbolDef>> symbols_;
    std::map<std::string, Factory> classes_;
    std::vector<std::pair<std::string, std::shared_ptr<SymbolDef>>> extends_;
    std::vector<std::string> unresolved_;
};

// Colour text "#RRGGBB" to 0xRRGGBB; throws std::invalid_argument.
uint32_t parseColor(const std::string& s, double* alphaOut = nullptr);

}  // namespace zx
