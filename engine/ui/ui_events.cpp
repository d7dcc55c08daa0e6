/*
 * Turns screen positions and key presses into callbacks on UI components. A raycast tries canvases
 * from front to back and yields the topmost graphic under a point, and the handler searches then
 * climb from that graphic through its parents to the object that gets the event. PointerDown
 * stores press and drag targets in the pointer's state; PointerMove and PointerUp send to those
 * stored targets, even when the pointer has since left them. Text and keys skip the raycast and go
 * to the focused input field.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_internal.h"

namespace sky {

using ui_detail::NodeParts;

// Raycasts -------------------------------------------------------------------------

bool UiSystem::RaycastNode(const GameObject& go, const Geom& parent, Vec2 pos, bool hasClip, const Rect& clip,
                           Hit& hit) const {
  if (!go.activeInHierarchy()) return false;
  const NodeParts p = PartsOf(go);
  // Returning here drops the whole subtree, so the children of such a group cannot be hit either.
  if (p.group && !p.group->blocksRaycasts) return false;
  // For the root canvas object the parent geometry passed in is already its own; applying
  // ChildGeom would add its anchors and offset a second time.
  Geom g = p.canvas == parent.canvas ? parent : ChildGeom(parent, p.rt, go.transform());
  if (!g.onScreen) return false;
  Rect c = clip;
  bool clipped = hasClip;
  bool clipsSelf = p.mask || (p.scroll && p.scroll->viewRect() == p.rt && p.rt);
  auto screenAabb = [&] {
    Vec2 a = g.toScreen.Apply(g.local.min()), b = g.toScreen.Apply(g.local.max());
    // All four corners are needed because rotation can make any of them outermost: a 100 by 100
    // square turned 45 degrees spans about 141 pixels.
    Vec2 d = g.toScreen.Apply({g.local.x, g.local.yMax()}), e = g.toScreen.Apply({g.local.xMax(), g.local.y});
    return Rect::MinMax(glm::min(glm::min(a, b), glm::min(d, e)), glm::max(glm::max(a, b), glm::max(d, e)));
  };
  if (!clipsSelf && p.rt) {
    // A scroll view's viewport child clips too.
    if (Transform* pt = go.transform().parent())
      if (const ScrollRect* sr = PartsOf(pt->gameObject()).scroll; sr && sr->viewport.get() == p.rt)
        clipsSelf = true;
  }
  if (clipsSelf) {
    Rect r = screenAabb();
    // Without an inherited clip, c is only a placeholder, and intersecting with it would give a
    // meaningless area.
    c = clipped ? c.Intersect(r) : r;
    clipped = true;
  }
  const auto& kids = go.transform().children();
  // Children go before the node's own graphic, and last to first, so a later sibling wins over an
  // earlier one and a child over its parent. A child may be hit outside its parent's rectangle
  // unless a clip applies.
  for (std::size_t i = kids.size(); i-- > 0;)
    if (RaycastNode(kids[i]->gameObject(), g, pos, clipped, c, hit)) return true;
  bool target = (p.image && p.image->raycastTarget) || (p.label && p.label->raycastTarget);
  if (!target) return false;
  if (clipped && !c.Contains(pos)) return false;
  // An element scaled to zero has no inverse transform, so it cannot be hit.
  if (std::fabs(g.toScreen.Determinant()) < 1e-12f) return false;
  // Testing in local space keeps the hit exact for rotated elements, unlike the clip, which is a
  // screen-aligned box.
  Vec2 l = g.toScreen.Inverse().Apply(pos);
  if (!g.local.Contains(l)) return false;
  hit.object = const_cast<GameObject*>(&go);
  return true;
}

// Leaves hit.object null when nothing is under pos. The canvas list is a member buffer that each
// call refills.
void UiSystem::Raycast(Vec2 pos, Hit& hit) const {
  hit = {};
  std::vector<Canvas*>& cs = hitOrder_;
  SortedCanvases(cs);
  // The list is sorted back to front, so walking it backwards tries screen canvases with the
  // highest sorting order first and the farthest world canvas last.
  for (std::size_t i = cs.size(); i-- > 0;) {
    Geom root = RootGeom(*cs[i]);
    if (!root.onScreen) continue;
    if (RaycastNode(cs[i]->gameObject(), root, pos, false, Rect(), hit)) return;
  }
}

GameObject* UiSystem::RaycastAt(Vec2 pos) const {
  Hit h;
  Raycast(pos, h);
  return h.object;
}

GameObject* UiSystem::HandlerFor(GameObject* hit) const {
  for (GameObject* o = hit; o;) {
    if (ui_detail::HasHandler(*o)) return o;
    Transform* p = o->transform().parent();
    o = p ? &p->gameObject() : nullptr;
  }
  return hit;  // nothing takes events: the hit itself (it still blocks)
}

// Finds the nearest active object, from the hit upwards, that takes drags. A button inside a
// scroll view gets the press while the scroll view gets the drag. With no such object the press
// handler is used, so press and drag targets are the same and the click stays possible.
GameObject* UiSystem::DragHandlerFor(GameObject* hit) const {
  for (GameObject* o = hit; o;) {
    if (o->activeInHierarchy() && PartsOf(*o).drag) return o;
    Transform* p = o->transform().parent();
    o = p ? &p->gameObject() : nullptr;
  }
  return HandlerFor(hit);
}

GameObject* UiSystem::ScrollHandlerFor(GameObject* hit) const {
  for (GameObject* o = hit; o;) {
    if (o->activeInHierarchy() && PartsOf(*o).scroll) return o;
    Transform* p = o->transform().parent();
    o = p ? &p->gameObject() : nullptr;
  }
  return HandlerFor(hit);
}

GameObject* UiSystem::HandlerAt(Vec2 pos) const {
  GameObject* h = RaycastAt(pos);
  return h ? HandlerFor(h) : nullptr;
}

bool UiSystem::IsPointOverUi(Vec2 pos) const { return RaycastAt(pos) != nullptr; }

// Casts again at the pointer's last reported position, so the answer follows changes in the UI
// even when the pointer rests. An id with no state, such as a lifted finger, gives false.
bool UiSystem::IsPointerOverUi(int pointerId) const {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return false;
  return IsPointOverUi(it->second.pos);
}

// Pointer routing ---------------------------------------------------------------------

PointerEventData UiSystem::EventFor(int id, const PointerState& s, Vec2 delta) const {
  // The event is a copy: later changes to the state do not reach it, which is why PointerMove sets
  // the dragging flag in both.
  PointerEventData e;
  e.pointerId = id;
  e.position = s.pos;
  e.delta = delta;
  e.pressPosition = s.pressPos;
  e.button = s.button;
  e.dragging = s.dragging;
  return e;
}

template <class F>
void UiSystem::Send(GameObject* target, F&& fn) {
  if (!target || !target->activeInHierarchy()) return;
  // Handlers may add or destroy components: hold weak handles.
  std::vector<Ref<Component>> cs;
  cs.reserve(target->components().size());
  // Components that a handler adds are not in this list and miss the current event.
  for (const auto& c : target->components()) cs.emplace_back(c.get());
  for (auto& r : cs)
    if (Component* c = r.get(); c && c->isActiveAndEnabled() && !c->destroyRequested()) fn(*c);
}

// Compares handlers rather than graphics, so moving from a button's label to its background sends
// neither exit nor enter.
void UiSystem::UpdateHover(int id, PointerState& s, const PointerEventData& e) {
  GameObject* now = HandlerAt(s.pos);
  GameObject* before = s.hover.get();
  if (now == before) return;
  s.hover = now;
  (void)id;
  if (before) Send(before, [&](Component& c) { c.OnPointerExit(e); });
  if (now) Send(now, [&](Component& c) { c.OnPointerEnter(e); });
}

// A press anywhere but on the focused field's own object ends the focus; a null handler, meaning a
// press outside the UI, does so too.
void UiSystem::FocusFromPress(GameObject* handler) {
  InputField* f = focused_.get();
  if (!f) return;
  if (handler && &f->gameObject() == handler) return;
  f->DeactivateInputField();
}

void UiSystem::PointerDown(int pointerId, Vec2 pos, PointerButton b) {
  // Raycasts read the rectangles that layout writes, so layout has to run first.
  UpdateLayout();
  PointerState& s = pointers_[pointerId];
  Vec2 delta = pos - s.pos;
  s.pos = s.pressPos = pos;
  s.down = true;
  s.dragging = false;
  s.button = b;
  PointerEventData e = EventFor(pointerId, s, delta);
  UpdateHover(pointerId, s, e);
  // Cast again after the hover callbacks, since they may have hidden or moved what was under the
  // pointer.
  GameObject* hit = RaycastAt(pos);
  GameObject* handler = hit ? HandlerFor(hit) : nullptr;
  // The old field loses focus before the pressed object gets OnPointerDown.
  FocusFromPress(handler);
  s.press = handler;
  s.drag = hit ? DragHandlerFor(hit) : nullptr;
  s.eligibleForClick = handler != nullptr;
  if (handler) Send(handler, [&](Component& c) { c.OnPointerDown(e); });
}

void UiSystem::PointerMove(int pointerId, Vec2 pos) {
  PointerState& s = pointers_[pointerId];
  Vec2 delta = pos - s.pos;
  s.pos = pos;
  if (!s.down) {
    if (pointerId < 0) UpdateHover(pointerId, s, EventFor(pointerId, s, delta));  // mouse hover
    return;
  }
  UpdateLayout();
  PointerEventData e = EventFor(pointerId, s, delta);
  UpdateHover(pointerId, s, e);
  GameObject* drag = s.drag.get();
  // Measured from the press point, not from the last move, so slow moves add up: with a threshold
  // of 10, steps of 4 pixels in one direction start the drag at the third, at 12.
  if (!s.dragging && drag && glm::length(pos - s.pressPos) >= dragThreshold) {
    s.dragging = true;
    e.dragging = true;
    Send(drag, [&](Component& c) { c.OnBeginDrag(e); });
    GameObject* press = s.press.get();
    if (press && press != drag) {
      // Another object took the drag: the press ends without a click.
      Send(press, [&](Component& c) { c.OnPointerUp(e); });
      // Clearing the press keeps PointerUp from sending it a second OnPointerUp.
      s.press = nullptr;
      s.eligibleForClick = false;
    }
  }
  // The target is read again because OnBeginDrag may have destroyed it. The move that starts a
  // drag also delivers its first OnDrag.
  if (s.dragging && (drag = s.drag.get())) Send(drag, [&](Component& c) { c.OnDrag(e); });
}

void UiSystem::PointerUp(int pointerId, Vec2 pos) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end() || !it->second.down) {
    PointerState& s = pointers_[pointerId];
    s.pos = pos;
    return;
  }
  UpdateLayout();
  PointerState& s = it->second;
  Vec2 delta = pos - s.pos;
  s.pos = pos;
  PointerEventData e = EventFor(pointerId, s, delta);
  GameObject* press = s.press.get();
  if (press) Send(press, [&](Component& c) { c.OnPointerUp(e); });
  if (press && s.eligibleForClick) {
    // A click needs the release to land on the same handler as the press; sliding off a button
    // before letting go cancels it.
    GameObject* hit = RaycastAt(pos);
    if (hit && HandlerFor(hit) == press) Send(press, [&](Component& c) { c.OnPointerClick(e); });
  }
  if (s.dragging)
    if (GameObject* drag = s.drag.get()) Send(drag, [&](Component& c) { c.OnEndDrag(e); });
  // Reset only after OnEndDrag. The hover target stays, as a mouse is still over it after the
  // release.
  s.down = s.dragging = s.eligibleForClick = false;
  s.press = s.drag = nullptr;
  if (pointerId >= 0) {
    // A lifted finger is gone: it leaves whatever it was over.
    if (GameObject* h = s.hover.get()) Send(h, [&](Component& c) { c.OnPointerExit(e); });
    pointers_.erase(pointerId);
  }
}

void UiSystem::Scroll(Vec2 pos, float notches) {
  UpdateLayout();
  GameObject* hit = RaycastAt(pos);
  if (!hit) return;
  GameObject* target = ScrollHandlerFor(hit);
  PointerEventData e;
  e.pointerId = -1;
  e.position = pos;
  e.scrollDelta = notches;
  Send(target, [&](Component& c) { c.OnScroll(e); });
}

void UiSystem::TextInput(std::string_view utf8) {
  if (InputField* f = focused_.get(); f && f->isFocused()) f->Insert(utf8);
}

// Returns true when the focused field took the key. That covers each key, even one that changes
// nothing, and its bit stays in keysTaken_ until the end of the frame.
bool UiSystem::KeyDown(UiKey k) {
  InputField* f = focused_.get();
  if (!f || !f->isFocused()) return false;
  keysTaken_ |= KeyBit(k);
  switch (k) {
    case UiKey::Backspace: f->Backspace(); break;
    case UiKey::Delete: f->DeleteForward(); break;
    case UiKey::Left: f->MoveCaret(-1, false); break;
    case UiKey::Right: f->MoveCaret(1, false); break;
    case UiKey::SelectLeft: f->MoveCaret(-1, true); break;
    case UiKey::SelectRight: f->MoveCaret(1, true); break;
    case UiKey::Home: f->MoveHome(false); break;
    case UiKey::End: f->MoveEnd(false); break;
    case UiKey::SelectHome: f->MoveHome(true); break;
    case UiKey::SelectEnd: f->MoveEnd(true); break;
    case UiKey::SelectAll: f->SelectAll(); break;
    case UiKey::Enter:
      if (f->multiLine) f->Insert("\n");
      else f->Submit();
      break;
    case UiKey::Escape: f->Cancel(); break;
    case UiKey::Tab: f->DeactivateInputField(); break;
  }
  return true;
}

}  // namespace sky
