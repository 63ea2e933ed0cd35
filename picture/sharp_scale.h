// The picture in a window of any size: whole factors where they fill it well, else a
// sharp fractional scale, the picture enlarged by the next whole factor without smoothing
// and then scaled down to fit with linear filtering. Every game pixel comes out the same
// size with sharp edges: only the one window pixel where two game pixels meet is mixed.
// No SDL: the window's hosts, the tests and the tools share the rule and the scaler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/present.h"
#include "picture/screen.h"

namespace trevlo {

enum class ScaleRule {
    sharp,      // whole factors where they fill well, else the sharp fractional scale
    whole_only, // whole factors only, as on a window too small for the next one
};

// Where the picture goes in a window and at what size: a whole factor (`whole` set,
// `place` as place_picture gives it) or fractional, `width` x `height` at (`x`, `y`),
// enlarged by `enlarge` before it is scaled down.
struct PictureFit {
    bool whole = true;
    PicturePlace place;
    int x = 0, y = 0, width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
    int enlarge = 1;
};

// A whole factor is kept while it fills at least four fifths of what the largest
// picture that fits would fill (at 1280x1024 the 2x picture, at 800x600 the 1x one);
// else (1366x768, 1280x800, 1600x900 at 1x) the sharp fractional scale fills the
// window's limiting side. A window smaller than the picture keeps the whole factor 1.
PictureFit fit_picture(int window_width, int window_height, ScaleRule rule);

// The sharp fractional scale done on the CPU into 32-bit window pixels (PixelFormat
// argb), only where the picture changed: the cost follows the pixels that change, as
// update_picture's does for whole factors.
class SharpScaler {
  public:
    // Works out the taps of every window column and row for a fractional fit.
    void fit(const PictureFit& fit);

    // The whole picture into `out` (its top-left pixel; rows `pitch` pixels apart).
    void draw(const ScreenBuffer& screen, std::uint32_t* out, std::ptrdiff_t pitch) const;

    // As update_picture does: `shown` holds the indices `out` shows, and only the game
    // pixels that differ from them are drawn again, with the window pixels their mixes
    // reach; `shown` then equals the screen. Gives the changed part in window pixels
    // relative to the picture's top left (empty when nothing changed).
    PictureRect update(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                       std::ptrdiff_t pitch) const;

  private:
    // One window column or row: the game pixels of its two taps and the weight of
    // the second (0..256); most have one game pixel under both.
    struct Tap {
        std::uint16_t first = 0, second = 0, weight = 0;
    };
    void draw_block(const ScreenBuffer& screen, std::uint32_t* out, std::ptrdiff_t pitch, int left,
                    int right, int top, int bottom) const;
    static std::vector<Tap> taps(int source, int target, int enlarge);
    static void spans(const std::vector<Tap>& taps, std::vector<std::uint16_t>& first,
                      std::vector<std::uint16_t>& last, int source);

    std::vector<Tap> columns_, rows_;
    // For each game column and row, the window columns and rows that show any of it.
    std::vector<std::uint16_t> first_column_, last_column_, first_row_, last_row_;
    std::array<std::uint32_t, 16> colour_{};
};

} // namespace trevlo
