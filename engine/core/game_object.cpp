/*
 * Tells the World when a scene object's active flag, parent or component list changes. Templates
 * store the same state but skip those calls.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace sky {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  // Components die before the transform they point at.
  components_.clear();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (template_) return;
  world_->RefreshActive(*this);
}

bool GameObject::survivesLoad() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  // Only the root's flag counts; one set on a child has no effect here.
  return t->gameObject().survives_;
}

void GameObject::OnParentChanged() {
  if (!template_) world_->RefreshActive(*this);
}

// Owner, update flags and id are set before the World sees the component. The reference outlives
// the move, since only the pointer changes hands.
Component& GameObject::Attach(std::unique_ptr<Component> c, bool hasUpdate, bool hasLate) {
  Component& ref = *c;
  ref.owner_ = this;
  ref.hasUpdate_ = hasUpdate;
  ref.hasLateUpdate_ = hasLate;
  ref.id_ = world_->NextId();
  components_.push_back(std::move(c));
  if (!template_) {
    world_->Register(ref);
    // During a build, activation is left for later.
    if (!world_->building() && activeInHierarchy_ && !destroyRequested_) world_->ActivateComponent(ref);
  }
  return ref;
}

GameObject* GameObject::FindChild(std::string_view path) const {
  Transform* t = transform_.Find(path);
  return t ? &t->gameObject() : nullptr;
}

std::string GameObject::path() const {
  std::string p = name_;
  // Walks upwards, so each ancestor goes in front.
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

}  // namespace sky
