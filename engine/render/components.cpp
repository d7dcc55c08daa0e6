/*
 * Keeps the per-world lists that frame building reads, and does the camera and particle maths
 * behind them. Components enter their world's RenderRegistry in OnEnable and leave it in
 * OnDisable; the lists hold raw pointers, so that pairing must not be broken. Cameras derive
 * matrices from their transform and lens fields, and the pixel conversions go through those
 * matrices. A particle system is reset and seeded in Awake, may start playing in OnEnable, and
 * from then on Update drives Simulate, which ages, moves, removes and emits in that order.
 */
#include "engine/render/components.h"

#include <algorithm>
#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen.h"

namespace sky {
namespace {

template <class T>
void Add(std::vector<T*>& v, T* c) {
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
// Erases in place so the others keep their order: frame building takes the first enabled light in
// its list as the sun. A component that is not listed is ignored.
template <class T>
void Remove(std::vector<T*>& v, T* c) {
  auto it = std::find(v.begin(), v.end(), c);
  if (it != v.end()) v.erase(it);
}

// Serves callers while no world is current. The one instance is built on the first call and shared
// afterwards, so changes made through the reference persist.
RenderEnvironment& FallbackEnvironment() {
  static RenderEnvironment env = [] {
    RenderEnvironment e;
    e.skybox = Material::Create(ShaderKind::Sky);
    return e;
  }();
  return env;
}

std::atomic<std::uint32_t> gParticleSeed{0x9E3779B9u};

}  // namespace

// ---------------------------------------------------------------- registry

RenderRegistry::RenderRegistry(World&) { environment.skybox = Material::Create(ShaderKind::Sky); }

void RenderRegistry::OnSceneUnloaded() {
  // Sky, ambient light and fog belong to the scene: the next one starts from
  // the defaults. The graphics quality is the player's and stays.
  RenderQuality quality = environment.quality;
  environment = RenderEnvironment{};
  environment.quality = quality;
  // The fresh RenderEnvironment has a null skybox, so the default sky has to be created again
  // here.
  environment.skybox = Material::Create(ShaderKind::Sky);
}

std::shared_ptr<Material>& RenderSettings::skybox() {
  RenderEnvironment& env = environment();
  // The caller gets a reference to the pointer itself and may set it to null; the next call then
  // fills it again.
  if (!env.skybox) env.skybox = Material::Create(ShaderKind::Sky);
  return env.skybox;
}

RenderEnvironment& RenderSettings::environment() {
  World* w = World::Current();
  return w ? environment(*w) : FallbackEnvironment();
}

RenderEnvironment& RenderSettings::environment(World& world) { return world.System<RenderRegistry>().environment; }

// ---------------------------------------------------------------- MeshRenderer

MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Component(o),
      BoundsSource(o),
      mesh(o.mesh),
      sharedMaterial(o.sharedMaterial),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows) {}

Material& MeshRenderer::material() {
  // A copied renderer starts with ownsMaterial_ false, so its first call here clones even if the
  // original already had its own material. Later calls return the same clone, unless
  // sharedMaterial was reset to null.
  if (!ownsMaterial_ || !sharedMaterial) {
    sharedMaterial = sharedMaterial ? sharedMaterial->Clone() : Material::Create();
    ownsMaterial_ = true;
  }
  return *sharedMaterial;
}

bool MeshRenderer::WorldBounds(Bounds& out) const {
  if (!mesh) return false;
  out = TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
  return true;
}

Bounds MeshRenderer::bounds() const {
  // Without a mesh WorldBounds leaves b alone, and the result is a box of zero size at the
  // object's position.
  Bounds b{transform().position(), Vec3(0)};
  WorldBounds(b);
  return b;
}

void MeshRenderer::OnEnable() {
  auto& reg = world().System<RenderRegistry>().renderers;
  // A slot of 0 or more means already listed; a second entry would leave a stale pointer behind,
  // since OnDisable removes only one.
  if (registrySlot_ >= 0) return;
  registrySlot_ = static_cast<std::int32_t>(reg.size());
  reg.push_back(this);
}

void MeshRenderer::OnDisable() {
  auto* sys = world().FindSystem<RenderRegistry>();
  if (!sys || registrySlot_ < 0) return;
  auto& reg = sys->renderers;
  std::size_t slot = static_cast<std::size_t>(registrySlot_);
  // Constant-time removal: the last renderer moves into the gap and learns its new slot. With [A,
  // B, C], removing A gives [C, B] and C gets slot 0. List order therefore changes. When this is
  // the last entry it is assigned to itself, and the reset below still clears its slot.
  if (slot < reg.size() && reg[slot] == this) {
    reg[slot] = reg.back();
    reg[slot]->registrySlot_ = static_cast<std::int32_t>(slot);
    reg.pop_back();
  }
  registrySlot_ = -1;
}

// ---------------------------------------------------------------- Camera

Camera* Camera::main() {
  World* w = World::Current();
  if (!w) return nullptr;
  auto* sys = w->FindSystem<RenderRegistry>();
  if (!sys) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : sys->cameras) {
    if (!c->isActiveAndEnabled() || !c->CompareTag("MainCamera")) continue;
    // The lowest instance id wins, so the choice does not depend on the order in which cameras
    // were enabled.
    if (!best || c->gameObject().instanceId() < best->gameObject().instanceId()) best = c;
  }
  return best;
}

// A camera measures by its own world's screen and render textures.
int Camera::pixelWidth() const {
  World& world = gameObject().world();
  int w = 0, h = 0;
  // Size fills w and h and returns true only when the target gives a size; otherwise the screen's
  // size applies.
  if (RenderTexture::Of(world).Size(targetTexture, w, h)) return w;
  return Screen::Of(world).width;
}

int Camera::pixelHeight() const {
  World& world = gameObject().world();
  int w = 0, h = 0;
  if (RenderTexture::Of(world).Size(targetTexture, w, h)) return h;
  return Screen::Of(world).height;
}

float Camera::aspect() const {
  int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Built from position and rotation only, so scale on the camera's object does not distort the
  // view.
  Mat4 m = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(m);
}

Mat4 Camera::projectionMatrix() const {
  // The limits keep the depth range from collapsing: near 0 and far 0 become 0.0001 and 0.0011.
  float n = std::max(nearClipPlane, 1e-4f);
  float f = std::max(farClipPlane, n + 1e-3f);
  float a = aspect();
  if (orthographic) {
    float s = orthographicSize;
    return glm::orthoLH_NO(-s * a, s * a, -s, s, n, f);
  }
  return glm::perspectiveLH_NO(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad, a, n, f);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& p) const {
  Vec4 clip = viewProjectionMatrix() * Vec4(p, 1);
  Vec3 camSpace = Vec3(worldToCameraMatrix() * Vec4(p, 1));
  float w = clip.w;
  // Avoids dividing by zero for points in the camera's own plane. Points behind the camera still
  // get x and y, so callers must check that z is positive.
  if (std::fabs(w) < 1e-7f) w = 1e-7f;
  Vec2 ndc(clip.x / w, clip.y / w);
  return {(ndc.x * 0.5f + 0.5f) * pixelWidth(), (ndc.y * 0.5f + 0.5f) * pixelHeight(), camSpace.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  Vec3 origin, dir;
  ScreenPointToRay(Vec2(s.x, s.y), origin, dir);
  Vec3 fwd = transform().forward();
  float along = glm::dot(dir, fwd);
  // The ray starts on the near plane, so the origin's own depth is subtracted to end up s.z in
  // front of the camera.
  if (orthographic) return origin + fwd * (s.z - glm::dot(origin - transform().position(), fwd));
  return origin + dir * (along > 1e-6f ? s.z / along : s.z);
}

void Camera::ScreenPointToRay(const Vec2& s, Vec3& origin, Vec3& direction) const {
  Mat4 inv = glm::inverse(viewProjectionMatrix());
  // Maps pixels to -1..1: x = 480 on a 1920 wide target gives 480 / 1920 * 2 - 1 = -0.5. The lower
  // limit of 1 avoids dividing by an empty target's size.
  Vec2 ndc(s.x / std::max(pixelWidth(), 1) * 2 - 1, s.y / std::max(pixelHeight(), 1) * 2 - 1);
  // Unprojects the pixel at the near (-1) and far (1) ends of the depth range; the line between
  // them is the ray, for perspective and orthographic cameras alike.
  Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
  Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
  origin = pa;
  direction = SafeNormalize(pb - pa);
}

void Camera::OnEnable() { Add(world().System<RenderRegistry>().cameras, this); }
void Camera::OnDisable() {
  if (auto* s = world().FindSystem<RenderRegistry>()) Remove(s->cameras, this);
}

// ---------------------------------------------------------------- Light

Vec3 Light::direction() const { return SafeNormalize(transform().forward()); }
void Light::OnEnable() { Add(world().System<RenderRegistry>().lights, this); }
void Light::OnDisable() {
  if (auto* s = world().FindSystem<RenderRegistry>()) Remove(s->lights, this);
}

// ---------------------------------------------------------------- ParticleSystem

void ParticleSystem::Awake() {
  // A copy made from a live system starts afresh: no particles, its own stream,
  // and it plays on creation like the original did.
  rng_ = gParticleSeed.fetch_add(0x6D2B79F5u) | 1u;
  particles_.clear();
  playing_ = false;
  awakePlayed_ = false;
  time_ = 0;
  emitAccumulator_ = 0;
}

void ParticleSystem::OnEnable() {
  Add(world().System<RenderRegistry>().particles, this);
  // awakePlayed_ limits this to the first enable, so switching the object off and on does not
  // restart the effect.
  if (playOnAwake && !awakePlayed_) {
    awakePlayed_ = true;
    Play();
  }
}

void ParticleSystem::OnDisable() {
  if (auto* s = world().FindSystem<RenderRegistry>()) Remove(s->particles, this);
}

void ParticleSystem::Play() {
  // Zero means not seeded yet, as when Play runs before Awake. The | 1 matters because xorshift
  // never leaves zero.
  if (rng_ == 0) rng_ = gParticleSeed.fetch_add(0x6D2B79F5u) | 1u;
  playing_ = true;
  time_ = 0;
  emitAccumulator_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

float ParticleSystem::Rand01() {
  // xorshift32: a private stream, so effects never disturb the game's random numbers
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits over 2^24 fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(maxParticles, 0); ++i) Spawn();
}

void ParticleSystem::Spawn() {
  const Transform& t = transform();
  Vec3 up = t.up();
  Vec3 dir = up, offset(0);
  auto randomUnit = [this] {
    // A uniform height z with a uniform angle around the axis spreads directions evenly over the
    // sphere.
    float z = Rand01() * 2 - 1, a = Rand01() * 2 * kPi, r = std::sqrt(std::max(0.0f, 1 - z * z));
    return Vec3(r * std::cos(a), z, r * std::sin(a));
  };
  switch (shape) {
    case Shape::Point: dir = randomUnit(); break;
    case Shape::Sphere:
      dir = randomUnit();
      offset = dir * shapeRadius * Rand01();
      break;
    case Shape::Hemisphere:
      dir = randomUnit();
      if (glm::dot(dir, up) < 0) dir = -dir;
      offset = dir * shapeRadius * Rand01();
      break;
    case Shape::Cone: {
      // The square root moves samples outwards so they don't crowd around the axis: with
      // shapeAngle 25, a draw of 0.25 gives 12.5 degrees.
      float angle = std::clamp(shapeAngle, 0.0f, 90.0f) * kDeg2Rad * std::sqrt(Rand01());
      float around = Rand01() * 2 * kPi;
      Vec3 r = t.right(), f = t.forward();
      Vec3 side = r * std::cos(around) + f * std::sin(around);
      dir = SafeNormalize(up * std::cos(angle) + side * std::sin(angle));
      offset = side * shapeRadius * std::sqrt(Rand01());
      break;
    }
  }
  Particle p;
  p.position = t.position() + offset;
  // With startSpeed 3 and startSpeedRandom 0.3 the speed lies between 2.1 and 3.9.
  float speed = startSpeed * (1 + startSpeedRandom * (Rand01() * 2 - 1));
  p.velocity = dir * speed;
  // Never zero, because the over-life curves divide by it.
  p.lifetime = std::max(startLifetime, 1e-3f);
  p.size = startSize * (1 + startSizeRandom * (Rand01() * 2 - 1));
  p.color = startColor;
  particles_.push_back(p);
}

Color ParticleSystem::ParticleColor(const Particle& p) const {
  if (!colorOverLifetime) return p.color;
  return p.color * LerpColor(colorStart, colorEnd, p.age / p.lifetime);
}

float ParticleSystem::ParticleSize(const Particle& p) const {
  if (!sizeOverLifetime) return p.size;
  return p.size * Lerp(sizeStart, sizeEnd, p.age / p.lifetime);
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Age and move what is alive.
  const float g = -9.81f * gravityModifier;
  // Drag 2 over 0.1 s keeps 0.8 of the velocity. The floor at 0 stops a long step from reversing
  // it.
  const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y += g * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // Comes after ageing, so the particles of a stopped system still live out their time.
  if (!playing_) return;
  // Emit over this step, cycle by cycle so a long step never skips a burst.
  float remaining = dt;
  const float cycle = std::max(duration, 1e-3f);
  while (remaining > 0 && playing_) {
    // A step ends at the cycle's end at the latest. With duration 1, time_ 0.9 and dt 0.3, a
    // looping system runs 0.1, wraps to 0, then runs 0.2.
    float step = std::min(remaining, cycle - time_);
    float start = time_, end = time_ + step;
    emitAccumulator_ += rateOverTime * step;
    // Whole particles are emitted and the fraction carries over: a rate of 10 over 0.25 s emits 2
    // and keeps 0.5. Particles refused at maxParticles are not made up later.
    int n = static_cast<int>(emitAccumulator_);
    emitAccumulator_ -= n;
    Emit(n);
    for (const auto& b : bursts) {
      float tb = std::clamp(b.time, 0.0f, cycle - 1e-6f);
      // The interval is half open, so a burst on the border between two steps fires in the later
      // one only.
      if (start <= tb && tb < end) Emit(b.count);
    }
    time_ = end;
    remaining -= step;
    if (time_ >= cycle - 1e-6f) {
      if (loop) {
        time_ = 0;
      } else {
        playing_ = false;
      }
    }
    // The step is not positive when time_ is already at or past the cycle's end, as after duration
    // was shortened during play.
    if (step <= 0) break;
  }
}

void ParticleSystem::Update() { Simulate(world().time().deltaTime); }

}  // namespace sky
