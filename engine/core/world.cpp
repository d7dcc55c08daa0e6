/*
 * Owns a world's objects, components, scenes, systems and delayed calls, and advances them one
 * Frame at a time. Activation wakes components and queues their Start, and the frame lists then
 * call those that have started. Destroy only marks and queues; ProcessDestroys tears things down
 * at the end of the frame, and ReapDead frees objects marked dead. Scene loads asked for during a
 * frame also wait for its end. Callbacks may change nearly anything, so loops here run over
 * copies, weak references or indexes. The live worlds share one list, whose last entry is the
 * current world.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "engine/core/log.h"

namespace sky {
namespace {
// Live worlds, the current one last.
std::vector<World*> g_live;
// Mirrors the last entry of g_live, and is null when no world is live.
World* g_current = nullptr;
std::uint64_t g_nextSerial = 1;

// Also enters a world that is not listed yet, which is how the constructor registers one.
void MoveToBack(World* w) {
  auto it = std::find(g_live.begin(), g_live.end(), w);
  if (it != g_live.end()) g_live.erase(it);
  g_live.push_back(w);
  g_current = w;
}
}  // namespace

// Static clock access ---------------------------------------------------------
float Time::deltaTime() { return g_current ? g_current->time().deltaTime : 0.0f; }
float Time::unscaledDeltaTime() { return g_current ? g_current->time().unscaledDeltaTime : 0.0f; }
double Time::time() { return g_current ? g_current->time().time : 0.0; }
double Time::unscaledTime() { return g_current ? g_current->time().unscaledTime : 0.0; }
float Time::timeScale() { return g_current ? g_current->time().timeScale : 1.0f; }
// Negative scales become 0, and so does NaN, because std::max keeps its first argument when the
// comparison fails. Without a current world the call does nothing.
void Time::SetTimeScale(float scale) {
  if (g_current) g_current->time().timeScale = std::max(0.0f, scale);
}
std::int64_t Time::frameCount() { return g_current ? g_current->time().frameCount : 0; }

// World --------------------------------------------------------------------------
World::World() : serial_(g_nextSerial++) { MoveToBack(this); }

World::~World() {
  dying_ = true;
  // Everything goes, survivors included, as when the application quits.
  std::vector<Ref<GameObject>> roots;
  for (auto& o : objects_)
    if (!o->transform_.parent()) roots.emplace_back(o.get());
  // Teardown runs callbacks and reaches the routines and delayed calls, so objects go before those
  // are cleared. The references skip a root that an earlier callback has already destroyed.
  for (auto& r : roots)
    if (r) DestroyObjectNow(*r, true);
  ReapDead();
  objects_.clear();
  templates_.clear();
  calls_.clear();
  routines_.StopAll();
  systemOrder_.clear();
  systems_.clear();
  instances_.clear();
  std::erase(g_live, this);
  // The world that was current before this one takes over again.
  g_current = g_live.empty() ? nullptr : g_live.back();
}

World* World::Current() { return g_current; }
void World::MakeCurrent() { MoveToBack(this); }
const std::vector<World*>& World::Live() { return g_live; }

GameObject& World::NewObject(std::string name, GameObject* parent, bool isTemplate) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *go;
  ref.id_ = NextId();
  // Anything made under a template is a template too, which keeps it out of objects_ and so out of
  // the searches and tag counts.
  ref.template_ = isTemplate || (parent && parent->template_);
  if (ref.template_) {
    templates_.push_back(std::move(go));
  } else {
    objects_.push_back(std::move(go));
  }
  if (parent) {
    // The link is written on both sides; parent_ and children_ must agree, as subtree walks go
    // down through children_ while activity looks up through the parent.
    ref.transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&ref.transform_);
    ref.activeInHierarchy_ = parent->activeInHierarchy_;
  }
  return ref;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  return NewObject(std::move(name), parent, false);
}

GameObject& World::CreateTemplate(std::string name) { return NewObject(std::move(name), nullptr, true); }

// Each component remembers its index in the frame lists, so Unregister can clear its slot without
// a search.
void World::Register(Component& c) {
  if (c.hasUpdate_) {
    c.updateSlot_ = static_cast<std::int64_t>(updateList_.size());
    updateList_.push_back(&c);
  }
  if (c.hasLateUpdate_) {
    c.lateSlot_ = static_cast<std::int64_t>(lateList_.size());
    lateList_.push_back(&c);
  }
}

void World::Unregister(Component& c) {
  if (c.updateSlot_ >= 0) {
    // The slot is emptied rather than erased because Frame may be walking the list by index;
    // ProcessDestroys closes the holes later.
    updateList_[static_cast<std::size_t>(c.updateSlot_)] = nullptr;
    c.updateSlot_ = -1;
    ++updateHoles_;
  }
  if (c.lateSlot_ >= 0) {
    lateList_[static_cast<std::size_t>(c.lateSlot_)] = nullptr;
    c.lateSlot_ = -1;
    ++updateHoles_;
  }
}

// Awake runs once, even for a disabled component; OnEnable also needs the component enabled and
// its object active in the hierarchy.
void World::ActivateComponent(Component& c) {
  if (c.destroyed_ || c.destroyQueued_) return;
  GameObject& go = *c.owner_;
  if (!c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  // Awake may have destroyed the component or switched its object off, so everything is checked
  // again.
  if (c.destroyed_ || c.destroyQueued_ || !go.activeInHierarchy_ || go.destroyRequested_) return;
  if (c.enabled_ && !c.enabledState_) {
    // Set before the callback, so activating again from inside OnEnable does not call it twice.
    c.enabledState_ = true;
    c.OnEnable();
    // A component switched off and on before its Start is queued twice; RunStarts skips the second
    // entry through started_.
    if (!c.started_) pendingStart_.emplace_back(&c);
  }
}

void World::DeactivateComponent(Component& c) {
  // OnDisable runs only to match an earlier OnEnable.
  if (!c.enabledState_) return;
  c.enabledState_ = false;
  c.OnDisable();
}

void World::RefreshActive(GameObject& go) {
  Transform* p = go.transform_.parent();
  bool now = go.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  // Children depend only on this combined state, so the walk can stop when it is unchanged:
  // switching off an object under an inactive parent calls nothing.
  if (now == go.activeInHierarchy_) return;
  go.activeInHierarchy_ = now;
  Ref<GameObject> self(&go);
  // While building, only the flags change; the scene load or clone under way activates components
  // at its end.
  if (!building() && !go.destroyRequested_) {
    // Index loop: callbacks may add components.
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
      Component& c = *go.components_[i];
      if (now) {
        ActivateComponent(c);
      } else {
        DeactivateComponent(c);
      }
      // A callback may have destroyed the object, after which go must not be touched.
      if (!self) return;
    }
  }
  // A copy (callbacks may reparent), in pooled storage: switching a bonus on
  // and off again takes nothing from the heap.
  const PoolVector<Transform*> kids(go.transform_.children_.begin(), go.transform_.children_.end());
  for (Transform* k : kids) RefreshActive(k->gameObject());
}

// Instantiation -------------------------------------------------------------------
GameObject& World::CloneRec(const GameObject& src, Transform* parent, detail::CloneContext& ctx, CloneMap& map,
                            std::vector<GameObject*>& made) {
  // The copy of a template is an ordinary object, unless it is placed under a template.
  GameObject& dst = NewObject(src.name_, parent ? &parent->gameObject() : nullptr, false);
  dst.tag_ = src.tag_;
  dst.layer_ = src.layer_;
  dst.activeSelf_ = src.activeSelf_;
  // The flags are written directly rather than through RefreshActive, so no callback runs on a
  // half-built copy.
  dst.activeInHierarchy_ = dst.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  dst.transform_.localPosition_ = src.transform_.localPosition_;
  dst.transform_.localRotation_ = src.transform_.localRotation_;
  dst.transform_.localScale_ = src.transform_.localScale_;
  dst.transform_.dirty_ = true;
  // Objects, transforms and, below, components are all mapped, since a copied reference may point
  // at any of them.
  map[&src] = &dst;
  map[&src.transform_] = &dst.transform_;
  made.push_back(&dst);
  for (auto& c : src.components_) {
    if (c->destroyed_) continue;
    if (!c->cloner_) {
      Log::Error("Instantiate: a component of \"" + src.name_ + "\" cannot be copied and was left out");
      continue;
    }
    // The context is current only while a cloner runs; CloneHierarchy then works through the
    // entries it has gathered.
    detail::CloneContext::Current() = &ctx;
    std::unique_ptr<Component> copy = c->cloner_(*c);
    detail::CloneContext::Current() = nullptr;
    map[c.get()] = copy.get();
    dst.Attach(std::move(copy), c->hasUpdate_, c->hasLateUpdate_);
  }
  // Parents are made before their children, so they also wake first.
  for (Transform* child : src.transform_.children_) CloneRec(child->gameObject(), &dst.transform_, ctx, map, made);
  return dst;
}

GameObject& World::CloneHierarchy(const GameObject& original, GameObject* parent, CloneMap& map,
                                  const Vec3* position, const Quat* rotation) {
  detail::CloneContext ctx;
  std::vector<GameObject*> made;
  ++deferActivation_;
  GameObject& root = CloneRec(original, parent ? &parent->transform_ : nullptr, ctx, map, made);
  // Point copied references at the copies of their targets.
  for (auto& e : ctx.entries()) {
    if (!e.ref) continue;  // a copy that no longer exists
    Object* target = e.read(e.ref);
    auto it = map.find(target);
    // Only targets inside the copied hierarchy are replaced; a reference to something outside it
    // still points there.
    if (it != map.end()) e.rebind(e.ref, it->second);
  }
  if (!parent) {
    // Without a parent the copy takes the original's world pose.
    root.transform_.SetPosition(original.transform_.position());
    root.transform_.SetRotation(original.transform_.rotation());
    // The world scale becomes the local one: an original of local scale 1 under a parent scaled by
    // 2 yields a copy of scale 2.
    root.transform_.SetLocalScale(original.transform_.lossyScale());
  }
  if (position) root.transform_.SetPosition(*position);
  if (rotation) root.transform_.SetRotation(*rotation);
  --deferActivation_;
  // Activation comes after references and pose are settled, so Awake sees the finished copy. A
  // clone made while a scene or another clone is being built leaves this to the outer one.
  if (!building()) {
    std::vector<Ref<GameObject>> refs(made.begin(), made.end());
    for (auto& r : refs) {
      if (!r || !r->activeInHierarchy_ || r->destroyRequested_) continue;
      for (std::size_t i = 0; r && i < r->components_.size(); ++i) ActivateComponent(*r->components_[i]);
    }
  }
  return root;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
  CloneMap map;
  return CloneHierarchy(original, parent, map);
}

GameObject& World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
  CloneMap map;
  return CloneHierarchy(original, parent, map, &position, &rotation);
}

// Destruction -------------------------------------------------------------------------
void World::Destroy(GameObject* obj, float delay) {
  if (!obj || !obj->alive() || obj->destroyRequested_) return;
  if (delay > 0) {
    // The due time is on the scaled clock, so a time scale of 0 holds it back. The object is not
    // marked yet, and an earlier Destroy without delay still takes effect.
    delayedDestroys_.push_back({Ref<GameObject>(obj), {}, time_.time + delay});
    return;
  }
  std::vector<GameObject*> sub;
  CollectSubtree(*obj, sub);
  // The whole subtree is marked at once, which stops its updates for the rest of the frame
  // although the objects exist until ProcessDestroys.
  for (GameObject* g : sub) g->destroyRequested_ = true;
  destroyObjects_.emplace_back(obj);
}

void World::Destroy(Component* c, float delay) {
  if (!c || !c->alive() || c->destroyQueued_ || c->destroyed_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({{}, Ref<Component>(c), time_.time + delay});
    return;
  }
  c->destroyQueued_ = true;
  destroyComponents_.emplace_back(c);
}

void World::DontDestroyOnLoad(GameObject& obj) {
  // The mark goes on the root because a scene load tests only roots.
  Transform& root = obj.transform_.root();
  root.gameObject().survives_ = true;
}

void World::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* c : go.transform_.children_) CollectSubtree(c->gameObject(), out);
}

void World::TeardownComponent(Component& c, bool unloading) {
  if (c.destroyed_) return;
  // The order matters: OnDisable, then OnDestroy if Awake ever ran, then the routines and delayed
  // calls, so that whatever those callbacks schedule for this component is stopped too.
  DeactivateComponent(c);
  c.destroyed_ = true;
  if (c.awoken_) c.OnDestroy(unloading);
  routines_.StopAllOf(&c);
  CancelInvoke(&c);
  Unregister(c);
}

void World::DestroyObjectNow(GameObject& root, bool unloading) {
  Ref<GameObject> rootRef(&root);
  // Callbacks may add children or components; repeat until nothing new is left.
  for (;;) {
    std::vector<GameObject*> sub;
    CollectSubtree(root, sub);
    std::vector<Component*> pending;
    for (GameObject* g : sub) {
      g->destroyRequested_ = true;
      for (auto& c : g->components_)
        if (!c->destroyed_) pending.push_back(c.get());
    }
    // Reached once every component in the subtree is torn down, including those that callbacks
    // added; an object without components gets here at once.
    if (pending.empty()) break;
    std::vector<Ref<Component>> refs(pending.begin(), pending.end());
    // The whole subtree is disabled before the first OnDestroy, so no component is torn down while
    // a sibling is still enabled.
    for (auto& r : refs)
      if (r) DeactivateComponent(*r);
    for (auto& r : refs)
      if (r) TeardownComponent(*r, unloading);
  }
  if (!rootRef) return;
  std::vector<GameObject*> sub;
  CollectSubtree(root, sub);
  // Detached first, so a surviving parent does not keep a pointer to an object about to be freed.
  root.transform_.DetachFromParent();
  for (GameObject* g : sub) {
    // Marking dead only empties the weak references; the memory stays until ReapDead.
    g->MarkDead();
    g->transform_.MarkDead();
    for (auto& c : g->components_) c->MarkDead();
  }
  haveDead_ = true;
}

// Frees every object marked dead, keeping the others in creation order.
void World::ReapDead() {
  if (!haveDead_) return;
  haveDead_ = false;
  // Dead objects are moved out and freed last, when both lists are whole again, in case a
  // destructor looks at them.
  std::vector<std::unique_ptr<GameObject>> graveyard;
  auto reap = [&](std::vector<std::unique_ptr<GameObject>>& v) {
    auto it = std::stable_partition(v.begin(), v.end(), [](const std::unique_ptr<GameObject>& g) { return g->alive(); });
    for (auto i = it; i != v.end(); ++i) graveyard.push_back(std::move(*i));
    v.erase(it, v.end());
  };
  reap(objects_);
  reap(templates_);
  graveyard.clear();
}

void World::ProcessDestroys() {
  // Delayed destructions that are due.
  if (!delayedDestroys_.empty()) {
    std::vector<DelayedDestroy> due;
    std::erase_if(delayedDestroys_, [&](DelayedDestroy& d) {
      // The target went some other way in the meantime.
      if (!d.obj && !d.comp) return true;
      if (time_.time + 1e-9 < d.due) return false;
      // Due entries are gathered first, since Destroy must not run while the list is being erased
      // from. Without a delay it only queues, and the loop below picks the target up in this same
      // pass.
      due.push_back(d);
      return true;
    });
    for (auto& d : due) {
      if (d.obj) Destroy(d.obj.get());
      if (d.comp) Destroy(d.comp.get());
    }
  }
  // OnDisable and OnDestroy may queue more destructions, so this repeats until both queues are
  // empty; each batch is moved out first because those callbacks append to the members.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c || c->destroyed_) continue;
      GameObject& owner = *c->owner_;
      TeardownComponent(*c, false);
      auto& v = owner.components_;
      // Looked up only now, as teardown callbacks may have added components and changed the
      // vector.
      auto it = std::find_if(v.begin(), v.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it != v.end()) v.erase(it);
    }
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& r : objs)
      if (r) DestroyObjectNow(*r, false);
  }
  ReapDead();
  // Compact the frame lists once they are mostly holes.
  if (updateHoles_ > 64 && updateHoles_ * 2 > updateList_.size() + lateList_.size()) {
    // 100 holes among 180 slots are enough, since 200 exceeds 180. Erasing keeps the update order,
    // and each component then gets its new index, which Unregister relies on.
    auto compact = [](std::vector<Component*>& v, bool late) {
      std::erase(v, nullptr);
      for (std::size_t i = 0; i < v.size(); ++i) (late ? v[i]->lateSlot_ : v[i]->updateSlot_) = static_cast<std::int64_t>(i);
    };
    compact(updateList_, false);
    compact(lateList_, true);
    updateHoles_ = 0;
  }
}

// Searches ------------------------------------------------------------------------------
GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  FindGameObjectsWithTag(tag, out);
  return out;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  // The result replaces what the caller passed in, and a reused vector keeps its storage.
  out.clear();
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
}

std::size_t World::CountGameObjectsWithTag(std::string_view tag) const {
  std::size_t n = 0;
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) ++n;
  return n;
}

GameObject* World::Find(std::string_view path) const {
  std::size_t slash = path.find('/');
  // A plain name matches an active object at any depth, the earliest created first. With a slash,
  // "A/B/C" looks for "B/C" under each root named "A" in turn, so several roots may share a name.
  if (slash == std::string_view::npos) {
    for (auto& o : objects_)
      if (o->activeInHierarchy_ && o->name_ == path) return o.get();
    return nullptr;
  }
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = path.substr(slash + 1);
  for (auto& o : objects_) {
    if (o->transform_.parent() || o->name_ != rootName) continue;
    if (Transform* t = o->transform_.Find(rest); t && t->gameObject().activeInHierarchy_) return &t->gameObject();
  }
  return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->transform_.parent()) out.push_back(o.get());
  return out;
}

// Scenes --------------------------------------------------------------------------------
void World::RegisterScene(std::string name, std::function<void(World&)> builder) {
  // Registering a name again replaces its builder.
  scenes_[std::move(name)] = std::move(builder);
}

bool World::HasScene(std::string_view name) const { return scenes_.count(std::string(name)) > 0; }

Result<> World::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    auto failed = Result<>::Fail(std::string(name), ENOENT, "no such scene");
    Log::Error("World: no scene named \"" + std::string(name) + "\"");
    return failed;
  }
  if (inFrame_) {
    // Only the last request made during a frame counts, as a later one overwrites the name.
    pendingScene_ = std::string(name);
    scenePending_ = true;
  } else {
    DoLoadScene(std::string(name));
  }
  return Result<>::Ok();
}

void World::DoLoadScene(const std::string& name) {
  // Unload: every object whose root is not marked to survive.
  std::vector<Ref<GameObject>> doomed;
  for (auto& o : objects_)
    if (!o->transform_.parent() && !o->survives_) doomed.emplace_back(o.get());
  for (auto& t : templates_)
    if (!t->transform_.parent() && !t->survives_) doomed.emplace_back(t.get());
  for (auto& r : doomed)
    if (r) DestroyObjectNow(*r, true);
  ReapDead();
  // Survivors still waiting for their Start keep their place; only entries for destroyed
  // components go.
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), [](const Ref<Component>& r) { return !r; }),
                      pendingStart_.end());
  for (WorldSystem* s : systemOrder_) s->OnSceneUnloaded();

  // Build: creation callbacks wait until the whole scene exists.
  std::size_t first = objects_.size();
  activeScene_ = name;
  ++sceneLoads_;
  ++deferActivation_;
  auto builder = scenes_.at(name);  // a copy: the builder may register scenes
  builder(*this);
  --deferActivation_;
  std::vector<Ref<GameObject>> fresh;
  // NewObject appends, so everything from first onward was made by the builder.
  for (std::size_t i = first; i < objects_.size(); ++i) fresh.emplace_back(objects_[i].get());
  for (auto& r : fresh) {
    if (!r || !r->activeInHierarchy_ || r->destroyRequested_) continue;
    // The size is read on each pass because Awake may add components, and r is tested because it
    // may destroy the object.
    for (std::size_t i = 0; r && i < r->components_.size(); ++i) ActivateComponent(*r->components_[i]);
  }
  for (WorldSystem* s : systemOrder_) s->OnSceneLoaded();
}

// Delayed calls ---------------------------------------------------------------------------
std::uint64_t World::Invoke(const Component* owner, std::string name, float delay, float repeatRate,
                            std::function<void()> fn) {
  std::uint64_t id = nextCallId_++;
  // The owner's life flag is kept beside the pointer, so a dead owner is noticed without touching
  // it. The frame number keeps even a call with no delay from running in the frame that scheduled
  // it.
  calls_.push_back({id, owner, owner ? owner->life() : nullptr, std::move(name), time_.time + std::max(0.0f, delay),
                    std::max(0.0f, repeatRate), std::move(fn), time_.frameCount});
  return id;
}

void World::CancelInvoke(const Component* owner, std::string_view name) {
  // Calls are only flagged, because this may come from a call that RunDelayedCalls is running by
  // index; that method erases them at its end. An empty name cancels all of the owner's calls.
  for (auto& c : calls_)
    if (c.owner == owner && (name.empty() || c.name == name)) c.cancelled = true;
}

bool World::IsInvoking(const Component* owner, std::string_view name) const {
  for (auto& c : calls_)
    if (!c.cancelled && c.owner == owner && (name.empty() || c.name == name) && (!c.life || c.life->alive)) return true;
  return false;
}

void World::RunDelayedCalls() {
  // Calls scheduled while running wait for a later frame.
  std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].cancelled) continue;
    if (calls_[i].owner && !(calls_[i].life && calls_[i].life->alive)) {
      calls_[i].cancelled = true;
      continue;
    }
    if (calls_[i].frame >= time_.frameCount || time_.time + 1e-9 < calls_[i].due) continue;
    // The function is copied because running it may schedule more calls and move the storage it
    // came from.
    auto fn = calls_[i].fn;
    if (calls_[i].repeat > 0) {
      // Stepping from the due time rather than from now avoids drift. A call runs at most once a
      // frame: due at 1.0 with repeat 0.1 and the clock at 1.25, it becomes due at 1.1 and runs
      // again next frame.
      calls_[i].due += calls_[i].repeat;
    } else {
      // Flagged before it runs, so IsInvoking no longer reports it from inside the function.
      calls_[i].cancelled = true;
    }
    if (fn) fn();
  }
  std::erase_if(calls_, [](const DelayedCall& c) { return c.cancelled; });
}

// Systems ----------------------------------------------------------------------------------
void World::SortSystems() {
  systemOrder_.clear();
  for (auto& [t, s] : systems_) systemOrder_.push_back(s.get());
  // Systems of equal order stay as systems_ lists them.
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](WorldSystem* a, WorldSystem* b) { return a->order() < b->order(); });
}

void World::RunPhase(FramePhase phase) {
  // A system may create another: the phase runs over the list as it was. The
  // copy keeps its buffer from frame to frame (no allocation per phase); a
  // phase run from inside a phase gets its own.
  std::vector<WorldSystem*> nested;
  std::vector<WorldSystem*>& order = phaseDepth_ == 0 ? phaseOrder_ : nested;
  order.assign(systemOrder_.begin(), systemOrder_.end());
  ++phaseDepth_;
  for (WorldSystem* s : order) s->OnPhase(phase);
  --phaseDepth_;
}

// The frame -----------------------------------------------------------------------------------
void World::RunStarts() {
  // A Start may activate further components; they are queued anew and started in this same frame.
  while (!pendingStart_.empty()) {
    auto list = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : list) {
      Component* c = r.get();
      // A component disabled since it was queued is dropped here; ActivateComponent queues it
      // again when it is next enabled.
      if (!c || c->started_ || !c->enabledState_ || c->destroyed_ || c->destroyQueued_ || c->owner_->destroyRequested_)
        continue;
      c->started_ = true;
      c->Start();
    }
  }
}

// Starts come before updates, then routines, delayed calls and the AfterUpdate phase, in which
// TweenSystem moves its tweens, so LateUpdate sees the tweened values. Destructions follow the
// last phase, and a pending scene load comes after them.
void World::Frame(float realDeltaSeconds) {
  World* saved = g_current;
  MoveToBack(this);
  inFrame_ = true;

  // NaN passes a clamp and would make every clock NaN for good.
  const bool usable = std::isfinite(realDeltaSeconds) && realDeltaSeconds > 0;
  // A hitch of 0.5 s with a cap of 0.1 advances the clocks by 0.1; zero, negative or non-finite
  // steps count as 0.
  float dt = usable ? std::min(realDeltaSeconds, time_.maximumDeltaTime) : 0.0f;
  if (!(dt >= 0)) dt = 0;  // a NaN cap
  float scaled = dt * time_.timeScale;
  // An infinite time scale would otherwise give an infinite step, or NaN when dt is 0.
  if (!(std::isfinite(scaled) && scaled >= 0)) scaled = 0;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = scaled;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;
  ++time_.frameCount;

  RunPhase(FramePhase::EarlyUpdate);
  RunStarts();
  // The count is fixed beforehand, so components registered by an Update wait for the next frame;
  // indexing stays valid if the list grows.
  for (std::size_t i = 0, n = updateList_.size(); i < n; ++i) {
    Component* c = updateList_[i];
    // Slots may be null after Unregister, and a component enabled after RunStarts has not started
    // yet, so it is passed over.
    if (c && c->started_ && c->enabledState_ && !c->destroyQueued_ && !c->owner_->destroyRequested_) c->Update();
  }
  routines_.RunFramePass();
  RunDelayedCalls();
  RunPhase(FramePhase::AfterUpdate);
  for (std::size_t i = 0, n = lateList_.size(); i < n; ++i) {
    Component* c = lateList_[i];
    if (c && c->started_ && c->enabledState_ && !c->destroyQueued_ && !c->owner_->destroyRequested_) c->LateUpdate();
  }
  RunPhase(FramePhase::AfterLateUpdate);
  routines_.RunEndOfFramePass();
  RunPhase(FramePhase::EndOfFrame);
  ProcessDestroys();

  // Cleared before the pending load, so a LoadScene called from now on acts at once instead of
  // waiting.
  inFrame_ = false;
  if (scenePending_) {
    scenePending_ = false;
    DoLoadScene(pendingScene_);
  }
  // The previous current world comes back unless it went during the frame.
  if (saved && saved != this && std::find(g_live.begin(), g_live.end(), saved) != g_live.end()) MoveToBack(saved);
}

}  // namespace sky
