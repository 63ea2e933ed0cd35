// Checks a screenshot of the game's window: do the text cells at a row and
// column hold exactly the glyphs of a text in a colour? Used by the window tests.
//
//   screen_text_check [--whole] SHOT.ppm ROW COLUMN COLOUR "text" [ALLOWED]
//
// --whole: the picture was shown by whole factors only (the game's --scale whole).
// ALLOWED (default 0) is how many cells may differ: in a game, point tokens and
// the ball are drawn after the text and may cover a few of its cells. With ALLOWED
// above 0 a cell whose only differences are pixels of a third colour (neither black
// nor the text's: a token, a bonus, a raindrop drawn over it) is covered, not wrong,
// and covered cells are forgiven while they are at most half the text: a screen where
// three tokens sit on the prompt still reads, a text in the wrong colour does not.
// SHOT.ppm is a binary PPM (P6) of the window's inside. The picture is found as
// the game shows it (picture/sharp_scale.h): scaled by the largest whole factor that
// fits where it fills the window well, else by the sharp fractional scale, centred,
// with black bars around. At a fractional scale each game pixel is read at its centre
// and compared with the text drawn alone on black and scaled the game's way, so the mix
// where two game pixels meet must be the right one too. Exit 0 when
// every cell matches (glyph pixels in the colour, the rest black, bars black), 1 with the expected
// and seen cells drawn when not, 2 when the arguments or the file are wrong.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "picture/font.h"
#include "picture/screen.h"
#include "picture/sharp_scale.h"
#include "picture/text.h"

namespace {

using trevlo::CELL_HEIGHT;
using trevlo::CELL_WIDTH;
using trevlo::PALETTE;
using trevlo::Rgb;
using trevlo::SCREEN_HEIGHT;
using trevlo::SCREEN_WIDTH;

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Where the 640x480 picture lies in the screenshot.
bool glyph_bit(std::uint8_t c, int row, int column) {
    return (trevlo::glyph(c)[static_cast<std::size_t>(row)] >> (7 - column)) & 1;
}

struct Placement {
    int scale = 1, left = 0, top = 0;
    // The fractional scale: the picture's size in the screenshot (scale then 0).
    int width = SCREEN_WIDTH, height = SCREEN_HEIGHT;
    trevlo::PictureFit fit;
};

bool same(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The next number of a PPM header, skipping blanks and # comments.
bool read_header_number(const std::string& data, std::size_t& pos, int& value) {
    for (;;) {
        while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
        if (pos < data.size() && data[pos] == '#') {
            while (pos < data.size() && data[pos] != '\n') ++pos;
            continue;
        }
        break;
    }
    if (pos >= data.size() || !std::isdigit(static_cast<unsigned char>(data[pos]))) return false;
    value = 0;
    while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos]))) {
        value = value * 10 + (data[pos] - '0');
        if (value > 100000) return false;
        ++pos;
    }
    return true;
}

bool read_ppm(const char* path, Image& image, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string("cannot read ") + path;
        return false;
    }
    const std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::size_t pos = 2;
    int maxval = 0;
    if (data.compare(0, 2, "P6") != 0 || !read_header_number(data, pos, image.width) ||
        !read_header_number(data, pos, image.height) || !read_header_number(data, pos, maxval) ||
        (maxval != 255 && maxval != 65535) || pos >= data.size()) {
        error = std::string(path) + " is not a binary PPM (P6) with 8- or 16-bit samples";
        return false;
    }
    ++pos; // the one blank after the header
    // 16-bit samples are 8-bit ones times 257: their high byte is the 8-bit value.
    const std::size_t sample_bytes = maxval == 255 ? 1 : 2;
    const std::size_t samples = static_cast<std::size_t>(image.width) * image.height * 3;
    if ((data.size() - pos) / sample_bytes < samples) {
        error = std::string(path) + " is cut short";
        return false;
    }
    image.rgb.resize(samples);
    for (std::size_t i = 0; i < samples; ++i)
        image.rgb[i] = static_cast<std::uint8_t>(data[pos + i * sample_bytes]);
    return true;
}

bool place_picture(const Image& image, trevlo::ScaleRule rule, Placement& p) {
    if (image.width < SCREEN_WIDTH || image.height < SCREEN_HEIGHT) return false;
    const trevlo::PictureFit fit = trevlo::fit_picture(image.width, image.height, rule);
    p.fit = fit;
    p.scale = fit.whole ? fit.place.scale : 0;
    p.left = fit.x;
    p.top = fit.y;
    p.width = fit.width;
    p.height = fit.height;
    return true;
}

// Pixels outside the picture that are not black; the bars must be black.
long stray_bar_pixels(const Image& image, const Placement& p) {
    const Rgb black = PALETTE[0];
    long stray = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool inside =
                x >= p.left && x < p.left + p.width && y >= p.top && y < p.top + p.height;
            if (!inside && !same(image.at(x, y), black)) ++stray;
        }
    }
    return stray;
}

// The colour of game pixel (x, y), or nothing when its scaled block is not one
// colour (a smeared, filtered or misplaced picture).
// At a fractional scale: the text alone on black, scaled as the game scales it.
struct Expected {
    trevlo::ScreenBuffer picture{};
    std::vector<std::uint32_t> scaled;
};
Expected expected;

bool near(Rgb seen, std::uint32_t argb) {
    const int r = static_cast<int>(argb >> 16 & 0xFF), g = static_cast<int>(argb >> 8 & 0xFF),
              b = static_cast<int>(argb & 0xFF);
    return std::abs(seen.r - r) <= 3 && std::abs(seen.g - g) <= 3 && std::abs(seen.b - b) <= 3;
}

// The window pixel at the game pixel's centre, mixed with its neighbours as the expected
// picture's is: then the game pixel's expected colour; else the palette colour nearest it
// (for the drawing of what was seen) and false.
bool game_pixel_at_centre(const Image& image, const Placement& p, int x, int y, Rgb& colour) {
    const int wx = static_cast<int>((x + 0.5) * p.width / SCREEN_WIDTH);
    const int wy = static_cast<int>((y + 0.5) * p.height / SCREEN_HEIGHT);
    const Rgb seen = image.at(p.left + wx, p.top + wy);
    if (near(seen, expected.scaled[static_cast<std::size_t>(wy) * p.width + wx])) {
        colour = PALETTE[expected.picture.at(x, y) & 15];
        return true;
    }
    int best = 1 << 30;
    for (const Rgb& c : PALETTE) {
        const int d = std::abs(seen.r - c.r) + std::abs(seen.g - c.g) + std::abs(seen.b - c.b);
        if (d < best) best = d, colour = c;
    }
    return false;
}

void scale_expected_text(const Placement& p, int row, int column, std::string_view text,
                         int colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int x0 = (column - 1 + static_cast<int>(i)) * CELL_WIDTH,
                  y0 = (row - 1) * CELL_HEIGHT;
        for (int y = 0; y < CELL_HEIGHT; ++y)
            for (int x = 0; x < CELL_WIDTH; ++x)
                if (glyph_bit(static_cast<std::uint8_t>(text[i]), y, x))
                    expected.picture
                        .pixels[static_cast<std::size_t>(y0 + y) * SCREEN_WIDTH + x0 + x] =
                        static_cast<std::uint8_t>(colour);
    }
    trevlo::SharpScaler scaler;
    scaler.fit(p.fit);
    expected.scaled.assign(static_cast<std::size_t>(p.width) * p.height, 0);
    scaler.draw(expected.picture, expected.scaled.data(), p.width);
}

bool game_pixel(const Image& image, const Placement& p, int x, int y, Rgb& colour) {
    if (p.scale == 0) return game_pixel_at_centre(image, p, x, y, colour);
    const int left = p.left + x * p.scale, top = p.top + y * p.scale;
    colour = image.at(left, top);
    for (int dy = 0; dy < p.scale; ++dy) {
        for (int dx = 0; dx < p.scale; ++dx) {
            if (!same(image.at(left + dx, top + dy), colour)) return false;
        }
    }
    return true;
}

// One pixel drawn as a character: # the text colour, . black, the palette index
// in hex for another palette colour, ? for anything else.
char pixel_mark(Rgb seen, int colour) {
    if (same(seen, PALETTE[static_cast<std::size_t>(colour)])) return '#';
    if (same(seen, PALETTE[0])) return '.';
    for (std::size_t i = 0; i < PALETTE.size(); ++i) {
        if (same(seen, PALETTE[i])) return "0123456789ABCDEF"[i];
    }
    return '?';
}

enum class CellSeen { match, covered, wrong };

// A pixel that is not the one wanted: drawn over by something of a third colour, or
// plainly wrong (the text's colour where black belongs, black where ink belongs, a
// smeared block).
bool drawn_over(bool uniform, Rgb seen, int colour) {
    return uniform && !same(seen, PALETTE[0]) &&
           !same(seen, PALETTE[static_cast<std::size_t>(colour)]);
}

// Checks one cell; on a mismatch draws the expected and the seen cell.
CellSeen check_cell(const Image& image, const Placement& p, int row, int column, std::uint8_t c,
                    int colour, bool draw) {
    const int x0 = (column - 1) * CELL_WIDTH, y0 = (row - 1) * CELL_HEIGHT;
    std::string expected_art, seen_art;
    CellSeen result = CellSeen::match;
    for (int y = 0; y < CELL_HEIGHT; ++y) {
        for (int x = 0; x < CELL_WIDTH; ++x) {
            const bool ink = glyph_bit(c, y, x);
            const Rgb want = PALETTE[static_cast<std::size_t>(ink ? colour : 0)];
            Rgb seen;
            const bool uniform = game_pixel(image, p, x0 + x, y0 + y, seen);
            if (!uniform || !same(seen, want)) {
                if (!drawn_over(uniform, seen, colour))
                    result = CellSeen::wrong;
                else if (result == CellSeen::match)
                    result = CellSeen::covered;
            }
            expected_art += ink ? '#' : '.';
            seen_art += uniform ? pixel_mark(seen, colour) : '?';
        }
        expected_art += '\n';
        seen_art += '\n';
    }
    if (result != CellSeen::match && draw) {
        std::printf("cell at row %d, column %d should hold '%c' (byte %d)%s:\n", row, column,
                    c >= 32 && c < 127 ? c : '?', c,
                    result == CellSeen::covered ? ", covered by another colour" : "");
        std::printf("expected      seen\n");
        for (int y = 0; y < CELL_HEIGHT; ++y) {
            std::printf("%s      %s\n", expected_art.substr(y * 9, 8).c_str(),
                        seen_art.substr(y * 9, 8).c_str());
        }
    }
    return result;
}

int usage() {
    std::fprintf(stderr,
                 "usage: screen_text_check [--whole] SHOT.ppm ROW COLUMN COLOUR TEXT [ALLOWED]\n");
    return 2;
}

bool parse_int(const char* s, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    auto rule = trevlo::ScaleRule::sharp;
    if (argc > 1 && std::string_view(argv[1]) == "--whole") {
        rule = trevlo::ScaleRule::whole_only;
        --argc;
        ++argv;
    }
    int row = 0, column = 0, colour = 0, allowed = 0;
    if ((argc != 6 && argc != 7) || !parse_int(argv[2], 1, trevlo::TEXT_ROWS, row) ||
        !parse_int(argv[3], 1, trevlo::TEXT_COLUMNS, column) || !parse_int(argv[4], 0, 15, colour))
        return usage();
    if (argc == 7 && !parse_int(argv[6], 0, trevlo::TEXT_COLUMNS, allowed)) return usage();
    const std::string_view text = argv[5];
    if (text.empty() || column + static_cast<int>(text.size()) - 1 > trevlo::TEXT_COLUMNS)
        return usage();

    Image image;
    std::string error;
    if (!read_ppm(argv[1], image, error)) {
        std::fprintf(stderr, "screen_text_check: %s\n", error.c_str());
        return 2;
    }
    Placement p;
    if (!place_picture(image, rule, p)) {
        std::printf("screenshot %dx%d is smaller than the %dx%d picture\n", image.width,
                    image.height, SCREEN_WIDTH, SCREEN_HEIGHT);
        return 1;
    }
    if (p.scale == 0) scale_expected_text(p, row, column, text, colour);
    bool match = true;
    const long stray = stray_bar_pixels(image, p);
    if (stray > 0) {
        std::printf("%ld pixels outside the picture are not black\n", stray);
        match = false;
    }
    int wrong = 0, covered = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        // Draw at most three differing cells: enough to see what went wrong.
        const bool draw = wrong + covered < 3;
        const CellSeen seen =
            check_cell(image, p, row, column + static_cast<int>(i), c, colour, draw);
        if (seen == CellSeen::wrong) ++wrong;
        if (seen == CellSeen::covered) ++covered;
    }
    const bool covers_forgiven = allowed > 0 && 2 * covered <= static_cast<int>(text.size());
    if (wrong + (covers_forgiven ? 0 : covered) > allowed) match = false;
    std::printf("%s: \"%.*s\" in colour %d at row %d, column %d; screenshot %dx%d, scale %s, "
                "picture %dx%d at (%d, %d)\n",
                match ? "match" : "MISMATCH", static_cast<int>(text.size()), text.data(), colour,
                row, column, image.width, image.height,
                p.scale == 0 ? "sharp fractional" : std::to_string(p.scale).c_str(), p.width,
                p.height, p.left, p.top);
    return match ? 0 : 1;
}
