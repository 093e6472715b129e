/*
 * Hands out uniform doubles in [0, 1), first from the queue filled by script, in order, and then
 * from the 64-bit Mersenne Twister. Each call to next counts as a draw, whichever source answers
 * it.
 */
#include "platform/random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace zx {

void Random::seedSecurely() {
    uint64_t s = 0;
    // When OpenSSL fails, two 32-bit random_device words fill the seed.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&s), sizeof s) != 1) {
        std::random_device rd;
        s = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    }
    gen_.seed(s);
}

void Random::script(const std::vector<double>& draws) {
    for (double d : draws) {
        // The negated test also rejects NaN. Draws ahead of a rejected one stay queued.
        if (!(d >= 0 && d < 1)) throw std::invalid_argument("a scripted draw must lie in [0, 1)");
        scripted_.push_back(d);
    }
}

double Random::next() {
    ++draws_;
    if (!scripted_.empty()) {
        double d = scripted_.front();
        scripted_.pop_front();
        return d;
    }
    // 53 random bits give every double in [0, 1) on the grid of 2^-53.
    return static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace zx
