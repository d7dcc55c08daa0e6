#pragma once
// UiParticleBurst: a particle effect drawn by the UI, for effects placed on
// screen-space HUD elements (the world's particle systems live in world
// space and would not show on a counter). Each particle is a small Image
// child flung out from the element's centre, slowing, shrinking and fading
// over its lifetime.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/ui/components.h"

namespace game {

class UiParticleBurst : public sky::Component {
 public:
  float duration = 0.2f;       // seconds over which the particles are emitted
  float startLifetime = 0.8f;  // seconds a particle lives
  bool playOnAwake = true;     // starts when created
  int count = 14;
  float startSpeed = 420;      // canvas units per second
  float startSize = 34;        // canvas units
  float spreadDegrees = 360;   // emitted within this angle around `direction`
  float direction = 90;        // degrees, 0 = right, 90 = up
  float gravity = -600;        // canvas units per second², on y
  sky::Shape shape = sky::Shape::Star;
  sky::Color startColor = sky::Color::Hex(0xFFE45C);
  sky::Color endColor = sky::Color::Hex(0xFF8A3D, 0);

  void Play();
  bool isPlaying() const { return playing_; }
  int aliveParticles() const;

  void Start() override;
  void Update() override;

 private:
  struct Particle {
    sky::Ref<sky::GameObject> object;
    sky::Vec2 position{0}, velocity{0};
    float age = 0, lifetime = 1, spin = 0;
  };
  void Emit();
  std::vector<Particle> particles_;
  int emitted_ = 0;
  float clock_ = 0;
  bool playing_ = false;
};

}  // namespace game
