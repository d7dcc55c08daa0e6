/*
 * Keeps the set of touching trigger and mover collider pairs and turns changes in it into enter
 * and exit events. CheckTriggers syncs moved bodies, compares the contacts of changed ones with
 * the stored pairs, and sends the queued events only after that pass. The order matters because a
 * handler may call back in here and alter the pair map. Ended pairs hand their map nodes to a
 * spare list, from which new pairs are built.
 */
#include <algorithm>

#include "engine/physics/physics_world_impl.h"

namespace sky {

using detail::PhysicsBody;

// A mover looks for triggers, and anything else looks for movers only. A body out of the world
// leaves the list empty, which makes CheckBody end its pairs.
void PhysicsWorld::Impl::TouchingOf(PhysicsBody& b, std::vector<Collider*>& out) {
  out.clear();
  if (!b.inWorld) return;
  Filter f;
  f.self = &b.object;
  if (b.mover) {
    f.triggers = true;
    f.solids = false;
  } else {
    f.triggers = false;
    f.solids = true;
    f.onlyMovers = true;
  }
  if (b.mover && !generalSweeps) {
    UprightCapsuleContacts(b.object, b.pos, b.half.y, b.half.x, f, &out);
    return;
  }
  ContactCb cb(f, &b.object, &out);
  world->contactTest(&b.object, cb);
}

void PhysicsWorld::Impl::MakeSparePairs(std::size_t count) {
  // Room for every node made here so far plus the new ones, so EndPair can hand them all back
  // without the vector growing.
  sparePairs.reserve(pairNodesMade + count);
  for (std::size_t i = 0; i < count; ++i) {
    // Made in the map under a placeholder key and taken out again at once.
    sparePairs.push_back(pairs.extract(pairs.emplace(PairMap::key_type{}, Pair{}).first));
    ++pairNodesMade;
  }
}

void PhysicsWorld::Impl::BeginPair(const PairMap::key_type& key, const Pair& p) {
  // Grows by half of what was made, at least one and at most kPairBatch: with 0 made it adds 1,
  // with 10 made it adds 5 if the batch allows.
  if (sparePairs.empty()) MakeSparePairs(std::clamp<std::size_t>(pairNodesMade / 2, 1, kPairBatch));
  PairMap::node_type node = std::move(sparePairs.back());
  sparePairs.pop_back();
  // A map key can only be changed while its node is outside the map.
  node.key() = key;
  node.mapped() = p;
  pairs.insert(std::move(node));
}

PhysicsWorld::Impl::PairMap::iterator PhysicsWorld::Impl::EndPair(PairMap::iterator it) {
  // Taken first, since an extracted element has no place in the map to step on from.
  auto next = std::next(it);
  PairMap::node_type node = pairs.extract(it);
  node.mapped() = {};  // lets go of the objects
  sparePairs.push_back(std::move(node));
  return next;
}

// With mayTouch false the contact list stays empty, so every pair of this body ends.
void PhysicsWorld::Impl::CheckBody(PhysicsBody& b, std::vector<Event>& events, bool mayTouch) {
  Collider* self = b.collider;
  b.needsCheck = false;
  b.checkedChange = self->transform().changeCount();
  if (!b.mover && !b.trigger) return;
  std::vector<Collider*>& now = touchingScratch;
  now.clear();
  if (mayTouch) TouchingOf(b, now);
  for (auto it = pairs.begin(); it != pairs.end();) {
    // Keys are ordered trigger, then mover, so the body's role decides which half is its own.
    const Collider* mine = b.mover ? it->first.second : it->first.first;
    const Collider* theirs = b.mover ? it->first.first : it->first.second;
    if (mine == self && std::find(now.begin(), now.end(), theirs) == now.end()) {
      events.push_back({false, it->second.triggerObject, it->second.moverObject});
      it = EndPair(it);
    } else {
      ++it;
    }
  }
  for (Collider* other : now) {
    Collider* trig = b.mover ? other : self;
    Collider* mov = b.mover ? self : other;
    auto key = std::make_pair(static_cast<const Collider*>(trig), static_cast<const Collider*>(mov));
    // A pair already stored goes on touching and gives no event; this also absorbs a collider
    // listed twice in the contacts.
    if (pairs.count(key)) continue;
    Pair p{Ref<Collider>(trig), Ref<Collider>(mov), Ref<GameObject>(&trig->gameObject()),
           Ref<GameObject>(&mov->gameObject())};
    BeginPair(key, p);
    events.push_back({true, p.triggerObject, p.moverObject});
  }
}

// Catches pairs that no body check would end, because a collider is gone, has lost its body or has
// left the world.
void PhysicsWorld::Impl::EndStalePairs(std::vector<Event>& events) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    Collider* t = it->second.trigger.get();
    Collider* m = it->second.mover.get();
    if (!t || !m || !t->body_ || !m->body_ || !t->body_->inWorld || !m->body_->inWorld) {
      events.push_back({false, it->second.triggerObject, it->second.moverObject});
      it = EndPair(it);
    } else {
      ++it;
    }
  }
}

void PhysicsWorld::Impl::CheckMoved(std::vector<Event>& events) {
  // Movers and volumes moved since the frame's sync are synchronised now;
  // static colliders wait for the next frame's sync.
  for (std::size_t i = 0; i < changed.size();) {
    PhysicsBody& b = *changed[i];
    if (!b.mover && !b.trigger) {
      ++i;
      continue;
    }
    // The last entry fills the gap and i stays put, so that entry is looked at next. With mover A,
    // static B, mover C: C replaces A, B replaces C, and only B remains.
    changed[i] = changed.back();
    changed.pop_back();
    SyncOne(b);
  }
  // In the collision world's order, as a pass over every body would meet them.
  std::sort(unchecked.begin(), unchecked.end(),
            [](const PhysicsBody* a, const PhysicsBody* b) { return a->index < b->index; });
  for (PhysicsBody* b : unchecked) {
    b->checkListed = false;
    if (b->needsCheck || b->checkedChange != b->collider->transform().changeCount()) CheckBody(*b, events);
  }
  unchecked.clear();
  EndStalePairs(events);
}

// Colliders are matched by address alone; a pair left behind could be mistaken for one of a later
// collider at the same address.
void PhysicsWorld::Impl::Forget(Collider& c, bool notify, std::vector<Event>& events) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first.first == &c || it->first.second == &c) {
      if (notify) events.push_back({false, it->second.triggerObject, it->second.moverObject});
      it = EndPair(it);
    } else {
      ++it;
    }
  }
}

namespace {
// The receivers are the components as they are when the event comes (a
// handler may add or remove some), on the stack for the usual few.
constexpr std::size_t kReceiversOnStack = 16;

void Send(GameObject* to, GameObject* other, bool enter) {
  if (!to || !other || !to->activeInHierarchy() || to->destroyRequested()) return;
  const std::size_t n = to->components().size();
  Ref<Component> onStack[kReceiversOnStack];
  std::vector<Ref<Component>> many;
  Ref<Component>* comps = onStack;
  if (n > kReceiversOnStack) {
    many.resize(n);
    comps = many.data();
  }
  for (std::size_t i = 0; i < n; ++i) comps[i] = Ref<Component>(to->components()[i].get());
  Ref<GameObject> self(to), them(other);
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = comps[i].get();
    if (!c || c->destroyRequested()) continue;
    // Tested again before each call, as the previous handler may have destroyed either object or
    // deactivated the receiver.
    if (!self || !them || !to->activeInHierarchy() || to->destroyRequested()) return;
    if (enter)
      c->OnTriggerEnter(*other);
    else
      c->OnTriggerExit(*other);
  }
}
}  // namespace

void PhysicsWorld::Impl::Deliver(std::vector<Event>& events) {
  for (auto& e : events) {
    Send(e.a.get(), e.b.get(), e.enter);
    Send(e.b.get(), e.a.get(), e.enter);
  }
}

void PhysicsWorld::OnSceneUnloaded() {
  for (auto it = impl_->pairs.begin(); it != impl_->pairs.end();) {
    if (!it->second.trigger || !it->second.mover)
      it = impl_->pairs.erase(it);
    else
      ++it;
  }
}

// Lists are used as a stack, so a handler that triggers another check gets the next list while the
// outer one is still being read. The unique_ptr keeps each list in place when eventLists grows.
PhysicsWorld::Impl::EventList::EventList(Impl& impl)
    : impl_(impl),
      list_(*(impl.eventListsInUse < impl.eventLists.size()
                  ? impl.eventLists[impl.eventListsInUse]
                  : impl.eventLists.emplace_back(std::make_unique<std::vector<Event>>()))) {
  ++impl_.eventListsInUse;
  list_.clear();
}

PhysicsWorld::Impl::EventList::~EventList() {
  list_.clear();
  --impl_.eventListsInUse;
}

void PhysicsWorld::CheckTriggers() {
  Impl::EventList events(*impl_);
  impl_->Prepare();
  impl_->CheckMoved(*events);
  Impl::Deliver(*events);
}

void PhysicsWorld::Forget(Collider& c, bool notify) {
  Impl::EventList events(*impl_);
  impl_->Forget(c, notify, *events);
  Impl::Deliver(*events);
}

}  // namespace sky
