#pragma once
// The UI pass: the UI's draw list over (or, for world-space canvases, into)
// the frame, with the glyph atlas uploaded as far down as it holds glyphs,
// and after that only the rows that changed.
// Internal to the renderer: needs a current GL context.
#include <cstdint>
#include <functional>

#include "engine/core/ui_draw.h"
#include "engine/render/gl/gpu_cache.h"
#include "engine/render/gl/programs.h"
#include "engine/render/gl/targets.h"
#include "engine/render/renderer.h"

namespace sky::gl {

class UiPass {
 public:
  // Which batches a pass draws: all of them, only the world-space ones (into
  // the scene before the post pass, against its depth), or only the rest.
  enum class Part { All, WorldSpace, ScreenSpace };

  UiPass(const UiProgram& program, const RenderTextureCache& renderTextures);

  void SetStats(RenderStats* stats) { stats_ = stats; }
  // Into the bound framebuffer; `w`×`h` is its size, the list's coordinates
  // scale to it. `depth`: whether the target holds the scene's depth.
  void Draw(const UiDrawList& list, const UiAtlas* atlas, int w, int h, bool depth, Part part = Part::All);

  // Quick frames show a render texture's picture by drawing its camera
  // straight into the frame where the picture goes, with no texture in
  // between (one pipeline fewer to compile). The pass fills the picture's
  // rectangle with the camera's background (drawn with the UI's own pipeline:
  // a clip-limited clear would compile one more) and clears the depth, then
  // `draw` draws the camera's view into the area its whole picture covers
  // (clearing nothing). Only a batch that draws one upright, untinted, opaque
  // rectangle is shown so; other batches of render textures are left out of
  // such a frame. Empty (the default): pictures are sampled.
  struct PictureDrawer {
    // The colour the texture's camera clears to; false when no camera draws it.
    std::function<bool(const TextureRef& texture, Color& background)> background;
    std::function<void(const TextureRef& texture, const DrawArea& area)> draw;
  };
  void SetPictureDrawer(PictureDrawer drawer) { drawPicture_ = std::move(drawer); }
  // The rows of `atlas` a first upload sends: its used part with an empty row
  // below, in steps of 128 (a valid atlas).
  static int TextureRows(const UiAtlas& atlas);

 private:
  void Begin(float screenW, float screenH, int w, int h);  // the pass's GL state
  void DrawPicture(const UiDrawList& list, const UiDrawBatch& b, const UiAtlas* atlas, float sx, float sy);
  // A fully covered atlas texel (the centre of a 3×3 block), for plain fills; false when there is none.
  bool SolidTexel(const UiAtlas& atlas, int& x, int& y);
  void UploadAtlas(const UiAtlas* atlas);
  float AtlasVScale() const;

  const UiProgram& program_;
  const RenderTextureCache& renderTextures_;
  RenderStats* stats_ = nullptr;
  PictureDrawer drawPicture_;
  int solidX_ = -1, solidY_ = -1;  // SolidTexel's last find
  VertexArray fillVao_;            // one quad for DrawPicture's fill, laid out as the list's vertices
  Buffer fillVbo_, fillIbo_;
  VertexArray vao_;
  Buffer vbo_, ibo_;
  Texture atlasTex_;
  const UiAtlas* atlasSeen_ = nullptr;  // the atlas the texture holds, as of atlasVersion_
  std::uint64_t atlasVersion_ = ~0ull;
  int atlasW_ = 0, atlasH_ = 0;
  int atlasTexH_ = 0;  // rows of the atlas texture (the used part of atlasH_)
};

}  // namespace sky::gl
