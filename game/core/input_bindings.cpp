/*
 * Builds the control table as a plain value; nothing takes effect until InstallInputBindings sets
 * it.
 */
#include "game/core/input_bindings.h"

#include <string>

namespace game {

sky::InputBindings GameInputBindings() {
  using sky::Key;
  using sky::PadButton;
  sky::InputBindings b;
  // The first of each pair drives the axis towards -1 and the second towards 1, so swapping A and
  // D would mirror the steering.
  b.axes.push_back({std::string(kHorizontalAxis),
                    {{Key::A, Key::D}, {Key::LeftArrow, Key::RightArrow}},
                    sky::PadStickAxis::LeftX,
                    {{PadButton::DPadLeft, PadButton::DPadRight}}});
  b.axes.push_back({std::string(kVerticalAxis),
                    {{Key::S, Key::W}, {Key::DownArrow, Key::UpArrow}},
                    sky::PadStickAxis::LeftY,
                    {{PadButton::DPadDown, PadButton::DPadUp}}});
  b.buttons.push_back({std::string(kJumpButton), {Key::Space}, {PadButton::South}});
  b.look = {sky::PadStick::Right, sky::Vec2(9.0f, 6.0f), true};
  return b;
}

void InstallInputBindings() { sky::InputBindings::Set(GameInputBindings()); }

}  // namespace game
