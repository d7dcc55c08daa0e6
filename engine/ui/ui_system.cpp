#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui_atlas.h"
#include "engine/ui/ui_internal.h"

namespace sky {

using ui_detail::AtlasCache;
using ui_detail::AtlasRegion;

using ui_detail::NodeParts;
using ui_detail::Scan;
using ui_detail::RectOf;

UiSystem::UiSystem(World& world) : world_(world) {}
UiSystem::~UiSystem() = default;

void UiSystem::SetScreenSize(int w, int h) { screen_ = {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))}; }
void UiSystem::SetWorldCamera(const Mat4& vp) { viewProj_ = vp; }
const UiAtlas& UiSystem::atlas() const { return AtlasCache::Get().atlas(); }

void UiSystem::Register(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::Unregister(Canvas* c) { std::erase(canvases_, c); }

void UiSystem::OnSceneUnloaded() {
  pointers_.clear();
  focused_ = nullptr;
}

void UiSystem::OnPhase(FramePhase phase) {
  if (phase == FramePhase::AfterLateUpdate) UpdateLayout();
}

// Geometry ---------------------------------------------------------------------

UiSystem::Geom UiSystem::RootGeom(const Canvas& canvas) const {
  Geom g;
  g.canvas = &canvas;
  if (canvas.renderMode == Canvas::Mode::ScreenSpace) {
    float sf = canvas.ScaleFactorFor(screen_);
    Vec2 size = screen_ / sf;
    g.toScreen = Affine2::Translate(screen_ * 0.5f) * Affine2::Scale(Vec2(sf));
    g.local = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    return g;
  }
  const Transform& t = canvas.transform();
  const RectTransform* rt = RectOf(canvas.gameObject());
  Vec2 size = rt ? rt->sizeDelta : Vec2(100);
  Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
  g.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  Vec3 p = t.position();
  Vec4 clip = viewProj_ * Vec4(p, 1);
  if (clip.w <= 1e-5f) {
    g.onScreen = false;
    g.toScreen = Affine2::Scale(Vec2(0));
    return g;
  }
  auto project = [&](const Vec3& q) {
    Vec4 c = viewProj_ * Vec4(q, 1);
    float w = std::fabs(c.w) > 1e-6f ? c.w : 1e-6f;
    return Vec2((c.x / w + 1) * 0.5f * screen_.x, (c.y / w + 1) * 0.5f * screen_.y);
  };
  Vec2 center = project(p);
  // The camera's right axis in the world: no change in clip y or depth.
  Vec3 row1(viewProj_[0][1], viewProj_[1][1], viewProj_[2][1]);
  Vec3 row2(viewProj_[0][2], viewProj_[1][2], viewProj_[2][2]);
  Vec3 right = glm::cross(row1, row2);
  float len = glm::length(right);
  float ppu = 0;  // pixels per world unit at the canvas
  if (len > 1e-9f) {
    right /= len;
    ppu = glm::length(project(p + right * 0.5f) - project(p - right * 0.5f));
  }
  Vec3 s = t.lossyScale();
  float scale = ppu * std::fabs(s.x) * canvas.worldUnitsPerCanvasUnit;
  if (canvas.sizeReferenceDistance > 0) {
    float lo = std::max(canvas.sizeMinDistanceScale, 1e-3f), hi = std::max(canvas.sizeMaxDistanceScale, lo);
    scale *= std::clamp(clip.w / canvas.sizeReferenceDistance, lo, hi);
  }
  g.toScreen = Affine2::Translate(center) * Affine2::Scale(Vec2(scale));
  float ndcZ = clip.z / clip.w;
  g.onScreen = ndcZ >= -1.0f && ndcZ <= 1.0f;
  return g;
}

float UiSystem::CanvasDepth(const Canvas& canvas) const {
  Vec4 clip = viewProj_ * Vec4(canvas.transform().position(), 1);
  if (clip.w <= 1e-5f) return 1;
  return std::clamp(clip.z / clip.w, -1.0f, 1.0f);
}

UiSystem::Geom UiSystem::ChildGeom(const Geom& parent, const RectTransform* rt, const Transform& t) {
  Geom g = parent;
  if (!rt) return g;
  const Rect& P = parent.local;
  Vec2 amin = P.min() + rt->anchorMin * P.size();
  Vec2 amax = P.min() + rt->anchorMax * P.size();
  Vec2 size = (amax - amin) + rt->sizeDelta;
  // The Transform's local position adds to the anchored position, so tweens
  // that move or shake an element's transform move it on screen.
  Vec2 pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition + Vec2(t.localPosition());
  g.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  float rot = rt->localRotationZ;
  const Quat& q = t.localRotation();
  if (q.x != 0 || q.y != 0 || q.z != 0) rot += 2 * std::atan2(q.z, q.w) * kRad2Deg;
  Vec3 s = t.localScale();
  Affine2 local = Affine2::Translate(pivotPos);
  if (rot != 0) local = local * Affine2::Rotate(rot);
  if (s.x != 1 || s.y != 1) local = local * Affine2::Scale({s.x, s.y});
  g.toScreen = parent.toScreen * local;
  return g;
}

UiSystem::Geom UiSystem::GeometryOf(const GameObject& go) const {
  thread_local std::vector<const GameObject*> chain;
  chain.clear();
  std::size_t rootIndex = std::string::npos;
  const Canvas* root = nullptr;
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    const GameObject& o = t->gameObject();
    chain.push_back(&o);
    for (const auto& c : o.components())
      if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->enabled()) {
        root = cv;
        rootIndex = chain.size() - 1;
      }
  }
  Geom g;
  std::size_t start;
  if (root) {
    g = RootGeom(*root);
    start = rootIndex;  // the canvas object itself is the root rectangle
  } else {
    g.toScreen = Affine2::Translate(screen_ * 0.5f);
    g.local = {-screen_.x * 0.5f, -screen_.y * 0.5f, screen_.x, screen_.y};
    start = chain.size();
  }
  for (std::size_t i = start; i-- > 0;) g = ChildGeom(g, RectOf(*chain[i]), chain[i]->transform());
  return g;
}

void UiSystem::LayoutChildren(const GameObject& go, std::vector<RectTransform*>& out) {
  out.clear();
  for (Transform* ct : go.transform().children()) {
    GameObject& c = ct->gameObject();
    if (!c.activeInHierarchy()) continue;
    RectTransform* rt = RectOf(c);
    if (!rt) continue;
    if (auto* le = c.GetComponent<LayoutElement>(); le && le->isActiveAndEnabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
}

Vec2 UiSystem::PreferredSizeOf(const GameObject& go) {
  NodeParts p = Scan(go);
  Vec2 size = p.rt ? p.rt->sizeDelta : Vec2(0);
  bool haveX = false, haveY = false;
  if (p.layout) {
    size = p.layout->PreferredSize(*this);
    haveX = haveY = true;
  } else if (p.label) {
    size = {p.label->preferredWidth(), p.label->preferredHeight()};
    haveX = haveY = true;
  }
  if (p.element) {
    if (p.element->preferredWidth >= 0) size.x = p.element->preferredWidth, haveX = true;
    if (p.element->preferredHeight >= 0) size.y = p.element->preferredHeight, haveY = true;
    if (p.element->minWidth >= 0) size.x = std::max(size.x, p.element->minWidth);
    if (p.element->minHeight >= 0) size.y = std::max(size.y, p.element->minHeight);
  }
  (void)haveX;
  (void)haveY;
  return size;
}

// Layout -------------------------------------------------------------------------

void UiSystem::UpdateLayout() {
  // Layout can call back into game code (scroll listeners), which may add or hide canvases.
  std::vector<Ref<Canvas>> canvases(canvases_.begin(), canvases_.end());
  for (Ref<Canvas>& ref : canvases) {
    Canvas* c = ref.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    GameObject& go = c->gameObject();
    // Only root canvases start a walk; nested ones are part of their parent's.
    bool nested = false;
    for (Transform* t = go.transform().parent(); t && !nested; t = t->parent())
      if (auto* pc = t->gameObject().GetComponent<Canvas>(); pc && pc->isActiveAndEnabled()) nested = true;
    if (nested) continue;
    Geom root = RootGeom(*c);
    NodeParts p = Scan(go);
    if (p.layout) p.layout->Arrange(*this, root.local);
    for (Transform* ct : go.transform().children()) LayoutNode(ct->gameObject(), root, 1);
    if (p.label) p.label->LayoutFor(root.local.width, root.local.height);
  }
  layoutFrame_ = world_.time().frameCount;
}

void UiSystem::LayoutNode(GameObject& go, const Geom& parent, int depth) {
  if (!go.activeInHierarchy() || depth > 64) return;
  NodeParts p = Scan(go);
  if (p.fitter && p.rt) {
    Vec2 pref = PreferredSizeOf(go);
    if (p.fitter->horizontalFit != ContentSizeFitter::Fit::Unconstrained) p.rt->sizeDelta.x = pref.x;
    if (p.fitter->verticalFit != ContentSizeFitter::Fit::Unconstrained) p.rt->sizeDelta.y = pref.y;
  }
  if (p.slider) p.slider->UpdateVisuals();
  Geom g = ChildGeom(parent, p.rt, go.transform());
  if (p.layout) p.layout->Arrange(*this, g.local);
  if (p.label) p.label->LayoutFor(g.local.width, g.local.height);
  for (Transform* ct : go.transform().children()) LayoutNode(ct->gameObject(), g, depth + 1);
  if (p.scroll) p.scroll->KeepInBounds();
}

std::vector<Canvas*> UiSystem::SortedCanvases() const {
  struct Entry {
    Canvas* c;
    bool world;
    float depth;
    int order;
    std::size_t index;
  };
  std::vector<Entry> e;
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    if (!c->isActiveAndEnabled()) continue;
    bool nested = false;
    for (Transform* t = c->transform().parent(); t && !nested; t = t->parent())
      if (auto* pc = t->gameObject().GetComponent<Canvas>(); pc && pc->isActiveAndEnabled()) nested = true;
    if (nested) continue;
    bool world = c->renderMode == Canvas::Mode::WorldSpace;
    float depth = 0;
    if (world) depth = (viewProj_ * Vec4(c->transform().position(), 1)).w;
    e.push_back({c, world, depth, c->sortingOrder, static_cast<std::size_t>(c->gameObject().instanceId())});
  }
  std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
    if (a.world != b.world) return a.world;  // world canvases first (below)
    if (a.world) return a.depth > b.depth;   // far first
    if (a.order != b.order) return a.order < b.order;
    return a.index < b.index;  // equal orders: in creation order
  });
  std::vector<Canvas*> out;
  out.reserve(e.size());
  for (auto& x : e) out.push_back(x.c);
  return out;
}

// Raycasts -------------------------------------------------------------------------

bool UiSystem::RaycastNode(const GameObject& go, const Geom& parent, Vec2 pos, bool hasClip, const Rect& clip,
                           Hit& hit) const {
  if (!go.activeInHierarchy()) return false;
  NodeParts p = Scan(go);
  if (p.group && !p.group->blocksRaycasts) return false;
  Geom g = p.canvas == parent.canvas ? parent : ChildGeom(parent, p.rt, go.transform());
  if (!g.onScreen) return false;
  Rect c = clip;
  bool clipped = hasClip;
  bool clipsSelf = p.mask || (p.scroll && p.scroll->viewRect() == p.rt && p.rt);
  auto screenAabb = [&] {
    Vec2 a = g.toScreen.Apply(g.local.min()), b = g.toScreen.Apply(g.local.max());
    Vec2 d = g.toScreen.Apply({g.local.x, g.local.yMax()}), e = g.toScreen.Apply({g.local.xMax(), g.local.y});
    return Rect::MinMax(glm::min(glm::min(a, b), glm::min(d, e)), glm::max(glm::max(a, b), glm::max(d, e)));
  };
  if (!clipsSelf && p.rt) {
    // A scroll view's viewport child clips too.
    if (Transform* pt = go.transform().parent())
      if (auto* sr = pt->gameObject().GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled() && sr->viewport.get() == p.rt)
        clipsSelf = true;
  }
  if (clipsSelf) {
    Rect r = screenAabb();
    c = clipped ? c.Intersect(r) : r;
    clipped = true;
  }
  const auto& kids = go.transform().children();
  for (std::size_t i = kids.size(); i-- > 0;)
    if (RaycastNode(kids[i]->gameObject(), g, pos, clipped, c, hit)) return true;
  bool target = (p.image && p.image->raycastTarget) || (p.label && p.label->raycastTarget);
  if (!target) return false;
  if (clipped && !c.Contains(pos)) return false;
  if (std::fabs(g.toScreen.Determinant()) < 1e-12f) return false;
  Vec2 l = g.toScreen.Inverse().Apply(pos);
  if (!g.local.Contains(l)) return false;
  hit.object = const_cast<GameObject*>(&go);
  return true;
}

void UiSystem::Raycast(Vec2 pos, Hit& hit) const {
  hit = {};
  std::vector<Canvas*> cs = SortedCanvases();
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
    if (Scan(*o).handler) return o;
    Transform* p = o->transform().parent();
    o = p ? &p->gameObject() : nullptr;
  }
  return hit;  // nothing takes events: the hit itself (it still blocks)
}

GameObject* UiSystem::DragHandlerFor(GameObject* hit) const {
  for (GameObject* o = hit; o;) {
    for (const auto& c : o->components())
      if (auto* ub = dynamic_cast<UiBehaviour*>(c.get()); ub && ub->isActiveAndEnabled()) {
        auto k = ub->uiKind();
        if (k == UiBehaviour::Kind::ScrollRect || k == UiBehaviour::Kind::Slider || k == UiBehaviour::Kind::Joystick ||
            k == UiBehaviour::Kind::InputField)
          return o;
      }
    Transform* p = o->transform().parent();
    o = p ? &p->gameObject() : nullptr;
  }
  return HandlerFor(hit);
}

GameObject* UiSystem::ScrollHandlerFor(GameObject* hit) const {
  for (GameObject* o = hit; o;) {
    if (auto* s = o->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) return o;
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

bool UiSystem::IsPointerOverUi(int pointerId) const {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return false;
  return IsPointOverUi(it->second.pos);
}

// Pointer routing ---------------------------------------------------------------------

PointerEventData UiSystem::EventFor(int id, const PointerState& s, Vec2 delta) const {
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
  for (const auto& c : target->components()) cs.emplace_back(c.get());
  for (auto& r : cs)
    if (Component* c = r.get(); c && c->isActiveAndEnabled() && !c->destroyRequested()) fn(*c);
}

void UiSystem::UpdateHover(int id, PointerState& s, const PointerEventData& e) {
  GameObject* now = HandlerAt(s.pos);
  GameObject* before = s.hover.get();
  if (now == before) return;
  s.hover = now;
  (void)id;
  if (before) Send(before, [&](Component& c) { c.OnPointerExit(e); });
  if (now) Send(now, [&](Component& c) { c.OnPointerEnter(e); });
}

void UiSystem::FocusFromPress(GameObject* handler) {
  InputField* f = focused_.get();
  if (!f) return;
  if (handler && &f->gameObject() == handler) return;
  f->DeactivateInputField();
}

void UiSystem::PointerDown(int pointerId, Vec2 pos, PointerButton b) {
  UpdateLayout();
  PointerState& s = pointers_[pointerId];
  Vec2 delta = pos - s.pos;
  s.pos = s.pressPos = pos;
  s.down = true;
  s.dragging = false;
  s.button = b;
  PointerEventData e = EventFor(pointerId, s, delta);
  UpdateHover(pointerId, s, e);
  GameObject* hit = RaycastAt(pos);
  GameObject* handler = hit ? HandlerFor(hit) : nullptr;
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
  if (!s.dragging && drag && glm::length(pos - s.pressPos) >= dragThreshold) {
    s.dragging = true;
    e.dragging = true;
    Send(drag, [&](Component& c) { c.OnBeginDrag(e); });
    GameObject* press = s.press.get();
    if (press && press != drag) {
      // Another object took the drag: the press ends without a click.
      Send(press, [&](Component& c) { c.OnPointerUp(e); });
      s.press = nullptr;
      s.eligibleForClick = false;
    }
  }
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
    GameObject* hit = RaycastAt(pos);
    if (hit && HandlerFor(hit) == press) Send(press, [&](Component& c) { c.OnPointerClick(e); });
  }
  if (s.dragging)
    if (GameObject* drag = s.drag.get()) Send(drag, [&](Component& c) { c.OnEndDrag(e); });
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

void UiSystem::KeyDown(UiKey k) {
  InputField* f = focused_.get();
  if (!f || !f->isFocused()) return;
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
}

}  // namespace sky
