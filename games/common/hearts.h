// The row of hearts (lives) above a game: what is left stays in the middle.
#pragma once

#include <string>

namespace zx {
class DisplayObjectContainer;
}

namespace games {

// Sets the visible icons named prefix + first .. prefix + last side by side
// around the middle of the row, one step apart: two hearts left stand in the
// middle as three did. The middle and the step are those of the row as the
// content lays it out, taken at the first call; hidden icons stay where they
// are. Missing icons are skipped.
void centreRow(zx::DisplayObjectContainer* in, const std::string& prefix, int first, int last);

}  // namespace games
