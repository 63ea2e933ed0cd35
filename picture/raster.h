// The rasteriser's own state beyond what the inline drawing of picture/screen.h
// touches: the outlines walked once and kept for the circles, ellipses and arcs drawn
// from them. Only picture/'s sources include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "picture/screen.h"

namespace trevlo::raster {

constexpr std::size_t STENCIL_SLOTS = 64;

// An outline of radii rx by ry, walked once, kept as the screen offsets of its pixels
// from the centre. Zero as a whole means empty: per_quarter is at least 1 once filled,
// so the table takes memory only where it is used.
struct Stencil {
    std::int64_t rx, ry, per_quarter;
    std::array<std::int32_t, REMEMBERED_PIXELS> offset; // in outline order, for arcs
    // Each pixel once, for whole outlines: the order lists the axis pixels twice.
    // In fours, as store_fours takes them; the axis pixels leave room for the last.
    std::int64_t each_fours;
    std::array<std::int32_t, REMEMBERED_PIXELS> each;
    std::int64_t length() const { return 4 * per_quarter; }
};
extern std::array<Stencil, STENCIL_SLOTS> stencils;
// Which slot holds the stencil of rx by ry (at rx * REMEMBERED_RADII + ry), plus 1; 0
// when none does.
extern std::array<std::uint8_t, REMEMBERED_RADII * REMEMBERED_RADII> stencil_slot;

} // namespace trevlo::raster
