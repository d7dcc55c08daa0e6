#pragma once
// How the core gameplay reaches the managers and scene pieces that other
// subsystems provide (HUD, save file, autosave, analytics, portal, pets, start
// shop). Each is optional: a caller asks for it, and when it is absent logs
// and skips the step, so the core runs before (and without) any of them.
//
// Links belong to a world, like the managers behind them. A manager plugs in
// by binding itself when it claims its instance:
//   void UIManager::Awake() { if (ClaimInstance(*this)) game::Link<game::IUIManager>::Bind(this, *this); }
// The save's hooks (game/save/save_hooks.h) are links too.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

// One world's links: for each partner interface, who bound it there. Two
// worlds (two cities side by side) never see each other's partners.
class Links : public sky::WorldSystem {
 public:
  struct Entry {
    void* impl = nullptr;  // the bound interface, as an I*
    sky::Ref<sky::Component> owner;
  };
  explicit Links(sky::World&) {}
  // The entry for interface `type`, made on first use.
  Entry& Slot(std::type_index type) { return entries_[type]; }
  // The entry, or nullptr when nothing ever bound `type` here.
  Entry* Find(std::type_index type) {
    auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<std::type_index, Entry> entries_;
};

// The one way a manager reaches an optional partner (the HUD, the save,
// analytics, the rebirth station, pets, tutorial...): the partner binds its
// interface when it claims its instance, tied to its own component and kept in
// that component's world; the link reads as absent as soon as that component is
// destroyed, so a restart or a scene reload needs no unbinding. A partner that
// must only count while it is enabled binds in OnEnable and unbinds in
// OnDisable. Get and Owner answer for the current world (the one running its
// frame), or for the world named.
template <class I>
class Link {
 public:
  static I* Get() {
    sky::World* w = sky::World::Current();
    return w ? Get(*w) : nullptr;
  }
  static I* Get(sky::World& world) {
    Links::Entry* e = Find(world);
    return e && e->owner.get() ? static_cast<I*>(e->impl) : nullptr;
  }
  // The component that bound the link (the restart destroys its object).
  static sky::Component* Owner() {
    sky::World* w = sky::World::Current();
    return w ? Owner(*w) : nullptr;
  }
  static sky::Component* Owner(sky::World& world) {
    Links::Entry* e = Find(world);
    return e && e->impl ? e->owner.get() : nullptr;
  }
  // Binds `impl` in `owner`'s world.
  static void Bind(I* impl, sky::Component& owner) {
    sky::World& w = owner.world();
    Links::Entry* e = Find(w);
    if (!e) {
      e = &w.System<Links>().Slot(std::type_index(typeid(I)));
      Remember(w, e);
    }
    e->impl = impl;
    e->owner = &owner;
  }
  // Unbinds only where `impl` is the bound one.
  static void Unbind(const I* impl) {
    for (sky::World* w : sky::World::Live()) {
      Links::Entry* e = Find(*w);
      if (e && e->impl && static_cast<const I*>(e->impl) == impl) {
        e->impl = nullptr;
        e->owner = nullptr;
      }
    }
  }

 private:
  // The world's entry for I, remembered for the last world asked (Get runs
  // every frame in places); a world's serial is never reused.
  static Links::Entry* Find(sky::World& w) {
    if (cachedSerial_ == w.serial()) return cached_;
    Links* links = w.FindSystem<Links>();
    Links::Entry* e = links ? links->Find(std::type_index(typeid(I))) : nullptr;
    if (e) Remember(w, e);
    return e;
  }
  static void Remember(sky::World& w, Links::Entry* e) {
    cachedSerial_ = w.serial();
    cached_ = e;
  }
  static inline std::uint64_t cachedSerial_ = 0;
  static inline Links::Entry* cached_ = nullptr;
};

// The main HUD (counters, their animations and bonus effects).
class IUIManager {
 public:
  virtual ~IUIManager() = default;
  virtual void UpdateWins(int wins) = 0;
  virtual void PlayWinBonusEffects() = 0;
  virtual void UpdateMaxJumpCount(int maxJumpCount) = 0;
  virtual void UpdateJumpsLeftDuringJump(int jumpsLeft, int maxJumpCount) = 0;
  virtual void PlayJumpBonusEffects(int additionalJumps) = 0;
  virtual void PlayHeightBonusEffects(float amount) = 0;
  virtual void UpdateMaxJumpHeight(float maxJumpHeight) = 0;
  virtual void UpdateJumpSettingsTexts(int maxJumpCount, float maxJumpHeight) = 0;
  virtual void AnimateResetMaxJumpHeight(float target, float duration) = 0;
  virtual float resetHeightDuration() const = 0;
  virtual void ShowHeightIncrement(float increment) = 0;
};

// The HUD above the character (jumps left, current height, bonus messages).
class IPlayerUIManager {
 public:
  virtual ~IPlayerUIManager() = default;
  virtual void UpdateJumpsLeft(int jumpsLeft) = 0;
  virtual void UpdateCurrentHeight(float currentHeight) = 0;
  virtual void ShowJumpBonusMessage(int additionalJumps) = 0;
  virtual void ShowHeightBonusMessage(float amount) = 0;
};

class IGameSaveManager {
 public:
  virtual ~IGameSaveManager() = default;
  virtual bool HasSaveFile() = 0;
  // False when neither the file nor its backup could be read; the game then starts anew.
  virtual bool LoadGame() = 0;
};

class IGameAutoSave {
 public:
  virtual ~IGameAutoSave() = default;
  virtual void EnableAutoSave() = 0;
};

class IAnalyticsManager {
 public:
  virtual ~IAnalyticsManager() = default;
  virtual void LogGameReady(float loadTimeSeconds) = 0;
};

// What the advertisement service silences while an advertisement shows (AudioManager).
class IAdAudio {
 public:
  virtual ~IAdAudio() = default;
  virtual void PauseAllAudio() = 0;
  virtual void ResumeAllAudio() = 0;
};

// The player's controls as the advertisement service switches them (PlayerInputManager).
class IPlayerControls {
 public:
  virtual ~IPlayerControls() = default;
  virtual bool ControlsEnabled() const = 0;
  virtual void DisablePlayerControls() = 0;
  virtual void EnablePlayerControls() = 0;
  virtual void ResetJoystickAndCamera() = 0;
};

// The outfit shop's screen, for tools that open and close it (the creative mode).
class IOutfitShopScreen {
 public:
  virtual ~IOutfitShopScreen() = default;
  virtual bool IsShopOpen() const = 0;
  virtual void OnShopOpen() = 0;
  virtual void OpenShop() = 0;
  virtual void CloseShop() = 0;
};

// Scene pieces the game state refers to by field; their subsystems derive
// the real components from these.
class BonusSparkleBase : public sky::Component {
 public:
  virtual void DeactivateSparkle() = 0;
};

class PortalControllerBase : public sky::Component {
 public:
  bool isOpen = false;
  sky::Ref<BonusSparkleBase> sparkleScript;
  virtual void OpenPortal() = 0;
};

class PetControllerBase : public sky::Component {
 public:
  bool petEquiped = false;
  float petMultiplier = 0;
};

// The first-launch character choice; found by type, inactive objects included.
class StartShopBase : public sky::Component {};

}  // namespace game
