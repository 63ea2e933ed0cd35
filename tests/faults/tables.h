// The tables the fault tests start from and expect: the file a first start writes, and the
// same defaults as a save writes them.
#pragma once

#include <string>

namespace trevlo::testing {

// The file of defaults as a first start writes it: names of nine characters.
inline std::string first_start_file() {
    std::string text;
    for (int score = 31; score >= 16; --score)
        text += "'Qorvu!!!\r\n" + std::to_string(score) + "\r\n";
    return text + "0,-1,-1,2000,-1\r\n";
}

// The defaults as a save writes them: every name filled to 16 characters.
inline std::string saved_defaults() {
    std::string text;
    for (int score = 31; score >= 16; --score)
        text += "'Qorvu!!!       \r\n" + std::to_string(score) + "\r\n";
    return text + "0,-1,-1,2000,-1\r\n";
}

} // namespace trevlo::testing
