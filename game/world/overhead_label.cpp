#include "game/world/overhead_label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/components.h"
#include "engine/ui/ui.h"

namespace game {
namespace {

// The labels of the world that are enabled, and the pass's scratch room (kept
// between frames, so placing them allocates nothing once they exist).
struct Registry {
  std::vector<OverheadLabel*> labels;
  std::vector<OverheadLabel::Placement> placements;
  std::vector<OverheadLabel::Shown> shown;
  std::vector<int> order;
  std::int64_t placedFrame = -1;
  const sky::World* placedWorld = nullptr;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

int Rank(OverheadLabel::Shown s) {
  return s == OverheadLabel::Shown::All ? 2 : s == OverheadLabel::Shown::NameOnly ? 1 : 0;
}

bool OverlapsAny(const sky::Rect& r, std::span<const sky::Rect> taken) {
  for (const sky::Rect& t : taken)
    if (r.Overlaps(t)) return true;
  return false;
}

}  // namespace

sky::Vec3 OverheadLabel::LiftedPosition(sky::Vec3 feet, float builtHeight, float pivot, sky::Vec3 cameraUp) {
  // A camera looking up from below has its up tipped towards itself; the lift
  // keeps to the upper half so a label never sinks under its pivot.
  if (cameraUp.y < 0.05f || !std::isfinite(cameraUp.y)) cameraUp = sky::Vec3(0, 1, 0);
  return feet + sky::Vec3(0, pivot, 0) + glm::normalize(cameraUp) * (builtHeight - pivot);
}

void OverheadLabel::Declutter(std::span<const Placement> in, std::span<Shown> out, std::span<int> order) {
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), [&](int a, int b) {
    if (in[a].priority != in[b].priority) return in[a].priority;
    return in[a].depth < in[b].depth;
  });
  // The rects already shown, nearest first; at most two per label.
  static std::vector<sky::Rect> taken;
  taken.clear();
  if (taken.capacity() < n) taken.reserve(n * 2);
  for (std::size_t k = 0; k < n; ++k) {
    const int i = order[k];
    const Placement& p = in[i];
    if (!p.onScreen) {
      out[i] = Shown::All;
      continue;
    }
    // Showing more than last frame needs room to spare.
    auto room = [&](const sky::Rect& r, Shown level) {
      if (Rank(level) <= Rank(p.was)) return r;
      const float m = kRegainMargin;
      return sky::Rect(r.x - m, r.y - m, r.width + 2 * m, r.height + 2 * m);
    };
    if (p.priority || !OverlapsAny(room(p.all, Shown::All), taken)) {
      out[i] = Shown::All;
      taken.push_back(p.all);
    } else if (!OverlapsAny(room(p.name, Shown::NameOnly), taken)) {
      out[i] = Shown::NameOnly;
      taken.push_back(p.name);
    } else {
      out[i] = Shown::None;
    }
  }
}

void OverheadLabel::Start() {
  builtHeight_ = transform().localPosition().y;
  started_ = true;
}

void OverheadLabel::OnEnable() {
  auto& labels = TheRegistry().labels;
  if (std::find(labels.begin(), labels.end(), this) == labels.end()) labels.push_back(this);
}

void OverheadLabel::OnDisable() {
  auto& labels = TheRegistry().labels;
  labels.erase(std::remove(labels.begin(), labels.end(), this), labels.end());
  Show(Shown::All);
}

void OverheadLabel::OnDestroy(bool) {
  auto& labels = TheRegistry().labels;
  labels.erase(std::remove(labels.begin(), labels.end(), this), labels.end());
}

void OverheadLabel::LateUpdate() {
  Registry& r = TheRegistry();
  const std::int64_t frame = sky::Time::frameCount();
  if (r.placedFrame == frame && r.placedWorld == &world()) return;
  r.placedFrame = frame;
  r.placedWorld = &world();
  PlaceAll(world());
}

sky::Rect OverheadLabel::LineRect(const sky::Label& line) const {
  const auto* rt = line.GetComponent<sky::RectTransform>();
  if (!rt || !line.gameObject().activeSelf()) return {};
  sky::Rect r = rt->ScreenRect();
  // The line's box is wider than its text: keep the text's share, centred.
  const float box = rt->rect().width;
  if (box > 0) {
    const float share = std::clamp(line.preferredWidth() / box, 0.0f, 1.0f);
    r.x += r.width * (1 - share) / 2;
    r.width *= share;
  }
  return r;
}

void OverheadLabel::PlaceAll(const sky::World& world_) {
  Registry& r = TheRegistry();
  sky::Camera* cam = sky::Camera::main();
  if (!cam) return;
  const sky::Transform& c = cam->transform();
  const sky::Vec3 up = c.up(), eye = c.position(), ahead = c.forward();
  const std::size_t n = r.labels.size();
  r.placements.resize(n);
  r.shown.resize(n);
  r.order.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    OverheadLabel& l = *r.labels[i];
    Placement& p = r.placements[i];
    p = Placement{};
    if (&l.world() != &world_) {
      p.onScreen = false;  // another world's label (tests run several): left as it is
      continue;
    }
    sky::Transform& t = l.transform();
    if (l.started_ && t.parent())
      t.SetPosition(LiftedPosition(t.parent()->position(), l.builtHeight_, l.pivotHeight, up));
    p.priority = l.priority;
    p.was = l.shown_;
    p.depth = glm::dot(t.position() - eye, ahead);
    const auto* rt = l.GetComponent<sky::RectTransform>();
    p.onScreen = p.depth > 0 && (!rt || rt->onScreen());
    // The rects as shown in full, whatever the label shows now.
    p.name = l.nameLine ? l.LineRect(*l.nameLine) : sky::Rect{};
    p.all = p.name;
    for (const auto& d : l.detailLines) {
      if (!d) continue;
      const sky::Rect dr = l.LineRect(*d);
      if (dr.width <= 0) continue;
      p.all = p.all.width <= 0 ? dr
                               : sky::Rect::MinMax(glm::min(p.all.min(), dr.min()), glm::max(p.all.max(), dr.max()));
    }
  }
  Declutter(r.placements, r.shown, r.order);
  for (std::size_t i = 0; i < n; ++i) r.labels[i]->Show(r.shown[i]);
}

void OverheadLabel::Show(Shown s) {
  if (s == shown_) return;
  shown_ = s;
  if (nameLine) nameLine->SetEnabled(s != Shown::None);
  for (auto& d : detailLines)
    if (d) d->SetEnabled(s == Shown::All);
}

}  // namespace game
