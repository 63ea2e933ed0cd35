// Reading drawings back off the screen in tests (see screen_probe.h).
#include "support/screen_probe.h"

#include "world/world.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace trevlo::probe {

using namespace world;

// The order, by row and then by column, is also that of reference_line, so the two lists can be
// compared directly.
std::vector<Spot> lit_pixels(const ScreenBuffer& s) {
    std::vector<Spot> spots;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (s.at(x, y) != 0) spots.push_back({x, y});
    return spots;
}

int count_colour(int colour, const ScreenBuffer& s) {
    return static_cast<int>(std::count(s.pixels.begin(), s.pixels.end(), colour));
}

Bounds lit_bounds(const ScreenBuffer& s) {
    // The rectangle starts inside out, so the first lit pixel sets all four sides: a single one at
    // (5, 7) gives 5, 7, 5, 7. If right is still -1 at the end, nothing was lit.
    Bounds b{SCREEN_WIDTH, SCREEN_HEIGHT, -1, -1};
    for (const Spot& p : lit_pixels(s)) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b.right < 0 ? Bounds{} : b;
}

// Both corners are included and each row ends in a newline, the last one too: a region 3 wide and
// 2 high gives 8 characters.
std::string picture(int left, int top, int right, int bottom, const ScreenBuffer& s) {
    std::string text;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) text += s.at(x, y) == 0 ? '.' : '#';
        text += '\n';
    }
    return text;
}

// The flood keeps its own stack instead of recursing. A start on a lit pixel spreads nowhere and
// gives false; a start outside the rectangle gives true at once.
bool flood_escapes(int x, int y, Bounds within, const ScreenBuffer& s) {
    std::vector<bool> seen(SCREEN_WIDTH * SCREEN_HEIGHT, false);
    std::vector<Spot> todo{{x, y}};
    while (!todo.empty()) {
        const Spot p = todo.back();
        todo.pop_back();
        if (p.x < within.left || p.x > within.right || p.y < within.top || p.y > within.bottom)
            return true;
        // This must come before the index is worked out, as the rectangle may reach past the
        // screen.
        if (p.x < 0 || p.x >= SCREEN_WIDTH || p.y < 0 || p.y >= SCREEN_HEIGHT) return true;
        const auto index = static_cast<std::size_t>(p.y * SCREEN_WIDTH + p.x);
        // A spot can be pushed by several neighbours; the mark lets it spread just once, so the
        // loop ends.
        if (seen[index] || s.at(p.x, p.y) != 0) continue;
        seen[index] = true;
        todo.push_back({p.x + 1, p.y});
        todo.push_back({p.x - 1, p.y});
        todo.push_back({p.x, p.y + 1});
        todo.push_back({p.x, p.y - 1});
    }
    return false;
}

bool connected(const std::vector<Spot>& spots) {
    if (spots.empty()) return true;
    std::vector<bool> reached(spots.size(), false);
    std::vector<std::size_t> todo{0};
    reached[0] = true;
    std::size_t count = 1;
    while (!todo.empty()) {
        const Spot p = spots[todo.back()];
        todo.pop_back();
        for (std::size_t i = 0; i < spots.size(); ++i) {
            // Diagonal neighbours join: (3, 3) touches (4, 4) but not (5, 3). A repeated spot is
            // at distance 0 and is reached as well, so the final count still holds.
            if (reached[i] || std::abs(spots[i].x - p.x) > 1 || std::abs(spots[i].y - p.y) > 1)
                continue;
            reached[i] = true;
            ++count;
            todo.push_back(i);
        }
    }
    return count == spots.size();
}

std::vector<Spot> reference_line(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                 std::int64_t y1) {
    // A steep line has its axes swapped so that the walk always steps along the longer one; px and
    // py swap them back.
    const bool steep = std::llabs(y1 - y0) > std::llabs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    // Walking from the smaller end makes the result the same whichever end the caller names first,
    // even where a tie decides the pixel.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const std::int64_t dx = x1 - x0, dy = std::llabs(y1 - y0), y_step = y0 < y1 ? 1 : -1;
    // From (0, 0) to (4, 2), d starts at 0 and a tie stays on its row, giving (0, 0), (1, 0), (2,
    // 1), (3, 1), (4, 2).
    std::int64_t d = 2 * dy - dx, y = y0;
    std::vector<Spot> spots;
    for (std::int64_t x = x0; x <= x1; ++x) {
        const std::int64_t px = steep ? y : x, py = steep ? x : y;
        // Off-screen steps are walked but not kept, so d on the visible part is that of the whole
        // line.
        if (px >= 0 && px < SCREEN_WIDTH && py >= 0 && py < SCREEN_HEIGHT)
            spots.push_back({static_cast<int>(px), static_cast<int>(py)});
        if (d > 0) {
            y += y_step;
            d -= 2 * dx;
        }
        d += 2 * dy;
    }
    // Spot's own order compares x first, so the row order has to be spelled out here.
    std::sort(spots.begin(), spots.end(),
              [](Spot a, Spot b) { return std::pair(a.y, a.x) < std::pair(b.y, b.x); });
    spots.erase(std::unique(spots.begin(), spots.end()), spots.end());
    return spots;
}

void fill_screen(int colour) {
    screen().pixels.fill(static_cast<std::uint8_t>(colour));
}

int differing_pixels(const ScreenBuffer& a, const ScreenBuffer& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

int leftover_pixels(const ScreenBuffer& shown, const ScreenBuffer& fresh) {
    int n = 0;
    // This is one-sided: a lit pixel of the wrong colour counts, but one missing from `shown` does
    // not.
    for (std::size_t i = 0; i < shown.pixels.size(); ++i)
        n += shown.pixels[i] != 0 && shown.pixels[i] != fresh.pixels[i];
    return n;
}

void hand_over_camera(std::int16_t across, std::int16_t shake_x, std::int16_t shake_y) {
    // The old values must be saved before they are overwritten. Calls with 10 and then 14 leave
    // PACROSS at 10 and ACROSS at 14.
    PACROSS = ACROSS;
    PSHAKEX = SHAKEX;
    PSHAKEY = SHAKEY;
    ACROSS = across;
    SHAKEX = shake_x;
    SHAKEY = shake_y;
}

} // namespace trevlo::probe
