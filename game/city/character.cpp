/*
 * Assembles the player object: root, body model, helper children and components, wired together by
 * pointer. The order matters where one part refers to another: the children exist before their
 * transforms are handed out, and the audio source comes before the player audio, which comes
 * before the controller.
 */
#include "game/city/character.h"

#include "game/core/character_animator.h"
#include "game/core/engine_api.h"
#include "game/core/game_layers.h"
#include "game/core/player_animator.h"
#include "game/core/player_audio.h"
#include "game/core/player_controller.h"
#include "game/core/sound_set.h"
#include "game/shop/character_model.h"

namespace game {

CharacterParts BuildPlayerCharacter(sky::World& w, const sky::Vec3& position, float yaw) {
  auto& p = w.CreateObject("Player");
  p.SetTag("Player");
  p.SetLayer(game::Layers::Player);
  p.transform().SetPosition(position);
  p.transform().SetRotation(sky::Euler(0, yaw, 0));
  CharacterModel body = BuildCharacterModel(w, p);
  CharacterParts cp;
  cp.root = &p;
  cp.model = body.model;
  cp.parts = body.parts;
  cp.pets = &w.CreateObject("Pets", &p);
  cp.cameraTarget = &w.CreateObject("CameraTarget", &p);
  // Local offsets, so the helper points move and turn with the root.
  cp.cameraTarget->transform().SetLocalPosition({0, 1.7f, 0});
  cp.groundCheck1 = &w.CreateObject("GroundCheck1", &p);
  cp.groundCheck1->transform().SetLocalPosition({0, 0.25f, 0});
  cp.groundCheck2 = &w.CreateObject("GroundCheck2", &p);
  cp.groundCheck2->transform().SetLocalPosition({0, 0.1f, 0});

  auto& cc = p.AddComponent<sky::CharacterController>();
  cc.height = 2;
  cc.radius = 0.45f;
  auto& machine = p.AddComponent<CharacterAnimator>();
  // The animator gets the model's transform, not that of the root, which carries the character
  // controller.
  machine.model = &cp.model->transform();
  auto& src = p.AddComponent<sky::AudioSource>();
  src.group = sky::MixerGroup::SFX;
  auto& audio = p.AddComponent<PlayerAudio>();
  audio.playerAudioSource = &src;
  audio.jumpSound = game::GameSound("Jump");
  audio.landingSound = game::GameSound("Land");
  audio.footstepSounds = {game::GameSound("Footstep1"), game::GameSound("Footstep2"),
                          game::GameSound("Footstep3")};
  p.AddComponent<PlayerAnimator>();
  auto& pc = p.AddComponent<PlayerController>();
  pc.groundCheckPoint1 = &cp.groundCheck1->transform();
  pc.groundCheckPoint2 = &cp.groundCheck2->transform();
  // Around the points at heights 0.25 and 0.1, a radius of 0.2 spans 0.05 to 0.45 and -0.1 to 0.3,
  // so only the lower check reaches beneath the root.
  pc.groundCheckRadius = 0.2f;
  pc.playerAudio = &audio;
  p.AddComponent<PlayerRestore>();
  return cp;
}

}  // namespace game
