// The options screen: speed, camera shake, particles, windows and cheat mode.
#pragma once

namespace trevlo {

void OPTIONS();

} // namespace trevlo
