// The help and high-score screens. Still to come: for now they return at once.
#include "shell/help_and_scores.h"

namespace trevlo {

void HELP() {}
void HIGHSCORES() {}

} // namespace trevlo
