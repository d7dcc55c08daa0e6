#pragma once
// A small software painter for UI draw lists: lets tests look at what the UI
// would put on screen (and save it as a PNG) without a GPU.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/ui_draw.h"

namespace game::testing {

struct Snapshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // row 0 at the top
  // Pixel at window coordinates (origin bottom left).
  sky::Color At(int x, int y) const;
  bool SavePng(const std::string& path) const;
};

Snapshot Paint(const sky::UiDrawList& list, const sky::UiAtlas& atlas, sky::Color clear = sky::Color::Black());

}  // namespace game::testing
