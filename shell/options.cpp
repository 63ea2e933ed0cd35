// The options screen. Still to come: for now it returns at once.
#include "shell/options.h"

namespace trevlo {

void OPTIONS() {}

} // namespace trevlo
