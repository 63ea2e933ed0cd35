// The game loop. The game itself is still to come: for now Play Game returns at once.
#include "game/game_loop.h"

#include "game/world.h"

namespace trevlo {

void GAME() { QUIT = -1; }

} // namespace trevlo
