// libFuzzer on the numbers file of the replay's --random: any bytes read without a fault; a
// refusal names its line; what reads is numbers in [0, 1), no more than there are lines, and
// written again one a line (each exactly, in nine digits) reads as the same numbers, bit for
// bit, as it does with CR LF line ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/replay/random_numbers.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "random_fuzz: %s\n", what);
    std::abort();
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

std::string written(const std::vector<float>& numbers, const char* line_end) {
    std::string text;
    for (float r : numbers) {
        char number[32];
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(r));
        text += number;
        text += line_end;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const trevlo::Result<std::vector<float>> read =
        trevlo::replay::parse_random_numbers(text, "numbers");
    if (!read.ok()) {
        if (read.fault().words().find("numbers, line ") != 0) fail("a refusal without its line");
        return 0;
    }
    const std::vector<float>& numbers = read.value();
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (numbers.size() > lines) fail("more numbers than lines");
    for (float r : numbers)
        if (!(r >= 0.0f && r < 1.0f)) fail("a number outside [0, 1)");
    for (const char* line_end : {"\n", "\r\n"}) {
        const trevlo::Result<std::vector<float>> back =
            trevlo::replay::parse_random_numbers(written(numbers, line_end), "numbers");
        if (!back.ok() || !same_bits(back.value(), numbers))
            fail("the numbers written again read otherwise");
    }
    return 0;
}
