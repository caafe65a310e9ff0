/*
 * Paints a street grid seen from above over the whole renderer output, keeping no state between
 * frames. The entry function clears to the asphalt colour, draws each cell's block with its
 * building and windows, then lays the road dashes. Cells and dashes share one spacing, so the
 * dashes stay in the strip the blocks leave free. Window lights come from a hash of their pixel
 * position, so each frame repeats the same picture.
 */
#include "game/core/night_city_backdrop.h"

#include <SDL.h>

#include <cstdint>

namespace tw::game {

namespace {

constexpr int kBlock = 160;  // one street cell, in pixels
constexpr int kStreet = 28;  // street width inside a cell
constexpr int kWindow = 4;   // a lit window
constexpr int kFloorGap = 12;

// A stable pseudo-random number per block and window, so the lights do not flicker.
uint32_t hash(int x, int y, int salt) {
  // Unsigned products wrap on overflow by definition; signed ones would be undefined.
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(salt) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

void fill(SDL_Renderer* r, int x, int y, int w, int h, SDL_Color c) {
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  const SDL_Rect rect{x, y, w, h};
  SDL_RenderFillRect(r, &rect);
}

void drawBlock(SDL_Renderer* r, int bx, int by) {
  // The street is the left and top 28 px of a cell: cell 1 starts at 160, its block at 188.
  const int x = bx * kBlock + kStreet;
  const int y = by * kBlock + kStreet;
  const int size = kBlock - kStreet;
  fill(r, x, y, size, size, {14, 20, 34, 255});
  // One building per block, inset from the pavement, with rows of windows.
  const int inset = 10 + static_cast<int>(hash(bx, by, 1) % 14);
  const int bw = size - 2 * inset;
  fill(r, x + inset, y + inset, bw, bw, {20, 28, 46, 255});
  for (int wy = y + inset + 8; wy + kWindow < y + inset + bw - 6; wy += kFloorGap) {
    for (int wx = x + inset + 8; wx + kWindow < x + inset + bw - 6; wx += kFloorGap) {
      const uint32_t h = hash(wx, wy, 2);
      // About one window in five is lit, and a third of those are teal.
      if (h % 5 != 0) continue;
      const SDL_Color lit = h % 3 == 0 ? SDL_Color{0, 170, 190, 255} : SDL_Color{200, 150, 60, 255};
      fill(r, wx, wy, kWindow, kWindow, lit);
    }
  }
}

void drawStreetMarks(SDL_Renderer* r, int width, int height) {
  SDL_SetRenderDrawColor(r, 70, 60, 30, 255);
  for (int y = kStreet / 2; y < height; y += kBlock) {
    for (int x = 0; x < width; x += 24) {
      const SDL_Rect dash{x, y - 1, 12, 2};
      SDL_RenderFillRect(r, &dash);
    }
  }
  for (int x = kStreet / 2; x < width; x += kBlock) {
    for (int y = 0; y < height; y += 24) {
      const SDL_Rect dash{x - 1, y, 2, 12};
      SDL_RenderFillRect(r, &dash);
    }
  }
}

}  // namespace

void drawNightCityBackdrop(SDL_Renderer* renderer) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  // Blend mode and draw colour stay changed on the renderer afterwards.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 7, 10, 18, 255);  // asphalt at night
  SDL_RenderClear(renderer);
  for (int by = 0; by * kBlock < height; ++by) {
    for (int bx = 0; bx * kBlock < width; ++bx) drawBlock(renderer, bx, by);
  }
  drawStreetMarks(renderer, width, height);
}

}  // namespace tw::game
