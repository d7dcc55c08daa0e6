/*
 * Registers a callback that collects the HUD's state into one JSON object. It looks up the
 * managers each time it runs and captures nothing, so it holds no pointer that a scene reload
 * could leave dangling. The keys of an absent manager or panel controller are left out, and "hud"
 * itself is written in any case, as an empty object if none is found.
 */
#include "game/ui/hud_state_dump.h"

#include "engine/core/game_object.h"
#include "engine/core/state_dump.h"
#include "game/ui/audio_manager.h"
#include "game/ui/hud_panels.h"
#include "game/ui/player_ui_manager.h"
#include "game/ui/settings_manager.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

using Json = sky::StateDump::Json;

// An unset label gives null, which a reader can tell from a label whose text is empty.
Json Text(const sky::Ref<sky::Label>& l) { return l ? Json(l->text()) : Json(nullptr); }
bool Shown(const sky::Ref<sky::Label>& l) { return l && l->gameObject().activeInHierarchy(); }

}  // namespace

void RegisterHudStateDump(sky::StateDump& dump) {
  dump.Register("hud", [](sky::World& w, Json& out) {
    Json h = Json::object();
    if (UIManager* ui = UIManager::Instance()) {
      h["winsText"] = Text(ui->WinsText);
      h["jumpsText"] = Text(ui->JumpsText);
      h["heightText"] = Text(ui->HeightText);
      h["heightIncrementText"] = Text(ui->HeightIncrementText);
      h["showingJumpsLeft"] = ui->isShowingJumpsLeft;
      h["animating"] = {{"wins", ui->isAnimatingWins}, {"jumps", ui->isAnimatingJumps},
                        {"height", ui->isAnimatingHeight}};
      // activeSelf reads the object's own switch. The altimeter and jumps-left entries do the
      // same, so they can be true while the game canvas above them is hidden.
      h["settingsOpen"] = ui->SettingCanvas && ui->SettingCanvas->activeSelf();
      h["gameHudShown"] = ui->GameCanvas && ui->GameCanvas->activeSelf();
      h["pulses"] = ui->pulsesStarted();
      h["effects"] = ui->effectsSpawned();
      h["resetAnimations"] = ui->resetAnimations();
    }
    if (PlayerUIManager* p = PlayerUIManager::Instance()) {
      h["nickname"] = Text(p->PlayerNickName);
      h["currentHeightText"] = Text(p->CurrentHeightText);
      h["jumpsLeftText"] = Text(p->JumpsLeftText);
      // The label may still hold an old message after it is hidden, so its text is reported only
      // while it is visible in the hierarchy.
      h["heightBonusMessage"] = Shown(p->HeightBonusMessageText) ? Text(p->HeightBonusMessageText) : Json(nullptr);
      h["jumpBonusMessage"] = Shown(p->JumpBonusMessageText) ? Text(p->JumpBonusMessageText) : Json(nullptr);
      h["messages"] = p->messagesShown();
    }
    if (auto* alt = w.FindObjectOfType<AltimeterController>())
      h["altimeterShown"] = alt->altimeterCanvas && alt->altimeterCanvas->activeSelf();
    if (auto* jl = w.FindObjectOfType<LeftJumpCountController>())
      h["jumpsLeftPanelShown"] = jl->leftJumpCountCanvas && jl->leftJumpCountCanvas->activeSelf();
    if (AudioManager* a = AudioManager::Instance()) {
      h["musicVolume"] = a->GetMusicVolume();
      h["sfxVolume"] = a->GetSFXVolume();
      h["audioPaused"] = a->audioPaused();
    }
    out["hud"] = std::move(h);
  });
}

}  // namespace game
