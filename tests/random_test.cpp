// The random source: uniform in [0, 1), repeatable for a seed, replaceable.
#include <gtest/gtest.h>

#include <array>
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
