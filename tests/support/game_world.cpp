/*
 * Builds the headless test world: a private temporary directory for the stores, the content
 * library loaded once and shared, and a runtime on both whose random source is seeded from the
 * constructor. Store files are plain name.json files in that directory; they must be written
 * before start() so the runtime finds them when the document starts. start() must run before any
 * method that reads main. The path helpers resolve instance paths below the main timeline and
 * cast, giving null when the object is absent or of another kind.
 */
#include "tests/support/game_world.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "app/classes.h"

namespace testing_support {

namespace fs = std::filesystem;

// mkdtemp replaces the X's in place with a unique name and creates the directory, so the buffer
// must be a writable array, not a literal.
TempDir::TempDir() {
    char tmpl[] = "/tmp/zx-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a temporary directory");
    path = tmpl;
}

// The error_code form keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::shared_ptr<zx::Library> contentLibrary() {
    // A function-local static: the first call loads the directory and registers the classes, and
    // every later call shares that one library.
    static std::shared_ptr<zx::Library> lib = [] {
        auto l = std::make_shared<zx::Library>();
        l->loadDirectory(std::string(ZX_CONTENT_DIR) + "/library");
        app::registerAllClasses(*l);
        return l;
    }();
    return lib;
}

GameWorld::GameWorld(uint64_t seed) {
    rt = std::make_unique<zx::Runtime>(contentLibrary(), data.path.string());
    rt->random().seed(seed);
}

// The runtime goes first, while the store directory it writes to still exists.
GameWorld::~GameWorld() { rt.reset(); }

void GameWorld::writeStoreText(const std::string& name, const std::string& text) {
    std::ofstream(data.path / (name + ".json")) << text;
}

void GameWorld::writeStore(const std::string& name, const nlohmann::json& j) { writeStoreText(name, j.dump()); }

void GameWorld::start() {
    main = dynamic_cast<shell::MainTimeline*>(rt->startDocument("MainTimeline"));
    if (!main) throw std::runtime_error("the document clip is not the main timeline");
}

// Inside the loop a match needs the label's own first frame; once `limit` frames have run,
// standing on any frame of the label counts.
bool GameWorld::runUntilLabel(const std::string& label, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (main->currentLabel() == label && main->currentFrame() == main->frameOfLabel(label)) return true;
        frames(1);
    }
    return main->currentLabel() == label;
}

void GameWorld::startToHome() {
    start();
    if (!runUntilLabel("home")) throw std::runtime_error("the intro never reached \"home\"");
}

zx::DisplayObject* GameWorld::at(const std::string& path) const { return zx::findByPath(main, path); }

zx::MovieClip* GameWorld::clip(const std::string& path) const { return dynamic_cast<zx::MovieClip*>(at(path)); }

zx::TextField* GameWorld::field(const std::string& path) const { return dynamic_cast<zx::TextField*>(at(path)); }

std::string GameWorld::text(const std::string& path) const {
    auto* f = field(path);
    if (!f) throw std::runtime_error("no text field at " + path);
    return f->text();
}

nlohmann::json GameWorld::storeFile(const std::string& name) const {
    std::ifstream in(data.path / (name + ".json"));
    // nlohmann::json::parse throws when the file is missing or is not valid JSON.
    return nlohmann::json::parse(in);
}

bool GameWorld::storeFileExists(const std::string& name) const { return fs::exists(data.path / (name + ".json")); }

std::vector<std::string> GameWorld::sounds() const {
    std::vector<std::string> out;
    for (const auto& e : rt->sound().log())
        if (e.kind == zx::SoundLogEntry::Play) out.push_back(e.sound);
    return out;
}

}  // namespace testing_support
