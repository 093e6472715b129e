// Random draws, the shuffle and number texts as every game uses them.
#pragma once

#include <cmath>
#include <vector>

#include "platform/value.h"

namespace zx {
class TextField;
}

namespace games {

// The next uniform random number in [0, 1) from the runtime's one source.
double draw();

// ceil(draw() * n), but never 0: a draw of exactly 0 would give a divisor,
// colour, digit or operator of 0 that breaks a round. Still one draw, and the
// same value as ceil(r * n) for every r > 0.
inline double atLeastOne(double r, double n) { return std::max(1.0, std::ceil(r * n)); }
inline double drawAtLeastOne(double n) { return atLeastOne(draw(), n); }

// The shuffle comparator: ignores its elements, -1 when a fresh draw is below
// 0.5, else 1.
inline double randomSort() { return draw() < 0.5 ? -1 : 1; }

// The project's shuffle: the merge sort driven by randomSort.
template <class T>
void shuffle(std::vector<T>& v) {
    zx::sortWith(v, [](const T&, const T&) { return randomSort(); });
}

// A number as the games print it ("12", "-3", "2.5"); a missing field is skipped.
void showText(zx::TextField* f, double v);

}  // namespace games
