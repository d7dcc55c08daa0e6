#pragma once
// The runtime of one game: its objects, scenes, clock, routines, delayed calls
// and engine systems, and the frame that drives them.
//
// One frame (World::Frame), in this order:
//   1. the clock advances (the step is capped at time.maximumDeltaTime; a NaN,
//      negative or infinite step counts as 0)
//   2. systems: FramePhase::EarlyUpdate (input, physics sync, UI pointer routing)
//   3. Start for every component enabled since the last frame
//   4. Update for every active, enabled, started component, in creation order
//   5. routines waiting for a frame, for seconds, or for a condition
//   6. delayed calls that are due
//   7. systems: FramePhase::AfterUpdate (tweens)
//   8. LateUpdate, in creation order
//   9. systems: FramePhase::AfterLateUpdate (triggers of moved volumes, UI layout, rendering)
//  10. routines waiting for the end of the frame
//  11. systems: FramePhase::EndOfFrame
//  12. delayed destructions that are due, then every requested destruction,
//      then a requested scene load
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/result.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace sky {

enum class FramePhase { EarlyUpdate, AfterUpdate, AfterLateUpdate, EndOfFrame };

// An engine module's per-world state (physics world, UI event system, renderer...).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnPhase(FramePhase phase) { (void)phase; }
  // After the old scene's objects are gone, before the new scene is built.
  virtual void OnSceneUnloaded() {}
  // After the new scene is built and its objects have had Awake/OnEnable.
  virtual void OnSceneLoaded() {}
  // Lower runs first within a phase; equal orders run in creation order.
  virtual int order() const { return 0; }
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that static helpers (Time, Tweens, Instance()...) act on: of the
  // live worlds, the one most recently constructed or made current. When it is
  // destroyed the one before it in that order takes over. A world's Frame makes
  // it current for the frame and then puts the previous one back.
  static World* Current();
  void MakeCurrent();
  // Every live world, the current one last.
  static const std::vector<World*>& Live();

  // Objects -------------------------------------------------------------
  GameObject& CreateObject(std::string name = "GameObject", GameObject* parent = nullptr);
  // A template lives outside the scene (never updated, never found by searches)
  // and is copied with Instantiate. Children of a template are templates too.
  // Templates belong to the scene that made them unless marked to survive loads.
  GameObject& CreateTemplate(std::string name = "Template");
  // Copies the hierarchy with its components. With a parent the copy keeps the
  // original's local pose under it; otherwise its world pose.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  // Copies the component's object and returns the copy's matching component.
  template <class T>
  T& Instantiate(const T& component, GameObject* parent = nullptr);
  template <class T>
  T& Instantiate(const T& component, const Vec3& position, const Quat& rotation, GameObject* parent = nullptr);

  // Requested destruction happens at the end of the frame (or after `delay`
  // game seconds); until then searches still find the object. Twice is harmless.
  void Destroy(GameObject* obj, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  void DontDestroyOnLoad(GameObject& obj);

  // Searches (scene objects only, in creation order) ----------------------
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // The same list into a buffer the caller keeps (cleared first; its capacity stays).
  void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  // How many FindGameObjectsWithTag would return, without making the list.
  std::size_t CountGameObjectsWithTag(std::string_view tag) const;
  // An active object by name, or by path from a root ("GameCanvas/HeightText").
  GameObject* Find(std::string_view nameOrPath) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  std::vector<GameObject*> RootObjects() const;
  std::size_t objectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  // Scenes -----------------------------------------------------------------
  void RegisterScene(std::string name, std::function<void(World&)> builder);
  bool HasScene(std::string_view name) const;
  // Destroys every object not marked to survive, then builds the scene anew.
  // Inside a frame the load happens at the end of that frame; outside, at once.
  // Fails (and logs) for an unknown scene.
  Result<> LoadScene(std::string_view name);
  const std::string& activeScene() const { return activeScene_; }
  bool building() const { return deferActivation_ > 0; }
  int sceneLoadCount() const { return sceneLoads_; }

  // Frames -------------------------------------------------------------------
  // A step that is not a positive finite number of seconds (NaN, negative,
  // infinite) counts as 0: the frame runs, the clocks stand still.
  void Frame(float realDeltaSeconds);
  void Frames(int count, float realDeltaSeconds) {
    for (int i = 0; i < count; ++i) Frame(realDeltaSeconds);
  }
  bool inFrame() const { return inFrame_; }
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  RoutineScheduler& routines() { return routines_; }

  // Delayed calls ------------------------------------------------------------
  std::uint64_t Invoke(const Component* owner, std::string name, float delay, float repeatRate,
                       std::function<void()> fn);
  void CancelInvoke(const Component* owner, std::string_view name = {});
  bool IsInvoking(const Component* owner, std::string_view name = {}) const;

  // Systems ----------------------------------------------------------------
  template <class T>
  T& System() {
    if (T* s = FindSystem<T>()) return *s;
    auto p = std::make_unique<T>(*this);
    T& ref = *p;
    systems_.push_back({std::type_index(typeid(T)), std::move(p)});
    SortSystems();
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    for (auto& [type, sys] : systems_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    return nullptr;
  }

  // The slot of a manager type's instance in this world (Singleton<T>).
  Ref<Component>& InstanceSlot(std::type_index type) { return instances_[type]; }
  // Unique for the life of the process: never shared with a later world at the same address.
  std::uint64_t serial() const { return serial_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  using CloneMap = std::unordered_map<const Object*, Object*>;

  GameObject& NewObject(std::string name, GameObject* parent, bool isTemplate);
  GameObject& CloneHierarchy(const GameObject& original, GameObject* parent, CloneMap& map,
                             const Vec3* position = nullptr, const Quat* rotation = nullptr);
  GameObject& CloneRec(const GameObject& src, Transform* parent, detail::CloneContext& ctx, CloneMap& map,
                       std::vector<GameObject*>& made);
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void RefreshActive(GameObject& go);
  void Register(Component& c);
  void Unregister(Component& c);
  void RunStarts();
  void RunDelayedCalls();
  void ProcessDestroys();
  void TeardownComponent(Component& c, bool unloading);
  void DestroyObjectNow(GameObject& go, bool unloading);
  void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);
  void ReapDead();
  void DoLoadScene(const std::string& name);
  void RunPhase(FramePhase phase);
  void SortSystems();
  std::uint64_t NextId() { return nextId_++; }

  TimeState time_;
  RoutineScheduler routines_{time_};
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateList_;
  std::size_t updateHoles_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  struct DelayedDestroy {
    Ref<GameObject> obj;
    Ref<Component> comp;
    double due;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  struct DelayedCall {
    std::uint64_t id;
    const Component* owner;
    std::shared_ptr<detail::Life> life;
    std::string name;
    double due;
    float repeat;
    std::function<void()> fn;
    std::int64_t frame;
    bool cancelled = false;
  };
  std::vector<DelayedCall> calls_;
  std::uint64_t nextCallId_ = 1;
  std::unordered_map<std::string, std::function<void(World&)>> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  bool scenePending_ = false;
  int sceneLoads_ = 0;
  std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
  std::vector<WorldSystem*> systemOrder_;
  std::vector<WorldSystem*> phaseOrder_;  // RunPhase's copy of systemOrder_
  int phaseDepth_ = 0;
  int deferActivation_ = 0;
  bool inFrame_ = false;
  bool dying_ = false;
  bool haveDead_ = false;
  std::uint64_t nextId_ = 1;
  std::uint64_t serial_ = 0;
  std::unordered_map<std::type_index, Ref<Component>> instances_;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (auto& o : objects_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    for (auto& c : o->components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
  }
  return out;
}

template <class T>
T& World::Instantiate(const T& component, GameObject* parent) {
  CloneMap map;
  CloneHierarchy(component.gameObject(), parent, map);
  return *static_cast<T*>(static_cast<Component*>(map.at(&component)));
}

template <class T>
T& World::Instantiate(const T& component, const Vec3& position, const Quat& rotation, GameObject* parent) {
  CloneMap map;
  CloneHierarchy(component.gameObject(), parent, map, &position, &rotation);
  return *static_cast<T*>(static_cast<Component*>(map.at(&component)));
}

}  // namespace sky
