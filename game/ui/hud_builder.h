#pragma once
// The HUD of a scene: the game HUD layer ("GameCanvas": wins, jump count and
// height counters, the growth announcement, the settings button, the
// altimeter and jumps-left pop-ups), the settings panel ("SettingsCanvas"),
// the player's labels above the character, the audio manager with the sound
// tables and the music loop, and the button click sounds.
//
// Layout (reference 1920×1080, scaled with the screen): counters across the
// top left, settings button in the top right corner, altimeter on the left
// edge above the joystick, jumps-left pop-up at the bottom centre between the
// joystick and the jump button, so nothing covers the phone controls.
#include "engine/core/world.h"
#include "game/core/city_extension.h"
#include "game/ui/hud_button_bar.h"

namespace game {

class UIManager;
class PlayerUIManager;
class AudioManager;
class SettingsManager;
class AltimeterController;
class LeftJumpCountController;

struct HudRefs {
  sky::GameObject* player = nullptr;  // the character the labels float above
  float labelHeight = 2.6f;           // world units above the character's feet: the lowest line clears the head and hat
};

struct Hud {
  UIManager* ui = nullptr;
  PlayerUIManager* playerUi = nullptr;
  AudioManager* audio = nullptr;
  SettingsManager* settings = nullptr;
  AltimeterController* altimeter = nullptr;
  LeftJumpCountController* jumpsLeft = nullptr;
  sky::GameObject* gameCanvas = nullptr;
  sky::GameObject* settingsCanvas = nullptr;
  sky::GameObject* playerCanvas = nullptr;
  kit::HudButtonBar* buttonBar = nullptr;  // where subsystems add their HUD buttons
};

// Builds the HUD into the world (inside a scene builder, after the player exists).
Hud BuildHud(sky::World& world, const HudRefs& refs);

// Gives every button that exists now a click sound (UIAudioHandler).
void AddClickSounds(sky::World& world);

// The HUD as a city extension: builds it and provides `Hud`; in the link phase
// every button of the finished scene gets its click sound. State-dump key "hud".
void AddHud(CityOptions& options);

}  // namespace game
