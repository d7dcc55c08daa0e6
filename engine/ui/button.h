#pragma once
// A button: a click when released over it, tints while hovered and pressed.
#include "engine/core/event.h"
#include "engine/ui/interaction.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace sky {

class Button : public UiBehaviour {
 public:
  Button() : UiBehaviour(Kind::Button) {}
  Event<> onClick;
  bool interactable = true;
  ColorTints colors;
  float fadeDuration = 0.1f;  // seconds (real time) from one tint to the next; 0: at once
  Ref<Image> targetGraphic;  // default: the Image on the button's object

  // The first Label on the button or below it (inactive ones included).
  Label* label() const;
  // What a click does: the listeners run when the button can be used.
  void Click();
  bool pressed() const { return pressed_; }
  bool hovered() const { return hovered_; }

  void Update() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnDisable() override;

 private:
  Image* Target() const;
  Color TargetTint() const;
  void ApplyTint(bool instant);
  Transient<bool> pressed_, hovered_;
};

}  // namespace sky
