// The headless test fixture and the screen readers.
#include "support/headless_fixture.h"

#include <unistd.h>

#include "picture/font.h"
#include "picture/text.h"
#include "platform/random.h"
#include "platform/system.h"
#include "shell/main.h"
#include "shell/program_run.h"
#include "world/running_screen.h"
#include "world/world.h"

namespace trevlo::testing {

// The run comes first because the routines called after it look up their services there. The host
// is installed before the folder is entered, and a test that derives from this class must call
// this SetUp before it uses host_ or folder_.
void HeadlessTest::SetUp() {
    // The test's own run: the routines it calls find the services as a fresh start does.
    run_.emplace();
    reset_world();
    running_screen = RunningScreen::menu;
    screen().pixels.fill(0);
    install_random_source(nullptr);
    builtin_generator().reseed(12345);
    host_ = std::make_unique<HeadlessHost>(0.0);
    // Only polls already entered by capture_at_poll are copied; the rest pass by. The copy is
    // needed because the argument is a reference to a picture that later drawing may change.
    host_->on_present = [this](const ScreenBuffer& s, std::int64_t poll) {
        auto it = shots_.find(poll);
        if (it != shots_.end()) it->second = std::make_unique<ScreenBuffer>(s);
    };
    install_host(host_.get());
    fresh_.enter("trevlo3-test");
    folder_ = fresh_.path();
}

// The host is uninstalled while host_ still owns it, so no installed pointer outlives the object.
void HeadlessTest::TearDown() {
    fresh_.leave();
    install_host(nullptr);
    run_.reset();
}

// A poll fails here if it was not asked for, or if it was asked for but its picture never came and
// the entry is still null. The failure is recorded and the live screen returned, so the caller
// still gets a valid reference.
const ScreenBuffer& HeadlessTest::shot(std::int64_t poll) const {
    auto it = shots_.find(poll);
    if (it == shots_.end() || !it->second) {
        ADD_FAILURE() << "no picture was captured at poll " << poll;
        return screen();
    }
    return *it->second;
}

bool HeadlessTest::run_program_until_end(std::int64_t max_polls) {
    // The stop is scripted one poll past the limit. With max_polls 100, a program that ends itself
    // at poll 100 gives true, while one stopped at poll 101 gives false.
    host_->quick_exit_before_poll(max_polls + 1);
    try {
        run_program();
    } catch (const ProgramEnded&) {
    }
    return host_->polls_seen() <= max_polls;
}

std::string HeadlessTest::file_bytes(const std::string& name) const {
    return read_file(folder_ / name);
}

void HeadlessTest::write_file(const std::string& bytes, const std::string& name) const {
    // The qualifier is needed: a bare write_file would find this member, not the free function.
    testing::write_file(folder_ / name, bytes);
}

namespace {
bool cell_matches(const ScreenBuffer& s, int x0, int y0, const Glyph& g, int ink) {
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x) {
            // The high bit is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01. Pixels
            // whose bit is off must be colour 0, so a stray dot spoils the match.
            bool on = (g[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            if (s.at(x0 + x, y0 + y) != (on ? ink : 0)) return false;
        }
    return true;
}
} // namespace

int cell_ink(const ScreenBuffer& s, int row, int column) {
    int ink = 0;
    for (int y = 0; y < CELL_HEIGHT; ++y)
        for (int x = 0; x < CELL_WIDTH; ++x) {
            // Rows and columns count from 1, pixels from 0, hence the two subtractions.
            int c = s.at((column - 1) * CELL_WIDTH + x, (row - 1) * CELL_HEIGHT + y);
            if (c == 0) continue;
            if (ink != 0 && c != ink) return -1;
            ink = c;
        }
    return ink;
}

std::string screen_text(const ScreenBuffer& s, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) {
        int ink = cell_ink(s, row, c);
        char found = '?';
        if (ink >= 0) {
            int x0 = (c - 1) * CELL_WIDTH, y0 = (row - 1) * CELL_HEIGHT;
            // Blanks first, then printable characters, then the rest.
            for (int b = 32; b < 32 + 256; ++b) {
                // The mask turns 256 to 287 into 0 to 31, so the control codes are tried last and
                // an empty cell reads as a space.
                auto byte = static_cast<std::uint8_t>(b & 255);
                // A blank cell is compared with ink 15, since with ink 0 every glyph would match
                // it.
                if (cell_matches(s, x0, y0, glyph(byte), ink == 0 ? 15 : ink)) {
                    found = static_cast<char>(byte);
                    break;
                }
            }
        }
        text += found;
    }
    return text;
}

std::array<int, 16> colour_counts(const ScreenBuffer& s) {
    std::array<int, 16> counts{};
    // The mask keeps the index inside the 16 counters; a pixel of 17 would count as colour 1.
    for (auto p : s.pixels) ++counts[p & 15];
    return counts;
}

std::string default_file_bytes(bool names_filled) {
    std::string bytes;
    for (int i = 1; i <= 16; ++i) {
        bytes += names_filled ? "'Qorvu!!!       \r\n" : "'Qorvu!!!\r\n";
        // The numbers fall from 31 for the first name to 16 for the last.
        bytes += std::to_string(32 - i) + "\r\n";
    }
    bytes += "0,-1,-1,2000,-1\r\n";
    return bytes;
}

} // namespace trevlo::testing
