/*
 * Keeps the view size in a world's ScreenSize; the static calls go through World::Current(), and
 * SetSize drops its values when there is none.
 */
#include "engine/render/screen.h"

namespace sky {

void ScreenSize::Set(int w, int h) {
  if (w > 0 && h > 0) {
    width = w;
    height = h;
  }
}

int Screen::width() { return World::Current() ? Of(*World::Current()).width : ScreenSize::kDefaultWidth; }
int Screen::height() { return World::Current() ? Of(*World::Current()).height : ScreenSize::kDefaultHeight; }
void Screen::SetSize(int width, int height) {
  if (World* w = World::Current()) Of(*w).Set(width, height);
}

}  // namespace sky
