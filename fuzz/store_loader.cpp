// The store loader on any file content: it never crashes or hangs; a store it
// reads is written back and read again unchanged.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_file.h"
#include "platform/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::ScratchFile file("zumbrix.json");
    file.write(data, size);
    zx::StoreManager stores(file.dir());
    zx::SharedObject& s = stores.getLocal("zumbrix");
    if (!s.data) std::abort();
    if (!stores.reports().empty()) {
        // Set aside: the store is empty, and so is what a save would write.
        if (!s.data->props.empty()) std::abort();
        return 0;
    }
    // What a flush would write reads back as the same data.
    std::string once = zx::toJson(zx::Value(s.data)).dump(2);
    auto again = zx::fromJson(zx::parseJson(once));
    if (!again.isObject() || zx::toJson(again).dump(2) != once) std::abort();
    return 0;
}
