// A test's own little world: program-start state, the headless host, a fresh
// folder for "trevlo3.txt", and readers for what the screen shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "hosts/headless/headless_host.h"
#include "picture/screen.h"
#include "shell/program_run.h"
#include "support/fresh_folder.h"

namespace trevlo::testing {

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Keep a copy of the picture presented at this poll.
    void capture_at_poll(std::int64_t poll) { shots_[poll] = nullptr; }
    const ScreenBuffer& shot(std::int64_t poll) const;

    // Run the whole program until it ends through the quick exit; false if it
    // still runs after max_polls polls (it is then stopped by a scripted F12).
    bool run_program_until_end(std::int64_t max_polls = 100000);

    std::string file_bytes(const std::string& name = "trevlo3.txt") const;
    void write_file(const std::string& bytes, const std::string& name = "trevlo3.txt") const;

    std::unique_ptr<HeadlessHost> host_;
    FreshFolder fresh_;
    std::filesystem::path folder_;

  private:
    std::optional<ProgramRun> run_;
    std::map<std::int64_t, std::unique_ptr<ScreenBuffer>> shots_;
};

// The characters shown in the cells from (row, column) on: each cell is read back
// by matching our font in whatever colour its ink has; '?' where nothing matches.
std::string screen_text(const ScreenBuffer& s, int row, int column, int length);
inline std::string screen_text(int row, int column, int length) {
    return screen_text(screen(), row, column, length);
}
// The colour of a cell's ink (0 for a blank cell, -1 for more than one colour).
int cell_ink(const ScreenBuffer& s, int row, int column);

// How many pixels of each colour the screen holds.
std::array<int, 16> colour_counts(const ScreenBuffer& s);

// The bytes of the settings file of defaults, with names filled to 16 or not.
std::string default_file_bytes(bool names_filled);

} // namespace trevlo::testing
