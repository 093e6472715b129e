// The settings-file loader on any file content: a map of strings or a clear
// SetupError naming the file, never a crash or a hang.
#include <string>

#include "app/setup.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFile file("settings.json");
    file.write(data, size);
    try {
        app::readSettingsFile(file.path());
    } catch (const app::SetupError& e) {
        if (std::string(e.what()).find(file.path()) == std::string::npos) std::abort();
    }
    return 0;
}
