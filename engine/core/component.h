#pragma once
// Behaviour attached to a scene object. Override the callbacks you need:
//
//   Awake        once, when the component is created on an active object (at
//                scene load: after the whole scene is built) or when its object
//                is first activated
//   OnEnable     each time it becomes active and enabled
//   Start        once, before the first Update in which it is active and enabled
//   Update       every frame while active and enabled
//   LateUpdate   every frame after all Updates, routines, delayed calls and tweens
//   OnDisable    each time it stops being active and enabled (also before destroy)
//   OnDestroy    once, when destroyed (sceneUnloading tells a scene reload apart)
//   OnTriggerEnter/Exit, OnPointer*   dispatched by physics and the UI
//
// Components are copied field by field when their object is instantiated from
// a template; Ref<> fields pointing inside the copied hierarchy are re-pointed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/pointer.h"
#include "engine/core/routine.h"

namespace sky {

class GameObject;
class Transform;
class World;

class Component : public Object {
 public:
  Component() = default;
  // A copy keeps the fields and the enabled flag; it is not yet attached.
  Component(const Component& o);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  // On an object yet (a copy being made is not).
  bool attached() const { return owner_ != nullptr; }
  Transform& transform() const;
  World& world() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabledState_; }
  bool destroyRequested() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Routines owned by this component; they end when it is destroyed or stopped,
  // not when it is disabled or its object deactivated.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // Delayed calls in game seconds (a delay of 0 runs on the next frame).
  void Invoke(std::string name, float delay, std::function<void()> fn);
  void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // Lifecycle
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy(bool sceneUnloading) { (void)sceneUnloading; }

  // Physics: another object's collider entered or left this object's trigger
  // (or this object's mover entered or left another object's trigger).
  virtual void OnTriggerEnter(GameObject& other) { (void)other; }
  virtual void OnTriggerExit(GameObject& other) { (void)other; }

  // UI pointer events, delivered to the topmost raycast target under the pointer.
  virtual void OnPointerDown(const PointerEventData& e) { (void)e; }
  virtual void OnPointerUp(const PointerEventData& e) { (void)e; }
  virtual void OnPointerClick(const PointerEventData& e) { (void)e; }
  virtual void OnPointerEnter(const PointerEventData& e) { (void)e; }
  virtual void OnPointerExit(const PointerEventData& e) { (void)e; }
  virtual void OnBeginDrag(const PointerEventData& e) { (void)e; }
  virtual void OnDrag(const PointerEventData& e) { (void)e; }
  virtual void OnEndDrag(const PointerEventData& e) { (void)e; }
  virtual void OnScroll(const PointerEventData& e) { (void)e; }

  // True once Awake has run / Start has run.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

 private:
  friend class World;
  friend class GameObject;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  GameObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  bool enabled_ = true;
  bool enabledState_ = false;  // OnEnable delivered and not yet OnDisable
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;     // OnDestroy delivered / being torn down
  bool destroyQueued_ = false;
  bool hasUpdate_ = false;
  bool hasLateUpdate_ = false;
  std::int64_t updateSlot_ = -1;
  std::int64_t lateSlot_ = -1;
};

}  // namespace sky
