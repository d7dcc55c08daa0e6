#pragma once
// GameAutoSave: writes the save file every autoSaveInterval seconds of game
// time once a game is running (switched on after a load or after the start
// shop's choice, off again only by the restart).
#include "engine/core/component.h"
#include "engine/core/singleton.h"
#include "game/core/links.h"

namespace game {

class GameAutoSave : public sky::Component, public sky::Singleton<GameAutoSave>, public IGameAutoSave {
 public:
  float autoSaveInterval = 30;  // seconds of game time
  float timer = 0;
  bool isEnabled = false;

  void EnableAutoSave() override;
  void DisableAutoSave();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool claimed_ = false;
};

}  // namespace game
