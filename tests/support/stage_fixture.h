// The fixture of the frame-stage tests: a cleared screen, particles on, and every
// random number the stage draws taken from a script.
#pragma once

#include "picture/screen.h"
#include "picture/text.h"
#include "platform/random.h"
#include "support/headless_fixture.h"
#include "support/scripted_random.h"
#include "world/world.h"

namespace trevlo::testing {

class StageTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        open_screen();
        install_random_source(&random_);
        world::QON = -1;
    }
    void TearDown() override {
        install_random_source(nullptr);
        HeadlessTest::TearDown();
    }

    ScriptedRandom random_;
};

} // namespace trevlo::testing
