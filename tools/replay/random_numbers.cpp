// Reading the numbers of --random: strtof, so a number reads as the C library reads it. A
// number too small for a float reads as the nearest one, as any other number does, whatever
// the C library says of its range: one too large reads as infinity, outside [0, 1) anyway.
#include "tools/replay/random_numbers.h"

#include <cstdlib>
#include <sstream>

namespace trevlo::replay {

Result<std::vector<float>> parse_random_numbers(std::string_view text, const std::string& file) {
    std::vector<float> numbers;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        char* end = nullptr;
        float r = std::strtof(line.c_str(), &end);
        if (end == line.c_str() || *end != '\0' || !(r >= 0.0f && r < 1.0f))
            return Fault(FaultKind::other, file + ", line " + std::to_string(number) + ": \"" +
                                               line + "\" is no number in [0, 1)");
        numbers.push_back(r);
    }
    return numbers;
}

} // namespace trevlo::replay
