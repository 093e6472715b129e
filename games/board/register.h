// The board and grid games, bound to their symbols in the content library.
#pragma once

namespace zx {
class Library;
}

namespace board {
void registerClasses(zx::Library& lib);

// Each family binds its own classes.
void registerBlockBoardClasses(zx::Library& lib);  // TWO NUMBERS, CRUSH AND COUNT
void registerGridClasses(zx::Library& lib);        // the digit grid, MATH CONNECT
void registerSmallBoardClasses(zx::Library& lib);  // FLOOD, PLUS OR MINUS, MATH BREAK, PAIRS
}  // namespace board
