#pragma once
// Interactive widgets. Each takes the pointer events the UI system routes to
// its object (see ui_system.h) and may be driven from code as well.
#include <string>
#include <string_view>

#include "engine/ui/components.h"

namespace sky {

// Press tints for a widget's target image.
struct ColorTints {
  Color normal = Color::White();
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

// True when the widget and every CanvasGroup above it allow interaction.
bool IsInteractableInHierarchy(const Component& c, bool ownFlag);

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

class Slider : public UiBehaviour {
 public:
  Slider() : UiBehaviour(Kind::Slider) {}
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  Event<float> onValueChanged;
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // anchored at the value; its parent is the slide area
  ColorTints colors;
  Ref<Image> targetGraphic;

  float value() const { return Clamped(value_); }
  // Clamps (and rounds with wholeNumbers); listeners hear about a change.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Clamp01(t)); }
  // Moves the fill and the handle to the value (done every layout pass too).
  void UpdateVisuals();

  void OnEnable() override { UpdateVisuals(); }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void FromPointer(Vec2 screen);
  float value_ = 0;
  Transient<bool> dragging_;
};

// A one-line (or multi-line) text field. Typed text is never markup; the
// character limit counts code points, not bytes.
class InputField : public UiBehaviour {
 public:
  InputField() : UiBehaviour(Kind::InputField) {}
  int characterLimit = 0;  // 0: none
  bool multiLine = false;
  bool interactable = true;
  Event<const std::string&> onEndEdit, onValueChanged, onSubmit;
  Ref<Label> textComponent;  // shows the text (made literal)
  Ref<Label> placeholder;    // shown while the text is empty
  Color caretColor{0.15f, 0.15f, 0.2f, 1};
  Color selectionColor{0.66f, 0.81f, 1.0f, 0.75f};

  const std::string& text() const { return text_; }
  // Sets the text (trimmed to the limit; newlines dropped unless multiLine);
  // onValueChanged hears about a change.
  void SetText(std::string utf8);
  void SetTextWithoutNotify(std::string utf8);
  // Focus: typed text and keys go to the focused field.
  void ActivateInputField();
  void DeactivateInputField();  // ends the edit: onEndEdit with the text
  bool isFocused() const { return focused_; }

  // Caret and selection, in code points. The selection is [min, max) of anchor and caret.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int index);
  int selectionAnchor() const { return anchor_; }
  void SetSelection(int anchor, int caret);
  void SelectAll() { SetSelection(0, Utf8Length(text_)); }
  bool hasSelection() const { return anchor_ != caret_; }
  std::string selectedText() const;
  double caretBlinkStart() const { return caretBlinkStart_; }
  float textScroll() const { return scroll_; }

  // Editing as the UI system feeds it.
  void Insert(std::string_view utf8);
  void Backspace();
  void DeleteForward();
  void MoveCaret(int delta, bool extendSelection);
  void MoveHome(bool extendSelection);
  void MoveEnd(bool extendSelection);
  void Submit();  // Enter: onSubmit, then the edit ends
  void Cancel();  // Escape: back to the text the edit began with, then the edit ends

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  friend class UiSystem;
  std::string Clean(std::string_view s) const;
  void Apply(std::string next, int caret, bool notify);
  void Refresh();
  int IndexAtScreen(Vec2 screen) const;
  std::string text_;
  std::string editStart_;
  float scroll_ = 0;  // how far a one-line text that overflows is scrolled (keeps the caret in view)
  int caret_ = 0, anchor_ = 0;
  Transient<bool> focused_;
  double caretBlinkStart_ = 0;
};

// A vertical (and optionally horizontal) scroll view: content clipped to the
// viewport, moved by dragging and the wheel, kept inside the viewport.
class ScrollRect : public UiBehaviour {
 public:
  ScrollRect() : UiBehaviour(Kind::ScrollRect) {}
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // default: this object's RectTransform
  bool vertical = true;
  bool horizontal = false;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 60;     // canvas units per wheel notch
  Event<Vec2> onValueChanged;

  // 1: top (first rows), 0: bottom.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vec2(0); }
  RectTransform* viewRect() const;
  // Content that shrank or a view that grew: back in range (each layout pass).
  void KeepInBounds();

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnScroll(const PointerEventData& e) override;
  void LateUpdate() override;

 private:
  // Content offset range in canvas units (content's anchoredPosition).
  bool Bounds(Vec2& minPos, Vec2& maxPos) const;
  void MoveTo(Vec2 pos);
  Vec2 PointerLocal(Vec2 screen) const;
  Transient<bool> dragging_;
  Vec2 dragStartPointer_{0}, dragStartContent_{0};
  Vec2 velocity_{0};
  Vec2 prevPos_{0};
};

// The on-screen stick: values in −1…1 from where the pointer is within the
// background's radius; back to the centre on release.
class Joystick : public UiBehaviour {
 public:
  Joystick() : UiBehaviour(Kind::Joystick) {}
  float handleRange = 1;  // how far the handle travels, in radii
  float deadZone = 0;     // magnitudes below this read 0
  Ref<RectTransform> handle;
  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  bool held() const { return held_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  // Also callable by code to release: centres the handle and zeroes the values.
  // Hiding the stick does not release it: a stick held while an overlay hides
  // it keeps its value until code releases it (the game does on every way out).
  void OnPointerUp(const PointerEventData& e) override;
  void Release() { OnPointerUp(PointerEventData{}); }

 private:
  Vec2 input_{0};
  Transient<bool> held_;
};

// Pointer events of its object as events, for code that wants to listen
// without a component of its own (press-and-hold buttons and the like).
class PointerEventRelay : public UiBehaviour {
 public:
  PointerEventRelay() : UiBehaviour(Kind::EventRelay) {}
  Event<const PointerEventData&> onPointerDown, onPointerUp, onPointerClick, onPointerEnter, onPointerExit,
      onBeginDrag, onDrag, onEndDrag, onScroll;
  void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(const PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnPointerEnter(const PointerEventData& e) override { onPointerEnter.Invoke(e); }
  void OnPointerExit(const PointerEventData& e) override { onPointerExit.Invoke(e); }
  void OnBeginDrag(const PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(const PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(const PointerEventData& e) override { onEndDrag.Invoke(e); }
  void OnScroll(const PointerEventData& e) override { onScroll.Invoke(e); }
};

}  // namespace sky
