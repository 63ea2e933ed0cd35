// The game in a web page: a canvas shows the picture, the page's keys are the
// keyboard, the browser's storage keeps trevlo3.txt and the old file a save kept beside
// it. Only the web files include emscripten; the page itself is web/index.html.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "hosts/web/web_buttons.h"
#include "hosts/web/web_presenter.h"
#include "picture/screen.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace trevlo {

// Which file the in-memory folder holds under a name: its number there (every file the
// folder makes has one of its own, and a save makes a new file that takes the name), its
// size and when it was written. Number 0: no file.
struct FileStamp {
    std::uint64_t number = 0;
    long long size = 0;
    long long written = 0;
    bool operator==(const FileStamp&) const = default;
};

// The old file the game keeps beside a table it did not write (trevlo3.txt.old), in the
// browser's storage as on a disk: put into the folder at the start, and stored again only
// once the game has written it, so that a page that did not replace it never stores over
// what another page kept meanwhile.
class StoredOldFile {
  public:
    explicit StoredOldFile(const char* file_name) : file_name_(file_name) {}
    void fill_from_storage();
    // The file the game wrote since, if it did, to the storage: false where it cannot be
    // stored, and the table it was kept from must not be stored over either.
    bool store_if_written();

  private:
    const char* file_name_;
    // The file the folder and the storage both hold.
    FileStamp stored_;
};

class WebHost final : public Host {
  public:
    // Takes the page's keys and its closing, and puts the settings file kept by the
    // browser into the current folder under file_name, where the game reads it, and the
    // old file a save kept beside it under old_file_name.
    WebHost(const char* file_name, const char* old_file_name);
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void present(const ScreenBuffer& screen) override;
    void pump_events() override;
    std::int64_t now_us() override;
    void wait_until_us(std::int64_t t) override;
    double seconds_since_midnight() override;
    // Hands the files to the browser's storage and leaves the page with a line that
    // says the game has ended.
    [[noreturn]] void end_program() override;

    // A keydown of the page; true when the page must not act on it itself.
    bool key_down(std::string_view key, std::string_view code, bool ctrl, bool alt, bool meta);
    // The on-screen keys the player's fingers hold now (a bit per WebButton).
    void touch_held(std::uint32_t buttons);
    // A character typed into the page's text input (a phone's own keyboard).
    void character_typed(char32_t code_point);

  private:
    void arrive(KeyText key);
    void take_gamepads();
    // The game freezes here, inside its poll, while the page is hidden or lost the
    // focus it had, as the window does: the picture stays, no pass runs.
    void wait_while_paused();
    // Tells the page when the high-score name entry starts and ends.
    void tell_text_entry();
    // The table to the browser's storage, after the old file it replaced, as on a disk:
    // where that cannot be stored, the table is not either.
    void store_files();

    // Keys that arrived since the last pump, oldest first: more than the type-ahead
    // buffer holds, which drops what does not fit as a PC's does.
    static constexpr int ARRIVED_SIZE = 64;
    std::array<KeyText, ARRIVED_SIZE> arrived_{};
    int arrived_count_ = 0;
    // F12 since the last pump.
    bool quick_exit_arrived_ = false;
    HeldButtons buttons_;
    bool text_entry_shown_ = false;
    const char* file_name_;
    StoredOldFile old_file_;
    WebPresenter canvas_;
};

} // namespace trevlo
