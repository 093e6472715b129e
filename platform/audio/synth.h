// The sound effects as recipes: notes of simple waves with a glide and an
// envelope, turned into 16-bit samples once at start-up.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zx {

inline constexpr int kSynthRate = 44100;

// Mono 16-bit samples of a recipe {"notes": [...]} at `rate` samples per
// second. The same recipe always gives the same samples (noise included).
// Throws std::invalid_argument naming what is wrong with the recipe.
std::vector<int16_t> synthesize(const nlohmann::json& recipe, int rate = kSynthRate);

}  // namespace zx
