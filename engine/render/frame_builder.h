#pragma once
// Turns one camera's view of a World into draw lists: instance data grouped
// by mesh and shader kind, transparent objects sorted back to front, shadow
// casters for the sun, and particle billboards. Pure CPU work, no OpenGL, so
// it can be measured and tested without a context.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace sky {

class Camera;
class World;

// One drawn object: its model matrix and the material values the shaders read.
struct InstanceData {
  Mat4 model;
  Vec4 color;     // "_Color" (display colour, alpha = opacity)
  Vec4 emission;  // "_EmissionColor" rgb; a = receives shadows (1/0)
  Vec4 extra;     // a surface variant's per-instance values (SurfaceVariant::instanceValues)
  Vec4 extra2;
};
static_assert(sizeof(InstanceData) == 32 * sizeof(float));

struct DrawBatch {
  std::shared_ptr<Mesh> mesh;
  ShaderKind kind = ShaderKind::Lit;
  std::shared_ptr<const SurfaceVariant> variant;  // a lit batch's surface variant, or null
  int texture = 0;  // RenderTexture id or 0
  std::uint32_t firstInstance = 0;
  std::uint32_t instanceCount = 0;
};

struct ParticleVertex {
  Vec3 position;
  Vec2 uv;
  std::uint32_t rgba;
};

struct FramePacket {
  int width = 0, height = 0;
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 cameraPosition{0}, cameraForward{0, 0, 1};
  bool clearToSky = true;
  Color background;
  // Sky
  Color skyTop, skyHorizon, skyBottom;
  float skyExposure = 1;
  // Sun
  bool hasSun = false;
  Vec3 sunDirection{0, -1, 0};  // the way light travels
  Color sunColor;
  float sunIntensity = 0;
  bool shadows = false;
  float shadowStrength = 0;
  Mat4 lightViewProjection{1};     // the nearest cascade's (= cascadeViewProjection[0])
  float shadowTexelWorld = 0.05f;  // world size of one texel of the nearest cascade
  // Cascaded shadow maps: cascade i covers the view from cascadeSplits[i] to
  // cascadeSplits[i + 1] metres along the camera's forward axis.
  static constexpr int kMaxCascades = 3;
  int shadowCascades = 1;
  Mat4 cascadeViewProjection[kMaxCascades]{Mat4{1}, Mat4{1}, Mat4{1}};
  float cascadeTexelWorld[kMaxCascades]{0.05f, 0.05f, 0.05f};
  float cascadeDepthRange[kMaxCascades]{1, 1, 1};  // metres the light's depth 0…1 spans
  float cascadeSplits[kMaxCascades + 1]{0, 0, 0, 0};
  // Ambient and fog
  Color ambientSky, ambientGround;
  bool fog = false;
  Color fogColor;
  float fogDensity = 0;

  std::vector<InstanceData> instances;
  std::vector<DrawBatch> opaque;       // grouped: one batch per mesh × kind (variant) × texture
  std::vector<DrawBatch> transparent;  // back to front
  std::vector<DrawBatch> shadowCasters;  // every caster of any cascade
  // What each cascade draws: only the casters its light box reaches.
  std::vector<DrawBatch> cascadeCasters[kMaxCascades];
  std::vector<ParticleVertex> particleVertices;  // quads, 4 vertices each
  std::uint32_t alphaParticleQuads = 0;          // the first quads blend by alpha...
  std::uint32_t additiveParticleQuads = 0;       // ...the rest add

  void Clear();
};

class FrameBuilder {
 public:
  // Shadow map resolution the light matrices snap to (avoids shimmering).
  int shadowMapSize = 2048;
  // Cascades of the sun's shadow (1…3). Each is a sphere around its slice of
  // the view, so its size (and texel) stays the same as the camera turns; the
  // nearest slice ends kFirstSplit metres out, around the character.
  int shadowCascades = 1;
  static constexpr float kFirstSplit = 16.0f;
  // Builds `out` for `camera` drawing into width × height pixels.
  void Build(World& world, const Camera& camera, int width, int height, bool withShadows, FramePacket& out);

 private:
  struct Entry {
    std::uint64_t key;
    float depth;
    const Mesh* mesh;
    std::shared_ptr<Mesh> const* meshRef;
    int texture;
    ShaderKind kind;
    const std::shared_ptr<const SurfaceVariant>* variant;  // the material's, null for none
    std::uint32_t instance;
    std::uint32_t cascades = 0;  // shadow casters: a bit per cascade that sees it
  };
  std::vector<Entry> entries_;
  std::vector<Entry> shadowEntries_;
  std::vector<Entry> groupScratch_;
  std::vector<InstanceData> scratch_;
  std::vector<std::pair<float, int>> particleOrder_;
  // Surface variants seen so far, in order: a variant's place is part of its batches' key.
  std::vector<const SurfaceVariant*> variants_;
  std::uint64_t VariantSlot(const SurfaceVariant* v);
};

}  // namespace sky
