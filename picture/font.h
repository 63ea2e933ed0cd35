// Our own 8x16 font: one glyph for each of the 256 byte values.
#pragma once

#include <array>
#include <cstdint>

namespace trevlo {

// Row r of the glyph for byte c, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, 16>;
const Glyph& glyph(std::uint8_t c);

} // namespace trevlo
