/*
 * Creates small image objects under its own object and moves them frame by frame. Play resets the
 * emission state, and Start calls it only if the burst is not already running. Update emits what
 * the clock says is due, then ages and moves the particles and drops the finished ones.
 */
#include "game/ui/ui_particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "game/core/random_streams.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace game {

void UiParticleBurst::Start() {
  if (playOnAwake && !playing_) Play();
}

void UiParticleBurst::Play() {
  playing_ = true;
  emitted_ = 0;
  clock_ = 0;
}

int UiParticleBurst::aliveParticles() const {
  int n = 0;
  for (const Particle& p : particles_) n += p.object.get() != nullptr;
  return n;
}

void UiParticleBurst::Emit() {
  Particle p;
  auto& go = world().CreateObject("Particle", &gameObject());
  go.SetLayer(gameObject().layer());
  auto& rt = go.AddComponent<sky::RectTransform>();
  rt.sizeDelta = sky::Vec2(startSize * RandomFor(world(), kEffectsStream).Real(0.7f, 1.2f));
  auto& img = go.AddComponent<sky::Image>();
  img.sprite = sky::Sprite::Of(shape);
  img.color = startColor;
  img.raycastTarget = false;
  // The random value is centred on zero, so direction 90 with a spread of 360 gives angles from
  // -90 to 270 degrees.
  float a = (direction + (RandomFor(world(), kEffectsStream).Value() - 0.5f) * spreadDegrees) * 3.14159265f / 180.0f;
  float speed = startSpeed * RandomFor(world(), kEffectsStream).Real(0.6f, 1.15f);
  p.velocity = sky::Vec2(std::cos(a), std::sin(a)) * speed;
  p.lifetime = startLifetime * RandomFor(world(), kEffectsStream).Real(0.75f, 1.0f);
  p.spin = RandomFor(world(), kEffectsStream).Real(-360.0f, 360.0f);
  p.object = &go;
  particles_.push_back(p);
}

void UiParticleBurst::Update() {
  float dt = sky::Time::deltaTime();
  if (playing_) {
    clock_ += dt;
    // Rounding up makes the first frame with elapsed time emit at once: 14 particles over 0.2 s
    // give ceil(3.5) = 4 at 0.05 s. A duration of zero emits them all together.
    int due = duration <= 0 ? count : std::min(count, static_cast<int>(std::ceil(clock_ / duration * count)));
    while (emitted_ < due) {
      Emit();
      ++emitted_;
    }
    if (emitted_ >= count && particles_.empty()) playing_ = false;
  }
  for (Particle& p : particles_) {
    sky::GameObject* go = p.object.get();
    if (!go) continue;
    p.age += dt;
    if (p.age >= p.lifetime) {
      world().Destroy(go);
      p.object = nullptr;
      continue;
    }
    float t = p.age / p.lifetime;
    // Raising to the power dt keeps the drag independent of frame rate; a fifth of the speed
    // remains after one second.
    p.velocity *= std::pow(0.2f, dt);
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
    auto* rt = go->GetComponent<sky::RectTransform>();
    rt->anchoredPosition = p.position;
    rt->localRotationZ += p.spin * dt;
    go->transform().SetLocalScale(sky::Vec3(1.0f - 0.6f * t));
    if (auto* img = go->GetComponent<sky::Image>()) img->color = sky::LerpColor(startColor, endColor, t);
  }
  // Erased after the loop so its iteration stays valid. Entries whose object was destroyed
  // elsewhere go too.
  std::erase_if(particles_, [](const Particle& p) { return !p.object.get(); });
  if (playing_ && emitted_ >= count && particles_.empty()) playing_ = false;
}

}  // namespace game
