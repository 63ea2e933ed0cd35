// The random source: uniform single-precision numbers in [0, 1).
#pragma once

#include <cstdint>

namespace trevlo {

// PCG32 (O'Neill's permuted congruential generator, XSH RR variant): small, fast
// and well studied.
class Pcg32 {
  public:
    explicit Pcg32(std::uint64_t seed = 0) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next_u32();
    // 24 random bits over 2^24: every value exactly representable, never 1.
    float next_float() { return static_cast<float>(next_u32() >> 8) * (1.0f / 16777216.0f); }

  private:
    std::uint64_t state_ = 0;
    static constexpr std::uint64_t increment_ = 1442695040888963407ULL;
};

// Where the game's random numbers come from: the generator by default; tests and
// replays may put another source in its place.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
    virtual void seed(float clock_seconds) = 0;
};

// The next random number r, 0 <= r < 1.
float RND();

// Seed the source from the clock's seconds since midnight.
void seed_random(float clock_seconds);

// Tests: use this source instead (nullptr restores the generator).
void install_random_source(RandomSource* source);

// The built-in generator, seeded by seed_random.
Pcg32& builtin_generator();

} // namespace trevlo
