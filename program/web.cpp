// The program in a web page: the browser host under the shell (built by web/CMakeLists.txt).
#include "platform/host.h"
#include "platform/web_host.h"
#include "shell/main.h"

int main() {
    // It lives as long as the page: the game sleeps inside run_program, which never returns.
    static trevlo::WebHost page;
    trevlo::install_host(&page);
    trevlo::run_program();
}
