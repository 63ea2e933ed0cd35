// The picture in a window of any size: it fills the window's height (its width on a window
// taller than 4:3), at a whole factor where one fills it to within a few pixels, else at the
// sharp fractional scale. Every game pixel comes out the same size to within one window
// pixel with sharp edges: only the one window pixel where two game pixels meet is mixed.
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
    sharp,      // the window's limiting side filled: whole factors where they fill it, else sharp
    whole_only, // whole factors only, black bars where the next one does not fit
};

// Where the picture goes in a window and at what size: a whole factor (`whole` set,
// `place` as place_picture gives it) or fractional, `width` x `height` at (`x`, `y`).
struct PictureFit {
    bool whole = true;
    PicturePlace place;
    int x = 0, y = 0, width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
};

// A whole factor that fills the window's limiting side to within WHOLE_FIT_SLACK pixels
// is kept (640x480, 1280x960, 1280x964, 2560x1440 at 3x); any other window larger than the
// picture gets the sharp fractional scale filling that side exactly, the other side keeping
// the picture's 4:3 (1920x1080: 1440x1080 at (240, 0)). A window smaller than the picture
// keeps the whole factor 1.
inline constexpr int WHOLE_FIT_SLACK = 4;
PictureFit fit_picture(int window_width, int window_height, ScaleRule rule);

// One window column (or row) of the sharp scale: the game pixels `first` and `second`
// it mixes and the weight of the second, 0..256; inside a game pixel both are that pixel
// and the weight 0.
struct SharpTap {
    int first = 0, second = 0, weight = 0;
};

// The sharp scale's rule for window pixel `d` of `target` showing `source` game pixels
// (scale s = target / source), the sharp-bilinear rule: nearest inside a game pixel,
// linear across its edge over one window pixel. With u = (d + 1/2) / s - 1/2 the window
// pixel's centre in game pixels (game pixel centres at whole u), i = floor(u), f = u - i:
//     weight of pixel i + 1 = clamp((f - 1/2) * s + 1/2, 0, 1)
// which is the share of window pixel d that game pixel i + 1 covers, clamp(d + 1 - (i+1)*s,
// 0, 1). Worked out in integers so every host gets the same bytes (the web page mirrors it):
//     i      = floor(((2d + 1) * source - target) / (2 * target))
//     weight = clamp(floor((((d + 1) * source - (i + 1) * target) * 256 + source / 2) / source),
//                    0, 256)
// (floor rounding toward minus infinity, source / 2 a whole number: 320 or 240)
// with i and i + 1 then clamped to 0..source - 1 and a weight of 256 taken as i + 1 alone.
// Each game pixel then covers its s window pixels: one at 1.6 is 1 or 2 window pixels
// past the half-way mix, never 3.
SharpTap sharp_tap(int d, int source, int target);

// The sharp fractional scale done on the CPU into 32-bit window pixels (PixelFormat
// argb), only where the picture changed: the cost follows the pixels that change, as
// update_picture's does for whole factors. A whole drawing in two passes: each game row
// scaled across into a line it keeps, then each window row a copy of one line or the mix of
// two. An update from a scale of 2 writes the window rows that show a game row alone straight
// from the game's pixels, then mixes the rows between from them: what `out` shows is read
// back, so it must hold what this scaler drew last.
class SharpScaler {
  public:
    // Works out the taps of every window column and row for a fractional fit (any
    // `width` x `height` of at least the picture's size).
    void fit(const PictureFit& fit);

    // The whole picture into `out` (its top-left pixel; rows `pitch` pixels apart).
    void draw(const ScreenBuffer& screen, std::uint32_t* out, std::ptrdiff_t pitch);

    // As update_picture does: `shown` holds the indices `out` shows, and only the game
    // pixels that differ from them are drawn again, with the window pixels their mixes
    // reach; `shown` then equals the screen. Gives the changed part in window pixels
    // relative to the picture's top left (empty when nothing changed).
    PictureRect update(const ScreenBuffer& screen, ScreenBuffer& shown, std::uint32_t* out,
                       std::ptrdiff_t pitch);
    // The same, looking only at the bands of rows drawing touched (a host passes
    // take_drawn_parts(screen)): everywhere else the screen must equal `shown` already.
    PictureRect update(const ScreenBuffer& screen, const DrawnParts& drawn, ScreenBuffer& shown,
                       std::uint32_t* out, std::ptrdiff_t pitch);

  private:
    // One window column or row: the game pixels of its two taps and the weight of
    // the second (0..256); most have one game pixel under both.
    struct Tap {
        std::uint16_t first = 0, second = 0, weight = 0;
    };
    void pair_tables();
    void own_rows();
    // Window column c of game row `row`.
    std::uint32_t column_pixel(const std::uint8_t* row, int c) const;
    // Game row y's pixels into its line, window columns left..right.
    void scale_line(const ScreenBuffer& screen, int y, int left, int right);
    // The same straight into the window rows showing game row y alone.
    void draw_own_rows(const ScreenBuffer& screen, int y, int left, int right, std::uint32_t* out,
                       std::ptrdiff_t pitch) const;
    // Window row r from the lines.
    void compose_row(int r, std::uint32_t* out) const;
    // Window row r's columns left..right (and up to three more each side) of the picture
    // at `out`.
    void compose_span(int r, std::uint32_t* out, std::ptrdiff_t pitch, int left, int right) const;
    // The runs of game row y's pixels in these bands that differ from `shown`, copied
    // there and kept as spans of window columns; false if none differs.
    bool find_changes(const ScreenBuffer& screen, ScreenBuffer& shown, int y, std::uint8_t bands);
    void add_span(int y, int left, int right);
    static std::vector<Tap> taps(int source, int target);
    static void spans(const std::vector<Tap>& taps, std::vector<std::uint16_t>& first,
                      std::vector<std::uint16_t>& last, int source);

    std::vector<Tap> columns_, rows_;
    // Each game row scaled across, the picture's width apart.
    std::vector<std::uint32_t> lines_;
    // Window pixels of every pair of colours at each weight the columns use, 256 a table,
    // and for each window column where its table starts.
    std::vector<std::uint32_t> pairs_;
    std::vector<std::uint32_t> pair_table_;
    std::size_t width_ = 0;
    // For each game row the first window row that shows it alone and how many do; whether
    // every game row has one.
    std::array<std::uint16_t, SCREEN_HEIGHT> own_row_{};
    std::array<std::uint8_t, SCREEN_HEIGHT> own_count_{};
    bool rows_owned_ = false;
    // An update's changed window columns of each game row: rows y's are spans_ from
    // span_start_[y] up to span_start_[y + 1].
    struct Span {
        std::uint16_t left, right;
    };
    std::vector<Span> spans_;
    std::array<std::uint32_t, SCREEN_HEIGHT + 1> span_start_{};
    // For each game column and row, the window columns and rows that show any of it.
    std::vector<std::uint16_t> first_column_, last_column_, first_row_, last_row_;
    std::array<std::uint32_t, 16> colour_{};
};

} // namespace trevlo
