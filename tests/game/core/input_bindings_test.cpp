/*
 * Installs the game's own binding table and reads movement, jump and look back through the
 * engine's input system. The table has to be set first, since the name checks and the script
 * parser go by it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "game/core/input_bindings.h"

namespace game {
namespace {

TEST(GameInputBindings, TheGamesTableDrivesItsMovementJumpAndLook) {
  sky::InputBindings::Set(GameInputBindings());
  EXPECT_TRUE(sky::Input::IsAxisName(kHorizontalAxis));
  EXPECT_TRUE(sky::Input::IsAxisName(kVerticalAxis));
  EXPECT_TRUE(sky::Input::IsButtonName(kJumpButton));
  EXPECT_TRUE(sky::InputScript::Parse("0 axis Vertical 1\n0 press Jump\n").ok);

  sky::InputSystem in;
  in.InjectKey(sky::Key::LeftArrow, true);
  in.InjectKey(sky::Key::W, true);
  in.InjectKey(sky::Key::Space, true);
  EXPECT_EQ(in.GetAxis(kHorizontalAxis), -1.0f);
  EXPECT_EQ(in.GetAxis(kVerticalAxis), 1.0f);
  EXPECT_TRUE(in.GetButtonDown(kJumpButton));

  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  stick.caxis.which = 1;
  stick.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
  // The top of SDL's signed 16-bit axis range: the stick is pushed fully to the right.
  stick.caxis.value = 32767;
  in.HandleEvent(stick);
  EXPECT_TRUE(in.GetMouseButton(1));  // the right stick holds the look button
  // A frame of one full second, so the expected 9 is the stick's look for a whole second.
  in.BeginFrame(1.0f, 0);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 9.0f);
}

}  // namespace
}  // namespace game
