// A random source for tests: returns the given numbers in order and fails the
// test loudly when a routine draws more than were scripted.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/random.h"

namespace trevlo::testing {

class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<float> numbers) : values(numbers) {}

    float next() override {
        if (used >= values.size()) {
            ADD_FAILURE() << "drew more random numbers than the " << values.size() << " scripted";
            return 0.0f;
        }
        return values[used++];
    }
    void seed(float) override {}

    // Script these numbers next, from the start.
    void script(std::initializer_list<float> numbers) {
        values = numbers;
        used = 0;
    }
    bool all_used() const { return used == values.size(); }

    std::vector<float> values;
    std::size_t used = 0;
};

// Installs a scripted source for the life of a test scope.
class UseScriptedRandom {
public:
    explicit UseScriptedRandom(ScriptedRandom& source) { install_random_source(&source); }
    ~UseScriptedRandom() { install_random_source(nullptr); }
    UseScriptedRandom(const UseScriptedRandom&) = delete;
    UseScriptedRandom& operator=(const UseScriptedRandom&) = delete;
};

} // namespace trevlo::testing
