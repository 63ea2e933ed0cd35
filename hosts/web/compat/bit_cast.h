// Forced into every file of the web build: the C++ library of Debian's emscripten (3.1.6)
// predates std::bit_cast, which the game uses; its clang has the builtin behind it.
#pragma once

#include <bit>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From> constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
