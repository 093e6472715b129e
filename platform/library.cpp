/*
 * Reads game content from JSON files into a Library and builds display objects from it.
 * loadDirectory parses every file on up to four threads into FileDefs (art, symbols and
 * extensions, through readDefs and parsePrimitive) and decodes the pictures those name on the same
 * threads. It then, in path order, applies each file's head with readHead and adds its symbols
 * with addDefs, and once all files are in, resolveExtends merges extensions into their symbols.
 * createClip, create and instantiate turn SymbolDef and ChildDef records into MovieClip, Shape and
 * TextField objects; validate lists problems such as bad frame spans, unknown symbols or fonts and
 * name clashes. Symbols live in symbols_, while pending extensions and unknown-extension messages
 * wait in extends_ and unresolved_ between calls.
 */
#include "platform/library.h"
#include "platform/scroll.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/png_picture.h"
#include "platform/runtime.h"

namespace zx {

using nlohmann::json;

// Accepts 3, 6 or 8 hex digits with an optional '#': "#abc" becomes "aabbcc", and the last two of
// 8 digits are alpha, so "#ff000080" gives 0xff0000 with alpha 128/255, about 0.502. Without alpha
// digits the alpha is 1.0; any other length, an empty string included, or a non-hex digit throws
// invalid_argument.
uint32_t parseColor(const std::string& s, double* alphaOut) {
    std::string h = s;
    if (!h.empty() && h[0] == '#') h = h.substr(1);
    if (h.size() == 3) h = std::string{h[0], h[0], h[1], h[1], h[2], h[2]};
    if (h.size() != 6 && h.size() != 8) throw std::invalid_argument("bad colour '" + s + "'");
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("bad colour '" + s + "'");
    uint32_t v = static_cast<uint32_t>(std::stoul(h.substr(0, 6), nullptr, 16));
    if (alphaOut) *alphaOut = h.size() == 8 ? std::stoul(h.substr(6, 2), nullptr, 16) / 255.0 : 1.0;
    return v;
}

namespace {

// Only a minimum count is enforced; callers ignore numbers beyond those they use.
std::vector<double> numbers(const json& j, size_t min, const std::string& what) {
    if (!j.is_array()) throw std::runtime_error(what + ": list of numbers expected");
    std::vector<double> v;
    for (const auto& n : j) {
        if (!n.is_number()) throw std::runtime_error(what + ": list of numbers expected");
        v.push_back(n.get<double>());
    }
    if (v.size() < min) throw std::runtime_error(what + ": at least " + std::to_string(min) + " numbers expected");
    return v;
}

// A two-element array is a gradient of two colours, anything else one colour string. The item's
// alpha multiplies each colour's own, so ["#fff", "#00000080"] with alpha 0.5 gives 0.5 and about
// 0.25.
Fill parseFill(const json& j, double alpha) {
    Fill f;
    if (j.is_array() && j.size() == 2) {
        double a1 = 1, a2 = 1;
        f.gradient = true;
        f.color = parseColor(j[0].get<std::string>(), &a1);
        f.color2 = parseColor(j[1].get<std::string>(), &a2);
        f.alpha = a1 * alpha;
        f.alpha2 = a2 * alpha;
    } else {
        double a = 1;
        f.color = parseColor(j.get<std::string>(), &a);
        f.alpha = a * alpha;
    }
    return f;
}

// A picture of the content: a relative path below the directory of the file
// that names it, so that content stays one movable tree. The picture is
// empty until the library decodes the pictures it was given; one decoded on
// demand is only checked then, and stays out of `p.image`.
void contentPicture(const json& j, bool onDemand, PictureFiles& pictures, Primitive& p) {
    if (!j.is_string()) throw std::runtime_error("image: a file name expected");
    std::filesystem::path rel(j.get<std::string>());
    // Empty and absolute paths are refused, and so is any ".." part, so "a/../b.png" is refused
    // even though it would stay inside.
    bool inside = !rel.empty() && rel.is_relative();
    for (const auto& part : rel)
        if (part == "..") inside = false;
    if (!inside) throw std::runtime_error("image '" + rel.string() + "': a path below the file's own folder expected");
    std::string path = (std::filesystem::path(pictures.dir) / rel).string();
    if (onDemand) {
        p.onDemand = std::make_shared<PictureOnDemand>();
        p.onDemand->path = path;
        // Each listed picture holds either the Picture to fill or the on-demand record, never
        // both; readPicture uses whichever is set.
        pictures.files.push_back({path, nullptr, p.onDemand});
    } else {
        auto picture = std::make_shared<Picture>();
        pictures.files.push_back({path, picture, nullptr});
        p.image = picture;
    }
}

// The first shape key found, in this order, decides the shape; "line" is the only open shape and
// takes no fill and no image. An item must end up with a fill, a stroke or a picture, or it
// throws.
Primitive parsePrimitive(const json& j, PictureFiles& pictures) {
    Primitive p;
    bool closed = true;
    if (j.contains("rect")) {
        auto v = numbers(j["rect"], 4, "rect");
        p.path = rectPath(v[0], v[1], v[2], v[3], j.value("r", 0.0));
    } else if (j.contains("ellipse")) {
        auto v = numbers(j["ellipse"], 4, "ellipse");
        p.path = ellipsePath(v[0], v[1], v[2], v[3]);
    } else if (j.contains("circle")) {
        auto v = numbers(j["circle"], 3, "circle");
        // A circle's third number serves as both radii of the ellipse.
        p.path = ellipsePath(v[0], v[1], v[2], v[2]);
    } else if (j.contains("poly")) {
        p.path = polyPath(numbers(j["poly"], 4, "poly"), true);
    } else if (j.contains("line")) {
        p.path = polyPath(numbers(j["line"], 4, "line"), false);
        closed = false;
    } else if (j.contains("path")) {
        p.path = parseSvgPath(j["path"].get<std::string>());
    } else if (j.contains("star")) {
        auto v = numbers(j["star"], 5, "star");
        // The fifth number is truncated to an int.
        p.path = starPath(v[0], v[1], v[2], v[3], static_cast<int>(v[4]));
    } else {
        throw std::runtime_error("art item without a shape: " + j.dump());
    }
    // A picture shown seldom (a page of a browser) is decoded only while
    // shown, so that it costs neither start-up time nor memory before.
    bool onDemand = j.value("onDemand", false);
    if (onDemand && !j.contains("image")) throw std::runtime_error("onDemand without an image: " + j.dump());
    if (j.contains("image")) {
        if (!closed) throw std::runtime_error("image on a line: a closed shape expected");
        contentPicture(j["image"], onDemand, pictures, p);
        // The picture's box is the bounding box of every point of the flattened shape.
        for (const auto& poly : flatten(p.path))
            for (const auto& [x, y] : poly) p.imageBox.include(x, y);
    }
    double alpha = j.value("alpha", 1.0);
    if (j.contains("fill") && closed) {
        Fill f = parseFill(j["fill"], alpha);
        // The final fill alpha is colour alpha times alpha times fillAlpha: "#ff000080" with alpha
        // 0.5 and fillAlpha 0.5 gives about 0.125. A fill on a line is ignored without error.
        f.alpha *= j.value("fillAlpha", 1.0);
        p.fill = f;
    }
    if (j.contains("stroke")) {
        Stroke s;
        double a = 1;
        s.color = parseColor(j["stroke"].get<std::string>(), &a);
        s.alpha = a * alpha * j.value("strokeAlpha", 1.0);
        s.width = j.value("strokeWidth", 2.0);
        std::string caps = j.value("caps", "round");
        // Any caps value other than "square" or "none" gives round caps.
        s.caps = caps == "square" ? Caps::Square : caps == "none" ? Caps::None : Caps::Round;
        p.stroke = s;
    }
    if (!p.fill && !p.stroke && !p.image && !p.onDemand)
        throw std::runtime_error("art item with neither fill, stroke nor image: " + j.dump());
    return p;
}

TextFormat::Align parseAlign(const std::string& a) {
    if (a == "center") return TextFormat::Align::Center;
    if (a == "right") return TextFormat::Align::Right;
    if (a == "left") return TextFormat::Align::Left;
    throw std::runtime_error("bad align '" + a + "'");
}

std::optional<double> optNum(const json& j, const char* k) {
    // A present key must hold a number, or the json library throws; an absent one stays unset.
    if (j.contains(k)) return j[k].get<double>();
    return std::nullopt;
}

// Runs work(0) to work(n - 1) on up to four threads, this one among them.
void sideBySide(size_t n, const std::function<void(size_t)>& work) {
    // An atomic counter hands each index out exactly once to whichever thread asks next. The
    // thread count is the least of the hardware's (1 when it reports 0), 4 and n, this thread
    // included: n = 10 on eight cores starts three threads, and n = 0 runs nothing. work must
    // catch its own exceptions, as both callers do.
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i; (i = next.fetch_add(1)) < n;) work(i);
    };
    size_t helpers = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 4, n});
    std::vector<std::thread> threads;
    for (size_t t = 1; t < helpers; ++t) {
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: this one does the rest
        }
    }
    run();
    for (auto& t : threads) t.join();
}

// On demand only the PNG's size is read; otherwise the decoded picture is stored into the Picture
// the primitives already share.
void readPicture(PictureFile& f) {
    if (f.onDemand)
        readPngSize(f.path, f.onDemand->width, f.onDemand->height);
    else
        *f.into = readPngPicture(f.path);
}

}  // namespace

// Runs once all files are in, so an extension may name a symbol from any file. Children with no
// "frames" of their own are stretched to the extended symbol's frame count, since parseSymbol gave
// them the extension's default of 1; labels are appended and re-sorted by frame. An unknown symbol
// is noted in unresolved_ for validate instead of throwing.
void Library::resolveExtends() {
    for (auto& [name, ext] : extends_) {
        auto it = symbols_.find(name);
        if (it == symbols_.end()) {
            unresolved_.push_back("extension of unknown symbol '" + name + "' in " + ext->origin);
            continue;
        }
        auto& def = *it->second;
        // Copied, not moved, out of the extension.
        for (auto c : ext->children) {
            if (c.allFrames) c.to = def.frames;
            def.children.push_back(std::move(c));
        }
        for (const auto& l : ext->labels) def.labels.push_back(l);
        std::sort(def.labels.begin(), def.labels.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    extends_.clear();
}

// Takes every regular ".json" file below dir, at any depth, sorted by full path.
void Library::loadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    // Reading the files is most of the time the game takes to start, and
    // they do not depend on one another: they are parsed and turned into
    // symbols side by side, then added to the library one after the other
    // in name order, so what is loaded, and which problem is reported first,
    // is as if read one by one.
    struct Read {
        json head;  // what the library takes as a whole: stage, fonts, sounds
        FileDefs defs;
        std::string error;
    };
    std::vector<Read> read(files.size());
    sideBySide(files.size(), [&](size_t i) {
        Read& r = read[i];
        try {
            json j = parseJson(readRegularFile(files[i].string()), /*allowComments=*/true);
            if (!j.is_object()) throw std::runtime_error("must hold one JSON object");
            // The head keys are moved out before readDefs, which does not read them.
            for (const char* k : {"stage", "fonts", "fontAliases", "sounds"})
                if (auto it = j.find(k); it != j.end()) r.head[k] = std::move(*it);
            try {
                // readDefs already prefixes its errors with the file name, so they are kept as
                // they are; other errors get the full path below.
                r.defs = readDefs(j, files[i].filename().string(), files[i].parent_path().string());
            } catch (const std::exception& e) {
                r.error = e.what();
            }
        } catch (const FileError& e) {
            r.error = e.what();
        } catch (const std::exception& e) {
            r.error = files[i].string() + ": " + e.what();
        }
    });

    // The pictures, one by one on the same helpers: the files that name
    // many would otherwise keep one helper busy long after the others.
    struct Job {
        size_t file;
        PictureFile* picture;
        std::string error;
    };
    // The jobs point into read[i].defs, which is not resized from here on, so the pointers stay
    // valid.
    std::vector<Job> jobs;
    for (size_t i = 0; i < files.size(); ++i)
        for (auto& f : read[i].defs.pictures.files) jobs.push_back({i, &f, {}});
    sideBySide(jobs.size(), [&](size_t k) {
        try {
            readPicture(*jobs[k].picture);
        } catch (const std::exception& e) {
            jobs[k].error = e.what();
        }
    });
    // Only the first picture error of a file is kept, prefixed with its file name.
    for (const auto& job : jobs)
        if (!job.error.empty() && read[job.file].error.empty())
            read[job.file].error = files[job.file].filename().string() + ": " + job.error;

    for (size_t i = 0; i < files.size(); ++i) {
        std::string origin = files[i].filename().string();
        // A file's head is applied before its error is raised, and files earlier in order are
        // already added; loading stops at the first file with a problem.
        if (!read[i].head.is_null()) readHead(read[i].head, origin);
        if (!read[i].error.empty()) throw std::runtime_error(read[i].error);
        addDefs(std::move(read[i].defs), origin);
    }
    resolveExtends();
}

// The same steps for one document, with its pictures read one by one; its extensions are only
// queued and wait for the next resolveExtends.
void Library::loadJson(const json& j, const std::string& origin, const std::string& dir) {
    readHead(j, origin);
    FileDefs defs = readDefs(j, origin, dir);
    for (auto& f : defs.pictures.files) {
        try {
            readPicture(f);
        } catch (const std::exception& e) {
            throw std::runtime_error(origin + ": " + e.what());
        }
    }
    addDefs(std::move(defs), origin);
}

// Stage values override those set before, so a later file wins; fps must stay within 1 to 240 and
// the size positive. Fonts are appended, while aliases and sounds replace an earlier entry of the
// same name. Errors of any kind get the origin as prefix.
void Library::readHead(const json& j, const std::string& origin) {
    try {
        if (j.contains("stage")) {
            const auto& s = j["stage"];
            stage.width = s.value("width", stage.width);
            stage.height = s.value("height", stage.height);
            stage.fps = s.value("fps", stage.fps);
            if (s.contains("color")) stage.color = parseColor(s["color"].get<std::string>());
            if (stage.fps < 1 || stage.fps > 240 || stage.width <= 0 || stage.height <= 0)
                throw std::runtime_error("stage: size and frame rate must be positive");
        }
        if (j.contains("fonts"))
            for (const auto& f : j["fonts"]) fonts.push_back({f.at("family").get<std::string>(), f.at("files").get<std::vector<std::string>>()});
        if (j.contains("fontAliases"))
            for (auto it = j["fontAliases"].begin(); it != j["fontAliases"].end(); ++it)
                fontAliases[it.key()] = it.value().get<std::string>();
        if (j.contains("sounds"))
            for (auto it = j["sounds"].begin(); it != j["sounds"].end(); ++it)
                sounds[it.key()] = std::make_shared<json>(it.value());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(origin + ": " + e.what());
    } catch (const std::exception& e) {
        throw std::runtime_error(origin + ": " + e.what());
    }
}

// Named art is local to this file: only children in the same file can use it by name. Every
// picture named here is listed in defs.pictures, relative to dir.
Library::FileDefs Library::readDefs(const json& j, const std::string& origin, const std::string& dir) {
    FileDefs defs;
    defs.pictures.dir = dir;
    try {
        std::map<std::string, std::vector<Primitive>> art;
        if (j.contains("art"))
            for (auto it = j["art"].begin(); it != j["art"].end(); ++it) {
                std::vector<Primitive> prims;
                for (const auto& p : it.value()) prims.push_back(parsePrimitive(p, defs.pictures));
                art[it.key()] = std::move(prims);
            }

        // Used for symbols and extensions alike; frames defaults to 1.
        auto parseSymbol = [&](const std::string& name, const json& sj) {
            auto def = std::make_shared<SymbolDef>();
            def->name = name;
            def->origin = origin;
            def->frames = sj.value("frames", 1);
            if (sj.contains("labels")) {
                for (auto lt = sj["labels"].begin(); lt != sj["labels"].end(); ++lt)
                    def->labels.emplace_back(lt.key(), lt.value().get<int>());
                std::sort(def->labels.begin(), def->labels.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; });
            }
            if (sj.contains("children")) {
                for (const auto& cj : sj["children"]) {
                    ChildDef c;
                    // A child's kind comes from the first of "symbol", "text" and "art" it holds.
                    c.name = cj.value("name", "");
                    if (cj.contains("symbol")) {
                        c.kind = ChildDef::Kind::Clip;
                        c.symbol = cj["symbol"].get<std::string>();
                    } else if (cj.contains("text")) {
                        c.kind = ChildDef::Kind::Text;
                        TextDef& t = c.text;
                        t.text = cj["text"].get<std::string>();
                        t.format.font = cj.value("font", t.format.font);
                        t.format.size = cj.value("size", t.format.size);
                        if (cj.contains("color")) t.format.color = parseColor(cj["color"].get<std::string>());
                        t.format.bold = cj.value("bold", false);
                        t.format.italic = cj.value("italic", false);
                        if (cj.contains("align")) t.format.align = parseAlign(cj["align"].get<std::string>());
                        t.format.leading = cj.value("leading", 0.0);
                        t.width = cj.value("width", t.width);
                        t.height = cj.value("height", t.height);
                        t.multiline = cj.value("multiline", false);
                        // wordWrap follows multiline unless given.
                        t.wordWrap = cj.value("wordWrap", t.multiline);
                        t.input = cj.value("input", false);
                        t.password = cj.value("password", false);
                        t.maxChars = cj.value("maxChars", 0);
                        t.restrict = cj.value("restrict", "");
                        if (cj.contains("background")) t.background = parseColor(cj["background"].get<std::string>());
                        if (cj.contains("border")) t.border = parseColor(cj["border"].get<std::string>());
                    } else if (cj.contains("art")) {
                        c.kind = ChildDef::Kind::Shape;
                        if (cj["art"].is_string()) {
                            auto a = art.find(cj["art"].get<std::string>());
                            if (a == art.end()) throw std::runtime_error("unknown art '" + cj["art"].get<std::string>() + "'");
                            // The named art is copied into each child using it, but its pictures
                            // are shared, so they are listed and decoded once.
                            c.art = a->second;
                        } else {
                            for (const auto& p : cj["art"]) c.art.push_back(parsePrimitive(p, defs.pictures));
                        }
                    } else {
                        throw std::runtime_error("child of '" + name + "' is neither symbol, text nor art");
                    }
                    // "frames": 5 gives the span 5..5 and [2, 7] gives 2..7; without it the child
                    // spans the whole symbol, e.g. 1..12 for 12 frames, and is marked allFrames so
                    // resolveExtends can stretch it.
                    if (cj.contains("frames")) {
                        const auto& f = cj["frames"];
                        if (f.is_number()) {
                            c.from = c.to = f.get<int>();
                        } else {
                            auto v = numbers(f, 2, "frames");
                            c.from = static_cast<int>(v[0]);
                            c.to = static_cast<int>(v[1]);
                        }
                    } else {
                        c.from = 1;
                        c.to = def->frames;
                        c.allFrames = true;
                    }
                    c.x = cj.value("x", 0.0);
                    c.y = cj.value("y", 0.0);
                    double scale = cj.value("scale", 1.0);
                    // "scale" sets both axes, and "scaleX" or "scaleY" win over it here.
                    c.scaleX = cj.value("scaleX", scale);
                    c.scaleY = cj.value("scaleY", scale);
                    c.rotation = cj.value("rotation", 0.0);
                    c.alpha = cj.value("alpha", 1.0);
                    c.visible = cj.value("visible", true);
                    if (cj.contains("mouseEnabled")) c.mouseEnabled = cj["mouseEnabled"].get<bool>();
                    if (cj.contains("mouseChildren")) c.mouseChildren = cj["mouseChildren"].get<bool>();
                    if (cj.contains("buttonMode")) c.buttonMode = cj["buttonMode"].get<bool>();
                    if (cj.contains("scroll")) {
                        const auto& sj = cj["scroll"];
                        if (!sj.is_array() || sj.size() != 2 || !sj[0].is_number() || !sj[1].is_number() ||
                            !(sj[0].get<double>() > 0) || !(sj[1].get<double>() > 0))
                            throw std::runtime_error("\"scroll\" must be [width, height], both above 0");
                        c.scroll = std::pair{sj[0].get<double>(), sj[1].get<double>()};
                    }
                    if (cj.contains("texts"))
                        for (auto tt = cj["texts"].begin(); tt != cj["texts"].end(); ++tt)
                            c.texts[tt.key()] = tt.value().get<std::string>();
                    if (cj.contains("keys")) {
                        for (const auto& kj : cj["keys"]) {
                            MotionKey k;
                            k.frame = kj.at("frame").get<int>();
                            k.x = optNum(kj, "x");
                            k.y = optNum(kj, "y");
                            k.scaleX = optNum(kj, "scaleX");
                            k.scaleY = optNum(kj, "scaleY");
                            // In a key "scale" wins over "scaleX" and "scaleY", the other way
                            // round from the child's own settings.
                            if (kj.contains("scale")) k.scaleX = k.scaleY = kj["scale"].get<double>();
                            k.rotation = optNum(kj, "rotation");
                            k.alpha = optNum(kj, "alpha");
                            c.keys.push_back(k);
                        }
                        std::sort(c.keys.begin(), c.keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
                    }
                    def->children.push_back(std::move(c));
                }
            }
            return def;
        };
        if (j.contains("symbols"))
            for (auto it = j["symbols"].begin(); it != j["symbols"].end(); ++it)
                defs.symbols.emplace_back(it.key(), parseSymbol(it.key(), it.value()));
        if (j.contains("extend"))
            for (auto it = j["extend"].begin(); it != j["extend"].end(); ++it) {
                // Refused because an extension adds to a symbol whose frame count is fixed by its
                // own definition.
                if (it.value().contains("frames")) throw std::runtime_error("an extension cannot change the frame count of '" + it.key() + "'");
                defs.extends.emplace_back(it.key(), parseSymbol(it.key(), it.value()));
            }
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(origin + ": " + e.what());
    } catch (const std::exception& e) {
        throw std::runtime_error(origin + ": " + e.what());
    }
    return defs;
}

// Throws on a name already defined by an earlier file; symbols of this file added before that stay
// in.
void Library::addDefs(FileDefs&& defs, const std::string& origin) {
    for (auto& [name, def] : defs.symbols) {
        if (symbols_.count(name)) throw std::runtime_error(origin + ": symbol '" + name + "' defined twice");
        symbols_[name] = std::move(def);
    }
    for (auto& e : defs.extends) extends_.push_back(std::move(e));
}

std::shared_ptr<const SymbolDef> Library::symbol(const std::string& name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second;
}

// A registered class decides the object's type and a symbol its content; a class with no symbol is
// bound to an empty definition, and a name with neither throws. bindSymbol fills entries.
std::shared_ptr<MovieClip> Library::createClip(const std::string& name, std::vector<FrameEntry>& entries) const {
    auto cls = classes_.find(name);
    std::shared_ptr<MovieClip> clip = cls != classes_.end() ? cls->second() : std::make_shared<MovieClip>();
    auto def = symbol(name);
    if (!def) {
        if (cls == classes_.end()) throw std::runtime_error("no symbol or class named '" + name + "'");
        auto empty = std::make_shared<SymbolDef>();
        empty->name = name;
        def = empty;
    }
    clip->bindSymbol(def, entries);
    return clip;
}

std::shared_ptr<MovieClip> Library::create(const std::string& name) const {
    std::vector<FrameEntry> entries;
    auto clip = createClip(name, entries);
    // Without a running runtime the entries are dropped.
    if (Runtime* rt = Runtime::currentOrNull()) rt->queueEntries(entries);
    return clip;
}

namespace {

// Follows a dotted path of child names from `from`, e.g. "panel.title"; null when a step is
// missing or not a container. An empty path names `from` itself.
DisplayObject* findPath(DisplayObject* from, const std::string& path) {
    DisplayObject* cur = from;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '.')) {
        auto* c = dynamic_cast<DisplayObjectContainer*>(cur);
        if (!c) return nullptr;
        cur = c->getChildByName(part);
        if (!cur) return nullptr;
    }
    return cur;
}

}  // namespace

std::shared_ptr<DisplayObject> Library::instantiate(const ChildDef& def, std::vector<FrameEntry>& entries) const {
    std::shared_ptr<DisplayObject> obj;
    switch (def.kind) {
        case ChildDef::Kind::Clip: {
            auto clip = createClip(def.symbol, entries);
            if (def.mouseChildren) clip->mouseChildren = *def.mouseChildren;
            if (def.buttonMode) clip->buttonMode = *def.buttonMode;
            // Scrolling is set up after the clip's own mouse settings.
            if (def.scroll) makeScrollable(clip, def.scroll->first, def.scroll->second);
            obj = clip;
            break;
        }
        case ChildDef::Kind::Shape: {
            auto s = std::make_shared<Shape>();
            for (const auto& p : def.art) {
                s->graphics.add(p);
                // A picture on demand that is held already shows at once.
                if (p.onDemand)
                    if (auto held = p.onDemand->decoded.lock()) s->graphics.setPicture(*p.onDemand, std::move(held));
            }
            obj = s;
            break;
        }
        case ChildDef::Kind::Text: {
            auto t = std::make_shared<TextField>();
            t->setFormat(def.text.format);
            t->setText(def.text.text);
            t->fieldWidth = def.text.width;
            t->fieldHeight = def.text.height;
            t->multiline = def.text.multiline;
            t->wordWrap = def.text.wordWrap;
            t->input = def.text.input;
            t->displayAsPassword = def.text.password;
            t->maxChars = def.text.maxChars;
            // An empty restrict leaves the field's default.
            if (!def.text.restrict.empty()) t->setRestrict(def.text.restrict);
            if (def.text.background) {
                t->hasBackground = true;
                t->background = *def.text.background;
            }
            if (def.text.border) {
                t->hasBorder = true;
                t->border = *def.text.border;
            }
            obj = t;
            break;
        }
    }
    obj->name = def.name;
    obj->x = def.x;
    obj->y = def.y;
    obj->scaleX = def.scaleX;
    obj->scaleY = def.scaleY;
    obj->rotation = def.rotation;
    obj->alpha = def.alpha;
    obj->visible = def.visible;
    if (def.mouseEnabled) obj->mouseEnabled = *def.mouseEnabled;
    // Text overrides reach TextFields by path from the new object; a path that finds nothing, or
    // finds something other than a TextField, is skipped.
    for (const auto& [path, text] : def.texts)
        if (auto* t = dynamic_cast<TextField*>(findPath(obj.get(), path))) t->setText(text);
    return obj;
}

// Starts from the unknown-extension messages and adds, for each symbol, labels outside 1..frames,
// child spans outside the symbol or reversed, unknown symbols or classes, unknown fonts and name
// clashes. Nothing throws; the caller gets the list.
std::vector<std::string> Library::validate() const {
    std::vector<std::string> problems = unresolved_;
    for (const auto& [name, def] : symbols_) {
        std::set<std::string> labels;
        for (const auto& [label, frame] : def->labels) {
            if (frame < 1 || frame > def->frames)
                problems.push_back(name + ": label '" + label + "' on frame " + std::to_string(frame) + " outside 1.." +
                                   std::to_string(def->frames));
        }
        for (size_t i = 0; i < def->children.size(); ++i) {
            const auto& c = def->children[i];
            std::string who = name + ": child " + (c.name.empty() ? "#" + std::to_string(i) : "'" + c.name + "'");
            if (c.from < 1 || c.to > def->frames || c.from > c.to)
                problems.push_back(who + " has span " + std::to_string(c.from) + ".." + std::to_string(c.to) +
                                   " outside 1.." + std::to_string(def->frames));
            if (c.kind == ChildDef::Kind::Clip && !hasSymbol(c.symbol) && !hasClass(c.symbol))
                problems.push_back(who + " uses unknown symbol '" + c.symbol + "'");
            if (c.kind == ChildDef::Kind::Text)
                for (const auto& alias : {c.text.format.font}) {
                    bool known = fontAliases.count(alias) > 0;
                    for (const auto& f : fonts) known = known || f.family == alias;
                    // Fonts are only checked once some are declared; a font counts as known as an
                    // alias or as a declared family.
                    if (!known && !fonts.empty()) problems.push_back(who + " uses unknown font '" + alias + "'");
                }
            // Unnamed children never clash.
            if (c.name.empty()) continue;
            for (size_t k = i + 1; k < def->children.size(); ++k) {
                const auto& o = def->children[k];
                // Two children with one name clash when their spans overlap: 'a' on 1..5 and 'a'
                // on 4..9 is reported on frame 4.
                if (o.name == c.name && o.from <= c.to && c.from <= o.to)
                    problems.push_back(who + " appears twice on frame " + std::to_string(std::max(c.from, o.from)));
            }
        }
    }
    return problems;
}

}  // namespace zx
