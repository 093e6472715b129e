// Runs a fuzz target without libFuzzer: every file of its corpus, then a
// number of mutations of them drawn from a fixed seed, so each run tries the
// same inputs. A crash, a sanitizer report or a hang fails the test.
//
//   <target>_replay CORPUS_DIR [MUTATIONS] [SEED]
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

using Bytes = std::string;

// Pieces of JSON that a byte flip rarely makes: they lead a mutation into
// the parser's deeper corners.
const char* const kTokens[] = {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "-0", "1e308",
                               "-1e999", "0.5", "\"\\u0000\"", "\"\\ud800\"", "//", "/*", "\xff", "\xc3"};

Bytes mutate(const std::vector<Bytes>& corpus, std::mt19937_64& rng) {
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    Bytes b = corpus[pick(corpus.size())];
    int steps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < steps; ++s) {
        switch (pick(8)) {
            case 0:  // flip a bit
                if (!b.empty()) b[pick(b.size())] ^= static_cast<char>(1 << pick(8));
                break;
            case 1:  // a random byte
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<char>(pick(256)));
                break;
            case 2: {  // cut a piece out
                size_t at = pick(b.size() + 1), n = pick(std::min<size_t>(b.size() - at, 64) + 1);
                b.erase(at, n);
                break;
            }
            case 3: {  // repeat a piece
                size_t at = pick(b.size() + 1), n = pick(std::min<size_t>(b.size() - at, 64) + 1);
                b.insert(at, b.substr(at, n));
                break;
            }
            case 4:  // a JSON token
                b.insert(pick(b.size() + 1), kTokens[pick(std::size(kTokens))]);
                break;
            case 5: {  // deep nesting around a point
                size_t depth = 1 + pick(200), at = pick(b.size() + 1);
                bool array = pick(2) == 0;
                std::string open, close;
                for (size_t i = 0; i < depth; ++i) {
                    open += array ? "[" : "{\"k\":";
                    close += array ? "]" : "}";
                }
                b.insert(at, open);
                if (pick(2) == 0) b.insert(std::min(b.size(), at + open.size() + pick(16)), close);
                break;
            }
            case 6: {  // splice in a piece of another input
                const Bytes& o = corpus[pick(corpus.size())];
                size_t from = pick(o.size() + 1), n = pick(o.size() - from + 1);
                b.insert(pick(b.size() + 1), o.substr(from, n));
                break;
            }
            case 7:  // cut the end off
                b.resize(pick(b.size() + 1));
                break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " CORPUS_DIR [MUTATIONS] [SEED]\n";
        return 2;
    }
    long mutations = argc > 2 ? std::atol(argv[2]) : 3000;
    unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Bytes> corpus;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        std::cerr << "no corpus in " << argv[1] << "\n";
        return 2;
    }
    for (const auto& c : corpus)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(c.data()), c.size());
    std::mt19937_64 rng(seed);
    for (long i = 0; i < mutations; ++i) {
        Bytes b = mutate(corpus, rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    }
    std::cout << corpus.size() << " corpus inputs and " << mutations << " mutations (seed " << seed << ") ran\n";
    return 0;
}
