// An indexed PNG by hand: signature, IHDR, PLTE, one IDAT of stored deflate blocks in
// a zlib wrapper, IEND; CRC-32 for the chunks and Adler-32 for the zlib stream.
#include "picture/screenshot.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "picture/new_file.h"
#include "picture/screen.h"

namespace trevlo {

namespace {
std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = make_crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char b : bytes) c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::string_view bytes) {
    std::uint32_t a = 1, b = 0;
    for (char byte : bytes) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    out += typed;
    put_u32(out, crc32(typed));
}

// Each row: filter byte 0 (none), then two pixels a byte, the left one in the high bits.
std::string raw_rows(const ScreenBuffer& screen) {
    std::string raw;
    raw.reserve(SCREEN_HEIGHT * (1 + SCREEN_WIDTH / 2));
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        raw += '\0';
        for (int x = 0; x < SCREEN_WIDTH; x += 2)
            raw += static_cast<char>(((screen.at(x, y) & 15) << 4) | (screen.at(x + 1, y) & 15));
    }
    return raw;
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
std::string stored_zlib(std::string_view raw) {
    std::string z = "\x78\x01";
    constexpr std::size_t MAX_BLOCK = 65535;
    for (std::size_t at = 0; at < raw.size() || at == 0; at += MAX_BLOCK) {
        const std::size_t length = std::min(MAX_BLOCK, raw.size() - at);
        const bool last = at + length >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(length & 0xFF);
        z += static_cast<char>(length >> 8);
        z += static_cast<char>(~length & 0xFF);
        z += static_cast<char>((~length >> 8) & 0xFF);
        z.append(raw.substr(at, length));
        if (last) break;
    }
    put_u32(z, adler32(raw));
    return z;
}
} // namespace

std::string indexed_png(const ScreenBuffer& screen) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_u32(header, SCREEN_WIDTH);
    put_u32(header, SCREEN_HEIGHT);
    header +=
        std::string("\x04\x03\x00\x00\x00", 5); // 4 bits, palette, deflate, no filter, no interlace
    put_chunk(png, "IHDR", header);
    std::string palette;
    for (const Rgb& c : PALETTE) {
        palette += static_cast<char>(c.r);
        palette += static_cast<char>(c.g);
        palette += static_cast<char>(c.b);
    }
    put_chunk(png, "PLTE", palette);
    put_chunk(png, "IDAT", stored_zlib(raw_rows(screen)));
    put_chunk(png, "IEND", "");
    return png;
}

bool save_screenshot(int folder, const ScreenBuffer& screen, std::string& name,
                     std::string& error) {
    const std::string png = indexed_png(screen);
    for (int number = 1; number <= 9999; ++number) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "trevlo3-%04d.png", number);
        // A file that exists, even one made a moment ago by another program, stays.
        const int refused = write_new_file(folder, candidate, png);
        if (refused == EEXIST) continue;
        if (refused != 0) {
            error = std::string("cannot write ") + candidate + ": " + std::strerror(refused);
            return false;
        }
        name = candidate;
        return true;
    }
    error = "trevlo3-0001.png to trevlo3-9999.png all exist";
    return false;
}

} // namespace trevlo
