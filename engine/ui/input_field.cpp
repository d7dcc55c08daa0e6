/*
 * Edits a UTF-8 string whose caret and anchor are code point indexes, converted to byte offsets
 * just before the string is cut. Text from outside passes through Clean, and each edit ends in
 * Apply, which trims, stores, places the caret, updates the labels and then tells listeners. Focus
 * is held twice, as focused_ here and as the UiSystem's focused field, and the two are changed
 * together so that one field at a time has it.
 */
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

std::string InputField::Clean(std::string_view s) const {
  std::u32string cps = DecodeUtf8(s);
  std::string out;
  out.reserve(s.size());
  for (char32_t c : cps) {
    if (c == '\n' && multiLine) {
      out.push_back('\n');
      continue;
    }
    if (c == '\t') c = ' ';
    // Also drops '\r', and '\n' in a one-line field: there "a\tb\r\nc" becomes "a bc".
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;  // control characters
    AppendUtf8(out, c);
  }
  return out;
}

void InputField::Apply(std::string next, int caret, bool notify) {
  if (characterLimit > 0) {
    int len = Utf8Length(next);
    if (len > characterLimit) next.resize(Utf8Offset(next, characterLimit));
  }
  int len = Utf8Length(next);
  bool changed = next != text_;
  text_ = std::move(next);
  // Any edit collapses the selection. The clamp matters when the limit has just cut text off
  // before the wanted caret.
  caret_ = anchor_ = std::clamp(caret, 0, len);
  caretBlinkStart_ = world().time().unscaledTime;
  Refresh();
  // Comes last, so a listener finds the text, caret and labels already up to date.
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string utf8) {
  std::string c = Clean(utf8);
  Apply(c, Utf8Length(c), true);
}
void InputField::SetTextWithoutNotify(std::string utf8) {
  std::string c = Clean(utf8);
  Apply(c, Utf8Length(c), false);
}

void InputField::Refresh() {
  if (Label* l = textComponent.get()) {
    l->richText = false;  // typed text is always shown as typed
    l->SetText(text_);
  }
  if (Label* p = placeholder.get()) p->gameObject().SetActive(text_.empty());
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !interactable) return;
  UiSystem& ui = UiSystem::Of(world());
  // The other field's onEndEdit runs here, before this field takes the focus.
  if (InputField* other = ui.focused_.get(); other && other != this) other->DeactivateInputField();
  // Activating a focused field again must not overwrite editStart_ or move the caret.
  if (focused_) return;
  focused_ = true;
  ui.focused_ = this;
  // Kept for Cancel.
  editStart_ = text_;
  caret_ = anchor_ = Utf8Length(text_);
  caretBlinkStart_ = world().time().unscaledTime;
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that deactivates the field again returns at once and
  // onEndEdit is not sent twice.
  focused_ = false;
  UiSystem& ui = UiSystem::Of(world());
  if (ui.focused_.get() == this) ui.focused_ = nullptr;
  anchor_ = caret_;
  onEndEdit.Invoke(text_);
}

void InputField::SetCaretPosition(int index) { SetSelection(index, index); }

void InputField::SetSelection(int anchor, int caret) {
  int len = Utf8Length(text_);
  anchor_ = std::clamp(anchor, 0, len);
  caret_ = std::clamp(caret, 0, len);
  caretBlinkStart_ = world().time().unscaledTime;
}

std::string InputField::selectedText() const {
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  std::size_t oa = Utf8Offset(text_, a), ob = Utf8Offset(text_, b);
  return text_.substr(oa, ob - oa);
}

void InputField::Insert(std::string_view utf8) {
  std::string ins = Clean(utf8);
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  std::size_t oa = Utf8Offset(text_, a), ob = Utf8Offset(text_, b);
  if (characterLimit > 0) {
    // The selection is about to be replaced, so it counts as free: limit 10, length 10 and 3
    // selected leave room for 3.
    int room = characterLimit - (Utf8Length(text_) - (b - a));
    if (room <= 0) {
      if (a == b) return;  // full: typing changes nothing
      // With a selection, this is reached only when the text is already longer than the limit; the
      // selection is still deleted.
      ins.clear();
    } else if (Utf8Length(ins) > room) {
      ins.resize(Utf8Offset(ins, room));
    }
  }
  // Empty input goes on when there is a selection, which is how Backspace and DeleteForward delete
  // one.
  if (ins.empty() && a == b) return;
  std::string next = text_.substr(0, oa) + ins + text_.substr(ob);
  Apply(std::move(next), a + Utf8Length(ins), true);
}

void InputField::Backspace() {
  if (hasSelection()) {
    Insert("");
    return;
  }
  if (caret_ == 0) return;
  // One code point may be several bytes, so both ends are looked up; "é" stored as one code point
  // loses its 2 bytes together.
  std::size_t o0 = Utf8Offset(text_, caret_ - 1), o1 = Utf8Offset(text_, caret_);
  Apply(text_.substr(0, o0) + text_.substr(o1), caret_ - 1, true);
}

void InputField::DeleteForward() {
  if (hasSelection()) {
    Insert("");
    return;
  }
  int len = Utf8Length(text_);
  if (caret_ >= len) return;
  std::size_t o0 = Utf8Offset(text_, caret_), o1 = Utf8Offset(text_, caret_ + 1);
  Apply(text_.substr(0, o0) + text_.substr(o1), caret_, true);
}

void InputField::MoveCaret(int delta, bool extend) {
  int len = Utf8Length(text_);
  int target;
  // Without extending, a selection collapses to its edge whatever the size of delta: with 2 to 5
  // selected, left goes to 2 and right to 5.
  if (!extend && hasSelection())
    target = delta < 0 ? std::min(anchor_, caret_) : std::max(anchor_, caret_);
  else
    target = std::clamp(caret_ + delta, 0, len);
  SetSelection(extend ? anchor_ : target, target);
}
void InputField::MoveHome(bool extend) { SetSelection(extend ? anchor_ : 0, 0); }
void InputField::MoveEnd(bool extend) {
  int len = Utf8Length(text_);
  SetSelection(extend ? anchor_ : len, len);
}

void InputField::Submit() {
  // Sent while the field is still focused; onEndEdit follows from the call below.
  onSubmit.Invoke(text_);
  DeactivateInputField();
}

void InputField::Cancel() {
  // Listeners get onValueChanged if the text differs from the start, then onEndEdit with the
  // restored text.
  Apply(editStart_, Utf8Length(editStart_), true);
  DeactivateInputField();
}

int InputField::IndexAtScreen(Vec2 screen) const {
  Label* l = textComponent.get();
  if (!l) return Utf8Length(text_);
  RectTransform* rt = l->GetComponent<RectTransform>();
  Vec2 local;
  // A point that cannot be converted leaves the caret where it is.
  if (!rt || !ScreenPointToLocalPointInRectangle(*rt, screen, local)) return caret_;
  Rect r = rt->rect();
  const TextLayout& lay = l->LayoutFor(r.width, r.height);
  // Moves the origin to the rectangle's top left, with y negative downwards: for x = -50 and yMax
  // = 20, local (-30, 10) becomes (20, -10) when nothing is scrolled.
  return static_cast<int>(lay.IndexAt({local.x - r.x + scroll_, local.y - r.yMax()}));
}

void InputField::OnPointerDown(const PointerEventData& e) {
  if (!IsInteractableInHierarchy(*this, interactable)) return;
  ActivateInputField();
  // Activation may have been refused, for instance on a disabled field.
  if (!focused_) return;
  int i = IndexAtScreen(e.position);
  // Sets the anchor too, so a following drag selects from the point pressed.
  SetSelection(i, i);
}

void InputField::OnDrag(const PointerEventData& e) {
  if (!focused_) return;
  SetSelection(anchor_, IndexAtScreen(e.position));
}

// Hiding a field during an edit ends the edit, with its onEndEdit.
void InputField::OnDisable() { DeactivateInputField(); }

void InputField::LateUpdate() {
  // Keep the shown text in step with the field (a label edited elsewhere, a placeholder shown).
  if (Label* l = textComponent.get(); l && (l->text() != text_ || l->richText)) Refresh();
}

}  // namespace sky
