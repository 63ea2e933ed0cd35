// The picture for a window: the palette lookup, whole-factor blocks, and the
// update of only what changed.
#include "picture/present.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        // Unrolled by hand: left as a loop, the compiler may keep it one when this is
        // inlined into a larger function, at a fifth more time for the whole picture.
        const std::uint64_t pairs[4] = {c.pair[run & 0xFFu], c.pair[(run >> 16) & 0xFFu],
                                        c.pair[(run >> 32) & 0xFFu], c.pair[(run >> 48) & 0xFFu]};
        static_assert(sizeof pairs == RUN * sizeof *out);
        std::memcpy(out, pairs, sizeof pairs);
    } else {
        for (int k = 0; k < RUN; ++k) out[k] = pixel_of(c, indices[k]);
    }
}

// Which rows of blocks to store: all of them, or only the first, to be copied.
enum class Rows { all, first };

// One row of the blocks of eight pixels at scale S, stored two window pixels at a
// time straight from the table of pairs: for pixels a and b, S copies of a then S
// of b are S/2 pairs a a and S/2 pairs b b.
template <int S>
requires(S % 2 == 0) void write_block_row(const Colours& c, const std::uint8_t* indices,
                                          std::uint32_t* out) {
    for (int k = 0; k < RUN; k += 2) {
        const unsigned a = indices[k] & 15u, b = indices[k + 1] & 15u;
        const std::uint64_t aa = c.pair[a | a << 4], bb = c.pair[b | b << 4];
        for (int j = 0; j < S / 2; ++j, out += 2) std::memcpy(out, &aa, sizeof aa);
        for (int j = 0; j < S / 2; ++j, out += 2) std::memcpy(out, &bb, sizeof bb);
    }
}

// Eight pixels as blocks of S x S, each row of them stored from the table rather
// than copied back out of the target (which would wait for the stores just made):
// per changed pixel this costs about what scale 1 does, times the window pixels it
// becomes.
// At an odd scale the pairs do not line up with whole pixels and take more stores
// than the row has words of 16 bytes: the row is put together once and copied.
template <int S, Rows R>
void write_eight_scaled(const Colours& c, const std::uint8_t* indices, std::uint32_t* out,
                        std::ptrdiff_t pitch) {
    constexpr int rows = R == Rows::all ? S : 1;
    if constexpr (S % 2 == 0) {
        for (int r = 0; r < rows; ++r) write_block_row<S>(c, indices, out + r * pitch);
    } else {
        std::uint32_t blocks[RUN * S];
        for (int k = 0; k < RUN; ++k) {
            const std::uint32_t pixel = pixel_of(c, indices[k]);
            for (int j = 0; j < S; ++j) blocks[k * S + j] = pixel;
        }
        for (int r = 0; r < rows; ++r) std::memcpy(out + r * pitch, blocks, sizeof blocks);
    }
}

// Any other scale: the first row of blocks, then copies of it.
template <Rows R>
void write_eight_any_scale(const Colours& c, const std::uint8_t* indices, std::uint32_t* out,
                           int scale, std::ptrdiff_t pitch) {
    for (int k = 0; k < RUN; ++k) std::fill_n(out + k * scale, scale, pixel_of(c, indices[k]));
    const auto wide = static_cast<std::size_t>(RUN * scale);
    const int rows = R == Rows::all ? scale : 1;
    for (int r = 1; r < rows; ++r) std::copy_n(out, wide, out + r * pitch);
}

// Eight pixels as blocks of S x S; S = 0 for a scale known only when running. Each
// scale has its own copy of the loops below, so that the compiler lays out every
// one of them around the few stores of its own scale.
template <int S, Rows R>
void write_eight_blocks(const Colours& c, const std::uint8_t* indices, std::uint32_t* out,
                        int scale, std::ptrdiff_t pitch) {
    if constexpr (S == 1)
        write_eight(c, indices, out);
    else if constexpr (S == 0)
        write_eight_any_scale<R>(c, indices, out, scale, pitch);
    else
        write_eight_scaled<S, R>(c, indices, out, pitch);
}

std::uint32_t* row_of(std::uint32_t* out, int y, int scale, std::ptrdiff_t pitch) {
    return out + std::ptrdiff_t{y} * scale * pitch;
}

const std::uint8_t* screen_row(const ScreenBuffer& s, int y) {
    return &s.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
}

// Every row: the first row of its blocks run by run, then the others as copies of
// all of it, which streams better than block by block when every pixel is written.
template <int S>
void draw_rows(const Colours& c, const ScreenBuffer& screen, std::uint32_t* out, int scale,
               std::ptrdiff_t pitch) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::uint8_t* row = screen_row(screen, y);
        std::uint32_t* out_row = row_of(out, y, scale, pitch);
        for (int x = 0; x < SCREEN_WIDTH; x += RUN)
            write_eight_blocks<S, Rows::first>(c, row + x, out_row + std::ptrdiff_t{x} * scale,
                                               scale, pitch);
        const auto wide = static_cast<std::size_t>(SCREEN_WIDTH) * static_cast<std::size_t>(scale);
        for (int r = 1; r < scale; ++r) std::copy_n(out_row, wide, out_row + r * pitch);
    }
}

// Whether 64 pixels are the same in both pictures: eight words compared at once, which
// the compiler does in a few vector instructions. Most of a row is unchanged, even where
// a drop of rain crosses it.
constexpr int CHUNK = 8 * RUN;
static_assert(SCREEN_WIDTH % CHUNK == 0);

bool same_chunk(const std::uint8_t* now, const std::uint8_t* was) {
#if defined(__SSE2__)
    __m128i same = _mm_set1_epi8(-1);
    for (int k = 0; k < CHUNK; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(was + k));
        same = _mm_and_si128(same, _mm_cmpeq_epi8(a, b));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    std::uint64_t differs = 0;
    for (int k = 0; k < CHUNK; k += RUN) differs |= run_at(now + k) ^ run_at(was + k);
    return differs == 0;
#endif
}

// One row brought up to date: the first and last pixel of its changed runs, or an empty
// span (first > last) when nothing in it changed.
static_assert(DRAWN_BAND_WIDTH % CHUNK == 0);
struct ColumnSpan {
    int first = SCREEN_WIDTH, last = -1;
};

// Only the bands drawing touched are compared: the rest of the row equals `shown`.
template <int S>
ColumnSpan update_row(const Colours& c, const std::uint8_t* now, std::uint8_t* was,
                      std::uint8_t bands, std::uint32_t* out_row, int scale, std::ptrdiff_t pitch) {
    ColumnSpan changed;
    for (; bands != 0; bands &= static_cast<std::uint8_t>(bands - 1)) {
        const int band_start = std::countr_zero(bands) * DRAWN_BAND_WIDTH;
        for (int chunk = band_start; chunk < band_start + DRAWN_BAND_WIDTH; chunk += CHUNK) {
            if (same_chunk(now + chunk, was + chunk)) continue;
            for (int x = chunk; x < chunk + CHUNK; x += RUN) {
                const std::uint64_t run = run_at(now + x);
                if (run == run_at(was + x)) continue;
                std::memcpy(was + x, &run, RUN);
                // Lines and outlines change a few pixels here and there, so most changed
                // runs stand alone: each is written on its own, all its rows of blocks.
                write_eight_blocks<S, Rows::all>(c, now + x, out_row + std::ptrdiff_t{x} * scale,
                                                 scale, pitch);
                changed.first = std::min(changed.first, x);
                changed.last = x + RUN - 1;
            }
        }
    }
    return changed;
}

// Only the rows with a band drawn into are looked at, top to bottom.
template <int S>
PictureRect update_rows(const Colours& c, const ScreenBuffer& screen, const DrawnParts& parts,
                        ScreenBuffer& shown, std::uint32_t* out, int scale, std::ptrdiff_t pitch) {
    PictureRect changed{SCREEN_WIDTH, SCREEN_HEIGHT, -1, -1};
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const std::uint8_t bands = parts.bands[static_cast<std::size_t>(y)] & EVERY_BAND;
        if (bands == 0) continue;
        const auto start = static_cast<std::size_t>(y) * SCREEN_WIDTH;
        const ColumnSpan row = update_row<S>(c, &screen.pixels[start], &shown.pixels[start], bands,
                                             row_of(out, y, scale, pitch), scale, pitch);
        if (row.last < 0) continue;
        changed.left = std::min(changed.left, row.first);
        changed.right = std::max(changed.right, row.last);
        changed.top = std::min(changed.top, y);
        changed.bottom = y;
    }
    return changed;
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
    switch (scale) {
    case 1:
        return draw_rows<1>(c, screen, out, scale, pitch);
    case 2:
        return draw_rows<2>(c, screen, out, scale, pitch);
    case 3:
        return draw_rows<3>(c, screen, out, scale, pitch);
    case 4:
        return draw_rows<4>(c, screen, out, scale, pitch);
    default:
        return draw_rows<0>(c, screen, out, scale, pitch);
    }
}

PictureRect update_picture(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                           int scale, std::ptrdiff_t pitch, PixelFormat format) {
    return update_picture(screen, DrawnParts::everything(), shown, out, scale, pitch, format);
}

PictureRect update_picture(const ScreenBuffer& screen, const RowSet& rows, ScreenBuffer& shown,
                           std::uint32_t* out, int scale, std::ptrdiff_t pitch,
                           PixelFormat format) {
    return update_picture(screen, DrawnParts::of_rows(rows), shown, out, scale, pitch, format);
}

PictureRect update_picture(const ScreenBuffer& screen, const DrawnParts& rows, ScreenBuffer& shown,
                           std::uint32_t* out, int scale, std::ptrdiff_t pitch,
                           PixelFormat format) {
    const Colours& c = colours(format);
    switch (scale) {
    case 1:
        return update_rows<1>(c, screen, rows, shown, out, scale, pitch);
    case 2:
        return update_rows<2>(c, screen, rows, shown, out, scale, pitch);
    case 3:
        return update_rows<3>(c, screen, rows, shown, out, scale, pitch);
    case 4:
        return update_rows<4>(c, screen, rows, shown, out, scale, pitch);
    default:
        return update_rows<0>(c, screen, rows, shown, out, scale, pitch);
    }
}

PicturePlace place_picture(int window_width, int window_height) {
    PicturePlace p;
    p.scale = std::max(1, std::min(window_width / SCREEN_WIDTH, window_height / SCREEN_HEIGHT));
    p.x = (window_width - p.width()) / 2;
    p.y = (window_height - p.height()) / 2;
    return p;
}

} // namespace trevlo
