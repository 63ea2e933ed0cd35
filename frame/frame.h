// CALCANDDISPLAY: one frame of a game, its fifteen stages in their fixed order.
#pragma once

namespace trevlo {

void CALCANDDISPLAY();

// Its own stages, for the tests.
void camera_stage();      // step 3: PACROSS, and in running frames the camera rules
void ball_motion_stage(); // step 5, running frames only
void ground_stage();      // step 6: CONTACT = 0, the ground test and the landing

} // namespace trevlo
