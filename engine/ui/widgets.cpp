/*
 * Turns routed pointer events and calls from code into widget state: button tints and clicks,
 * slider values, text edits, scroll offsets and a stick vector. Field edits pass through Apply and
 * scroll moves through MoveTo; each limits its input and updates what is shown before it raises
 * the change event. Sliders, scroll views and sticks set a flag when a gesture starts, ignore
 * drags without it and clear it at the end. Text positions are code point indices, turned into
 * byte offsets only to cut the string. The per-frame methods fade tints, restore a field's label
 * and carry on a scroll's glide.
 */
#include "engine/ui/widgets.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

// The walk starts at the component's own object and stops at the first group that refuses. A group
// with ignoreParentGroups still has its own interactable flag checked before it hides the groups
// above it.
bool IsInteractableInHierarchy(const Component& c, bool ownFlag) {
  if (!ownFlag) return false;
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

// Button ---------------------------------------------------------------------

Label* Button::label() const { return gameObject().GetComponentInChildren<Label>(true); }

Image* Button::Target() const {
  if (Image* i = targetGraphic.get()) return i;
  return GetComponent<Image>();
}

void Button::Click() {
  // Code may call this directly, so the state is checked here and not only in the pointer handler.
  if (!isActiveAndEnabled() || !IsInteractableInHierarchy(*this, interactable)) return;
  onClick.Invoke();
}

// The order sets the priority: disabled hides pressed, and pressed hides highlighted.
Color Button::TargetTint() const {
  if (!IsInteractableInHierarchy(*this, interactable)) return colors.disabled;
  if (pressed_) return colors.pressed;
  if (hovered_) return colors.highlighted;
  return colors.normal;
}

void Button::ApplyTint(bool instant) {
  Image* img = Target();
  if (!img) return;
  Color target = TargetTint();
  float dt = world().time().unscaledDeltaTime;
  if (instant || fadeDuration <= 0) {
    img->transitionTint = target;
  } else {
    // With dt 0.02 and fadeDuration 0.1 the step is 0.2, so a channel going from 0 to 1 takes five
    // frames. Channels move separately, and one with less to cover arrives sooner.
    float step = dt / fadeDuration;  // a whole change takes fadeDuration
    Color& c = img->transitionTint;
    c = {MoveTowards(c.r, target.r, step), MoveTowards(c.g, target.g, step), MoveTowards(c.b, target.b, step),
         MoveTowards(c.a, target.a, step)};
  }
}

void Button::Update() { ApplyTint(false); }

void Button::OnPointerDown(const PointerEventData& e) {
  if (e.button == PointerButton::Left) pressed_ = true;
  // Without a fade the colour changes with the event instead of at the next Update.
  if (fadeDuration <= 0) ApplyTint(true);
}
void Button::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  if (fadeDuration <= 0) ApplyTint(true);
}
void Button::OnPointerEnter(const PointerEventData&) { hovered_ = true; }
void Button::OnPointerExit(const PointerEventData&) { hovered_ = false; }
void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Click();
}
void Button::OnDisable() {
  // The flags are cleared first, so the instant tint below is the normal or disabled colour and
  // the button does not come back looking pressed.
  pressed_ = hovered_ = false;
  ApplyTint(true);
}

// Slider ---------------------------------------------------------------------

float Slider::Clamped(float v) const {
  // The limits may be given in either order, but std::clamp needs the lower one first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN and both infinities become the lower limit; std::clamp would let NaN through.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // A reversed range works too: from 10 to 0, the value 7 gives -3 / -10 = 0.3.
  return Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::Set(float v, bool notify) {
  float before = value();
  value_ = Clamped(v);
  UpdateVisuals();
  // The comparison uses the limited value: at 1 in a range of 0 to 1, Set(5) stays at 1 and raises
  // no event. The visuals are already up to date when listeners run.
  if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  int ax = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  if (RectTransform* f = fillRect.get()) {
    Vec2 mn(0), mx(1);
    if (reverse) mn[ax] = 1 - t;
    else mx[ax] = t;
    f->anchorMin = mn;
    f->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.get()) {
    Vec2 mn(0), mx(1);
    mn[ax] = mx[ax] = reverse ? 1 - t : t;
    h->anchorMin = mn;
    h->anchorMax = mx;
  }
}

// Measures along the handle's parent, else the fill's parent, else the slider itself. The parents
// come first because UpdateVisuals anchors the parts in them, so the handle lands under the
// pointer. At 50 units into a length of 200, t is 0.25, or 0.75 when reversed.
void Slider::FromPointer(Vec2 screen) {
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get())
    if (Transform* p = h->transform().parent()) area = p->gameObject().GetComponent<RectTransform>();
  if (!area)
    if (RectTransform* f = fillRect.get())
      if (Transform* p = f->transform().parent()) area = p->gameObject().GetComponent<RectTransform>();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(*area, screen, local)) return;
  Rect r = area->rect();
  int ax = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  float len = r.size()[ax];
  // An area without length has no position to read, and dividing by it would give no usable value.
  if (len <= 0) return;
  float t = Clamp01((local[ax] - r.min()[ax]) / len);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractableInHierarchy(*this, interactable)) return;
  dragging_ = true;
  FromPointer(e.position);
}
void Slider::OnDrag(const PointerEventData& e) {
  if (!dragging_ || !IsInteractableInHierarchy(*this, interactable)) return;
  FromPointer(e.position);
}
void Slider::OnPointerUp(const PointerEventData&) { dragging_ = false; }

// InputField -------------------------------------------------------------------

std::string InputField::Clean(std::string_view s) const {
  // Decoding first turns invalid bytes into U+FFFD, so the result is valid UTF-8 and can be cut at
  // code point boundaries.
  std::u32string cps = DecodeUtf8(s);
  std::string out;
  out.reserve(s.size());
  for (char32_t c : cps) {
    // In a single-line field a newline falls through to the control character test and is dropped:
    // "a\nb" becomes "ab".
    if (c == '\n' && multiLine) {
      out.push_back('\n');
      continue;
    }
    if (c == '\t') c = ' ';
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;  // control characters
    AppendUtf8(out, c);
  }
  return out;
}

// The one place where text_ is replaced. The caret is a code point index, limited after the text
// is cut to characterLimit, and any selection collapses onto it. The event comes last, so
// listeners find text, caret and label in agreement.
void InputField::Apply(std::string next, int caret, bool notify) {
  if (characterLimit > 0) {
    int len = Utf8Length(next);
    // Cutting at a code point's offset keeps a multi-byte character whole.
    if (len > characterLimit) next.resize(Utf8Offset(next, characterLimit));
  }
  int len = Utf8Length(next);
  bool changed = next != text_;
  text_ = std::move(next);
  caret_ = anchor_ = std::clamp(caret, 0, len);
  caretBlinkStart_ = world().time().unscaledTime;
  Refresh();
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
  // The other field ends its edit first, so its onEndEdit runs before this field takes the focus.
  if (InputField* other = ui.focused_.get(); other && other != this) other->DeactivateInputField();
  // Activating a focused field again must keep editStart_, the text that Cancel restores.
  if (focused_) return;
  focused_ = true;
  ui.focused_ = this;
  editStart_ = text_;
  caret_ = anchor_ = Utf8Length(text_);
  caretBlinkStart_ = world().time().unscaledTime;
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before onEndEdit runs, so a listener that deactivates the field again returns at once
  // and causes no second event.
  focused_ = false;
  UiSystem& ui = UiSystem::Of(world());
  if (ui.focused_.get() == this) ui.focused_ = nullptr;
  anchor_ = caret_;
  onEndEdit.Invoke(text_);
}

void InputField::SetCaretPosition(int index) { SetSelection(index, index); }

// The anchor is the fixed end and may lie after the caret; code that needs a range takes the
// smaller and larger of the two.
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

// Replaces the selection, or inserts at the caret when there is none. Backspace and DeleteForward
// pass an empty string to remove a selection.
void InputField::Insert(std::string_view utf8) {
  std::string ins = Clean(utf8);
  int a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
  std::size_t oa = Utf8Offset(text_, a), ob = Utf8Offset(text_, b);
  if (characterLimit > 0) {
    // The selected text is about to go, so it counts as free room: with a limit of 5, four
    // characters and two of them selected, room is 5 - (4 - 2) = 3.
    int room = characterLimit - (Utf8Length(text_) - (b - a));
    if (room <= 0) {
      if (a == b) return;  // full: typing changes nothing
      // The text outside the selection already fills the limit: the selection is still removed,
      // but nothing takes its place.
      ins.clear();
    } else if (Utf8Length(ins) > room) {
      ins.resize(Utf8Offset(ins, room));
    }
  }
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
  // Two offsets are needed because a character may take several bytes: with "aé" and the caret at
  // 2 they are 1 and 3.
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
  // Without extend, a move first collapses the selection to its edge on that side: with 2 to 5
  // selected, a delta of -1 puts the caret at 2, not one further.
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
  // Listeners run while the field still has the focus; onEndEdit follows from the deactivation.
  onSubmit.Invoke(text_);
  DeactivateInputField();
}

void InputField::Cancel() {
  // Raises onValueChanged only if the edit had changed the text; onEndEdit then gets the restored
  // text.
  Apply(editStart_, Utf8Length(editStart_), true);
  DeactivateInputField();
}

int InputField::IndexAtScreen(Vec2 screen) const {
  Label* l = textComponent.get();
  if (!l) return Utf8Length(text_);
  RectTransform* rt = l->GetComponent<RectTransform>();
  Vec2 local;
  if (!rt || !ScreenPointToLocalPointInRectangle(*rt, screen, local)) return caret_;
  Rect r = rt->rect();
  const TextLayout& lay = l->LayoutFor(r.width, r.height);
  // The layout measures x from the text's left edge and y from its top, negative downwards. With
  // r.x = -100, local.x = -80 and scroll_ = 30, x is 50.
  return static_cast<int>(lay.IndexAt({local.x - r.x + scroll_, local.y - r.yMax()}));
}

void InputField::OnPointerDown(const PointerEventData& e) {
  if (!IsInteractableInHierarchy(*this, interactable)) return;
  ActivateInputField();
  // Activation can be refused, for example on a disabled component.
  if (!focused_) return;
  int i = IndexAtScreen(e.position);
  SetSelection(i, i);
}

void InputField::OnDrag(const PointerEventData& e) {
  if (!focused_) return;
  // The anchor stays where the press put it, so dragging selects from there to the pointer.
  SetSelection(anchor_, IndexAtScreen(e.position));
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::LateUpdate() {
  // Keep the shown text in step with the field (a label edited elsewhere, a placeholder shown).
  if (Label* l = textComponent.get(); l && (l->text() != text_ || l->richText)) Refresh();
}

// ScrollRect ---------------------------------------------------------------------

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

// Finds the range of anchoredPosition that keeps the content over the view: the shifts allowed in
// view space, scaled to the parent's units and added to the current position. With a view from 0
// to 100 and content from 0 to 300 at x = 0, lo is -200 and hi is 0. Returns false without content
// or a view.
bool ScrollRect::Bounds(Vec2& minPos, Vec2& maxPos) const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return false;
  UiSystem& ui = UiSystem::Of(world());
  UiSystem::Geom vg = ui.GeometryOf(v->gameObject());
  UiSystem::Geom cg = ui.GeometryOf(c->gameObject());
  // Both rectangles in the viewport's space.
  Affine2 toView = vg.toScreen.Inverse() * cg.toScreen;
  Vec2 a = toView.Apply(cg.local.min()), b = toView.Apply(cg.local.max());
  Rect cr = Rect::MinMax(glm::min(a, b), glm::max(a, b));
  const Rect& vr = vg.local;
  // Scale of the content's parent space relative to the viewport's.
  float s = 1;
  if (Transform* p = c->transform().parent()) {
    UiSystem::Geom pg = ui.GeometryOf(p->gameObject());
    // A view scale of 2 and a parent scale of 1 give s = 2: a shift of 10 view units covers 20
    // parent units.
    float ps = pg.toScreen.UniformScale(), vs = vg.toScreen.UniformScale();
    if (ps > 0 && vs > 0) s = vs / ps;
  }
  Vec2 pos = c->anchoredPosition;
  // Horizontal: content's left at most at the view's left, its right at least at the view's right.
  float lo = vr.xMax() - cr.xMax(), hi = vr.x - cr.x;  // allowed shifts (view space)
  // Equal limits leave small content no room to move.
  if (cr.width <= vr.width) lo = hi = vr.x - cr.x;      // small content: left aligned
  minPos.x = pos.x + lo * s;
  maxPos.x = pos.x + hi * s;
  // Vertical: small content sticks to the top.
  float vlo = vr.yMax() - cr.yMax(), vhi = vr.y - cr.y;
  if (cr.height <= vr.height) vlo = vhi = vr.yMax() - cr.yMax();
  minPos.y = pos.y + vlo * s;
  maxPos.y = pos.y + vhi * s;
  return true;
}

// Limits each enabled axis and leaves a disabled one as it is. The event is raised only when the
// position changes, so asking for the current valid position is silent.
void ScrollRect::MoveTo(Vec2 pos) {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi)) return;
  Vec2 next = c->anchoredPosition;
  if (horizontal) next.x = std::clamp(pos.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
  if (vertical) next.y = std::clamp(pos.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
  if (next != c->anchoredPosition) {
    c->anchoredPosition = next;
    onValueChanged.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
  }
}

float ScrollRect::verticalNormalizedPosition() const {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  // With nothing to scroll, the list counts as being at its top.
  if (!c || !Bounds(lo, hi) || std::fabs(hi.y - lo.y) < 1e-4f) return 1;
  // lo.y: content top at the view top (top of the list); hi.y: bottom at the view bottom.
  return Clamp01(1 - (c->anchoredPosition.y - lo.y) / (hi.y - lo.y));
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi)) return;
  bool saved = vertical;
  // MoveTo skips a disabled axis, so it is enabled for this call; code can then scroll an axis the
  // user cannot. With lo.y = 0 and hi.y = 200, v = 0.75 gives y = 50.
  vertical = true;
  MoveTo({c->anchoredPosition.x, lo.y + (1 - Clamp01(v)) * (hi.y - lo.y)});
  vertical = saved;
}

float ScrollRect::horizontalNormalizedPosition() const {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi) || std::fabs(hi.x - lo.x) < 1e-4f) return 0;
  // The content moves left as the value grows: for x from -200 to 0, x = -50 gives 0.25.
  return Clamp01((hi.x - c->anchoredPosition.x) / (hi.x - lo.x));
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
  RectTransform* c = content.get();
  Vec2 lo, hi;
  if (!c || !Bounds(lo, hi)) return;
  bool saved = horizontal;
  horizontal = true;
  MoveTo({hi.x - Clamp01(v) * (hi.x - lo.x), c->anchoredPosition.y});
  horizontal = saved;
}

// Uses the space of the content's parent, which stays still while the content moves; the content's
// own space would shift with each drag step.
Vec2 ScrollRect::PointerLocal(Vec2 screen) const {
  RectTransform* c = content.get();
  Transform* parent = c ? c->transform().parent() : nullptr;
  if (!parent) return screen;
  UiSystem::Geom pg = UiSystem::Of(world()).GeometryOf(parent->gameObject());
  return pg.toScreen.Inverse().Apply(screen);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
  if (!content || e.button != PointerButton::Left) return;
  dragging_ = true;
  velocity_ = Vec2(0);
  // From where the finger went down, so the content stays under it.
  dragStartPointer_ = PointerLocal(e.pressPosition);
  dragStartContent_ = content->anchoredPosition;
  prevPos_ = dragStartContent_;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vec2 d = PointerLocal(e.position) - dragStartPointer_;
  // Adds the whole distance to the start position rather than step by step, so after overshooting
  // an end the content meets the finger again at the same point.
  MoveTo(dragStartContent_ + d);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::KeepInBounds() {
  if (!dragging_ && content) MoveTo(content->anchoredPosition);
}

void ScrollRect::OnScroll(const PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c) return;
  // A wheel step ends any glide left from a drag.
  velocity_ = Vec2(0);
  Vec2 pos = c->anchoredPosition;
  // Wheel away from the user moves the list back towards its top.
  if (vertical) pos.y -= e.scrollDelta * scrollSensitivity;
  else if (horizontal) pos.x += e.scrollDelta * scrollSensitivity;
  MoveTo(pos);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  float dt = world().time().unscaledDeltaTime;
  // The speed below is a distance divided by dt, so a frame without time is skipped.
  if (dt <= 0) return;
  if (dragging_) {
    if (inertia) {
      Vec2 v = (c->anchoredPosition - prevPos_) / dt;
      // Smooths the speed over frames: at dt 0.02 the new measurement weighs 0.2, and from dt 0.1
      // on it replaces the old one.
      velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10));
    }
  } else if (inertia && glm::length(velocity_) > 1) {
    // The power makes the slowdown independent of frame rate: a rate of 0.25 leaves half the speed
    // after 0.5 seconds, however many frames that took.
    velocity_ *= std::pow(decelerationRate, dt);
    Vec2 before = c->anchoredPosition;
    MoveTo(before + velocity_ * dt);
    if (c->anchoredPosition == before) velocity_ = Vec2(0);  // hit an end
  } else {
    velocity_ = Vec2(0);
  }
  prevPos_ = c->anchoredPosition;
}

// Joystick ---------------------------------------------------------------------

void Joystick::OnPointerDown(const PointerEventData& e) {
  // Set before the call below, as OnDrag returns when the stick is not held.
  held_ = true;
  OnDrag(e);
}

void Joystick::OnDrag(const PointerEventData& e) {
  if (!held_) return;
  RectTransform* bg = GetComponent<RectTransform>();
  Vec2 local;
  if (!bg || !ScreenPointToLocalPointInRectangle(*bg, e.position, local)) return;
  Rect r = bg->rect();
  Vec2 radius = r.size() * 0.5f;
  if (radius.x <= 0 || radius.y <= 0) return;
  // Dividing by each half size makes the rectangle's inscribed ellipse a unit circle. On a width
  // of 200, a point 150 right of centre gives 1.5, which is then shortened to 1.
  Vec2 v = (local - r.center()) / radius;
  float m = glm::length(v);
  if (m > 1) v /= m, m = 1;
  // Beyond the dead zone the length is not rescaled: with a zone of 0.2, a push of 0.3 stays 0.3.
  if (m < deadZone) v = Vec2(0);
  input_ = v;
  if (RectTransform* h = handle.get()) h->anchoredPosition = v * radius * handleRange;
}

void Joystick::OnPointerUp(const PointerEventData&) {
  held_ = false;
  input_ = Vec2(0);
  if (RectTransform* h = handle.get()) h->anchoredPosition = Vec2(0);
}

}  // namespace sky
