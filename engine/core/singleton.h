#pragma once
// The managers' `Instance` pattern, one instance per world: the first copy in a
// world claims that world's instance; a later copy in the same world destroys
// its own object while the first is alive. A destroyed instance reads as
// absent, so the next copy created takes over. Another world's manager is not
// a duplicate: it claims its own world's instance. `Instance()` answers for
// World::Current().
#include <cstdint>
#include <typeindex>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace sky {

template <class T>
class Singleton {
 public:
  static T* Instance() {
    World* w = World::Current();
    return w ? static_cast<T*>(Slot(*w).get()) : nullptr;
  }

 protected:
  // Call from Awake. Returns false when another instance exists in this
  // world; then, when destroyDuplicate is set, this copy's object has been
  // scheduled for destruction.
  bool ClaimInstance(T& self, bool destroyDuplicate = true) {
    Ref<Component>& slot = Slot(self.world());
    Component* cur = slot.get();
    if (cur && cur != &self && !cur->destroyRequested()) {
      if (destroyDuplicate) self.world().Destroy(&self.gameObject());
      return false;
    }
    slot = &self;
    return true;
  }
  // Drops the instance if it is `self` (for managers that reset themselves).
  static void ReleaseInstance(T& self) {
    Ref<Component>& slot = Slot(self.world());
    if (slot.get() == &self) slot = nullptr;
  }

 private:
  // The world's slot for T, remembered for the last world asked (Instance()
  // runs every frame in places): a world's serial is never reused.
  static Ref<Component>& Slot(World& w) {
    if (cachedSerial_ != w.serial()) {
      cachedSlot_ = &w.InstanceSlot(std::type_index(typeid(T)));
      cachedSerial_ = w.serial();
    }
    return *cachedSlot_;
  }
  static inline std::uint64_t cachedSerial_ = 0;
  static inline Ref<Component>* cachedSlot_ = nullptr;
};

}  // namespace sky
