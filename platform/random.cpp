// The random source behind RND: PCG32 by default, replaceable by tests.
#include "platform/random.h"

#include <cstring>

#include "platform/services.h"

namespace trevlo {

void Pcg32::reseed(std::uint64_t seed) {
    state_ = 0;
    next_u32();
    state_ += seed;
    next_u32();
}

std::uint32_t Pcg32::next_u32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

namespace {
// Tests and replays put their source in place for as long as they want it, across runs.
RandomSource* installed = nullptr;
} // namespace

Pcg32& builtin_generator() {
    return services().generator;
}

float RND() {
    return installed ? installed->next() : services().generator.next_float();
}

void seed_random(float clock_seconds) {
    if (installed) {
        installed->seed(clock_seconds);
        return;
    }
    // The clock's bits make the seed: every tick of the clock gives another run.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &clock_seconds, sizeof bits);
    services().generator.reseed(bits);
}

void install_random_source(RandomSource* source) {
    installed = source;
}

} // namespace trevlo
