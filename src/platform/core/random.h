#pragma once
// The game's one seedable uniform source (xoshiro256**). Header-only on purpose:
// the machine's math draws hundreds of numbers per spin and must inline them.
#include <cstdint>

namespace platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed) { reseed(seed); }

    void reseed(std::uint64_t seed) {
        // splitmix64 spreads any seed, zero included, over the whole state.
        for (auto& word : state_) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next64() {
        const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    std::uint32_t next32() { return static_cast<std::uint32_t>(next64() >> 32); }

    // Uniform whole number in [0, span) for a span of at least 1 (Lemire's method, unbiased).
    std::uint32_t below(std::uint32_t span) {
        std::uint64_t product = static_cast<std::uint64_t>(next32()) * span;
        auto low = static_cast<std::uint32_t>(product);
        if (low < span) [[unlikely]] {
            const std::uint32_t threshold = (0U - span) % span;
            while (low < threshold) {
                product = static_cast<std::uint64_t>(next32()) * span;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }

    // Uniform whole number in [minInclusive, maxInclusive].
    int rangeInt(int minInclusive, int maxInclusive) {
        if (maxInclusive <= minInclusive) [[unlikely]]
            return minInclusive;
        return minInclusive +
               static_cast<int>(below(static_cast<std::uint32_t>(maxInclusive - minInclusive) + 1U));
    }

    // The 24 bits that value01 turns into a float.
    std::uint32_t next24() { return next32() >> 8; }
    // value01's float for 24 drawn bits, so a compare with it can be turned into an integer one.
    static float unitFloat(std::uint32_t bits24) { return static_cast<float>(bits24) * (1.0f / 16777215.0f); }

    // Uniform float in [0, 1], both ends included.
    float value01() { return unitFloat(next24()); }

    // rangeFloat's float for 24 drawn bits.
    static float rangeFloatOf(float min, float max, std::uint32_t bits24) {
        return min + (max - min) * unitFloat(bits24);
    }

    // Uniform float in [min, max], both ends included.
    float rangeFloat(float min, float max) { return rangeFloatOf(min, max, next24()); }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t state_[4]{};
};

}  // namespace platform
