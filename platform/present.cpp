// The picture for a window: the palette lookup, whole-factor blocks, and the
// update of only what changed.
#include "platform/present.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace trevlo {

namespace {
constexpr int RUN = 8; // pixels handled at once: one 64-bit word of indices
static_assert(SCREEN_WIDTH % RUN == 0);

// The palette as pixels, worked out once, alone and in every pair: the lookup runs
// for every pixel shown, and two pixels at a time take half the lookups and stores.
struct Colours {
    std::array<std::uint32_t, 16> single{};
    // [a | b << 4]: pixel a, then pixel b, as they lie in memory.
    std::array<std::uint64_t, 256> pair{};
};

Colours colours_in(PixelFormat format) {
    Colours t;
    for (std::size_t i = 0; i < t.single.size(); ++i)
        t.single[i] = pixel_of_colour(PALETTE[i], format);
    for (std::size_t a = 0; a < 16; ++a)
        for (std::size_t b = 0; b < 16; ++b) {
            const std::uint32_t two[2] = {t.single[a], t.single[b]};
            std::memcpy(&t.pair[a | b << 4], two, sizeof two);
        }
    return t;
}

const Colours& colours(PixelFormat format = PixelFormat::argb) {
    static const Colours argb = colours_in(PixelFormat::argb);
    static const Colours rgba_bytes = colours_in(PixelFormat::rgba_bytes);
    return format == PixelFormat::argb ? argb : rgba_bytes;
}

// The buffer holds indices 0..15; the masks keep a stray value inside the tables.
std::uint32_t pixel_of(const Colours& c, std::uint8_t index) {
    return c.single[index & 15u];
}

std::uint64_t run_at(const std::uint8_t* indices) {
    std::uint64_t run;
    std::memcpy(&run, indices, RUN);
    return run;
}

// Eight pixels at scale 1.
void write_eight(const Colours& c, const std::uint8_t* indices, std::uint32_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        // Byte 2k of the run now holds pixel 2k in its low half, pixel 2k + 1 in
        // its high half: the index of the pair.
        std::uint64_t run = run_at(indices) & 0x0F0F0F0F0F0F0F0Full;
        run |= run >> 4;
        for (int k = 0; k < RUN / 2; ++k) {
            const std::uint64_t two = c.pair[(run >> (16 * k)) & 0xFFu];
            std::memcpy(out + 2 * k, &two, sizeof two);
        }
    } else {
        for (int k = 0; k < RUN; ++k) out[k] = pixel_of(c, indices[k]);
    }
}

// Pixels [first, first + count) of one screen row, count a multiple of RUN, as
// blocks of scale x scale at the row's place in the target.
void write_run(const Colours& c, const std::uint8_t* row, int first, int count,
               std::uint32_t* out_row, int scale, std::ptrdiff_t pitch) {
    std::uint32_t* block_row = out_row + std::ptrdiff_t{first} * scale;
    if (scale == 1) {
        for (int x = 0; x < count; x += RUN) write_eight(c, row + first + x, block_row + x);
        return;
    }
    for (int x = 0; x < count; ++x)
        std::fill_n(block_row + x * scale, scale, pixel_of(c, row[first + x]));
    const std::size_t wide = static_cast<std::size_t>(count) * static_cast<std::size_t>(scale);
    for (int k = 1; k < scale; ++k) std::copy_n(block_row, wide, block_row + k * pitch);
}

std::uint32_t* row_of(std::uint32_t* out, int y, int scale, std::ptrdiff_t pitch) {
    return out + std::ptrdiff_t{y} * scale * pitch;
}

const std::uint8_t* screen_row(const ScreenBuffer& s, int y) {
    return &s.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
}
} // namespace

std::uint32_t argb_of(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

std::uint32_t pixel_of_colour(Rgb c, PixelFormat format) {
    if (format == PixelFormat::argb) return argb_of(c);
    const std::uint8_t bytes[4] = {c.r, c.g, c.b, 0xFF};
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

void indices_to_argb(const ScreenBuffer& screen, std::uint32_t* out) {
    draw_picture(screen, out, 1, SCREEN_WIDTH);
}

void draw_picture(const ScreenBuffer& screen, std::uint32_t* out, int scale, std::ptrdiff_t pitch) {
    const Colours& c = colours();
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        write_run(c, screen_row(screen, y), 0, SCREEN_WIDTH, row_of(out, y, scale, pitch), scale,
                  pitch);
}

PictureRect update_picture(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                           int scale, std::ptrdiff_t pitch, PixelFormat format) {
    const Colours& c = colours(format);
    PictureRect changed{SCREEN_WIDTH, SCREEN_HEIGHT, -1, -1};
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::uint8_t* now = screen_row(screen, y);
        std::uint8_t* was = &shown.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
        if (std::memcmp(now, was, SCREEN_WIDTH) == 0) continue;
        std::uint32_t* out_row = row_of(out, y, scale, pitch);
        int first_changed = SCREEN_WIDTH, last_changed = -1;
        for (int x = 0; x < SCREEN_WIDTH; x += RUN) {
            const std::uint64_t run = run_at(now + x);
            if (run == run_at(was + x)) continue;
            std::memcpy(was + x, &run, RUN);
            // Lines and outlines change a few pixels here and there, so most changed
            // runs stand alone: each is written on its own.
            if (scale == 1)
                write_eight(c, now + x, out_row + x);
            else
                write_run(c, now, x, RUN, out_row, scale, pitch);
            first_changed = std::min(first_changed, x);
            last_changed = x + RUN - 1;
        }
        changed.left = std::min(changed.left, first_changed);
        changed.right = std::max(changed.right, last_changed);
        changed.top = std::min(changed.top, y);
        changed.bottom = y;
    }
    return changed;
}

PicturePlace place_picture(int window_width, int window_height) {
    PicturePlace p;
    p.scale = std::max(1, std::min(window_width / SCREEN_WIDTH, window_height / SCREEN_HEIGHT));
    p.x = (window_width - p.width()) / 2;
    p.y = (window_height - p.height()) / 2;
    return p;
}

} // namespace trevlo
