/* A window the way the game draws one on Windows: the window's own pixels, filled each
 * frame and sent. Filled with one colour, so a screenshot shows the whole path worked;
 * Escape ends it with status 0, which shows keys reach it. Ends by itself with status 2
 * after the given seconds. */
#include <SDL.h>
#include <stdint.h>
#include <stdlib.h>

enum { WIDTH = 640, HEIGHT = 480 };
/* Light cyan of the 16 colours: no part of a bare desktop is this colour. */
static const uint8_t FILL_RED = 0x55, FILL_GREEN = 0xFF, FILL_BLUE = 0xFF;

static int escape_pressed(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return 1;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return 1;
    }
    return 0;
}

int main(int argc, char* argv[]) {
    const Uint32 seconds = argc > 1 ? (Uint32)atoi(argv[1]) : 60;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("Trevlo 3 smoke", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, 0);
    if (window == NULL) return 1;
    int status = 2;
    const Uint32 end = SDL_GetTicks() + seconds * 1000;
    while (SDL_GetTicks() < end) {
        if (escape_pressed()) {
            status = 0;
            break;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface != NULL) {
            SDL_FillRect(surface, NULL,
                         SDL_MapRGB(surface->format, FILL_RED, FILL_GREEN, FILL_BLUE));
            SDL_UpdateWindowSurface(window);
        }
        SDL_Delay(16);
    }
    SDL_Quit();
    return status;
}
