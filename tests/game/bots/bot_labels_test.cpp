// Bots waiting in a clump by the spawn: their labels make way for each other
// instead of piling up, and none shows lines over another's.
#include "engine/render/components.h"
#include "engine/render/screen.h"
#include "engine/ui/ui.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_template.h"
#include "game/world/overhead_label.h"
#include "tests/game/bots/bots_fixture.h"

namespace game::testing {
namespace {

class BotLabels : public BotsTest {};

// A shown line's text on screen (its box is wider than the text).
sky::Rect TextRect(const sky::Label& l) {
  const auto* rt = l.GetComponent<sky::RectTransform>();
  sky::Rect r = rt->ScreenRect();
  const float share = std::clamp(l.preferredWidth() / rt->rect().width, 0.0f, 1.0f);
  r.x += r.width * (1 - share) / 2;
  r.width *= share;
  return r;
}

TEST_F(BotLabels, ACrowdOfBotsShowsNoLineOverAnotherBotsLines) {
  Ground();
  sky::Screen::SetSize(1280, 720);
  auto& ui = sky::UiSystem::Of(world());
  ui.SetScreenSize(1280, 720);
  auto& camObj = world().CreateObject("Main Camera");
  camObj.SetTag("MainCamera");
  auto& cam = camObj.AddComponent<sky::Camera>();
  cam.fieldOfView = 60;
  camObj.transform().SetPosition({-2, 3.4f, 3});
  camObj.transform().LookAt({-2, 1.7f, -5});
  sky::GameObject& tmpl = BuildBotTemplate(world(), BotTuning{});
  // Six bots within a metre or two of each other, a few steps from the camera.
  const sky::Vec3 spots[] = {{-2, 0, -5}, {-1.2f, 0, -5.6f}, {-2.7f, 0, -4.4f},
                             {-1.6f, 0, -6.5f}, {-2.4f, 0, -7.2f}, {-3.1f, 0, -5.9f}};
  std::vector<BotController*> bots;
  for (const sky::Vec3& at : spots)
    bots.push_back(world().Instantiate(tmpl, at, sky::QuatIdentity()).GetComponent<BotController>());
  StepFrames(2);
  ui.SetWorldCamera(cam.viewProjectionMatrix());
  StepFrames(2);
  int steppedAside = 0;
  std::vector<std::pair<int, sky::Rect>> shown;
  for (int i = 0; i < static_cast<int>(bots.size()); ++i) {
    auto* label = bots[i]->botNameText->GetComponentInParent<OverheadLabel>();
    ASSERT_NE(label, nullptr);
    if (label->shown() != OverheadLabel::Shown::All) ++steppedAside;
    for (sky::Label* l : {bots[i]->botNameText.get(), bots[i]->maxJumpCountText.get(), bots[i]->maxJumpHeightText.get()})
      if (l->enabled()) shown.emplace_back(i, TextRect(*l));
  }
  EXPECT_GT(steppedAside, 0) << "a clump this tight cannot show every label whole";
  for (std::size_t a = 0; a < shown.size(); ++a)
    for (std::size_t b = a + 1; b < shown.size(); ++b)
      if (shown[a].first != shown[b].first) {
        EXPECT_FALSE(shown[a].second.Overlaps(shown[b].second))
            << "bot " << shown[a].first << " and bot " << shown[b].first << " show lines over each other";
      }
}

}  // namespace
}  // namespace game::testing
