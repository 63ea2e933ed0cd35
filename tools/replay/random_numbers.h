// The numbers a replay draws instead of its generator's: a text of numbers in [0, 1), one a
// line, as --random FILE gives them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fault.h"

namespace trevlo::replay {

// The numbers in `text`, in order; blank lines are passed over and a CR before a line's end
// is no part of it. A fault that names the first bad line of `file` (the text's path).
Result<std::vector<float>> parse_random_numbers(std::string_view text, const std::string& file);

} // namespace trevlo::replay
