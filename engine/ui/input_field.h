#pragma once
// A text field for typed text.
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/ui/interaction.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/label.h"
#include "engine/ui/utf8_text.h"

namespace sky {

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

}  // namespace sky
