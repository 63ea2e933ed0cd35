// A command line from a fuzzer's bytes: the program's name, then one argument for each run
// of bytes between NULs (as a shell hands them over: any byte but NUL may stand in one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> arguments_of(const char* program, const std::uint8_t* data,
                                             std::size_t size) {
    std::vector<std::string> args = {program};
    if (size > 0) {
        std::string_view rest(reinterpret_cast<const char*>(data), size);
        for (std::size_t nul; (nul = rest.find('\0')) != std::string_view::npos;
             rest.remove_prefix(nul + 1))
            args.emplace_back(rest.substr(0, nul));
        args.emplace_back(rest);
    }
    return args;
}
