// The pass of every screen outside a game, and the score field of the high-score tables.
#include "shell/screen_loop.h"

#include <algorithm>
#include <cstring>

#include "platform/system.h"
#include "weather/weather.h"

namespace trevlo {

void print_at(int row, std::string_view text, LineEnd end) {
    locate(row, SCREEN_COLUMN);
    print_text(text, end);
}

void begin_screen_pass(std::string_view caption) {
    print_at(CAPTION_ROW, caption);
    WEATHER(WEATHER_RAIN);
}

KeyText end_screen_pass(std::int16_t& counter) {
    pause_counting(counter, SCREEN_PAUSE);
    return poll_key();
}

PrintedNumber decimal_digits(std::int32_t n) {
    PrintedNumber text = number_text(n);
    // A number's text keeps a blank where a positive number has no sign.
    if (text.length > 0 && text.chars[0] == ' ') {
        --text.length;
        std::memmove(text.chars, text.chars + 1, text.length);
    }
    return text;
}

PrintedNumber score_field(std::int16_t score) {
    constexpr std::size_t FIELD_WIDTH = 4;
    const PrintedNumber digits = decimal_digits(score);
    char joined[2 + sizeof digits.chars] = {'0', '0'};
    std::memcpy(joined + 2, digits.chars, digits.length);
    const std::size_t length = 2u + digits.length;
    const std::size_t kept = std::min(length, FIELD_WIDTH);
    PrintedNumber field;
    std::memcpy(field.chars, joined + length - kept, kept);
    field.length = static_cast<std::uint8_t>(kept);
    return field;
}

} // namespace trevlo
