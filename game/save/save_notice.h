#pragma once
// The HUD's notice that progress is not being saved: a small dark pill at the
// top centre of the screen, under the counters' row and the tutorial's
// instruction panel, with an amber warning
// disc and one line of text
//
//   "Progress can't be saved: <reason>"
//
// on its own canvas "SaveNoticeCanvas" at the notices' layer (ui_layers.h).
// It takes no pointer events and never covers the controls. GameSaveManager
// shows it while saving is off or failing and hides it when a save succeeds
// again; it is built on first use (and again after a scene reload took the
// canvas away).
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"

namespace game {

class SaveNotice {
 public:
  static constexpr const char* kPrefix = "Progress can't be saved: ";
  static constexpr const char* kCanvasName = "SaveNoticeCanvas";
  static constexpr const char* kObjectName = "SaveNotice";

  // Shows "Progress can't be saved: <reason>" (builds the pill if needed).
  void Show(sky::World& world, const std::string& reason);
  void Hide();
  // The reason shown, or "" while hidden.
  const std::string& reason() const { return reason_; }

 private:
  bool Build(sky::World& world);
  sky::Ref<sky::GameObject> root_;
  sky::Ref<sky::Label> label_;
  std::string reason_;
};

}  // namespace game
