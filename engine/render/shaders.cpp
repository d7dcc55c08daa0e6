/*
 * Holds the GLSL text of the drawing passes and puts its variants together; nothing here calls GL.
 * The sources carry no #version line, so each has to pass through WithHeader before it is
 * compiled. The surface shader has one fragment body: a define put in front of it switches it to
 * the quick or the detailed variant, and WithHeader's lines then go ahead of that define. The two
 * surface vertex shaders share their inputs and outputs through macros, so either one links with
 * that body.
 */
#include "engine/render/shaders.h"

// The per-vertex and per-instance inputs and the outputs of the surface vertex
// shaders, shared by the quick and the full one so the two never drift apart.
#define SKY_SURFACE_INSTANCE_INPUTS \
  "layout(location = 0) in vec3 aPosition;\n" \
  "layout(location = 1) in vec3 aNormal;\n" \
  "layout(location = 2) in vec2 aUV;\n" \
  "layout(location = 3) in vec4 iModel0;\n" \
  "layout(location = 4) in vec4 iModel1;\n" \
  "layout(location = 5) in vec4 iModel2;\n" \
  "layout(location = 6) in vec4 iModel3;\n" \
  "layout(location = 7) in vec4 iColor;\n" \
  "layout(location = 8) in vec4 iEmission;\n"

// These must match the `in` declarations of kSurfaceFS in name, type and `flat`, or the program
// does not link. The flat ones hold the same value for a whole instance, so interpolating them
// would be wasted work.
#define SKY_SURFACE_VERTEX_OUTPUTS \
  "out vec3 vWorldPos;\n" \
  "out vec3 vNormal;\n" \
  "out vec2 vUV;\n" \
  "flat out vec4 vColor;\n" \
  "flat out vec4 vEmission;\n" \
  "flat out vec4 vExtra;\n" \
  "flat out vec4 vExtra2;\n" \
  "out vec4 vShadowPos0;\n" \
  "out vec4 vShadowPos1;\n" \
  "out vec4 vShadowPos2;\n" \
  "out vec3 vLocalPos;\n" \
  "flat out vec3 vObjectSize;\n" \
  "out vec3 vLocalNormal;\n"

namespace sky::shaders {

// #version has to be the first directive of a shader, so callers add their own defines to `body`,
// never in front of the result.
std::string WithHeader(const char* body, bool gles, bool fragment) {
  std::string s = gles ? "#version 300 es\n" : "#version 330 core\n";
  s += "precision highp float;\nprecision highp int;\n";
  // GLSL ES gives the shadow samplers no default precision, so a fragment shader that declares one
  // fails to compile there without these lines; desktop GLSL accepts them and ignores them.
  if (fragment) s += "precision highp sampler2D;\nprecision highp sampler2DShadow;\nprecision highp sampler2DArrayShadow;\n";
  s += body;
  return s;
}

// The define turns on the prototype and the call of surfaceDetail() in the shared body, and
// `detailGlsl` must then define that function. Because it is appended after the body, it can use
// the uniforms, inputs and helpers such as hash12 declared there. Only albedo, glass and
// glassColor are copied back after the call; what it writes to n and v is dropped.
std::string SurfaceFragmentWithDetail(const std::string& detailGlsl) {
  return std::string("#define SURFACE_DETAIL 1\n") + kSurface.fragment + "\n" + detailGlsl + "\n";
}

// QUICK_START removes the texture lookup and the call of shadowFactor(), the two places where the
// body samples, so a quick surface shows its instance colour under sun, ambient light and fog.
std::string QuickSurfaceFragment() { return std::string("#define QUICK_START 1\n") + kSurface.fragment; }

namespace {

// The quick frames' vertex shader: what the quick fragment shader reads, the
// rest constant. The normal goes through M·S⁻² instead of the inverse
// transpose: the same for a rotation times a scale, and far less code.
const char* kQuickSurfaceVS = R"(
)" SKY_SURFACE_INSTANCE_INPUTS R"(
uniform mat4 uViewProj;

)" SKY_SURFACE_VERTEX_OUTPUTS R"(

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m3 = mat3(model);
  vec3 scale = vec3(length(m3[0]), length(m3[1]), length(m3[2]));
  vWorldPos = world.xyz;
  vNormal = normalize(m3 * (aNormal / max(scale * scale, vec3(1e-12))));
  vUV = aUV;
  vColor = iColor;
  vEmission = iEmission;
  vExtra = vec4(0.0);
  vExtra2 = vec4(0.0);
  vShadowPos0 = vec4(0.0);
  vShadowPos1 = vec4(0.0);
  vShadowPos2 = vec4(0.0);
  vLocalPos = vec3(0.0);
  vObjectSize = vec3(1.0);
  vLocalNormal = aNormal;
  gl_Position = uViewProj * world;
}
)";

}  // namespace

// Belongs with QuickSurfaceFragment: the shadow positions it writes have w = 0, and the full
// body's cascade lookup divides by w. As an example of its normal, scale (2,1,1) and normal
// (1,1,0) give (1/4,1,0) after the division and (0.5,1,0) after the matrix, the same direction as
// the inverse transpose gives.
const char* QuickSurfaceVertex() { return kQuickSurfaceVS; }

namespace {

// Adds the two extra instance inputs at locations 9 and 10 to the shared ones. Each cascade's
// lookup position is first pushed out along the normal by that cascade's own offset, which keeps a
// surface from shadowing itself. vLocalPos measures from the object's low corner in world units,
// for a mesh spanning -0.5 to 0.5: at scale 2, x = -0.5 gives 0 and x = 0.5 gives 2.
const char* kSurfaceVS = R"(
)" SKY_SURFACE_INSTANCE_INPUTS R"(layout(location = 9) in vec4 iExtra;
layout(location = 10) in vec4 iExtra2;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj[3];   // one per shadow cascade
uniform vec3 uShadowNormalOffset; // per cascade, metres along the normal

)" SKY_SURFACE_VERTEX_OUTPUTS R"(

void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m3 = mat3(model);
  vec3 n = normalize(transpose(inverse(m3)) * aNormal);
  vec3 scale = vec3(length(m3[0]), length(m3[1]), length(m3[2]));
  vWorldPos = world.xyz;
  vNormal = n;
  vUV = aUV;
  vColor = iColor;
  vEmission = iEmission;
  vExtra = iExtra;
  vExtra2 = iExtra2;
  vShadowPos0 = uLightViewProj[0] * vec4(world.xyz + n * uShadowNormalOffset.x, 1.0);
  vShadowPos1 = uLightViewProj[1] * vec4(world.xyz + n * uShadowNormalOffset.y, 1.0);
  vShadowPos2 = uLightViewProj[2] * vec4(world.xyz + n * uShadowNormalOffset.z, 1.0);
  vLocalPos = (aPosition + vec3(0.5)) * scale;
  vObjectSize = scale;
  vLocalNormal = aNormal;
  gl_Position = uViewProj * world;
}
)";

// Light is summed in linear colour, then fogged, then taken to display values, and only there
// rolled off by shoulder(): 1.0 comes out as about 0.93. Mode 1 leaves early with fog alone, and
// only modes 1 and 3 write the base alpha. The sun wraps a little past the edge of the lit side:
// ndl = -0.2 gives 0, 0 gives about 0.17 and 1 gives 1. vEmission.a is no colour but a switch:
// above 0.5 the instance receives shadows.
const char* kSurfaceFS = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vExtra;
flat in vec4 vExtra2;
in vec4 vShadowPos0;
in vec4 vShadowPos1;
in vec4 vShadowPos2;
in vec3 vLocalPos;
flat in vec3 vObjectSize;
in vec3 vLocalNormal;

uniform int uMode;            // 0 lit, 1 unlit, 3 transparent (a surface variant draws as lit)
uniform vec3 uSunDir;         // the way the light travels
uniform vec3 uSunColor;       // linear, times intensity
uniform vec3 uAmbientSky;     // linear
uniform vec3 uAmbientGround;  // linear
uniform vec3 uCameraPos;
uniform vec3 uFogColor;       // linear
uniform float uFogDensity;
uniform vec3 uSkyHorizon;     // linear, for glass reflections
uniform int uShadows;
uniform float uShadowStrength;
uniform float uShadowTexel;      // one texel of a cascade, in its 0…1 coordinates
uniform int uCascades;           // 1…3
uniform vec3 uShadowDepthBias;   // per cascade, in the light's depth units
uniform sampler2DArrayShadow uShadowMap;
uniform int uHasTexture;
uniform sampler2D uMainTex;

layout(location = 0) out vec4 oColor;

// What a surface variant's detail changes (engine/render/surface_variant.h).
struct SurfaceDetail {
  vec3 albedo;
  vec3 n;
  vec3 v;
  float glass;
  vec3 glassColor;
};
#ifdef SURFACE_DETAIL
void surfaceDetail(inout SurfaceDetail d);
#endif

// Gamma 2: close to sRGB and much cheaper than pow on software rasterisers.
vec3 toLinear(vec3 c) { return c * c; }
vec3 toDisplay(vec3 c) { return sqrt(max(c, vec3(0.0))); }

float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

// How far inside cascade `p` lies (0 at its edge), or -1 outside it.
float inside(vec3 p) {
  vec2 edge = min(p.xy, vec2(1.0) - p.xy);
  return p.z < 1.0 ? min(edge.x, edge.y) : -1.0;
}

// Four bilinear comparisons (each one a 2×2 filter in the texture unit).
float cascadeShadow(vec3 p, float layer, float bias) {
  float ref = p.z - bias;
  vec2 o = vec2(0.5, -0.5) * uShadowTexel;
  float s = texture(uShadowMap, vec4(p.xy + o.xx, layer, ref)) + texture(uShadowMap, vec4(p.xy + o.xy, layer, ref)) +
            texture(uShadowMap, vec4(p.xy + o.yx, layer, ref)) + texture(uShadowMap, vec4(p.xy + o.yy, layer, ref));
  return s * 0.25;
}

// The nearest cascade that holds the point (two texels in from its edge, so
// the filter never reads the next one); the last fades out at its border.
// The cascade is chosen first and sampled at one place in the code: a
// software rasteriser compiles every texture() call site into its own long
// filtering code, so one site instead of three keeps the first start short.
float shadowFactor() {
  float margin = 2.0 * uShadowTexel;
  vec3 p0 = vShadowPos0.xyz / vShadowPos0.w * 0.5 + 0.5;
  vec3 p1 = vShadowPos1.xyz / vShadowPos1.w * 0.5 + 0.5;
  vec3 p2 = vShadowPos2.xyz / vShadowPos2.w * 0.5 + 0.5;
  vec3 p;
  float layer, bias, fade;  // fade < 0: the shadow as sampled
  if (inside(p0) > margin) {
    p = p0; layer = 0.0; bias = uShadowDepthBias.x; fade = -1.0;
  } else if (uCascades > 1 && inside(p1) > margin) {
    p = p1; layer = 1.0; bias = uShadowDepthBias.y;
    fade = uCascades == 2 ? smoothstep(margin, 0.06, inside(p1)) : -1.0;
  } else if (uCascades > 2 && inside(p2) > margin) {
    p = p2; layer = 2.0; bias = uShadowDepthBias.z; fade = smoothstep(margin, 0.06, inside(p2));
  } else {
    return 1.0;
  }
  float s = cascadeShadow(p, layer, bias);
  return fade < 0.0 ? s : mix(1.0, s, fade);
}

vec3 applyFog(vec3 c) {
  float d = length(vWorldPos - uCameraPos) * uFogDensity;
  return mix(c, uFogColor, 1.0 - exp(-d * d));
}

// Soft shoulder so bright sunlit colours keep their hue instead of clipping.
vec3 shoulder(vec3 c) {
  vec3 over = max(c - vec3(0.8), vec3(0.0));
  return min(c, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over / 0.2));
}

void main() {
  vec4 base = vColor;
#ifndef QUICK_START
  if (uHasTexture == 1) base *= texture(uMainTex, vUV);
#endif
  vec3 albedo = toLinear(base.rgb);
  vec3 emission = toLinear(vEmission.rgb);
  if (uMode == 1) {
    oColor = vec4(toDisplay(applyFog(albedo + emission)), base.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorldPos);

  float glass = 0.0;
  vec3 glassColor = vec3(0.0);
#ifdef SURFACE_DETAIL
  SurfaceDetail detail = SurfaceDetail(albedo, n, v, 0.0, vec3(0.0));
  surfaceDetail(detail);
  albedo = detail.albedo;
  glass = detail.glass;
  glassColor = detail.glassColor;
#endif

  float ndl = dot(n, -uSunDir);
  float wrap = clamp((ndl + 0.2) / 1.2, 0.0, 1.0);
  float sh = 1.0;
#ifndef QUICK_START
  if (uShadows == 1 && vEmission.a > 0.5) sh = shadowFactor();
#endif
  float sun = wrap * (1.0 - uShadowStrength * (1.0 - sh));
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 col = albedo * (ambient + uSunColor * sun);
  // a gentle sheen and rim so shapes read against the sky
  vec3 h = normalize(v - uSunDir);
  // whole powers by squaring: pow() is a long exp/log expansion on software rasterisers
  float spec = max(dot(n, h), 0.0), spec2 = spec * spec, spec4 = spec2 * spec2, spec8 = spec4 * spec4;
  float spec16 = spec8 * spec8;
  col += uSunColor * (spec16 * spec16 * spec16) * 0.10 * sun;  // ^48
  float rim = 1.0 - max(dot(n, v), 0.0);
  rim *= rim;
  col += uAmbientSky * (rim * rim) * 0.12;  // ^4
  col = mix(col, glassColor * mix(0.7, 1.0, sh), glass);
  col += emission;
  col = applyFog(col);
  // a half-step of noise hides the banding of wide, gentle gradients in 8 bits
  float dither = (hash12(gl_FragCoord.xy) - 0.5) / 255.0;
  oColor = vec4(shoulder(toDisplay(col)) + vec3(dither), uMode == 3 ? base.a : 1.0);
}
)";

// The attribute locations are those of the surface shaders, so the same vertex and instance layout
// can feed both. It takes a single light matrix, so each cascade needs its own draw.
const char* kShadowVS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  gl_Position = uLightViewProj * (model * vec4(aPosition, 1.0));
}
)";

// Empty because only depth is wanted, and the rasteriser writes that by itself.
const char* kShadowFS = R"(
void main() {}
)";

// Needs no vertex buffer: vertex ids 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle
// that covers the whole screen. Its depth stays below 1 so that it passes a less-than test against
// a cleared depth buffer, yet lies behind nearly everything drawn.
const char* kSkyVS = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.99999, 1.0);  // just inside the far plane
}
)";

// The view ray is the difference between the pixel's points on the near and far planes, so no
// camera position is needed. uSunDir is the way the light travels, hence the minus sign. The sun's
// disc fades in between about 2.6 and 2.0 degrees from its centre. shoulder() repeats the one in
// kSurfaceFS, as the two are separate programs; change both together to keep bright colours alike.
const char* kSkyFS = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform float uExposure;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHasSun;
layout(location = 0) out vec4 oColor;

vec3 shoulder(vec3 c) {
  vec3 over = max(c - vec3(0.8), vec3(0.0));
  return min(c, vec3(0.8)) + 0.2 * (vec3(1.0) - exp(-over / 0.2));
}

void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float y = dir.y;
  vec3 col;
  if (y >= 0.0) {
    col = mix(uHorizon, uTop, pow(clamp(y, 0.0, 1.0), 0.55));
  } else {
    col = mix(uHorizon, uBottom, smoothstep(0.0, 0.2, -y));
  }
  if (uHasSun == 1) {
    float sd = max(dot(dir, -uSunDir), 0.0);
    float sd2 = sd * sd, sd4 = sd2 * sd2, sd8 = sd4 * sd4, sd16 = sd8 * sd8, sd32 = sd16 * sd16;
    float sd64 = sd32 * sd32;
    col += uSunColor * (sd2 * sd4 * 0.10 + sd64 * 0.18);  // ^6 and ^64 by squaring
    col += uSunColor * smoothstep(0.9990, 0.9994, sd) * 0.9;
  }
  oColor = vec4(shoulder(col * uExposure), 1.0);
}
)";

// Positions arrive in world space, so there is no model matrix. The flat colour comes from one
// vertex of each triangle, so differing corner colours would not blend.
const char* kParticleVS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
flat out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Draws a round dot in a square: alpha is full up to 0.55 of the radius and 0 from the rim on, so
// the corners vanish. The middle is mixed up to a quarter towards white.
const char* kParticleFS = R"(
in vec2 vUV;
flat in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  float d = length(vUV * 2.0 - 1.0);
  float a = 1.0 - smoothstep(0.55, 1.0, d);
  float core = 1.0 - smoothstep(0.0, 0.5, d);
  oColor = vec4(mix(vColor.rgb, vec3(1.0), core * 0.25), vColor.a * a);
}
)";

// Pixel positions count from the bottom left: on a 1280×720 screen (0,0) becomes (-1,-1) and
// (640,360) the centre. With w = 1, uDepth reaches the clipper unchanged and must lie in -1…1.
const char* kUiVS = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform float uDepth;  // world-space canvases: their plane's device depth
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, uDepth, 1.0);
}
)";

// The atlas coordinates refer to its full height: if 256 of 1024 rows were held, the scale would
// be 4, and v = 0.125 (row 128) would read at 0.5. Only the red channel counts there, as coverage
// for the vertex colour's alpha.
const char* kUiFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;  // 0: coverage atlas, 1: colour texture drawn by a camera (rows bottom up)
uniform float uAtlasVScale;  // the atlas texture holds only its used top rows
layout(location = 0) out vec4 oColor;
// One texture() call site for both kinds (see shadowFactor in the surface shader).
void main() {
  vec2 uv = uMode == 0 ? vec2(vUV.x, vUV.y * uAtlasVScale) : vec2(vUV.x, 1.0 - vUV.y);
  vec4 t = texture(uTexture, uv);
  oColor = uMode == 0 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

// The frame's last 3D step: the scene, drawn at the render scale, onto the
// window's pixels — plain (bilinear) or with FXAA-class edge smoothing: five
// taps find the edge and its direction, four more blend along it; flat areas
// leave after the first five.
const char* kPostVS = R"(
out vec2 vUV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// An edge must differ in luma by an eighth of the brightest tap, and by at least 0.0312, so noise
// in dark areas is left alone. `dir` runs along the edge: with the two upper-row taps (nw, ne) at
// 1 and the others at 0 it is (-2,0), which the scaling stretches to -32 and the clamp cuts to -8
// texels. The wider blend `b` then reaches 4 texels each way; if its luma leaves the range of the
// first five taps it has crossed into something else, and the narrower `a` is used.
const char* kPostFS = R"(
in vec2 vUV;
uniform sampler2D uFrame;
uniform vec2 uTexel;  // one pixel of the scene texture
uniform int uFxaa;
layout(location = 0) out vec4 oColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec3 m = texture(uFrame, vUV).rgb;
  if (uFxaa == 0) {
    oColor = vec4(m, 1.0);
    return;
  }
  vec3 nw = texture(uFrame, vUV + vec2(-1.0, -1.0) * uTexel).rgb;
  vec3 ne = texture(uFrame, vUV + vec2(1.0, -1.0) * uTexel).rgb;
  vec3 sw = texture(uFrame, vUV + vec2(-1.0, 1.0) * uTexel).rgb;
  vec3 se = texture(uFrame, vUV + vec2(1.0, 1.0) * uTexel).rgb;
  float lm = luma(m), lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se);
  float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
  float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
  if (hi - lo < max(0.0312, hi * 0.125)) {
    oColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
  float reduce = max((lnw + lne + lsw + lse) * (0.25 / 8.0), 1.0 / 128.0);
  float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uFrame, vUV + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uFrame, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uFrame, vUV - dir * 0.5).rgb + texture(uFrame, vUV + dir * 0.5).rgb);
  float lb = luma(b);
  oColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

}  // namespace

// The variant builders above read kSurface.fragment when called, so do not call them from another
// file's static initialiser, which could run before this object is set up.
const Program kSurface{"surface", kSurfaceVS, kSurfaceFS};
const Program kShadow{"shadow", kShadowVS, kShadowFS};
const Program kSky{"sky", kSkyVS, kSkyFS};
const Program kParticle{"particle", kParticleVS, kParticleFS};
const Program kUi{"ui", kUiVS, kUiFS};
const Program kPost{"post", kPostVS, kPostFS};

}  // namespace sky::shaders

#undef SKY_SURFACE_INSTANCE_INPUTS
#undef SKY_SURFACE_VERTEX_OUTPUTS
