// Every test runs inside a run of the program of its own, made before its fixture and ended
// after it: the routines it calls find the services as a fresh start of the program does,
// whatever the test before it left.
#include <gtest/gtest.h>

#include <optional>

#include "shell/program_run.h"

namespace trevlo::testing {
namespace {

class RunPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { run_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { run_.reset(); }

    std::optional<ProgramRun> run_;
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunPerTest);
    return true;
}();

} // namespace
} // namespace trevlo::testing
