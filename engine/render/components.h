#pragma once
// Rendering components: MeshRenderer, Camera, Light (the sun), ParticleSystem,
// and the per-world RenderSettings (sky material, ambient light, fog).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/bounds_source.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_quality.h"

namespace sky {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

// Draws `mesh` with `sharedMaterial` at its object's transform. Renderers with
// the same mesh and shader kind are drawn together as instances, whatever their
// colours, so thousands of them cost a handful of draw calls.
class MeshRenderer : public Component, public BoundsSource {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
      : mesh(std::move(m)), sharedMaterial(std::move(mat)) {}
  // A copy (instantiation) shares the material it was given until it recolours it.
  MeshRenderer(const MeshRenderer& o);

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> sharedMaterial;
  bool castShadows = true;
  bool receiveShadows = true;

  // This renderer's own material: on first use it copies sharedMaterial (or a
  // new Lit material when there is none) and makes the copy sharedMaterial,
  // so recolouring it leaves every other renderer alone.
  Material& material();
  // World-space bounds of the mesh; false with no mesh.
  bool WorldBounds(Bounds& out) const override;
  // Same as WorldBounds, for game code reading renderer bounds directly.
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

  // Renderer-internal: instance data cached per material version.
  struct Cache {
    std::uint64_t materialVersion = 0;
    const Material* material = nullptr;
    Vec4 color{1}, emission{0}, extra{0}, extra2{0};
  };
  mutable Cache cache_;
  std::int32_t registrySlot_ = -1;

 private:
  bool ownsMaterial_ = false;
};

class Camera : public Component {
 public:
  enum class Clear { Skybox, SolidColor };

  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 2000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height, world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
  Clear clearFlags = Clear::Skybox;
  // No texture (a default handle): the screen; otherwise the render texture the
  // camera draws into (the camera is one of its owners).
  RenderTextureHandle targetTexture;
  // Layers drawn (bit i = layer i).
  std::uint32_t cullingMask = 0xFFFFFFFFu;

  // The first active, enabled camera tagged "MainCamera" in the current world.
  static Camera* main();

  // Size of what the camera draws into: its render texture, or the screen.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
  // Window pixels, origin bottom left; z = distance in front of the camera
  // along its forward axis (negative behind it).
  Vec3 WorldToScreenPoint(const Vec3& p) const;
  // x, y in window pixels (origin bottom left), z the distance in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // A ray from the camera through a window pixel: origin and unit direction.
  void ScreenPointToRay(const Vec2& screen, Vec3& origin, Vec3& direction) const;

  void OnEnable() override;
  void OnDisable() override;
};

// The sun: a directional light shining along its object's forward axis.
class Light : public Component {
 public:
  Color color{1.0f, 0.95f, 0.86f, 1};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.85f;  // 0 no shadow, 1 black
  float shadowDistance = 70;     // metres in front of the camera that get shadows

  Vec3 direction() const;  // unit, the way the light travels
  void OnEnable() override;
  void OnDisable() override;
};

struct ParticleBurst {
  float time = 0;  // seconds after the start of each cycle
  int count = 10;
};

// Billboards emitted from the object's position. Particles live in world space.
class ParticleSystem : public Component {
 public:
  enum class Shape { Point, Sphere, Hemisphere, Cone };
  enum class Blend { Alpha, Additive };

  float duration = 1;       // seconds of one emission cycle
  float startLifetime = 1;  // seconds a particle lives
  bool loop = false;
  bool playOnAwake = true;  // starts playing when created (enabled)

  float startSpeed = 3;
  float startSpeedRandom = 0.3f;  // ± fraction of startSpeed
  float startSize = 0.3f;
  float startSizeRandom = 0.2f;   // ± fraction of startSize
  Color startColor = Color::White();
  float gravityModifier = 0;      // × 9.81 m/s² downwards
  float drag = 0;                 // velocity lost per second (fraction)
  float rateOverTime = 10;        // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 500;
  Shape shape = Shape::Cone;
  float shapeRadius = 0.1f;
  float shapeAngle = 25;          // cone half-angle, degrees; the cone opens along the object's up axis

  // Colour and size over life: multiplied in, from the value at birth to the value at death.
  bool colorOverLifetime = false;
  Color colorStart = Color::White();
  Color colorEnd = Color(1, 1, 1, 0);
  bool sizeOverLifetime = false;
  float sizeStart = 1;
  float sizeEnd = 0;
  Blend blend = Blend::Alpha;

  struct Particle {
    Vec3 position{0}, velocity{0};
    float age = 0, lifetime = 1, size = 1;
    Color color;
  };

  void Play();
  // Stops emitting; live particles finish their lives (clear: removes them too).
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  // Emitting, or particles still alive.
  bool isPlaying() const { return playing_ || !particles_.empty(); }
  bool isEmitting() const { return playing_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Colour and size of a particle now, after the over-life curves.
  Color ParticleColor(const Particle& p) const;
  float ParticleSize(const Particle& p) const;
  // Advances the system by dt seconds (Update calls it with the frame's step).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float Rand01();
  void Spawn();
  bool playing_ = false;
  bool awakePlayed_ = false;
  float time_ = 0;
  float emitAccumulator_ = 0;
  std::uint32_t rng_ = 0;
  std::vector<Particle> particles_;
};

// Light and sky of one world.
struct RenderEnvironment {
  std::shared_ptr<Material> skybox;  // a Sky material (a new world gets a default one)
  Color ambientSkyColor{0.62f, 0.74f, 0.92f, 1};
  Color ambientGroundColor{0.50f, 0.45f, 0.40f, 1};
  float ambientIntensity = 1.0f;
  bool fog = true;
  // Fog takes the sky's horizon colour unless fogColor's alpha is above 0.
  Color fogColor{0.72f, 0.86f, 1.0f, 0};
  float fogDensity = 0.0032f;  // exponential squared, per metre
  RenderQuality quality = RenderQuality::Medium;  // engine/render/render_quality.h
};

class RenderSettings {
 public:
  // The current world's sky material (never null after first use).
  static std::shared_ptr<Material>& skybox();
  static RenderEnvironment& environment();
  static RenderEnvironment& environment(World& world);
};

// Every enabled rendering component of one world, kept by the components
// themselves so the renderer never walks the whole scene.
class RenderRegistry : public WorldSystem {
 public:
  explicit RenderRegistry(World& world);
  void OnSceneUnloaded() override;
  std::vector<MeshRenderer*> renderers;
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<ParticleSystem*> particles;
  RenderEnvironment environment;
};

}  // namespace sky
