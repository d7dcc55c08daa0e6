// The nickname above the character stays readable at every camera zoom: never
// a wall of text close up, never a speck far away.
#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/ui/ui.h"
#include "game/ui/player_ui_manager.h"
#include "tests/game/world/world_fixture.h"

namespace game::testing {
namespace {

class NameTag : public CityWorldTest {};

TEST_F(NameTag, TheNicknameKeepsAReadableSizeZoomedInAndOut) {
  sky::Screen::SetSize(1280, 720);
  auto& ui = sky::UiSystem::Of(world());
  ui.SetScreenSize(1280, 720);
  CameraController& cam = *CameraController::Instance();
  sky::Label& name = *PlayerUIManager::Instance()->PlayerNickName;
  struct Case {
    float zoom;  // the camera's distance
  };
  const Case cases[] = {{cam.minDistance}, {cam.initialDistance}, {cam.maxDistance}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    cam.SetZoom(c.zoom - cam.desiredDistance);
    StepSeconds(2);
    ui.SetWorldCamera(sky::Camera::main()->viewProjectionMatrix());
    const float letters = name.GetComponent<sky::RectTransform>()->ScreenRect().height;
    EXPECT_GT(letters, 720 * 0.03f) << "readable far away";
    EXPECT_LT(letters, 720 * 0.12f) << "not filling the screen close up";
  }
}

}  // namespace
}  // namespace game::testing
