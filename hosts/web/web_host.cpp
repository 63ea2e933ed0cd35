// The browser host: the picture to the page's canvas, the page's keys, the clocks,
// sleeps that hand control back to the browser (ASYNCIFY), and the files kept in the
// browser's storage. The JavaScript half is hosts/web/web_host.js.
#include "hosts/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "hosts/web/web_keys.h"
#include "picture/cp437.h"
#include "platform/system.h"
#include "world/running_screen.h"

// web/web_host.js
extern "C" {
// The canvas shows these pixels, or these colour indices scaled by the graphics processor.
void web_open_page(const std::uint32_t* pixels, const std::uint8_t* indices,
                   const std::uint32_t* palette, int width, int height);
void web_show_picture(int left, int top, int width, int height);
void web_sleep_until(double t_ms);
void web_wake();
double web_seconds_since_midnight();
void web_toggle_fullscreen();
// True while the page is hidden, or has lost the focus it once had.
int web_page_paused();
int web_page_hidden();
// The buttons the gamepads hold now, a bit per WebButton.
std::uint32_t web_gamepad_buttons();
void web_show_text_entry(int shown);
// A file kept in the browser's storage under its name, as bytes: its length, or -1 when
// there is none; then the bytes. Storing one gives 1 when the storage took it.
int web_stored_file_length(const char* file_name);
void web_stored_file_bytes(const char* file_name, char* out);
int web_store_file(const char* file_name, const char* bytes, int length);
[[noreturn]] void web_end_page();
}

namespace trevlo {

// The one page, for the calls the page's JavaScript makes into the game.
WebHost* the_page = nullptr;

namespace {
EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void* host) {
    return static_cast<WebHost*>(host)->key_down(event->key, event->code, event->ctrlKey,
                                                 event->altKey, event->metaKey);
}

// The file's bytes move between the browser's storage and the in-memory folder with
// plain reads and writes: the streams of the C++ library would double the download.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

void fill_file_from_storage(const char* file_name) {
    const int length = web_stored_file_length(file_name);
    if (length < 0) return; // the first visit: the game writes the defaults
    std::string bytes(static_cast<std::size_t>(length), '\0');
    web_stored_file_bytes(file_name, bytes.data());
    const FileDescriptor file(::open(file_name, O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (file.get() < 0) return;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The whole file to the storage; false where it cannot be read whole or is not taken.
bool store_file(const char* file_name) {
    const FileDescriptor file(::open(file_name, O_RDONLY));
    if (file.get() < 0) return false;
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = ::read(file.get(), chunk, sizeof chunk)) != 0;) {
        if (n < 0) return false; // a file half read is not stored
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return web_store_file(file_name, bytes.data(), static_cast<int>(bytes.size())) != 0;
}

FileStamp stamp_of(const char* file_name) {
    struct stat status {};
    if (::stat(file_name, &status) != 0) return {};
    return {static_cast<std::uint64_t>(status.st_ino), static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtime)};
}
} // namespace

// Whatever the folder got, the storage already holds it: a copy cut short by a write that
// failed is never stored over the whole one.
void StoredOldFile::fill_from_storage() {
    fill_file_from_storage(file_name_);
    stored_ = stamp_of(file_name_);
}

bool StoredOldFile::store_if_written() {
    const FileStamp now = stamp_of(file_name_);
    if (now == stored_ || now.number == 0) return true;
    if (!store_file(file_name_)) return false;
    stored_ = now;
    return true;
}

WebHost::WebHost(const char* file_name, const char* old_file_name)
    : file_name_(file_name), old_file_(old_file_name) {
    the_page = this;
    web_open_page(canvas_.pixels(), canvas_.indices(), canvas_.palette(), SCREEN_WIDTH,
                  SCREEN_HEIGHT);
    fill_file_from_storage(file_name_);
    old_file_.fill_from_storage();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key_down);
}

// Only the part that changed is converted and put on the canvas.
void WebHost::present(const ScreenBuffer& screen) {
    const PictureRect changed = canvas_.update(screen);
    if (changed.empty()) return;
    web_show_picture(changed.left, changed.top, changed.width(), changed.height());
}

void WebHost::arrive(KeyText key) {
    if (arrived_count_ < ARRIVED_SIZE) arrived_[static_cast<std::size_t>(arrived_count_++)] = key;
}

void WebHost::touch_held(std::uint32_t buttons) {
    buttons_.hold(HeldButtons::touch, buttons, now_us(), [this](KeyText key) { arrive(key); });
    web_wake();
}

// What the window does with its text input: the PC byte of a character, where there is
// one; the input's Backspace (a control character, which no text holds) as the key.
void WebHost::character_typed(char32_t code_point) {
    if (code_point == U'\b')
        arrive(KeyText::character(ch::BACKSPACE));
    else if (auto byte = cp437_from_unicode(code_point))
        arrive(KeyText::character(static_cast<char>(*byte)));
    web_wake();
}

void WebHost::take_gamepads() {
    const std::int64_t now = now_us();
    const auto push = [this](KeyText key) { arrive(key); };
    buttons_.hold(HeldButtons::gamepads, web_gamepad_buttons(), now, push);
    buttons_.repeat(now, push);
}

bool WebHost::key_down(std::string_view key, std::string_view code, bool ctrl, bool alt,
                       bool meta) {
    const WebKeyPress press = web_key_press({key, code, ctrl, alt, meta});
    switch (press.kind) {
    case WebKeyPress::Kind::nothing:
        return false;
    case WebKeyPress::Kind::fullscreen:
        web_toggle_fullscreen(); // only inside the key's own event may a page go fullscreen
        return true;
    case WebKeyPress::Kind::quick_exit:
        quick_exit_arrived_ = true;
        break;
    case WebKeyPress::Kind::key:
        arrive(press.key);
        break;
    }
    web_wake(); // a wait ends on any event
    return true;
}

void WebHost::pump_events() {
    if (web_page_paused()) wait_while_paused();
    take_gamepads();
    tell_text_entry();
    for (int i = 0; i < arrived_count_; ++i) type_ahead_push(arrived_[static_cast<std::size_t>(i)]);
    arrived_count_ = 0;
    if (quick_exit_arrived_) request_quick_exit();
    quick_exit_arrived_ = false;
}

// The page wakes the game when it is shown or focused again; a wait with no deadline
// takes no timeout meanwhile. Closing the page runs the quick exit from inside it.
// A hidden page may never be shown or closed again (a phone discards background tabs
// without a word), so once in each spell hidden the storage gets the file a quick exit
// would leave, while the game waits on.
void WebHost::wait_while_paused() {
    bool stored_while_hidden = false;
    while (web_page_paused() && !quick_exit_arrived_) {
        if (!stored_while_hidden && web_page_hidden()) {
            if (save_while_playing()) store_files();
            stored_while_hidden = true;
        }
        web_sleep_until(INFINITY);
    }
    buttons_.restart_repeats(now_us());
}

void WebHost::tell_text_entry() {
    const bool entry = running_screen == RunningScreen::entry;
    if (entry == text_entry_shown_) return;
    text_entry_shown_ = entry;
    web_show_text_entry(entry ? 1 : 0);
}

std::int64_t WebHost::now_us() {
    return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

void WebHost::wait_until_us(std::int64_t t) {
    if (arrived_count_ > 0 || quick_exit_arrived_) return;
    web_sleep_until(static_cast<double>(t) / 1000.0);
}

double WebHost::seconds_since_midnight() {
    return web_seconds_since_midnight();
}

void WebHost::store_files() {
    if (old_file_.store_if_written()) store_file(file_name_);
}

void WebHost::end_program() {
    store_files();
    web_end_page();
}

} // namespace trevlo

// The page is going away (closed, reloaded, left): what closing the window does. The
// game sleeps at a step boundary inside a wait, so the quick exit runs there and now:
// an unfinished name entry is abandoned, the file saved and stored, the game ended.
// Nothing in it may sleep while the game sleeps: the save's fsync returns at once in
// the in-memory file system (a file system kept in IndexedDB would wait there).
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_closing() {
    trevlo::request_quick_exit();
    trevlo::at_step_boundary();
}

// The page's touch controls and its text input, between the game's passes.
extern "C" EMSCRIPTEN_KEEPALIVE void web_touch_held(std::uint32_t buttons) {
    trevlo::the_page->touch_held(buttons);
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_character_typed(std::uint32_t code_point) {
    trevlo::the_page->character_typed(static_cast<char32_t>(code_point));
}
