/*
 * Connects a component to its owner object and to the world that runs it. Name, tag, transform and
 * world are read through owner_, so those calls need an attached component. Routines and delayed
 * calls are kept by the world under this component's pointer.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace sky {

// Owner, lifecycle flags and update slots are left at their defaults, so the copy starts its own
// life.
Component::Component(const Component& o)
    : Object(o), cloner_(o.cloner_), enabled_(o.enabled_), hasUpdate_(o.hasUpdate_), hasLateUpdate_(o.hasLateUpdate_) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }
bool Component::destroyRequested() const { return destroyQueued_ || destroyed_ || (owner_ && owner_->destroyRequested_); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without a live owner only the flag changes; the same holds for templates and while the world
  // is building.
  if (!owner_ || owner_->template_ || destroyed_) return;
  World& w = owner_->world();
  if (w.building()) return;
  if (enabled) {
    // On an inactive object the flag is merely remembered.
    if (owner_->activeInHierarchy_) w.ActivateComponent(*this);
  } else {
    w.DeactivateComponent(*this);
  }
}

RoutineHandle Component::StartCoroutine(Routine routine) { return world().routines().Start(this, std::move(routine)); }
void Component::StopCoroutine(RoutineHandle handle) { world().routines().Stop(handle); }
void Component::StopAllCoroutines() { world().routines().StopAllOf(this); }

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
  world().Invoke(this, std::move(name), delay, 0, std::move(fn));
}
void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
  world().Invoke(this, std::move(name), delay, rate, std::move(fn));
}
void Component::CancelInvoke() { world().CancelInvoke(this); }
void Component::CancelInvoke(std::string_view name) {
  // An empty name cancels nothing; cancelling everything takes the overload without arguments.
  if (name.empty()) return;
  world().CancelInvoke(this, name);
}
bool Component::IsInvoking(std::string_view name) const { return !name.empty() && world().IsInvoking(this, name); }
bool Component::IsInvoking() const { return world().IsInvoking(this); }

}  // namespace sky
