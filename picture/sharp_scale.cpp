// The sharp fractional scale: where a window pixel's centre falls in the picture enlarged
// by the next whole factor, and the linear mix of the two enlarged pixels nearest it in
// each direction. Inside a game pixel both are that pixel, so the mix only ever happens
// on the one window column or row where two game pixels meet.
#include "picture/sharp_scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace trevlo {

namespace {
// Four fifths: a whole factor that fills less than this of the largest fit loses to the
// fractional scale.
constexpr double WHOLE_FILL_KEPT = 0.8;

std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned weight) {
    if (weight == 0 || a == b) return a;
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
    const double largest = std::min(static_cast<double>(window_width) / SCREEN_WIDTH,
                                    static_cast<double>(window_height) / SCREEN_HEIGHT);
    if (rule == ScaleRule::whole_only || largest <= 1.0 ||
        fit.place.scale >= WHOLE_FILL_KEPT * largest) {
        fit.x = fit.place.x;
        fit.y = fit.place.y;
        fit.width = fit.place.width();
        fit.height = fit.place.height();
        fit.enlarge = fit.place.scale;
        return fit;
    }
    fit.whole = false;
    // The limiting side is filled exactly; the other keeps the picture's 4:3.
    if (window_width * SCREEN_HEIGHT <= window_height * SCREEN_WIDTH) {
        fit.width = window_width;
        fit.height = window_width * SCREEN_HEIGHT / SCREEN_WIDTH;
    } else {
        fit.height = window_height;
        fit.width = window_height * SCREEN_WIDTH / SCREEN_HEIGHT;
    }
    fit.x = (window_width - fit.width) / 2;
    fit.y = (window_height - fit.height) / 2;
    fit.enlarge = fit.place.scale + 1;
    return fit;
}

// Window pixel d's centre lies at (d + 1/2) * enlarged / target - 1/2 in the enlarged
// picture, between enlarged pixels floor and floor + 1: as a linear filter samples it.
std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int target, int enlarge) {
    std::vector<Tap> result(static_cast<std::size_t>(target));
    const int enlarged = source * enlarge;
    for (int d = 0; d < target; ++d) {
        const double at = std::max(0.0, (d + 0.5) * enlarged / target - 0.5);
        const int below = std::min(static_cast<int>(at), enlarged - 1);
        const int above = std::min(below + 1, enlarged - 1);
        Tap& tap = result[static_cast<std::size_t>(d)];
        tap.first = static_cast<std::uint16_t>(below / enlarge);
        tap.second = static_cast<std::uint16_t>(above / enlarge);
        const int weight = static_cast<int>(std::lround((at - below) * 256));
        tap.weight = tap.first == tap.second ? 0 : static_cast<std::uint16_t>(weight);
        if (tap.weight == 0) tap.second = tap.first;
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
    columns_ = taps(SCREEN_WIDTH, fit.width, fit.enlarge);
    rows_ = taps(SCREEN_HEIGHT, fit.height, fit.enlarge);
    spans(columns_, first_column_, last_column_, SCREEN_WIDTH);
    spans(rows_, first_row_, last_row_, SCREEN_HEIGHT);
    for (std::size_t i = 0; i < colour_.size(); ++i) colour_[i] = argb_of(PALETTE[i]);
}

void SharpScaler::draw(const ScreenBuffer& screen, std::uint32_t* out, std::ptrdiff_t pitch) const {
    draw_block(screen, out, pitch, 0, static_cast<int>(columns_.size()) - 1, 0,
               static_cast<int>(rows_.size()) - 1);
}

void SharpScaler::draw_block(const ScreenBuffer& screen, std::uint32_t* out, std::ptrdiff_t pitch,
                             int left, int right, int top, int bottom) const {
    const std::array<std::uint32_t, 16>& colour = colour_;
    for (int r = top; r <= bottom; ++r) {
        const Tap& row = rows_[static_cast<std::size_t>(r)];
        const std::uint8_t* upper =
            &screen.pixels[static_cast<std::size_t>(row.first) * SCREEN_WIDTH];
        const std::uint8_t* lower =
            &screen.pixels[static_cast<std::size_t>(row.second) * SCREEN_WIDTH];
        std::uint32_t* line = out + r * pitch;
        if (row.weight == 0) {
            for (int c = left; c <= right; ++c) {
                const Tap& column = columns_[static_cast<std::size_t>(c)];
                const std::uint32_t here = colour[upper[column.first] & 15u];
                line[c] = column.weight == 0
                              ? here
                              : mix(here, colour[upper[column.second] & 15u], column.weight);
            }
            continue;
        }
        for (int c = left; c <= right; ++c) {
            const Tap& column = columns_[static_cast<std::size_t>(c)];
            const std::uint32_t top_mix = mix(colour[upper[column.first] & 15u],
                                              colour[upper[column.second] & 15u], column.weight);
            const std::uint32_t bottom_mix = mix(colour[lower[column.first] & 15u],
                                                 colour[lower[column.second] & 15u], column.weight);
            line[c] = mix(top_mix, bottom_mix, row.weight);
        }
    }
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
PictureRect SharpScaler::update(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                                std::ptrdiff_t pitch) const {
    PictureRect changed;
    changed.left = changed.top = 1 << 30;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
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
            const int left = first_column_[static_cast<std::size_t>(first)];
            const int right = last_column_[static_cast<std::size_t>(last)];
            const int top = first_row_[static_cast<std::size_t>(y)];
            const int bottom = last_row_[static_cast<std::size_t>(y)];
            draw_block(screen, out, pitch, left, right, top, bottom);
            changed.left = std::min(changed.left, left);
            changed.right = std::max(changed.right, right);
            changed.top = std::min(changed.top, top);
            changed.bottom = std::max(changed.bottom, bottom);
        }
    }
    if (changed.right < 0) return PictureRect{};
    return changed;
}

} // namespace trevlo
