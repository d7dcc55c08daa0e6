#pragma once
// The managers' `Instance` pattern: the first copy claims the static instance;
// a later copy destroys its own object while the first is alive. A destroyed
// instance reads as absent, so the next copy created takes over.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace sky {

template <class T>
class Singleton {
 public:
  static T* Instance() { return instance_.get(); }

 protected:
  // Call from Awake. Returns false when another instance exists; then, when
  // destroyDuplicate is set, this copy's object has been scheduled for destruction.
  bool ClaimInstance(T& self, bool destroyDuplicate = true) {
    T* cur = instance_.get();
    if (cur && cur != &self && !cur->destroyRequested()) {
      if (destroyDuplicate) self.world().Destroy(&self.gameObject());
      return false;
    }
    instance_ = &self;
    return true;
  }
  // Drops the instance if it is `self` (for managers that reset themselves).
  static void ReleaseInstance(T& self) {
    if (instance_.get() == &self) instance_ = nullptr;
  }

 private:
  static inline Ref<T> instance_;
};

}  // namespace sky
