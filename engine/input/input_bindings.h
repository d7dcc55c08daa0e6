#pragma once
// The named axes and buttons the game reads, and what drives them. The game
// supplies its table once at startup (InputBindings::Set), before any world or
// input script reads a name; the engine itself names none. "Mouse X",
// "Mouse Y" and "Mouse ScrollWheel" are always there (the mouse and the look
// stick below feed them). A name the table does not hold is unknown: reading it
// logs `Input: unknown axis "NAME"` (or button) once, and scripts refuse it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"

namespace sky {

// Gamepad buttons by position (SDL_GameController's layout).
enum class PadButton { South, East, West, North, DPadUp, DPadDown, DPadLeft, DPadRight };
inline constexpr int kPadButtonCount = 8;
// Stick axes; y reads forward (up) positive.
enum class PadStickAxis { None, LeftX, LeftY, RightX, RightY };
enum class PadStick { None, Left, Right };

struct AxisBinding {
  std::string name;
  std::vector<std::pair<Key, Key>> keys;                    // (negative, positive)
  PadStickAxis stick = PadStickAxis::None;
  std::vector<std::pair<PadButton, PadButton>> padButtons;  // (negative, positive), e.g. the d-pad
};

struct ButtonBinding {
  std::string name;
  std::vector<Key> keys;
  std::vector<PadButton> padButtons;
};

// The stick that adds to "Mouse X"/"Mouse Y": `speed` axis units a second at
// full tilt; while tilted it can also count as holding the right mouse button.
struct LookBinding {
  PadStick stick = PadStick::None;
  Vec2 speed{0};
  bool holdsRightMouseButton = false;
};

struct InputBindings {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;
  LookBinding look;

  // The process-wide table (empty until set).
  static void Set(InputBindings bindings);
  static const InputBindings& Current();

  const AxisBinding* FindAxis(std::string_view name) const;
  int ButtonIndex(std::string_view name) const;  // -1 when unknown
};

}  // namespace sky
