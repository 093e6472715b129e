// The one gate every link passes before the program hands it to the system
// browser or store: settings and server replies both name links.
#pragma once

#include <string>

namespace zx {

// http or https, a host, no spaces or control characters, at most 2048
// characters. Anything else (javascript:, file:, store schemes, junk) is not
// opened.
bool isOpenableLink(const std::string& url);
// Why the gate refuses `url`, in a few plain words, or "" when it passes.
std::string linkRefusal(const std::string& url);

}  // namespace zx
