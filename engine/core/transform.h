#pragma once
// Position, rotation and scale of a scene object, with its place in the hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace sky {

class GameObject;
class Transform;

enum class Space { World, Self };

// Told when a transform's world pose may have changed (its own move, an
// ancestor's, a new parent): at least once between two reads of the pose, so a
// listener that reads the pose of every transform it is told about sees every
// change without looking at the others.
class TransformListener {
 public:
  virtual void OnTransformChanged(Transform& t) = 0;

 protected:
  ~TransformListener() = default;
};

// Logged, with the two names, when SetParent would make a cycle.
inline constexpr std::string_view kParentCycle =
    "Transform: an object cannot become a child of itself or of its own descendant; the parent is unchanged";

class Transform : public Object {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local (relative to the parent)
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }

  // World
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  void SetForward(const Vec3& f) { SetRotation(LookRotation(f)); }

  void Translate(const Vec3& v, Space space = Space::Self);
  // Euler degrees about the local axes (Self) or the world axes (World).
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& target, const Vec3& up = kUp);
  void LookAt(const Transform& target, const Vec3& up = kUp) { LookAt(target.position(), up); }

  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

  // Hierarchy
  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world pose; otherwise the local pose is kept.
  // A parent that is this object or one of its descendants is refused and
  // logged (kParentCycle): the hierarchy stays as it was.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by '/' ("Parts/Top").
  Transform* Find(std::string_view path) const;
  // True for this transform itself and for any of its descendants' ancestors.
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  // Grows whenever the world pose may have changed (own or an ancestor's move).
  std::uint64_t changeCount() const { return changeCount_; }
  // One listener per transform (the physics world uses it for its colliders).
  void SetListener(TransformListener* listener) { listener_ = listener; }
  TransformListener* listener() const { return listener_; }

 private:
  friend class World;
  friend class GameObject;
  void MarkDirty();
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0};
  Quat localRotation_ = QuatIdentity();
  Vec3 localScale_{1};
  mutable Mat4 world_{1};
  mutable bool dirty_ = true;
  std::uint64_t changeCount_ = 1;
  TransformListener* listener_ = nullptr;
};

}  // namespace sky
