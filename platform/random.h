// The one source of uniform random numbers in [0, 1).
//
// Tests script the next draws exactly; otherwise a seeded generator answers.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace zx {

class Random {
public:
    Random() : gen_(0x5eed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Seeds from the system's secure random source.
    void seedSecurely();
    // The next draws, in order, before the generator is used again.
    void script(const std::vector<double>& draws);
    size_t scriptedLeft() const { return scripted_.size(); }
    double next();
    uint64_t drawCount() const { return draws_; }

private:
    std::mt19937_64 gen_;
    std::deque<double> scripted_;
    uint64_t draws_ = 0;
};

}  // namespace zx
