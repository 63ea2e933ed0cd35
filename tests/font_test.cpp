// Checks of the game's 8x16 font: the art is complete and in order, and the glyphs read as drawn.
#include "picture/font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace trevlo {
namespace {

constexpr std::string_view GLYPH_ART =
#include "picture/font_glyphs.inc"
    ;

constexpr int ROWS = 16;
constexpr int COLUMNS = 8;
constexpr int BASELINE = 12; // lowest row of a letter without descender

struct ArtBlock {
    std::string header;
    std::vector<std::string> rows;
};

// The art cut into one block per glyph: a sheet's header lines ("==") name its glyphs, four
// a line, " | " apart, and each row below them holds the eight glyphs' rows one blank apart.
// Lines before the first header land in a block with an empty header; a row that does not
// split into eight pieces of eight gives each glyph the whole line, so the layout check fails.
std::vector<ArtBlock> art_blocks() {
    std::vector<ArtBlock> blocks(1);
    std::string_view text = GLYPH_ART;
    std::size_t sheet_start = 1;
    bool in_headers = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.starts_with("== ")) {
            if (!in_headers) sheet_start = blocks.size();
            in_headers = true;
            std::string_view names = std::string_view(line).substr(3);
            for (std::size_t bar; (bar = names.find(" | ")) != std::string_view::npos;
                 names.remove_prefix(bar + 3))
                blocks.push_back({"== " + std::string(names.substr(0, bar)), {}});
            blocks.push_back({"== " + std::string(names), {}});
            continue;
        }
        in_headers = false;
        const std::size_t glyphs = blocks.size() - sheet_start;
        const bool split = line.size() == glyphs * (COLUMNS + 1) - 1;
        if (glyphs == 0) {
            blocks.back().rows.push_back(line);
            continue;
        }
        for (std::size_t k = 0; k < glyphs; ++k) {
            const std::size_t at = k * (COLUMNS + 1);
            const bool piece = split && (k + 1 == glyphs || line[at + COLUMNS] == ' ');
            blocks[sheet_start + k].rows.push_back(piece ? line.substr(at, COLUMNS) : line);
        }
    }
    return blocks;
}

bool ink(std::uint8_t c, int row, int column) {
    return (glyph(c)[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0;
}

bool has_ink(std::uint8_t c) {
    for (std::uint8_t bits : glyph(c)) {
        if (bits != 0) return true;
    }
    return false;
}

int top_ink_row(std::uint8_t c) {
    for (int row = 0; row < ROWS; ++row) {
        if (glyph(c)[static_cast<std::size_t>(row)] != 0) return row;
    }
    return -1;
}

int bottom_ink_row(std::uint8_t c) {
    for (int row = ROWS - 1; row >= 0; --row) {
        if (glyph(c)[static_cast<std::size_t>(row)] != 0) return row;
    }
    return -1;
}

// Row of glyph c drawn as in the art, bit 7 leftmost.
std::string drawn_row(std::uint8_t c, int row) {
    std::string pixels;
    for (int column = 0; column < COLUMNS; ++column) pixels += ink(c, row, column) ? '#' : '.';
    return pixels;
}

std::string hex_name(int c) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", c);
    return name;
}

TEST(FontArt, HasSheetsOfEightGlyphsOfSixteenRowsOfEightInByteOrder) {
    const std::vector<ArtBlock> blocks = art_blocks();
    ASSERT_EQ(blocks.size(), 257u) << "the text before the first header and 256 blocks";
    for (const std::string& line : blocks[0].rows) EXPECT_EQ(line, "") << "before the first header";
    for (int c = 0; c < 256; ++c) {
        const ArtBlock& block = blocks[static_cast<std::size_t>(c) + 1];
        const std::string mark = "== " + hex_name(c);
        EXPECT_TRUE(block.header == mark || block.header.starts_with(mark + " "))
            << "block " << c << " has header \"" << block.header << "\"";
        ASSERT_EQ(block.rows.size(), static_cast<std::size_t>(ROWS)) << block.header;
        for (const std::string& row : block.rows) {
            EXPECT_EQ(row.size(), static_cast<std::size_t>(COLUMNS)) << block.header;
            EXPECT_EQ(row.find_first_not_of("#."), std::string::npos)
                << block.header << " row \"" << row << "\"";
        }
    }
}

TEST(FontArt, EveryGlyphHasTheBitsOfItsArtWithTheLeftmostPixelInBitSeven) {
    const std::vector<ArtBlock> blocks = art_blocks();
    ASSERT_EQ(blocks.size(), 257u);
    for (int c = 0; c < 256; ++c) {
        const ArtBlock& block = blocks[static_cast<std::size_t>(c) + 1];
        ASSERT_EQ(block.rows.size(), static_cast<std::size_t>(ROWS)) << block.header;
        for (int row = 0; row < ROWS; ++row) {
            EXPECT_EQ(drawn_row(static_cast<std::uint8_t>(c), row),
                      block.rows[static_cast<std::size_t>(row)])
                << block.header << " row " << row;
        }
    }
}

TEST(Font, NulSpaceAndByte255AreBlank) {
    for (int c : {0x00, 0x20, 0xFF})
        EXPECT_FALSE(has_ink(static_cast<std::uint8_t>(c))) << hex_name(c);
}

// A player may type a control character into a high-score name; it must show.
TEST(Font, EveryControlCharacterHasAVisibleGlyph) {
    for (int c = 0x01; c <= 0x1F; ++c)
        EXPECT_TRUE(has_ink(static_cast<std::uint8_t>(c))) << hex_name(c);
    EXPECT_TRUE(has_ink(0x7F));
}

TEST(Font, EveryPrintableAsciiCharacterHasInk) {
    for (int c = 0x21; c <= 0x7E; ++c)
        EXPECT_TRUE(has_ink(static_cast<std::uint8_t>(c))) << hex_name(c);
}

TEST(Font, PrintableAsciiGlyphsAreAllDifferent) {
    for (int a = 0x20; a <= 0x7E; ++a) {
        for (int b = a + 1; b <= 0x7E; ++b) {
            EXPECT_NE(glyph(static_cast<std::uint8_t>(a)), glyph(static_cast<std::uint8_t>(b)))
                << "'" << static_cast<char>(a) << "' and '" << static_cast<char>(b) << "'";
        }
    }
}

// A glyph copied into the wrong block would show one character for two bytes.
TEST(Font, NoTwoBytesShareAGlyphExceptTheBlanks) {
    for (int a = 0; a < 256; ++a) {
        if (!has_ink(static_cast<std::uint8_t>(a))) continue;
        for (int b = a + 1; b < 256; ++b) {
            EXPECT_NE(glyph(static_cast<std::uint8_t>(a)), glyph(static_cast<std::uint8_t>(b)))
                << hex_name(a) << " and " << hex_name(b);
        }
    }
}

TEST(FontShape, LHasItsStemOnTheLeftAndItsFootAtTheBaseline) {
    const std::uint8_t l = 'L';
    EXPECT_EQ(bottom_ink_row(l), BASELINE);
    for (int row = top_ink_row(l); row <= BASELINE; ++row) EXPECT_TRUE(ink(l, row, 0)) << row;
    EXPECT_TRUE(ink(l, BASELINE, 6));
    for (int row = 0; row < BASELINE; ++row) {
        for (int column = 3; column < COLUMNS; ++column) EXPECT_FALSE(ink(l, row, column)) << row;
    }
}

TEST(FontShape, UnderscoreLiesBelowTheBaseline) {
    EXPECT_GT(top_ink_row('_'), BASELINE);
    EXPECT_TRUE(ink('_', bottom_ink_row('_'), 0));
}

TEST(FontShape, SlashRisesToTheRightAndBackslashToTheLeft) {
    const int top = top_ink_row('/');
    const int bottom = bottom_ink_row('/');
    EXPECT_TRUE(ink('/', top, 6) && !ink('/', top, 0));
    EXPECT_TRUE(ink('/', bottom, 0) && !ink('/', bottom, 6));
    EXPECT_TRUE(ink('\\', top_ink_row('\\'), 0));
    EXPECT_TRUE(ink('\\', bottom_ink_row('\\'), 6));
}

// Text on one line must share a baseline: capitals and digits stand ten rows tall on it,
// short lower-case letters seven, and only g j p q y hang below it.
TEST(FontShape, LettersAndDigitsShareOneBaseline) {
    struct Family {
        std::string_view characters;
        int top;
        int bottom;
    };
    const Family families[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 3, BASELINE},
        {"acemnorsuvwxz", 6, BASELINE},
        {"bdhkl", 3, BASELINE},
    };
    for (const Family& family : families) {
        for (char c : family.characters) {
            EXPECT_EQ(top_ink_row(static_cast<std::uint8_t>(c)), family.top) << c;
            EXPECT_EQ(bottom_ink_row(static_cast<std::uint8_t>(c)), family.bottom) << c;
        }
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        const bool descends = std::string_view("gjpqy").find(c) != std::string_view::npos;
        EXPECT_EQ(bottom_ink_row(static_cast<std::uint8_t>(c)) > BASELINE, descends) << c;
    }
}

// The ink a glyph leaves on one edge of its cell, as a bit mask along that edge.
enum class Edge { top, bottom, left, right };

unsigned edge_ink(std::uint8_t c, Edge edge) {
    unsigned mask = 0;
    const int length = edge == Edge::top || edge == Edge::bottom ? COLUMNS : ROWS;
    for (int i = 0; i < length; ++i) {
        bool on = false;
        switch (edge) {
        case Edge::top:
            on = ink(c, 0, i);
            break;
        case Edge::bottom:
            on = ink(c, ROWS - 1, i);
            break;
        case Edge::left:
            on = ink(c, i, 0);
            break;
        case Edge::right:
            on = ink(c, i, COLUMNS - 1);
            break;
        }
        if (on) mask |= 1u << i;
    }
    return mask;
}

// Line pieces put side by side must join: every arm leaves the cell exactly where the
// plain single or double line of its direction does, and no ink leaves where there is no arm.
TEST(FontShape, LinePiecesJoinTheirNeighbours) {
    struct Piece {
        int code;
        int up, down, left, right; // 0 no arm, 1 single line, 2 double line
    };
    const Piece pieces[] = {
        {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
        {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
        {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
        {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
        {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
        {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
        {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
        {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
        {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
        {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
    };
    // Where the plain lines cross an edge: none, single, double.
    const unsigned across[3] = {0, edge_ink(0xB3, Edge::top), edge_ink(0xBA, Edge::top)};
    const unsigned along[3] = {0, edge_ink(0xC4, Edge::left), edge_ink(0xCD, Edge::left)};
    ASSERT_NE(across[1], 0u);
    ASSERT_NE(along[1], 0u);
    ASSERT_NE(across[2], across[1]);
    ASSERT_NE(along[2], along[1]);
    for (const Piece& p : pieces) {
        const auto c = static_cast<std::uint8_t>(p.code);
        EXPECT_EQ(edge_ink(c, Edge::top), across[p.up]) << hex_name(p.code) << " top";
        EXPECT_EQ(edge_ink(c, Edge::bottom), across[p.down]) << hex_name(p.code) << " bottom";
        EXPECT_EQ(edge_ink(c, Edge::left), along[p.left]) << hex_name(p.code) << " left";
        EXPECT_EQ(edge_ink(c, Edge::right), along[p.right]) << hex_name(p.code) << " right";
    }
}

TEST(FontShape, BlocksFillTheirPartOfTheCell) {
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            EXPECT_TRUE(ink(0xDB, row, column));
            EXPECT_EQ(ink(0xDC, row, column), row >= ROWS / 2) << "lower half";
            EXPECT_EQ(ink(0xDD, row, column), column < COLUMNS / 2) << "left half";
            EXPECT_EQ(ink(0xDE, row, column), column >= COLUMNS / 2) << "right half";
            EXPECT_EQ(ink(0xDF, row, column), row < ROWS / 2) << "upper half";
        }
    }
}

} // namespace
} // namespace trevlo
