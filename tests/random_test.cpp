// The random source: uniform in [0, 1), repeatable for a seed, replaceable.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/random.h"

namespace trevlo {
namespace {

TEST(Random, ValuesLieInTheHalfOpenUnitInterval) {
    Pcg32 g(7);
    for (int i = 0; i < 200000; ++i) {
        float r = g.next_float();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

// Known answers, worked out by hand in Python from PCG32's published definition, not
// by running this code: the state steps as state * 6364136223846793005 +
// 1442695040888963407 (mod 2^64); each output is the old state's bits 18 and up
// xor-ed onto it, shifted right by 27 and rotated right by its top five bits; a seed
// s sets state 0, steps, adds s and steps again. The same arithmetic gives the
// published demo's 0xa15c02b7 0x7b47f409 0xba1d3330 for seed 42 on stream 54, so the
// reading of the definition is right; these use the game's one stream.
struct KnownDraws {
    std::uint64_t seed;
    std::array<std::uint32_t, 5> outputs;
};

TEST(Random, TheGeneratorGivesPcg32sKnownOutputs) {
    const KnownDraws cases[] = {
        {0, {0xe823a24e, 0x7a7ecbd9, 0x89fd6c06, 0xae646aa8, 0xcd3cf945}},
        {42, {0xc2f57bd6, 0x6b07c4a9, 0x72b7b29b, 0x44215383, 0xf5af5ead}},
        {2024, {0x93b3f6d8, 0x50b4fcec, 0xe6c132f9, 0xe133baca, 0xb53b06c2}},
    };
    for (const KnownDraws& c : cases) {
        Pcg32 g(c.seed);
        for (std::uint32_t expected : c.outputs) EXPECT_EQ(g.next_u32(), expected) << c.seed;
    }
}

// A number is an output's top 24 bits over 2^24; the clock's reading seeds the game's
// source with its float's bits (43200.5 at noon: 0x4728c080).
TEST(Random, NoonsClockGivesKnownNumbers) {
    install_random_source(nullptr);
    seed_random(43200.5f);
    EXPECT_EQ(RND(), 13265083 / 16777216.0f); // 0xca68bb3b
    EXPECT_EQ(RND(), 7053166 / 16777216.0f);  // 0x6b9f6e18
    EXPECT_EQ(RND(), 1824839 / 16777216.0f);  // 0x1bd847c2
    Pcg32 g(42);
    EXPECT_EQ(g.next_float(), 12776827 / 16777216.0f); // 0xc2f57bd6
    EXPECT_EQ(g.next_float(), 7014340 / 16777216.0f);  // 0x6b07c4a9
}

TEST(Random, DrawsSpreadEvenlyOverTheWeatherSlots) {
    // The weather picks one of 128 slots with INT(r * 128) + 1.
    Pcg32 g(99);
    std::array<int, 128> hits{};
    const int n = 128 * 1000;
    // The cast cuts the fraction off, so 0.5 counts in slot 64 and the largest float below 1 in
    // slot 127; a draw of exactly 1 would index past the array.
    for (int i = 0; i < n; ++i) ++hits[static_cast<std::size_t>(g.next_float() * 128)];
    // The mean is 1000 hits a slot with a standard deviation of about 31, so the bounds leave
    // nearly five deviations each way.
    for (int h : hits) {
        EXPECT_GT(h, 850);
        EXPECT_LT(h, 1150);
    }
}

TEST(Random, TheSameSeedRepeatsAndAnotherDiffers) {
    Pcg32 a(2024), b(2024), c(2025);
    int same_as_c = 0;
    for (int i = 0; i < 100; ++i) {
        float x = a.next_float();
        EXPECT_EQ(x, b.next_float());
        if (x == c.next_float()) ++same_as_c;
    }
    EXPECT_LT(same_as_c, 5);
}

TEST(Random, TheClockSeedsTheGameSource) {
    install_random_source(nullptr);
    seed_random(43200.5f);
    std::vector<float> first;
    for (int i = 0; i < 10; ++i) first.push_back(RND());
    seed_random(43200.5f);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(RND(), first[static_cast<std::size_t>(i)]);
    // At this size floats lie 1/256 apart, so 43200.5 and 43200.55 stay different seeds.
    seed_random(43200.55f);
    EXPECT_NE(RND(), first[0]);
}

struct Scripted : RandomSource {
    std::vector<float> values;
    std::size_t next_index = 0;
    float next() override { return values.at(next_index++); }
    void seed(float) override {}
};

TEST(Random, AnInstalledSourceReplacesTheGenerator) {
    Scripted s;
    s.values = {0.25f, 0.999f, 0.0f};
    install_random_source(&s);
    EXPECT_EQ(RND(), 0.25f);
    EXPECT_EQ(RND(), 0.999f);
    EXPECT_EQ(RND(), 0.0f);
    // The source is a local of this test, so it must be taken out before it goes out of scope.
    install_random_source(nullptr);
}

} // namespace
} // namespace trevlo
