// The city at night as seen from above, drawn straight onto the window: dark blocks, lit windows
// and streets. It fills the screen wherever the world drawing does not.
#pragma once

struct SDL_Renderer;

namespace tw::game {

void drawNightCityBackdrop(SDL_Renderer* renderer);

}  // namespace tw::game
