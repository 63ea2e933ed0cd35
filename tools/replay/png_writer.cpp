// The replay's pictures: the bytes from the one PNG writer the screenshots use, the file
// written whole afterwards by the rules of every output (never over trevlo3.txt, only a
// regular file).
#include "tools/replay/png_writer.h"

#include "picture/png/indexed_png.h"
#include "picture/screen.h"
#include "platform/file_keeping.h"
#include "shell/settings_file.h"

namespace trevlo::replay {

Fault write_png(const ScreenBuffer& screen, const std::string& path) {
    const std::string bytes = indexed_png(screen);
    if (bytes.empty()) return Fault(FaultKind::other, "libpng failed writing " + path);
    WritingFile file;
    Fault fault = file.open(path, SETTINGS_FILE_NAME);
    if (!fault) {
        file.write(bytes);
        fault = file.finish();
    }
    return fault ? fault.told_as("cannot write " + path + ": " + fault.words()) : fault;
}

} // namespace trevlo::replay
