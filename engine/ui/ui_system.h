#pragma once
// The per-world UI system: pointer routing, layout and the draw list.
//
// The app feeds it the window size, the camera's view-projection (for world
// canvases) and pointer/text/key input, all in window pixels with the origin
// at the bottom left. Events are routed at once, to the topmost raycast
// target under the pointer:
//   - the hit is the last-drawn Image (or Label with raycastTarget) whose
//     rectangle holds the point, in an active object, not clipped away, not
//     under a CanvasGroup that blocks no raycasts;
//   - its events go to the nearest object, from the hit upwards, that has a
//     component other than the passive visual/layout ones (a Button, Slider,
//     a game component...); every enabled component there receives them;
//   - drags go to the nearest ScrollRect, Slider, Joystick or InputField
//     above the hit, else to the pressed object; when a drag starts on
//     another object than the pressed one, the press is cancelled (pointer up,
//     no click) — a button inside a scroll view scrolls instead of clicking;
//   - a click is a release over the object that was pressed.
// Every pointer id is routed on its own (several touches at once).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ui_draw.h"
#include "engine/core/world.h"
#include "engine/ui/components.h"
#include "engine/ui/ui_internal.h"
#include "engine/ui/widgets.h"

namespace sky {

namespace ui_detail {
class AtlasCache;
}

enum class UiKey {
  Backspace, Delete, Left, Right, Home, End, Enter, Escape, Tab,
  SelectLeft, SelectRight, SelectHome, SelectEnd,  // with Shift
  SelectAll,
};

class UiSystem : public WorldSystem {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;
  static UiSystem& Of(World& world) { return world.System<UiSystem>(); }

  // Screen ---------------------------------------------------------------
  void SetScreenSize(int w, int h);
  Vec2 screenSize() const { return screen_; }
  void SetWorldCamera(const Mat4& viewProjection);
  const Mat4& worldCamera() const { return viewProj_; }

  // Input ----------------------------------------------------------------
  void PointerDown(int pointerId, Vec2 pos, PointerButton b = PointerButton::Left);
  void PointerMove(int pointerId, Vec2 pos);
  void PointerUp(int pointerId, Vec2 pos);
  void Scroll(Vec2 pos, float notches);
  void TextInput(std::string_view utf8);
  // A key for the focused field; returns whether a field took it.
  bool KeyDown(UiKey k);
  // Whether a focused field took this key since the current frame began (it
  // is forgotten when the frame ends): an Escape that ended an edit must not
  // also close the panel around the field.
  bool FieldTookKey(UiKey k) const { return (keysTaken_ & KeyBit(k)) != 0; }
  // Whether the pointer (its last position) / a point is over a raycast target.
  bool IsPointerOverUi(int pointerId) const;
  bool IsPointOverUi(Vec2 pos) const;
  // The object that would receive a press at this point (null: none).
  GameObject* HandlerAt(Vec2 pos) const;
  // The topmost raycast target at a point (null: none).
  GameObject* RaycastAt(Vec2 pos) const;
  // Pixels a pointer must move before a drag starts.
  float dragThreshold = 10;
  InputField* focusedField() const { return focused_.get(); }

  // Layout and drawing ---------------------------------------------------------
  // Runs layout groups, size fitters and slider visuals, and lays out text that
  // changed, for the root canvases whose layout inputs changed since they were
  // last laid out (anything that places or sizes an element of theirs: rect
  // placements, texts and their settings, layout settings, slider values,
  // scroll content, objects and components shown or hidden, the screen size).
  // A canvas is laid out again at once while its own layout still moves
  // something (at most kLayoutPasses times), so one run leaves it settled.
  // Runs every frame after LateUpdate; BuildDrawList and pointer events call it
  // too, and it finds nothing to do unless something changed in between.
  void UpdateLayout();
  static constexpr int kLayoutPasses = 3;
  // Layout passes run so far, in all canvases and in one root canvas.
  std::uint64_t layoutPasses() const { return layoutPasses_; }
  std::uint64_t layoutPassesOf(const Canvas& canvas) const;
  const UiDrawList& BuildDrawList();
  const UiDrawList& drawList() const { return list_; }
  // This world's atlas (single-channel, 2048², version bumped on change).
  const UiAtlas& atlas() const;
  ui_detail::AtlasCache& atlasCache() const;
  // Kerning pairs of this world's text.
  KerningCache& kerning() { return kerning_; }

  // Geometry (used by RectTransform) -------------------------------------------
  struct Geom {
    Affine2 toScreen;  // element space (pivot origin, canvas units) to window pixels
    Rect local;        // the element's rectangle in its own space
    bool onScreen = true;
    const Canvas* canvas = nullptr;
  };
  Geom GeometryOf(const GameObject& go) const;
  // A world canvas's normalised device depth (it faces the camera: one depth).
  float CanvasDepth(const Canvas& canvas) const;
  // Preferred size of an element for layout groups and fitters (canvas units).
  Vec2 PreferredSizeOf(const GameObject& go);
  // Children that a layout group arranges.
  void LayoutChildren(const GameObject& go, std::vector<RectTransform*>& out) const;
  // The UI components of an object, kept until a UI component of this world is
  // enabled, disabled or destroyed (UiBehaviour tells MarkComponentsChanged).
  const ui_detail::NodeParts& PartsOf(const GameObject& go) const;
  void MarkComponentsChanged() { ++componentsVersion_; }

  struct DrawState;  // internal to drawing

  void OnPhase(FramePhase phase) override;
  void OnSceneUnloaded() override;
  int order() const override { return 100; }

  // Canvases register themselves while enabled.
  void Register(Canvas* c);
  void Unregister(Canvas* c);

 private:
  struct PointerState {
    Vec2 pos{0}, pressPos{0};
    bool down = false, dragging = false, eligibleForClick = false;
    PointerButton button = PointerButton::Left;
    Ref<GameObject> press, drag, hover;
  };
  struct Hit {
    GameObject* object = nullptr;
  };

  Geom RootGeom(const Canvas& canvas) const;
  static Geom ChildGeom(const Geom& parent, const RectTransform* rt, const Transform& t);
  void SortedCanvases(std::vector<Canvas*>& out) const;
  bool IsNested(const Canvas& c) const;
  std::uint64_t LayoutInputs(const Canvas& c) const;
  void HashNode(const GameObject& go, std::uint64_t& h, int depth) const;
  void LayoutCanvas(Canvas& c);
  void Raycast(Vec2 pos, Hit& hit) const;
  bool RaycastNode(const GameObject& go, const Geom& parent, Vec2 pos, bool hasClip, const Rect& clip,
                   Hit& hit) const;
  GameObject* HandlerFor(GameObject* hit) const;
  GameObject* DragHandlerFor(GameObject* hit) const;
  GameObject* ScrollHandlerFor(GameObject* hit) const;
  PointerEventData EventFor(int id, const PointerState& s, Vec2 delta) const;
  template <class F>
  void Send(GameObject* target, F&& fn);
  void UpdateHover(int id, PointerState& s, const PointerEventData& e);
  void FocusFromPress(GameObject* handler);
  void LayoutNode(GameObject& go, const Geom& parent, int depth);
  bool DrawOnce();
  void DrawNode(const GameObject& go, const Geom& parent, DrawState& st);

  World& world_;
  Vec2 screen_{1920, 1080};
  Mat4 viewProj_{1};
  struct CanvasEntry {
    Canvas* canvas = nullptr;
    bool laidOut = false;
    std::uint64_t inputs = 0;  // hash of the layout inputs after its last layout
    std::uint64_t passes = 0;
  };
  std::vector<CanvasEntry> canvases_;
  std::uint64_t layoutPasses_ = 0;
  bool inLayout_ = false;
  std::uint64_t componentsVersion_ = 1;
  // Each object's parts with the components version they were scanned at; a
  // stale entry is scanned again in place, so its map node is kept.
  struct PartsEntry {
    ui_detail::NodeParts parts;
    std::uint64_t version = 0;
  };
  mutable std::unordered_map<const GameObject*, PartsEntry> parts_;
  mutable std::uint64_t partsPrunedAt_ = 0;  // components version of the last prune
  // Scratch kept between frames, so a steady frame allocates nothing.
  std::vector<Ref<Canvas>> layoutScratch_;
  mutable std::vector<Canvas*> drawOrder_, hitOrder_;
  struct SortEntry {
    Canvas* c;
    bool world;
    float depth;
    int order;
    std::size_t index;
  };
  mutable std::vector<SortEntry> sortScratch_;
  std::map<int, PointerState> pointers_;
  Ref<InputField> focused_;
  static constexpr std::uint32_t KeyBit(UiKey k) { return 1u << static_cast<unsigned>(k); }
  std::uint32_t keysTaken_ = 0;  // FieldTookKey's keys, cleared at the end of each frame
  UiDrawList list_;
  mutable std::unique_ptr<ui_detail::AtlasCache> atlas_;
  KerningCache kerning_;
  friend class InputField;
};

}  // namespace sky
