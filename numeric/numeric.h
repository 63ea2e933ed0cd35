// The arithmetic rules of the game: 16-bit wrap-around, rounding on storing a float,
// INT and FIX, and the single-precision angle constants. Every routine uses these,
// so a rule is right everywhere or wrong in one place. Header only: the drawing
// services round their coordinates by the same rule.
#pragma once

#include <cmath>
#include <cstdint>

namespace trevlo {

// Integers wrap in two's complement, as 16-bit registers do.
constexpr std::int16_t wrap16(std::int64_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v)));
}

constexpr std::int32_t wrap32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values beyond any coordinate or integer we keep are held at +-2^62 so the
// conversion is always defined; NaN counts as 0.
inline std::int64_t round_half_even(double v) {
    if (v != v) return 0;
    constexpr double limit = 4611686018427387904.0; // 2^62
    if (v > limit) v = limit;
    if (v < -limit) v = -limit;
    // Floor by truncation, then the fraction decides; both steps are exact for
    // every double in range, and cheap enough for every drawn coordinate.
    auto floor = static_cast<std::int64_t>(v);
    if (static_cast<double>(floor) > v) --floor;
    const double fraction = v - static_cast<double>(floor);
    if (fraction > 0.5) return floor + 1;
    if (fraction < 0.5) return floor;
    return (floor & 1) != 0 ? floor + 1 : floor;
}

// A float stored into a 16-bit integer.
inline std::int16_t CINT(float v) {
    return wrap16(round_half_even(v));
}

// A float stored into a 32-bit integer.
inline std::int32_t CLNG(float v) {
    return wrap32(round_half_even(v));
}

// INT rounds down, FIX truncates towards zero; both stay floats.
inline float INT(float v) {
    return std::floor(v);
}
inline float FIX(float v) {
    return std::trunc(v);
}

// INT of a float stored into a 16-bit integer (the usual INT(r * n) + k draw).
inline std::int16_t INT16(float v) {
    return CINT(std::floor(v));
}

// Integer remainder with the sign of the dividend: -255 MOD 64 = -63.
constexpr std::int16_t MOD(std::int16_t a, std::int16_t b) {
    return b == 0 ? std::int16_t{0} : wrap16(a % b);
}

// The angle constants, exactly these single-precision values.
constexpr float ANGLE_PI = 3.14159f;       // 3 o'clock turned half round: points left
constexpr float ANGLE_TWO_PI = 6.28318f;   // one whole turn
constexpr float ANGLE_HALF_PI = 1.570795f; // 12 o'clock on an arc, straight down as a direction
constexpr float ANGLE_UP = 4.712385f;      // straight up as a direction (y grows downwards)
constexpr float ANGLE_QUARTER_PI = 0.7853975f;
constexpr float ANGLE_EIGHTH_PI = 0.39269875f;

// Flags hold -1 for true and 0 for false; any non-zero value tests true, and a
// toggle is the bitwise complement.
constexpr std::int16_t NOT(std::int16_t v) {
    return static_cast<std::int16_t>(~v);
}

} // namespace trevlo
