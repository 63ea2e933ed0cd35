// Reads a screenshot back through libpng as the game's picture: an indexed PNG of 640x480
// whose palette is the game's 16 colours, each pixel an index of it. Writes the picture
// through its palette as a binary PPM, for screen_text_check. Used by the window tests.
//
//   indexed_png_to_ppm SHOT.png OUT.ppm
//
// Exit 0 and the indices used on stdout; 1 with the reason when the PNG is not such a
// picture; 2 for wrong arguments.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include "picture/screen.h"

namespace {

using trevlo::PALETTE;
using trevlo::SCREEN_HEIGHT;
using trevlo::SCREEN_WIDTH;

int refuse(const char* why) {
    std::printf("not the game's indexed picture: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: indexed_png_to_ppm SHOT.png OUT.ppm\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) return refuse(image.message);
    if (image.width != SCREEN_WIDTH || image.height != SCREEN_HEIGHT) return refuse("not 640x480");
    if ((image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) return refuse("no palette");
    if (image.colormap_entries != PALETTE.size()) return refuse("not 16 colours");
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<png_byte> indices(PNG_IMAGE_SIZE(image));
    std::vector<png_byte> colours(PNG_IMAGE_COLORMAP_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, indices.data(), 0, colours.data()))
        return refuse(image.message);
    for (std::size_t c = 0; c < PALETTE.size(); ++c) {
        if (colours[c * 3] != PALETTE[c].r || colours[c * 3 + 1] != PALETTE[c].g ||
            colours[c * 3 + 2] != PALETTE[c].b)
            return refuse("the palette is not the game's");
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << "P6\n" << SCREEN_WIDTH << ' ' << SCREEN_HEIGHT << "\n255\n";
    std::set<int> used;
    for (png_byte index : indices) {
        if (index >= PALETTE.size()) return refuse("an index outside the palette");
        used.insert(index);
        const trevlo::Rgb& c = PALETTE[index];
        out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
    }
    if (!out.flush()) return refuse("cannot write the PPM");
    std::printf("indices used:");
    for (int index : used) std::printf(" %d", index);
    std::printf("\n");
    return 0;
}
