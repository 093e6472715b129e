// A whole game, headless: the real content and classes on a runtime with a
// virtual clock, a scripted random source and stores in a temporary data
// directory. Tests press instance paths, advance time and read texts.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/probe.h"
#include "platform/runtime.h"
#include "shell/main_timeline.h"

namespace testing_support {

struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
};

// The content library, loaded once per test program.
std::shared_ptr<zx::Library> contentLibrary();

class GameWorld {
public:
    explicit GameWorld(uint64_t seed = 1);
    ~GameWorld();

    // Before start(): a store file as it would be on disk.
    void writeStore(const std::string& name, const nlohmann::json& data);
    void writeStoreText(const std::string& name, const std::string& text);

    void start();        // the document clip on frame 1
    void startToHome();  // and on until "home" shows

    void frames(int n) { rt->advanceFrames(n); }
    void advance(double ms) { rt->advance(ms); }
    // Runs frames until the main timeline stands on `label` (at most `limit` frames).
    bool runUntilLabel(const std::string& label, int limit = 600);

    // Presses the object at an instance path below the main timeline, at a
    // point where a player's press would reach it.
    bool press(const std::string& path) { return zx::pressPath(*rt, path); }
    zx::DisplayObject* at(const std::string& path) const;
    zx::MovieClip* clip(const std::string& path) const;
    zx::TextField* field(const std::string& path) const;
    std::string text(const std::string& path) const;
    std::string label() const { return main->currentLabel(); }

    void draws(const std::vector<double>& d) { rt->random().script(d); }

    zx::ObjectPtr zumbrix() const { return rt->stores().getLocal("zumbrix").data; }
    zx::ObjectPtr homework11() const { return rt->stores().getLocal("homework11").data; }
    nlohmann::json storeFile(const std::string& name) const;  // as on disk
    bool storeFileExists(const std::string& name) const;

    // Names of the effects played since the last clear, in order.
    std::vector<std::string> sounds() const;
    void clearSounds() { rt->sound().clearLog(); }

    std::string tree() const { return zx::dumpTree(main); }

    TempDir data;
    std::unique_ptr<zx::Runtime> rt;
    shell::MainTimeline* main = nullptr;
};

}  // namespace testing_support
