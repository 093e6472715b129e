// A score-server reply from the URL-variables decoder to the rows the panels
// show: never a crash or a hang; what the encoder writes of the decoded pairs
// decodes back to the same pairs.
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "online/score_protocol.h"
#include "platform/url_variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    auto vars = zx::decodeVariables(body);
    if (!vars) return 0;
    std::vector<std::pair<std::string, std::string>> pairs(vars->begin(), vars->end());
    auto back = zx::decodeVariables(zx::encodeVariables(pairs));
    if (!back || *back != *vars) std::abort();
    for (const auto& row : online::readRows(*vars, {"nick", "score"}))
        for (const auto& [field, text] : row) (void)online::plainText(text);
    return 0;
}
