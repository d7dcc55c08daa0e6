#include "game/save/save_notice.h"

#include "game/ui/panel_kit.h"
#include "game/ui/ui_layers.h"

namespace game {
namespace {

const sky::Color kAmber = sky::Color::Hex(0xFFB020);

}  // namespace

bool SaveNotice::Build(sky::World& w) {
  if (root_ && label_) return true;
  kit::PanelKit k(w);
  auto& canvas = w.CreateObject(kCanvasName);
  kit::ScreenCanvas(canvas, ui_layers::kNotice);
  // Top centre, below the counters' row and right under the tutorial's
  // instruction panel (760 wide, 10 left of centre, reaching 328 units down),
  // as wide as it: clear of the phone's button column and controls.
  constexpr float kWidth = 760, kHeight = 60, kTop = 344;
  auto& pill =
      k.Pill(kObjectName, &canvas, {0.5f, 1}, {0.5f, 1}, {-10, -kTop}, {kWidth, kHeight}, kit::kPanel, kHeight / 2);
  auto& disc = k.Node("Icon", &pill, {0, 0.5f}, {0.5f, 0.5f}, {kHeight / 2, 0}, {40, 40});
  k.Img(disc, kAmber, sky::Sprite::Of(sky::Shape::Circle));
  auto& mark = k.Node("Mark", &disc, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {40, 40});
  k.Text(mark, "!", 30, kit::kInk);
  auto& text = k.Node("Text", &pill, {0, 0.5f}, {0, 0.5f}, {kHeight + 4, 0}, {kWidth - kHeight - 28, kHeight});
  // Literal: the reason comes from the system.
  auto& label = k.Text(text, "", 26, sky::Color::White(), true, sky::TextAlign::MiddleLeft, /*literal=*/true);
  label.autoSize = true;
  label.fontSizeMin = 16;
  label.fontSizeMax = 26;
  root_ = &canvas;
  label_ = &label;
  return true;
}

void SaveNotice::Show(sky::World& world, const std::string& reason) {
  if (reason_ == reason && root_ && root_->activeSelf()) return;
  Build(world);
  reason_ = reason;
  label_->SetText(kPrefix + reason);
  root_->SetActive(true);
}

void SaveNotice::Hide() {
  reason_.clear();
  if (root_) root_->SetActive(false);
}

}  // namespace game
