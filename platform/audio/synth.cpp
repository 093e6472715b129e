/*
 * Turns a JSON recipe of notes into mono 16-bit samples. Every note is first checked and given
 * defaults. Its start comes from "at", or else it follows the previous note, and the whole effect
 * is capped at ten seconds. Each note is then rendered into a shared buffer of doubles with a
 * frequency glide, one of five waveforms, an attack ramp, an exponential decay and a short
 * release. Where notes overlap their samples add up. The sum is scaled down as a whole when its
 * peak passes 0.98, then converted to int16.
 */
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace zx {

namespace {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Unknown names throw; a note without "wave" is a sine, by the default at the call.
Wave waveOf(const std::string& w) {
    if (w == "sine") return Wave::Sine;
    if (w == "square") return Wave::Square;
    if (w == "triangle") return Wave::Triangle;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    throw std::invalid_argument("unknown wave '" + w + "'");
}

// An absent key takes `def`. A non-number, or a value outside [lo, hi], throws; the negated test
// also rejects NaN.
double number(const nlohmann::json& note, const char* key, double def, double lo, double hi) {
    if (!note.contains(key)) return def;
    const auto& v = note[key];
    if (!v.is_number()) throw std::invalid_argument(std::string("'") + key + "' must be a number");
    double d = v.get<double>();
    if (!(d >= lo && d <= hi))
        throw std::invalid_argument(std::string("'") + key + "' must lie between " + std::to_string(lo) + " and " +
                                    std::to_string(hi));
    return d;
}

// Smooths the jump of a square or saw wave (PolyBLEP), so high notes do not
// fold back into harsh lower tones.
double blep(double t, double dt) {
    // t is the phase in [0, 1) and dt the phase step per sample. The correction is nonzero only
    // within one step of the wrap. At t = 0 it gives -1, and as t nears 1 it nears +1, so the saw
    // (2t - 1 - blep) meets 0 from both sides instead of jumping from 1 to -1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

std::vector<int16_t> synthesize(const nlohmann::json& recipe, int rate) {
    if (rate < 8000 || rate > 192000) throw std::invalid_argument("sample rate out of range");
    if (!recipe.is_object() || !recipe.contains("notes") || !recipe["notes"].is_array())
        throw std::invalid_argument("a recipe needs a list of notes");
    constexpr double kMaxSeconds = 10;

    struct Note {
        Wave wave;
        double freq, to, start, dur, vol, attack, decay;
    };
    std::vector<Note> notes;
    double cursor = 0, end = 0;
    for (const auto& n : recipe["notes"]) {
        if (!n.is_object()) throw std::invalid_argument("a note must be an object");
        Note x{};
        x.wave = waveOf(n.value("wave", std::string("sine")));
        x.freq = number(n, "freq", 440, 0, 20000);
        x.to = number(n, "to", x.freq, 0, 20000);
        x.dur = number(n, "dur", 0.1, 0, kMaxSeconds);
        x.vol = number(n, "vol", 0.5, 0, 1);
        x.attack = number(n, "attack", 0, 0, kMaxSeconds);
        x.decay = number(n, "decay", 0, 0, 1000);
        // The cursor follows the last note read, not the latest end. After notes of 0.1 s and 0.1
        // s, a note with "at": 0 and "dur": 0.05 sends the next unplaced note to 0.05 s.
        x.start = n.contains("at") ? number(n, "at", 0, 0, kMaxSeconds) : cursor;
        cursor = x.start + x.dur;
        end = std::max(end, cursor);
        notes.push_back(x);
    }
    // Each note's "at" and "dur" are capped separately, so a note could still end near 20 s; the
    // total is checked here.
    if (end > kMaxSeconds) throw std::invalid_argument("an effect may last 10 seconds at most");

    // 0.25 s at 44100 Hz gives 11025 samples. A recipe with no notes gives an empty result.
    std::vector<double> mix(static_cast<size_t>(std::ceil(end * rate)), 0.0);
    // The noise state carries on from one noise note to the next within a call and starts anew for
    // each call.
    uint32_t noise = 0x9E3779B9u;  // fixed seed: the same recipe, the same sound
    const double release = 0.004;  // a short fade at the end of each note, against clicks
    for (const auto& x : notes) {
        auto first = static_cast<size_t>(std::llround(x.start * rate));
        auto count = static_cast<size_t>(std::llround(x.dur * rate));
        double phase = 0;
        // Start and length are rounded separately, so a note can run one sample past the buffer;
        // the bound stops it there.
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            double t = static_cast<double>(i) / rate;
            // A linear glide from freq at the first sample to `to` at the last; a one-sample note
            // keeps freq.
            double f = x.freq + (x.to - x.freq) * (count > 1 ? static_cast<double>(i) / (count - 1) : 0);
            // The phase step per sample: 440 Hz at 44100 Hz is about 0.00998 of a cycle.
            double dt = f / rate;
            double s = 0;
            switch (x.wave) {
                case Wave::Sine: s = std::sin(2 * M_PI * phase); break;
                // Phase 0 gives -1, 0.25 gives 0, 0.5 gives 1.
                case Wave::Triangle: s = 1 - 4 * std::abs(phase - 0.5); break;
                case Wave::Saw: s = 2 * phase - 1 - blep(phase, dt); break;
                case Wave::Square: {
                    s = phase < 0.5 ? 1 : -1;
                    // A square jumps up at phase 0 and down at 0.5. The second correction is
                    // evaluated half a cycle on, so it lands on the 0.5 jump with the opposite
                    // sign.
                    s += blep(phase, dt) - blep(std::fmod(phase + 0.5, 1.0), dt);
                    break;
                }
                case Wave::Noise: {
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    // A 32-bit xorshift step, mapped from [0, 2^32) onto [-1, 1).
                    s = noise / 2147483648.0 - 1;
                    break;
                }
            }
            phase += dt;
            // Keeps the phase in [0, 1) for the waveform formulas and blep().
            phase -= std::floor(phase);
            double env = x.vol;
            // A linear fade-in from 0 over `attack` seconds.
            if (x.attack > 0 && t < x.attack) env *= t / x.attack;
            // Decay 10 halves the level after about 0.069 s.
            if (x.decay > 0) env *= std::exp(-x.decay * t);
            double left = x.dur - t;
            // A fade over the last 4 ms that reaches 0 at the note's end.
            if (left < release) env *= std::max(0.0, left / release);
            mix[first + i] += s * env;
        }
    }

    // Overlapping notes may add up past full scale: the whole effect is then
    // turned down rather than clipped.
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    // A peak of 1.96 gives a gain of 0.5. Anything at or under 0.98 is left as it is.
    double gain = peak > 0.98 ? 0.98 / peak : 1.0;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767));
    return out;
}

}  // namespace zx
