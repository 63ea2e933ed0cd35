// The sharp fractional scale: each window pixel shows the game pixel under its centre,
// and the one window pixel an edge between two game pixels crosses mixes the two by the
// share of it each covers, so every game pixel is as wide as the scale to within one
// window pixel and sharp.
#include "picture/sharp_scale.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

void SharpScaler::draw(const ScreenBuffer& screen, std::uint32_t* out, std::ptrdiff_t pitch) {
    const int right = static_cast<int>(columns_.size()) - 1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) scale_line(screen, y, 0, right);
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        compose_row(r, out + r * pitch, 0, right);
}

// Each window column from its table of the 16 x 16 colour pairs at its weight: one
// look-up, no branch, whether it shows one game pixel (the weight 0) or mixes two.
inline void SharpScaler::scale_line(const ScreenBuffer& screen, int y, int left, int right) {
    const std::uint8_t* row = &screen.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
    std::uint32_t* line = &lines_[static_cast<std::size_t>(y) * width_];
    const std::uint32_t* pairs = pairs_.data();
    for (int c = left; c <= right; ++c) {
        const Tap& column = columns_[static_cast<std::size_t>(c)];
        line[c] = pairs[pair_table_[static_cast<std::size_t>(c)] + (row[column.first] & 15u) * 16 +
                        (row[column.second] & 15u)];
    }
}

// A window row inside a game row is that row's line; one an edge crosses mixes the lines
// of the rows either side.
inline void SharpScaler::compose_row(int r, std::uint32_t* out, int left, int right) const {
    const Tap& tap = rows_[static_cast<std::size_t>(r)];
    if (tap.weight == 0) {
        std::memcpy(out + left, &lines_[tap.first * width_] + left,
                    static_cast<std::size_t>(right - left + 1) * 4);
        return;
    }
    // Byte by byte, as mix() does it for each of them: the compiler mixes sixteen at once.
    const auto* a = reinterpret_cast<const std::uint8_t*>(&lines_[tap.first * width_] + left);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&lines_[tap.second * width_] + left);
    auto* to = reinterpret_cast<std::uint8_t*>(out + left);
    const std::uint16_t weight = tap.weight, keep = static_cast<std::uint16_t>(256 - weight);
    const int bytes = (right - left + 1) * 4;
    for (int i = 0; i < bytes; ++i)
        to[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * weight + 128) >> 8);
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
} // namespace

// Runs of pixels that differ from what is shown, each drawn again with the window pixels
// that show any of it (their mixes reach into the neighbours' pixels). The rain changes
// single pixels all over the picture, so a run starts and ends at the pixels that differ.
// Two passes, as draw's: first the lines of the game rows, only their runs of pixels that
// differ from what is shown (with the window columns that show any of them: their mixes
// reach into the neighbours' pixels); then the window rows showing those game rows, only
// in those columns. A window row an edge crosses mixes two game rows and is drawn for the
// changes of each, once per change, not again for every row the change lies on.
PictureRect SharpScaler::update(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                                std::ptrdiff_t pitch) {
    spans_.clear();
    int top = SCREEN_HEIGHT, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        span_start_[static_cast<std::size_t>(y)] = static_cast<std::uint32_t>(spans_.size());
        const std::uint8_t* now = &screen.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
        std::uint8_t* was = &shown.pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH];
        if (std::memcmp(now, was, SCREEN_WIDTH) == 0) continue;
        for (int x = 0; x < SCREEN_WIDTH; x += RUN) {
            std::uint64_t differ = word_at(now + x) ^ word_at(was + x);
            if (differ == 0) continue;
            const int first = x + first_differing(differ);
            int last = x + last_differing(differ);
            while (x + RUN < SCREEN_WIDTH &&
                   (differ = word_at(now + x + RUN) ^ word_at(was + x + RUN)) != 0) {
                x += RUN;
                last = x + last_differing(differ);
            }
            std::memcpy(was + first, now + first, static_cast<std::size_t>(last - first + 1));
            const Span span{first_column_[static_cast<std::size_t>(first)],
                            last_column_[static_cast<std::size_t>(last)]};
            scale_line(screen, y, span.left, span.right);
            spans_.push_back(span);
        }
        top = std::min(top, y);
        bottom = y;
    }
    span_start_[SCREEN_HEIGHT] = static_cast<std::uint32_t>(spans_.size());
    if (bottom < 0) return PictureRect{};
    PictureRect changed{1 << 30, first_row_[static_cast<std::size_t>(top)], -1,
                        last_row_[static_cast<std::size_t>(bottom)]};
    for (int r = changed.top; r <= changed.bottom; ++r) {
        const Tap& tap = rows_[static_cast<std::size_t>(r)];
        for (int y : {static_cast<int>(tap.first), static_cast<int>(tap.second)}) {
            for (std::uint32_t i = span_start_[static_cast<std::size_t>(y)];
                 i < span_start_[static_cast<std::size_t>(y) + 1]; ++i) {
                const Span& span = spans_[i];
                compose_row(r, out + r * pitch, span.left, span.right);
                changed.left = std::min<int>(changed.left, span.left);
                changed.right = std::max<int>(changed.right, span.right);
            }
            if (tap.first == tap.second) break;
        }
    }
    return changed;
}

} // namespace trevlo
