// Level generation: the city is built ahead of the camera, one item per pass.
#pragma once

namespace trevlo {

// Adds one building (sometimes with a rescue light) or one helicopter beyond the
// build frontier PROGRESS, unless the city already reaches more than 800 pixels
// beyond the camera.
void MAKELEVEL();

} // namespace trevlo
