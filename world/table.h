// A fixed table indexed from 1, the way the game counts its slots.
#pragma once

#include <array>
#include <cassert>

namespace trevlo {

template <class Record, int N>
struct Table {
    static constexpr int size = N;
    std::array<Record, N> slots{};

    Record& operator[](int i) {
        assert(i >= 1 && i <= N);
        return slots[static_cast<std::size_t>(i - 1)];
    }
    const Record& operator[](int i) const {
        assert(i >= 1 && i <= N);
        return slots[static_cast<std::size_t>(i - 1)];
    }
};

} // namespace trevlo
