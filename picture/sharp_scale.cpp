// The sharp fractional scale: each window pixel shows the game pixel under its centre,
// and the one window pixel an edge between two game pixels crosses mixes the two by the
// share of it each covers, so every game pixel is as wide as the scale to within one
// window pixel and sharp.
#include "picture/sharp_scale.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trevlo {

namespace {
// Two window pixels mixed, `weight` of 256 the second's (equal pixels and the weight 0
// come out unchanged from the sum): for the tables of colour pairs.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned weight) {
    // Red and blue, then green, two bytes at a time in 8.8 fixed point.
    const unsigned keep = 256 - weight;
    // Rounded to the nearest: a half (128 in each two-byte lane) before the shift.
    const std::uint32_t red_blue =
        (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
    const std::uint32_t green =
        (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight + 0x008000u) >> 8) & 0x00FF00u;
    return 0xFF000000u | red_blue | green;
}
} // namespace

PictureFit fit_picture(int window_width, int window_height, ScaleRule rule) {
    PictureFit fit;
    fit.place = place_picture(window_width, window_height);
    // The limiting side: the width on a window taller than 4:3, else the height. Filled
    // exactly, the other keeps the picture's 4:3.
    const bool width_limits = window_width * SCREEN_HEIGHT <= window_height * SCREEN_WIDTH;
    const int filled = width_limits ? window_width : window_height;
    const int whole_side = (width_limits ? SCREEN_WIDTH : SCREEN_HEIGHT) * fit.place.scale;
    if (rule == ScaleRule::whole_only || filled <= whole_side + WHOLE_FIT_SLACK) {
        fit.x = fit.place.x;
        fit.y = fit.place.y;
        fit.width = fit.place.width();
        fit.height = fit.place.height();
        return fit;
    }
    fit.whole = false;
    if (width_limits) {
        fit.width = window_width;
        fit.height = window_width * SCREEN_HEIGHT / SCREEN_WIDTH;
    } else {
        fit.height = window_height;
        fit.width = window_height * SCREEN_WIDTH / SCREEN_HEIGHT;
    }
    fit.x = (window_width - fit.width) / 2;
    fit.y = (window_height - fit.height) / 2;
    return fit;
}

namespace {
// Rounds toward minus infinity, as the rule's floor does for the first window pixels.
long long floor_divide(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
} // namespace

SharpTap sharp_tap(int d, int source, int target) {
    const long long s = source, t = target;
    const long long i = floor_divide((2LL * d + 1) * s - t, 2 * t);
    const long long covered = ((d + 1LL) * s - (i + 1) * t) * 256 + s / 2;
    const long long weight = std::clamp<long long>(floor_divide(covered, s), 0, 256);
    SharpTap tap;
    tap.first = static_cast<int>(std::clamp<long long>(i, 0, s - 1));
    tap.second = static_cast<int>(std::clamp<long long>(i + 1, 0, s - 1));
    tap.weight = static_cast<int>(weight);
    if (tap.weight == 256) tap.first = tap.second;
    if (tap.weight == 256 || tap.first == tap.second) tap.weight = 0;
    if (tap.weight == 0) tap.second = tap.first;
    return tap;
}

std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int target) {
    std::vector<Tap> result(static_cast<std::size_t>(target));
    for (int d = 0; d < target; ++d) {
        const SharpTap tap = sharp_tap(d, source, target);
        result[static_cast<std::size_t>(d)] =
            Tap{static_cast<std::uint16_t>(tap.first), static_cast<std::uint16_t>(tap.second),
                static_cast<std::uint16_t>(tap.weight)};
    }
    return result;
}

void SharpScaler::spans(const std::vector<Tap>& taps, std::vector<std::uint16_t>& first,
                        std::vector<std::uint16_t>& last, int source) {
    first.assign(static_cast<std::size_t>(source), 0xFFFF);
    last.assign(static_cast<std::size_t>(source), 0);
    for (std::size_t d = 0; d < taps.size(); ++d) {
        for (std::uint16_t g : {taps[d].first, taps[d].second}) {
            first[g] = std::min<std::uint16_t>(first[g], static_cast<std::uint16_t>(d));
            last[g] = std::max<std::uint16_t>(last[g], static_cast<std::uint16_t>(d));
        }
    }
}

void SharpScaler::fit(const PictureFit& fit) {
    columns_ = taps(SCREEN_WIDTH, fit.width);
    rows_ = taps(SCREEN_HEIGHT, fit.height);
    spans(columns_, first_column_, last_column_, SCREEN_WIDTH);
    spans(rows_, first_row_, last_row_, SCREEN_HEIGHT);
    width_ = columns_.size();
    lines_.assign(width_ * SCREEN_HEIGHT, 0);
    spans_.reserve(SCREEN_WIDTH * SCREEN_HEIGHT / 16);
    for (std::size_t i = 0; i < colour_.size(); ++i) colour_[i] = argb_of(PALETTE[i]);
    pair_tables();
    own_rows();
}

// A table of the colour pairs for each weight the columns use (a few at the common
// scales: 5 at 1.6, 4 at 2.25), each column pointed at its own.
void SharpScaler::pair_tables() {
    std::array<int, 257> table_of{};
    table_of.fill(-1);
    pairs_.clear();
    pair_table_.resize(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const unsigned weight = columns_[c].weight;
        if (table_of[weight] < 0) {
            table_of[weight] = static_cast<int>(pairs_.size());
            for (std::size_t a = 0; a < 16; ++a)
                for (std::size_t b = 0; b < 16; ++b)
                    pairs_.push_back(mix(colour_[a], colour_[b], weight));
        }
        pair_table_[c] = static_cast<std::uint32_t>(table_of[weight]);
    }
}

// The window rows that show each game row alone. From a scale of 2 every game row has at
// least one (1920x1080: two or three), and an update draws them straight from the game's
// pixels and mixes the rows between from them: no lines to go through, which a running game
// would find out of the cache each frame. Below 2 some rows have none: the lines then.
void SharpScaler::own_rows() {
    own_row_.fill(0);
    own_count_.fill(0);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Tap& tap = rows_[r];
        if (tap.weight != 0) continue;
        if (own_count_[tap.first]++ == 0) own_row_[tap.first] = static_cast<std::uint16_t>(r);
    }
    rows_owned_ = std::all_of(own_count_.begin(), own_count_.end(), [](auto n) { return n > 0; });
}

void SharpScaler::draw(const ScreenBuffer& screen, std::uint32_t* out, std::ptrdiff_t pitch) {
    const int right = static_cast<int>(columns_.size()) - 1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) scale_line(screen, y, 0, right);
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) compose_row(r, out + r * pitch);
}

// Window column c of a game row from its table of the 16 x 16 colour pairs at its weight:
// one look-up, no branch, whether it shows one game pixel (the weight 0) or mixes two.
inline std::uint32_t SharpScaler::column_pixel(const std::uint8_t* row, int c) const {
    const Tap& column = columns_[static_cast<std::size_t>(c)];
    return pairs_[pair_table_[static_cast<std::size_t>(c)] + (row[column.first] & 15u) * 16 +
                  (row[column.second] & 15u)];
}

inline void SharpScaler::scale_line(const ScreenBuffer& screen, int y, int left, int right) {
    const std::uint8_t* row = &screen.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
    std::uint32_t* line = &lines_[static_cast<std::size_t>(y) * width_];
    for (int c = left; c <= right; ++c) line[c] = column_pixel(row, c);
}

// Each column worked out once and stored into every window row of the game row's own.
inline void SharpScaler::draw_own_rows(const ScreenBuffer& screen, int y, int left, int right,
                                       std::uint32_t* out, std::ptrdiff_t pitch) const {
    const std::uint8_t* row = &screen.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
    std::uint32_t* first = out + own_row_[static_cast<std::size_t>(y)] * pitch;
    const int rows = own_count_[static_cast<std::size_t>(y)];
    for (int c = left; c <= right; ++c) {
        const std::uint32_t pixel = column_pixel(row, c);
        for (int k = 0; k < rows; ++k) first[k * pitch + c] = pixel;
    }
}

namespace {
// Four window pixels at once where the processor has 16-byte vectors: the spans an update
// composes are a few pixels wide, too short for memcpy's call or the compiler's loops.
constexpr int GROUP = 4;

void copy_pixels(const std::uint32_t* from, std::uint32_t* to, int count) {
    int c = 0;
#if defined(__SSE2__)
    for (; c + GROUP <= count; c += GROUP)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + c),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c)));
#endif
    for (; c < count; ++c) to[c] = from[c];
}

// Byte by byte, as mix() does it for each of them: (a * keep + b * weight + 128) >> 8, which
// stays under 65536 in 16 bits since keep + weight is 256.
void mix_pixels(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* to, int count,
                unsigned weight) {
    const unsigned keep = 256 - weight;
    int c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep16 = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i weight16 = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i half = _mm_set1_epi16(128);
    const auto mixed = [&](__m128i x, __m128i y) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(x, keep16), _mm_mullo_epi16(y, weight16));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    for (; c + GROUP <= count; c += GROUP) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + c));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + c));
        const __m128i low = mixed(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i high = mixed(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + c), _mm_packus_epi16(low, high));
    }
#endif
    for (; c < count; ++c) to[c] = mix(a[c], b[c], weight);
}
} // namespace

// A window row inside a game row is that row's line; one an edge crosses mixes the lines
// of the rows either side.
inline void SharpScaler::compose_row(int r, std::uint32_t* out) const {
    const Tap& tap = rows_[static_cast<std::size_t>(r)];
    const std::uint32_t* a = &lines_[tap.first * width_];
    if (tap.weight == 0)
        std::memcpy(out, a, width_ * 4);
    else
        mix_pixels(a, &lines_[tap.second * width_], out, static_cast<int>(width_), tap.weight);
}

// The columns left..right of window row r, widened to whole groups of four from the row's
// start: the pixels they are made from hold every column as shown, so the ones that did not
// change are written again as they were, in fewer and wider stores. From the lines, or, where
// every game row has rows of its own, a mixed row from those of the two rows it mixes.
inline void SharpScaler::compose_span(int r, std::uint32_t* out, std::ptrdiff_t pitch, int left,
                                      int right) const {
    left -= left % GROUP;
    right = std::min(right | (GROUP - 1), static_cast<int>(width_) - 1);
    const Tap& tap = rows_[static_cast<std::size_t>(r)];
    const int count = right - left + 1;
    std::uint32_t* to = out + r * pitch + left;
    if (rows_owned_) {
        mix_pixels(out + own_row_[tap.first] * pitch + left,
                   out + own_row_[tap.second] * pitch + left, to, count, tap.weight);
        return;
    }
    const std::uint32_t* a = &lines_[tap.first * width_] + left;
    if (tap.weight == 0)
        copy_pixels(a, to, count);
    else
        mix_pixels(a, &lines_[tap.second * width_] + left, to, count, tap.weight);
}

namespace {
constexpr int RUN = 8; // game pixels compared at once: one 64-bit word of indices

std::uint64_t word_at(const std::uint8_t* indices) {
    std::uint64_t word;
    std::memcpy(&word, indices, RUN);
    return word;
}

// The first and last pixel of a run that differ, from the bits that differ (the first
// pixel in the lowest byte on a little-endian machine, in the highest on a big-endian one).
int first_differing(std::uint64_t differ) {
    return std::endian::native == std::endian::little ? std::countr_zero(differ) / 8
                                                      : std::countl_zero(differ) / 8;
}
int last_differing(std::uint64_t differ) {
    return std::endian::native == std::endian::little ? RUN - 1 - std::countl_zero(differ) / 8
                                                      : RUN - 1 - std::countr_zero(differ) / 8;
}

// Spans of a row this close in window columns are composed as one: the columns between
// are drawn again as they were, cheaper than another span's start.
constexpr int SPAN_GAP = 8;
} // namespace

// The window columns showing game pixels left..right of row y; a span near the row's last
// one joins it (the spans come left to right).
void SharpScaler::add_span(int y, int left, int right) {
    const Span span{first_column_[static_cast<std::size_t>(left)],
                    last_column_[static_cast<std::size_t>(right)]};
    if (spans_.size() > span_start_[static_cast<std::size_t>(y)] &&
        span.left <= spans_.back().right + SPAN_GAP) {
        spans_.back().right = std::max(spans_.back().right, span.right);
        return;
    }
    spans_.push_back(span);
}

// Runs of pixels that differ from what is shown, each drawn again with the window pixels
// that show any of it (their mixes reach into the neighbours' pixels). The rain changes
// single pixels all over the picture, so a run starts and ends at the pixels that differ.
bool SharpScaler::find_changes(const ScreenBuffer& screen, ScreenBuffer& shown, int y,
                               std::uint8_t bands) {
    const std::uint8_t* now = &screen.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
    std::uint8_t* was = &shown.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
    const auto before = spans_.size();
    for (; bands != 0; bands &= static_cast<std::uint8_t>(bands - 1)) {
        const int start = std::countr_zero(bands) * DRAWN_BAND_WIDTH;
        const int end = start + DRAWN_BAND_WIDTH;
        if (std::memcmp(now + start, was + start, DRAWN_BAND_WIDTH) == 0) continue;
        for (int x = start; x < end; x += RUN) {
            std::uint64_t differ = word_at(now + x) ^ word_at(was + x);
            if (differ == 0) continue;
            const int first = x + first_differing(differ);
            int last = x + last_differing(differ);
            while (x + RUN < end &&
                   (differ = word_at(now + x + RUN) ^ word_at(was + x + RUN)) != 0) {
                x += RUN;
                last = x + last_differing(differ);
            }
            std::memcpy(was + first, now + first, static_cast<std::size_t>(last - first + 1));
            add_span(y, first, last);
        }
    }
    return spans_.size() > before;
}

PictureRect SharpScaler::update(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                                std::ptrdiff_t pitch) {
    return update(screen, DrawnParts::everything(), shown, out, pitch);
}

// Three passes: the spans of the game rows that differ from what is shown; their pixels
// into the rows' lines, or into the window rows each game row has of its own; then the
// window rows showing those game rows in those columns, made from them. A window row an
// edge crosses mixes two game rows and is drawn for the changes of each, once per change,
// not again for every row the change lies on.
PictureRect SharpScaler::update(const ScreenBuffer& screen, const DrawnParts& drawn,
                                ScreenBuffer& shown, std::uint32_t* out, std::ptrdiff_t pitch) {
    spans_.clear();
    int top = SCREEN_HEIGHT, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        span_start_[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(spans_.size());
        const std::uint8_t bands = drawn.bands[static_cast<std::size_t>(y)] & EVERY_BAND;
        if (bands == 0 || !find_changes(screen, shown, y, bands)) continue;
        top = std::min(top, y);
        bottom = y;
    }
    span_start_[SCREEN_HEIGHT] = static_cast<std::uint32_t>(spans_.size());
    if (bottom < 0) return PictureRect{};
    PictureRect changed{1 << 30, first_row_[static_cast<std::size_t>(top)], -1,
                        last_row_[static_cast<std::size_t>(bottom)]};
    for (int y = top; y <= bottom; ++y) {
        for (std::uint32_t i = span_start_[static_cast<std::size_t>(y)];
             i < span_start_[static_cast<std::size_t>(y) + 1]; ++i) {
            const Span& span = spans_[i];
            if (rows_owned_)
                draw_own_rows(screen, y, span.left, span.right, out, pitch);
            else
                scale_line(screen, y, span.left, span.right);
            changed.left = std::min<int>(changed.left, span.left);
            changed.right = std::max<int>(changed.right, span.right);
        }
    }
    for (int r = changed.top; r <= changed.bottom; ++r) {
        const Tap& tap = rows_[static_cast<std::size_t>(r)];
        if (rows_owned_ && tap.weight == 0) continue; // drawn above
        for (int y : {static_cast<int>(tap.first), static_cast<int>(tap.second)}) {
            for (std::uint32_t i = span_start_[static_cast<std::size_t>(y)];
                 i < span_start_[static_cast<std::size_t>(y) + 1]; ++i)
                compose_span(r, out, pitch, spans_[i].left, spans_[i].right);
            if (tap.first == tap.second) break;
        }
    }
    return changed;
}

} // namespace trevlo
