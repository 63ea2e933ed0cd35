// The replay's pictures: the bytes from the one PNG writer the screenshots use, the file
// written whole afterwards by the rules of every output (never over trevlo3.txt, only a
// regular file).
#include "tools/replay/png_writer.h"

#include "picture/png/indexed_png.h"
#include "picture/screen.h"
#include "platform/file_keeping.h"
#include "shell/settings_file.h"

namespace trevlo::replay {

bool write_png(const ScreenBuffer& screen, const std::string& path, std::string& error) {
    const std::string bytes = indexed_png(screen);
    if (bytes.empty()) {
        error = "libpng failed writing " + path;
        return false;
    }
    WritingFile file;
    Fault fault = file.open(path, SETTINGS_FILE_NAME);
    if (fault.empty()) {
        file.write(bytes);
        fault = file.finish();
    }
    if (!fault.empty()) error = "cannot write " + path + ": " + fault;
    return fault.empty();
}

} // namespace trevlo::replay
