// The program in a web page: the browser host under the shell (built by web/CMakeLists.txt).
#include "hosts/web/web_host.h"
#include "platform/host.h"
#include "shell/main.h"
#include "shell/settings_file.h"
#include "shell/settings_shared.h"

int main() {
    // It lives as long as the page: the game sleeps inside run_program, which never returns.
    static trevlo::WebHost page(trevlo::SETTINGS_FILE_NAME, trevlo::settings::OLD_FILE_NAME);
    trevlo::install_host(&page);
    trevlo::run_program();
}
