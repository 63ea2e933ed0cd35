/* A window the way the game draws one: an accelerated-if-possible renderer, a
 * streaming ARGB texture filled each frame, copied and presented. Filled with one
 * colour, so a screenshot shows the whole path worked; Escape ends it with status 0,
 * which shows keys reach it. Ends by itself with status 2 after the given seconds. */
#include <SDL.h>
#include <stdint.h>
#include <stdlib.h>

enum { WIDTH = 640, HEIGHT = 480 };
/* Light cyan of the 16 colours: no part of a bare desktop is this colour. */
static const uint32_t FILL = 0xFF55FFFFu;

static void fill_texture(SDL_Texture* texture) {
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture, NULL, &pixels, &pitch) != 0) return;
    for (int y = 0; y < HEIGHT; y++) {
        uint32_t* row = (uint32_t*)((uint8_t*)pixels + y * pitch);
        for (int x = 0; x < WIDTH; x++) row[x] = FILL;
    }
    SDL_UnlockTexture(texture);
}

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
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT)
                                    : NULL;
    if (texture == NULL) return 1;
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    SDL_Log("renderer %s", info.name);
    int status = 2;
    const Uint32 end = SDL_GetTicks() + seconds * 1000;
    while (SDL_GetTicks() < end) {
        if (escape_pressed()) {
            status = 0;
            break;
        }
        fill_texture(texture);
        SDL_RenderCopy(renderer, texture, NULL, NULL);
        SDL_RenderPresent(renderer);
        SDL_Delay(16);
    }
    SDL_Quit();
    return status;
}
