// What every fuzz target provides: libFuzzer's entry point. Under -DZX_FUZZ=ON
// (clang) each target is linked with libFuzzer; otherwise with replay.cpp,
// which the ordinary test suite runs over the target's corpus and a few
// thousand mutations of it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
