// Reading a content directory: files are read side by side, and the result
// and the problem reported are those of reading them one by one in name order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/library.h"
#include "tests/support/temp_dir.h"

using namespace zx;
namespace fs = std::filesystem;

namespace {

using ContentDir = testing_support::TempDir;

std::string symbolFile(int i) {
    return "{\"symbols\": {\"S" + std::to_string(i) + "\": {\"frames\": " + std::to_string(i % 5 + 1) +
           ", \"children\": [{\"art\": [{\"rect\": [0, 0, 10, 10], \"fill\": \"#FF0000\"}]}]}}}";
}

std::string loadError(const fs::path& dir) {
    Library lib;
    try {
        lib.loadDirectory(dir.string());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Library, ManyFilesReadSideBySideGiveEverySymbolAndTheHeadInOrder) {
    ContentDir c;
    for (int i = 0; i < 40; ++i) c.write("part" + std::to_string(100 + i) + ".json", symbolFile(i));
    c.write("a/stage.json", R"({"stage": {"width": 300, "height": 500, "fps": 24}, "fontAliases": {"X": "A"}})");
    // A later file changes one field of the stage and one alias: the last word is the later file's.
    c.write("z/late.json", R"({"stage": {"fps": 40}, "fontAliases": {"X": "B"},
        "extend": {"S0": {"children": [{"text": "hi", "name": "t"}]}}})");
    Library lib;
    lib.loadDirectory(c.path.string());
    for (int i = 0; i < 40; ++i) {
        auto def = lib.symbol("S" + std::to_string(i));
        ASSERT_TRUE(def) << i;
        EXPECT_EQ(def->frames, i % 5 + 1);
        EXPECT_EQ(def->origin, "part" + std::to_string(100 + i) + ".json");
    }
    EXPECT_EQ(lib.stage.width, 300);
    EXPECT_EQ(lib.stage.height, 500);
    EXPECT_EQ(lib.stage.fps, 40);
    EXPECT_EQ(lib.fontAliases.at("X"), "B");
    EXPECT_EQ(lib.symbol("S0")->children.size(), 2u);  // extended by a file read after it
}

TEST(Library, TheFirstProblemInNameOrderIsReported) {
    struct Case {
        const char* what;
        std::string file, text;  // one bad file among 30 good ones
        std::string reported;
    } cases[] = {
        {"not JSON", "p115.json", "{\"symbols\": ", "p115.json: "},
        {"not an object", "p107.json", "[1]", "p107.json: must hold one JSON object"},
        {"a bad child", "p122.json", R"({"symbols": {"Q": {"children": [{"x": 1}]}}})",
         "p122.json: child of 'Q' is neither symbol, text nor art"},
        {"a symbol twice", "p129.json", symbolFile(3), "p129.json: symbol 'S3' defined twice"},
        {"a bad stage", "p101.json", R"({"stage": {"fps": 0}})", "p101.json: stage: size and frame rate must be positive"},
    };
    for (const auto& bad : cases) {
        ContentDir c;
        for (int i = 0; i < 30; ++i) c.write("p" + std::to_string(100 + i) + ".json", symbolFile(i));
        c.write(bad.file, bad.text);
        // A second bad file later in name order is not the one reported.
        c.write("q999.json", "[2]");
        std::string err = loadError(c.path);
        EXPECT_NE(err.find(bad.reported), std::string::npos) << bad.what << ": " << err;
        EXPECT_EQ(err.find("q999"), std::string::npos) << bad.what << ": " << err;
    }
}
