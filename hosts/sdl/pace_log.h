// The pace log: TREVLO3_PACE_LOG names a file that gets a line with the time (now_us) of
// each present and quick-exit request, of the first picture shown early ("first") and of
// the end ("end"), for tools/measure.sh and the tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace trevlo {

class PaceLog {
  public:
    // The file TREVLO3_PACE_LOG names, or no log at all.
    void open_from_environment();
    void note(const char* what, std::int64_t now_us);
    // What stdio holds back, written: the end does not tear the log down.
    void flush();

  private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
};

} // namespace trevlo
