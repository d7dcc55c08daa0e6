#include "game/save/save_notice.h"

#include "engine/ui/ui.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec2;

constexpr int kUiLayer = 5;
const Color kPanel = Color::Hex(0x14213D, 0.86f);
const Color kAmber = Color::Hex(0xFFB020);

sky::GameObject& Node(sky::World& w, const std::string& name, sky::GameObject* parent, Vec2 anchor, Vec2 pivot,
                      Vec2 pos, Vec2 size) {
  auto& go = w.CreateObject(name, parent);
  go.SetLayer(kUiLayer);
  auto& rt = go.AddComponent<sky::RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return go;
}

}  // namespace

bool SaveNotice::Build(sky::World& w) {
  if (root_ && label_) return true;
  sky::GameObject* canvas = w.FindWithTag("GameCanvas");
  if (!canvas) return false;
  // Top centre, below the counters' row, clear of the phone controls.
  constexpr float kWidth = 820, kHeight = 60;
  auto& root = Node(w, kObjectName, canvas, {0.5f, 1}, {0.5f, 1}, {0, -168}, {kWidth, kHeight});
  auto& bg = root.AddComponent<sky::Image>();
  bg.color = kPanel;
  bg.sprite = sky::Sprite::RoundedRect(kHeight / 2);
  bg.raycastTarget = false;

  auto& disc = Node(w, "Icon", &root, {0, 0.5f}, {0.5f, 0.5f}, {kHeight / 2, 0}, {40, 40});
  auto& discImg = disc.AddComponent<sky::Image>();
  discImg.color = kAmber;
  discImg.sprite = sky::Sprite::Of(sky::Shape::Circle);
  discImg.raycastTarget = false;
  auto& mark = Node(w, "Mark", &disc, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40});
  auto& markLabel = mark.AddComponent<sky::Label>();
  markLabel.SetText("!");
  markLabel.fontSize = 30;
  markLabel.bold = true;
  markLabel.color = Color::Hex(0x14213D);

  auto& text = Node(w, "Text", &root, {0, 0.5f}, {0, 0.5f}, {kHeight + 4, 0}, {kWidth - kHeight - 28, kHeight});
  auto& label = text.AddComponent<sky::Label>();
  label.richText = false;  // the reason comes from the system
  label.fontSize = 26;
  label.bold = true;
  label.color = Color::White();
  label.alignment = sky::TextAlign::MiddleLeft;
  label.autoSize = true;
  label.fontSizeMin = 16;
  label.fontSizeMax = 26;
  root_ = &root;
  label_ = &label;
  return true;
}

void SaveNotice::Show(sky::World& world, const std::string& reason) {
  if (reason_ == reason && root_ && root_->activeSelf()) return;
  if (!Build(world)) {
    reason_ = reason;
    return;
  }
  reason_ = reason;
  label_->SetText(kPrefix + reason);
  root_->SetActive(true);
}

void SaveNotice::Hide() {
  reason_.clear();
  if (root_) root_->SetActive(false);
}

}  // namespace game
