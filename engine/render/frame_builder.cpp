/*
 * Turns a world as one camera sees it into a FramePacket of plain draw data. Build fills in
 * camera, sky and sun first, because culling and the shadow cascades read those values from the
 * packet. It then culls the registered renderers into entries that point at instances by index,
 * sorts the entries, and writes the instances again in draw order so that each batch covers one
 * contiguous range. Particle quads come last. The entry and scratch vectors are members reused
 * between calls, so one FrameBuilder must not run two builds at once.
 */
#include "engine/render/frame_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/components.h"

namespace sky {
namespace {

// Six planes whose normals point inwards: a point is inside when dot(n, p) + w is not negative for
// each of them.
struct Frustum {
  Vec4 planes[6];
  void From(const Mat4& m) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Clip space keeps -w <= x <= w, so row 3 plus or minus row 0 gives the two side planes; y and
    // z work the same way, with depth running from -w to w.
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    for (auto& p : planes) {
      float l = glm::length(Vec3(p));
      if (l > 0) p /= l;
    }
  }
  bool Visible(const Bounds& b) const {
    for (const auto& p : planes) {
      Vec3 n(p);
      float d = glm::dot(n, b.center) + p.w;
      // The box's reach along the normal. With a reach of 1, a centre 0.5 outside the plane still
      // counts as visible, and one 2 outside is rejected. A box near a frustum corner may pass
      // although it is outside, but no visible box is dropped.
      float r = glm::dot(glm::abs(n), b.extents);
      if (d + r < 0) return false;
    }
    return true;
  }
};

Vec4 Linear(const Color& c) { return c.vec(); }

// Hashes the id into a whole number from 0 to 4095, so an object keeps the same seed from frame to
// frame and neighbouring ids are scattered.
float Seed(std::uint64_t id) {
  std::uint64_t x = id * 0x9E3779B97F4A7C15ull;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return static_cast<float>(x % 4096);
}

// Copies what instancing needs out of the material, so its properties are looked up again only
// when the material or its version changes. Values that belong to the object, namely
// receiveShadows and the seed, are left out and set on the instance in Build, since changing them
// does not change the material's version.
void FillCache(const MeshRenderer& r, const Material& m) {
  auto& c = r.cache_;
  c.material = &m;
  c.materialVersion = m.version();
  c.color = Linear(m.GetColor("_Color"));
  Color e = m.GetColor("_EmissionColor");
  c.emission = Vec4(e.r, e.g, e.b, 0);
  c.extra = Vec4(0);
  c.extra2 = Vec4(0);
  const SurfaceVariant* v = m.kind() == ShaderKind::Lit ? m.variant().get() : nullptr;
  if (v && v->instanceValues) v->instanceValues(m, c.extra, c.extra2);
}

const Material& DefaultMaterial() {
  static const Material m(ShaderKind::Lit);
  return m;
}

// The sun's cascades: each slice of the view is wrapped in a sphere (fixed
// size, whatever the camera's heading), seen by an orthographic light camera
// moved in whole texels so the shadows stay put as the camera moves and turns.
void FitCascades(const Camera& camera, float shadowDistance, int mapSize, int cascades, FramePacket& out,
                 Frustum* frustums) {
  // Needs the packet's size, camera position and sun direction to be set already. Fills one
  // frustum per cascade for the caster test in Build.
  cascades = std::clamp(cascades, 1, FramePacket::kMaxCascades);
  out.shadowCascades = cascades;
  const float nearPlane = std::max(camera.nearClipPlane, 0.05f);
  float splits[FramePacket::kMaxCascades + 1] = {nearPlane, shadowDistance, shadowDistance, shadowDistance};
  if (cascades == 1) {
    splits[1] = shadowDistance;
  } else {
    // The first cut lies at half the distance at most. With first at 10 and shadowDistance at 70,
    // three cascades end at 10, 28 and 70, and two end at 10 and 70.
    float first = std::min(FrameBuilder::kFirstSplit, shadowDistance * 0.5f);
    splits[1] = first;
    if (cascades == 3) splits[2] = first + (shadowDistance - first) * 0.3f;
    splits[cascades] = shadowDistance;
  }
  const float aspect = static_cast<float>(out.width) / static_cast<float>(out.height);
  const float tanY = camera.orthographic ? 0.0f : std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
  const Transform& ct = camera.transform();
  const Vec3 forward = ct.forward();
  const Vec3 dir = out.sunDirection;
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical sun
  // switches to the z axis.
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const float back = 300.0f;  // casters up to ~200 m above the shadowed area
  for (int c = 0; c < cascades; ++c) {
    float n = splits[c], f = splits[c + 1];
    // The sphere around the slice, in camera terms: its centre on the forward
    // axis where it is equally far from the near and the far corners.
    float kn = (n * tanY) * (n * tanY) * (1 + aspect * aspect);
    float kf = (f * tanY) * (f * tanY) * (1 + aspect * aspect);
    // Solves (f - z)^2 + kf = (z - n)^2 + kn, where kn and kf are the squared distances of the
    // near and far corners from the axis. With n 1, f 3, tanY 1 and aspect 1 that gives z = 6,
    // which is clamped to 3; the radius is then sqrt(18), about 4.24, rounded up to 4.25.
    float z = std::clamp((f * f - n * n + kf - kn) / (2 * (f - n)), n, f);
    float radius = std::sqrt(std::max((f - z) * (f - z) + kf, (z - n) * (z - n) + kn));
    radius = std::ceil(radius * 4.0f) / 4.0f;  // a steady size: no texel drift from rounding
    Vec3 center = out.cameraPosition + forward * z;
    Mat4 lv = glm::lookAt(center - dir * back, center, up);
    // The centre lies back units from the light camera, so this depth range reaches a full radius
    // past the sphere's far side. cascadeDepthRange below is far minus near of this same call and
    // must change with it.
    Mat4 lp = glm::ortho(-radius, radius, -radius, radius, 1.0f, back + radius * 2);
    Mat4 vp = lp * lv;
    float half = static_cast<float>(mapSize) * 0.5f;
    // Finds where the world origin lands in texels and shifts the projection so that it falls on a
    // whole one. With a 2048 map half is 1024, and an origin at 100.3 moves by -0.3 / 1024. This
    // holds the texel grid still only because the radius does not vary as the camera moves.
    Vec4 o = vp * Vec4(0, 0, 0, 1);
    Vec2 texel(o.x * half, o.y * half);
    Vec2 snapped = glm::round(texel);
    lp[3][0] += (snapped.x - texel.x) / half;
    lp[3][1] += (snapped.y - texel.y) / half;
    out.cascadeViewProjection[c] = lp * lv;
    out.cascadeTexelWorld[c] = 2 * radius / static_cast<float>(mapSize);
    out.cascadeDepthRange[c] = back + radius * 2 - 1.0f;
    frustums[c].From(out.cascadeViewProjection[c]);
  }
  // Entries past the last cascade repeat the shadow distance, so with one cascade they read near,
  // 70, 70 and so on.
  for (int c = 0; c <= FramePacket::kMaxCascades; ++c) out.cascadeSplits[c] = splits[std::min(c, cascades)];
  out.lightViewProjection = out.cascadeViewProjection[0];
  out.shadowTexelWorld = out.cascadeTexelWorld[0];
}

}  // namespace

// Empties the lists but keeps their memory for the next frame. Fields not reset here, such as
// sunDirection, keep old values when there is no sun, so read them only after checking hasSun or
// shadows.
void FramePacket::Clear() {
  instances.clear();
  opaque.clear();
  transparent.clear();
  shadowCasters.clear();
  for (auto& c : cascadeCasters) c.clear();
  particleVertices.clear();
  alphaParticleQuads = additiveParticleQuads = 0;
  hasSun = shadows = fog = false;
  shadowCascades = 1;
}

void FrameBuilder::Build(World& world, const Camera& camera, int width, int height, bool withShadows,
                         FramePacket& out) {
  out.Clear();
  RenderRegistry& reg = world.System<RenderRegistry>();
  RenderEnvironment& env = reg.environment;
  out.width = std::max(width, 1);
  out.height = std::max(height, 1);

  // Camera
  const Transform& ct = camera.transform();
  out.cameraPosition = ct.position();
  out.cameraForward = ct.forward();
  out.view = camera.worldToCameraMatrix();
  {
    float aspect = static_cast<float>(out.width) / static_cast<float>(out.height);
    // Same limits as Camera::projectionMatrix, and they must stay equal or picking will not match
    // the picture. Only the aspect differs in source: it comes from the size passed in.
    float n = std::max(camera.nearClipPlane, 1e-4f), f = std::max(camera.farClipPlane, n + 1e-3f);
    if (camera.orthographic)
      out.projection = glm::orthoLH_NO(-camera.orthographicSize * aspect, camera.orthographicSize * aspect,
                                       -camera.orthographicSize, camera.orthographicSize, n, f);
    else
      out.projection = glm::perspectiveLH_NO(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * kDeg2Rad, aspect, n, f);
  }
  out.viewProjection = out.projection * out.view;
  out.clearToSky = camera.clearFlags == Camera::Clear::Skybox;
  out.background = camera.backgroundColor;

  // Sky
  const Material* sky = env.skybox ? env.skybox.get() : nullptr;
  static const Material defaultSky(ShaderKind::Sky);
  if (!sky) sky = &defaultSky;
  // Falls back colour by colour, so a sky material that lacks one property still uses its others.
  auto skyColor = [&](const char* name) { return sky->HasProperty(name) ? sky->GetColor(name) : defaultSky.GetColor(name); };
  out.skyTop = skyColor("_TopColor");
  out.skyHorizon = skyColor("_HorizonColor");
  out.skyBottom = skyColor("_BottomColor");
  out.skyExposure = sky->HasProperty("_Exposure") ? std::max(sky->GetFloat("_Exposure"), 0.0f) : 1.0f;
  out.ambientSky = env.ambientSkyColor * env.ambientIntensity;
  out.ambientGround = env.ambientGroundColor * env.ambientIntensity;
  out.fog = env.fog && env.fogDensity > 0;
  out.fogDensity = env.fogDensity;
  if (env.fogColor.a > 0) {
    out.fogColor = env.fogColor;
  } else if (out.clearToSky) {
    // The exposure is capped for fog: at exposure 3 the horizon colour is multiplied by 1.5.
    out.fogColor = out.skyHorizon * std::min(out.skyExposure, 1.5f);
  } else {
    out.fogColor = out.background;
  }
  out.fogColor.a = 1;

  // Sun
  const Light* sun = nullptr;
  for (const Light* l : reg.lights)
    if (l->isActiveAndEnabled()) {
      sun = l;
      break;
    }
  Frustum shadowFrustums[FramePacket::kMaxCascades];
  if (sun) {
    out.hasSun = true;
    out.sunDirection = sun->direction();
    out.sunColor = sun->color;
    out.sunIntensity = sun->intensity;
    out.shadows = withShadows && sun->shadows && sun->shadowStrength > 0;
    out.shadowStrength = Clamp01(sun->shadowStrength);
    if (out.shadows) FitCascades(camera, std::max(sun->shadowDistance, 1.0f), shadowMapSize, shadowCascades, out, shadowFrustums);
  }

  // Renderers
  Frustum frustum;
  frustum.From(out.viewProjection);
  entries_.clear();
  shadowEntries_.clear();
  out.instances.reserve(reg.renderers.size() + 16);
  const Mat4& view = out.view;
  for (MeshRenderer* r : reg.renderers) {
    if (!r->mesh || !r->enabled()) continue;
    const GameObject& go = r->gameObject();
    int layer = go.layer();
    // Layer 5 needs bit 32 in the mask. A masked layer is skipped before the shadow test too, so
    // it casts no shadow for this camera. Layers outside 0 to 31 are not filtered.
    if (layer >= 0 && layer < 32 && !(camera.cullingMask & (1u << layer))) continue;
    const Material& m = r->sharedMaterial ? *r->sharedMaterial : DefaultMaterial();
    ShaderKind kind = m.kind();
    if (kind == ShaderKind::Sky) continue;
    const Mat4& model = go.transform().localToWorldMatrix();
    Bounds wb = TransformBounds(r->mesh->bounds(), model);
    bool visible = frustum.Visible(wb);
    // Tested apart from visibility, because an object outside the view can still throw its shadow
    // into it.
    bool caster = out.shadows && r->castShadows && kind != ShaderKind::Transparent && kind != ShaderKind::Particle;
    std::uint32_t cascadeBits = 0;
    if (caster) {
      for (int c = 0; c < out.shadowCascades; ++c)
        if (shadowFrustums[c].Visible(wb)) cascadeBits |= 1u << c;
      caster = cascadeBits != 0;
    }
    if (!visible && !caster) continue;
    if (r->cache_.material != &m || r->cache_.materialVersion != m.version()) FillCache(*r, m);
    const auto& c = r->cache_;
    InstanceData inst{model, c.color, c.emission, c.extra, c.extra2};
    inst.emission.w = r->receiveShadows ? 1.0f : 0.0f;
    const SurfaceVariant* variant = kind == ShaderKind::Lit ? m.variant().get() : nullptr;
    const std::shared_ptr<const SurfaceVariant>* variantRef = variant ? &m.variant() : nullptr;
    if (variant && variant->objectSeed) inst.extra.z = Seed(go.instanceId());
    // Instances are stored in registry order for now; entries carry this index, so sorting moves
    // small entries instead of whole instances.
    auto index = static_cast<std::uint32_t>(out.instances.size());
    out.instances.push_back(inst);
    int tex = (kind == ShaderKind::Unlit || kind == ShaderKind::Transparent) ? m.mainTexture.id() : 0;
    // Lit, unlit, variants, transparent, particles; a variant's batches take
    // its place among the variants where other kinds keep their texture.
    std::uint64_t order = 0, slot = static_cast<std::uint64_t>(tex & 0xFFF);
    switch (kind) {
      case ShaderKind::Lit: order = variant ? 2 : 0; break;
      case ShaderKind::Unlit: order = 1; break;
      case ShaderKind::Sky: order = 3; break;
      case ShaderKind::Transparent: order = 4; break;
      case ShaderKind::Particle: order = 5; break;
    }
    if (variant) slot = VariantSlot(variant) & 0xFFF;
    // Order takes the top 4 bits, slot the next 12 and the mesh id the low 48. An unlit mesh 7
    // with texture 5 gets 0x1005000000000007. Neighbours with equal keys become one draw.
    std::uint64_t key = (order << 60) | (slot << 48) | (r->mesh->id() & 0xFFFFFFFFFFFFull);
    float depth = (view * Vec4(wb.center, 1)).z;
    Entry e{key, depth, r->mesh.get(), &r->mesh, tex, kind, variantRef, index};
    if (visible) entries_.push_back(e);
    if (caster) {
      // Shadow entries are grouped by mesh alone, so renderers with different materials share a
      // shadow batch.
      e.key = r->mesh->id();
      e.cascades = cascadeBits;
      shadowEntries_.push_back(e);
    }
  }

  auto partition = std::stable_partition(entries_.begin(), entries_.end(),
                                         [](const Entry& e) { return e.kind != ShaderKind::Transparent; });
  // Opaque: grouped by key, each group front to back so the depth test rejects
  // hidden pixels early; groups ordered by their nearest object for the same reason.
  std::sort(entries_.begin(), partition, [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.depth < b.depth;
  });
  {
    // Reorder whole groups by their first (nearest) entry.
    std::vector<std::pair<float, std::pair<std::size_t, std::size_t>>> groups;
    std::size_t n = static_cast<std::size_t>(partition - entries_.begin());
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i + 1;
      while (j < n && entries_[j].key == entries_[i].key) ++j;
      groups.push_back({entries_[i].depth, {i, j}});
      i = j;
    }
    if (groups.size() > 1) {
      // Groups move as a whole, which keeps equal keys adjacent as emit requires. The stable sort
      // leaves groups of equal depth in key order.
      std::stable_sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a.first < b.first; });
      groupScratch_.clear();
      for (auto& g : groups)
        groupScratch_.insert(groupScratch_.end(), entries_.begin() + static_cast<std::ptrdiff_t>(g.second.first),
                             entries_.begin() + static_cast<std::ptrdiff_t>(g.second.second));
      std::copy(groupScratch_.begin(), groupScratch_.end(), entries_.begin());
    }
  }
  // Blending needs far to near, so depth alone decides here; emit then merges only those
  // neighbours that happen to share a key.
  std::sort(partition, entries_.end(), [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
  std::sort(shadowEntries_.begin(), shadowEntries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

  scratch_.clear();
  scratch_.reserve(entries_.size() + shadowEntries_.size());
  auto emit = [&](const std::vector<Entry>& list, std::size_t from, std::size_t to, std::vector<DrawBatch>& batches,
                  bool byKey) {
    for (std::size_t i = from; i < to; ++i) {
      const Entry& e = list[i];
      // The i > from test keeps a new range from joining the batch before it. Keys A, A, B with
      // scratch_ at 10 give one batch starting at 10 with 2 instances and one at 12 with 1.
      bool same = !batches.empty() && byKey && i > from && list[i - 1].key == e.key;
      if (!same) {
        DrawBatch b;
        b.mesh = *e.meshRef;
        b.kind = e.kind;
        if (e.variant) b.variant = *e.variant;
        b.texture = e.texture;
        b.firstInstance = static_cast<std::uint32_t>(scratch_.size());
        batches.push_back(std::move(b));
      }
      scratch_.push_back(out.instances[e.instance]);
      ++batches.back().instanceCount;
    }
  };
  std::size_t opaqueEnd = static_cast<std::size_t>(partition - entries_.begin());
  emit(entries_, 0, opaqueEnd, out.opaque, true);
  emit(entries_, opaqueEnd, entries_.size(), out.transparent, true);
  emit(shadowEntries_, 0, shadowEntries_.size(), out.shadowCasters, true);
  // Each cascade gets its own copies of the instances, so that its batches are contiguous as well.
  // Filtering keeps the key order of shadowEntries_.
  for (int c = 0; c < out.shadowCascades && out.shadows; ++c) {
    groupScratch_.clear();
    for (const Entry& e : shadowEntries_)
      if (e.cascades & (1u << c)) groupScratch_.push_back(e);
    emit(groupScratch_, 0, groupScratch_.size(), out.cascadeCasters[c], true);
  }
  // Has to follow the last emit, which still reads the old order through e.instance; from here on
  // only the batch ranges are valid indices.
  out.instances.swap(scratch_);

  // Particles: camera-facing quads, far systems first; additive ones after.
  particleOrder_.clear();
  for (std::size_t i = 0; i < reg.particles.size(); ++i) {
    ParticleSystem* ps = reg.particles[i];
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
    int layer = ps->gameObject().layer();
    if (layer >= 0 && layer < 32 && !(camera.cullingMask & (1u << layer))) continue;
    float d = (view * Vec4(ps->transform().position(), 1)).z;
    // The offset sorts additive systems behind all the alpha ones. A float that large drops d, so
    // additive systems share one key, and adding light gives the same sum in either order.
    particleOrder_.push_back({ps->blend == ParticleSystem::Blend::Additive ? -1e30f + d : d, static_cast<int>(i)});
  }
  std::sort(particleOrder_.begin(), particleOrder_.end(), [](auto& a, auto& b) { return a.first > b.first; });
  // The view matrix holds the inverse of the camera's rotation, so its rows are the camera's right
  // and up axes in world space.
  Vec3 camRight(view[0][0], view[1][0], view[2][0]);
  Vec3 camUp(view[0][1], view[1][1], view[2][1]);
  for (auto& [depth, idx] : particleOrder_) {
    ParticleSystem* ps = reg.particles[static_cast<std::size_t>(idx)];
    bool additive = ps->blend == ParticleSystem::Blend::Additive;
    for (const auto& p : ps->particles()) {
      float s = ps->ParticleSize(p) * 0.5f;
      if (s <= 0) continue;
      std::uint32_t rgba = ps->ParticleColor(p).PackedRGBA();
      Vec3 r = camRight * s, u = camUp * s;
      // Four corners per quad: bottom left, top left, top right, bottom right. Alpha quads come
      // first, so after 3 of them the additive vertices start at 12.
      out.particleVertices.push_back({p.position - r - u, {0, 0}, rgba});
      out.particleVertices.push_back({p.position - r + u, {0, 1}, rgba});
      out.particleVertices.push_back({p.position + r + u, {1, 1}, rgba});
      out.particleVertices.push_back({p.position + r - u, {1, 0}, rgba});
      if (additive)
        ++out.additiveParticleQuads;
      else
        ++out.alphaParticleQuads;
    }
  }
}

// Numbers variants in the order they are first met, starting at 0. The list is not cleared between
// frames, so a variant keeps its slot; only addresses are compared.
std::uint64_t FrameBuilder::VariantSlot(const SurfaceVariant* v) {
  for (std::size_t i = 0; i < variants_.size(); ++i)
    if (variants_[i] == v) return i;
  variants_.push_back(v);
  return variants_.size() - 1;
}

}  // namespace sky
