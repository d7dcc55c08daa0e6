/*
 * Tells the world's UI system, if there is one, whenever a component is enabled, disabled or
 * destroyed, before its hooks run.
 */
#include "engine/ui/ui_behaviour.h"

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

void UiBehaviour::TellUi() {
  if (auto* ui = world().FindSystem<UiSystem>()) ui->MarkComponentsChanged();
}

void UiBehaviour::OnEnable() {
  TellUi();
  OnUiEnable();
}

void UiBehaviour::OnDisable() {
  TellUi();
  OnUiDisable();
}

void UiBehaviour::OnDestroy(bool) { TellUi(); }

}  // namespace sky
