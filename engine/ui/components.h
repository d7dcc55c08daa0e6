#pragma once
// The UI's building blocks: components on ordinary scene objects, so game code
// finds, shows, hides and tweens them like any other object. A Canvas on a
// root object makes a layer; objects below it with a RectTransform are placed
// inside their parent's rectangle; Image and Label draw; CanvasGroup fades and
// blocks; the layout components arrange children.
//
// Coordinates: screen positions are window pixels, origin bottom left, y up.
// Sizes inside a canvas are canvas units; the canvas scaler maps them to
// pixels (a HUD built for its reference resolution looks the same on any
// screen). World-space canvases are placed at their object's world position,
// face the camera and use world units × the object's scale per canvas unit.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/geometry.h"
#include "engine/ui/text.h"

namespace sky {

class UiSystem;

// Run-time state that a copy made from a template does not inherit (a copy
// of a pressed button is not pressed, a copy of a focused field not focused).
template <class T>
struct Transient {
  T value{};
  Transient() = default;
  Transient(const T& v) : value(v) {}
  Transient(const Transient&) {}
  Transient& operator=(const Transient&) { return *this; }
  Transient& operator=(const T& v) {
    value = v;
    return *this;
  }
  operator T() const { return value; }
};

// Base of every component of this module; lets the UI system tell its own
// components apart quickly while walking a canvas.
class UiBehaviour : public Component {
 public:
  enum class Kind : std::uint8_t {
    RectTransform, Canvas, CanvasGroup, RectMask, Image, Label, LayoutElement, LayoutGroup, SizeFitter,
    // Below: components that take pointer events.
    Button, Slider, InputField, ScrollRect, Joystick, EventRelay,
  };
  explicit UiBehaviour(Kind k) : kind_(k) {}
  Kind uiKind() const { return kind_; }
  // Visual and layout components never take pointer events themselves.
  bool passive() const { return kind_ < Kind::Button; }

 private:
  Kind kind_;
};

// Placement of an element inside its parent's rectangle. The anchors are
// fractions of the parent's rectangle; the element's size is the anchors' span
// plus sizeDelta; anchoredPosition moves its pivot from the pivot's point
// between the anchors. Scale is the Transform's localScale (x, y).
class RectTransform : public UiBehaviour {
 public:
  RectTransform() : UiBehaviour(Kind::RectTransform) {}
  Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0}, sizeDelta{100};
  float localRotationZ = 0;  // degrees, counter-clockwise

  // Anchors at a corner, an edge or stretched across the parent.
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void Stretch(float inset = 0) {  // fill the parent, inset on every side
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    anchoredPosition = Vec2(0);
    sizeDelta = Vec2(-2 * inset);
  }
  // The rectangle in this element's own space (pivot at the origin), in canvas units.
  Rect rect() const;
  // Axis-aligned bounds of the element on screen: window pixels, origin bottom left.
  Rect ScreenRect() const;
  // The four corners on screen (bottom-left, top-left, top-right, bottom-right).
  void GetScreenCorners(Vec2 out[4]) const;
  // Whether the element is on screen this frame (a world canvas behind the camera is not).
  bool onScreen() const;
};

// True when the screen point lies inside the element's rotated rectangle.
bool RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screenPoint);
// The screen point in the element's own space (pivot origin, canvas units).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screenPoint, Vec2& local);

// A UI layer. Root canvases are drawn in sortingOrder (higher on top); world
// canvases are always below screen canvases, far ones first.
class Canvas : public UiBehaviour {
 public:
  Canvas() : UiBehaviour(Kind::Canvas) {}
  enum class Mode { ScreenSpace, WorldSpace };
  // ScaleWithShorterSide: the screen's shorter side over the reference's
  // shorter side, whichever way the screen is held (controls under the thumbs
  // keep their size and gaps on a phone turned either way).
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ScaleWithShorterSide };
  int sortingOrder = 0;
  Mode renderMode = Mode::ScreenSpace;
  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;  // 0: follow width, 1: follow height, between: blend (log space)
  float scaleFactor = 1;            // ConstantPixelSize only
  // World space: world units per canvas unit is the object's scale; this
  // extra factor keeps typical pixel-sized content small in the world.
  float worldUnitsPerCanvasUnit = 0.01f;
  // World space, when > 0 (world units): the canvas keeps the size on screen it
  // has at this view depth while the depth stays within [sizeMinDistanceScale,
  // sizeMaxDistanceScale] times it, and grows or shrinks with the depth only
  // beyond those limits: a label stays readable zoomed in and out.
  float sizeReferenceDistance = 0;
  float sizeMinDistanceScale = 0.4f, sizeMaxDistanceScale = 2.5f;

  // Canvas units to pixels for a screen of this size.
  float ScaleFactorFor(Vec2 screen) const;

  void OnEnable() override;
  void OnDisable() override;
};

// Fades a subtree and switches its input off.
class CanvasGroup : public UiBehaviour {
 public:
  CanvasGroup() : UiBehaviour(Kind::CanvasGroup) {}
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Clips the subtree's drawing and pointer hits to this element's rectangle.
class RectMask2D : public UiBehaviour {
 public:
  RectMask2D() : UiBehaviour(Kind::RectMask) {}
};

// Built-in procedural shapes, rasterised into the UI atlas.
enum class Shape : std::uint8_t {
  None,               // plain rectangle
  RoundedRect,        // sliced: corners keep their radius at any size
  RoundedRectOutline, // sliced outline of a rounded rectangle
  Circle, Ring, Star, Arrow, Chevron, Heart, Triangle, Diamond, Cross, Plus, Check,
  SoftCircle,         // a radial glow
};

struct Sprite {
  Shape shape = Shape::None;
  float cornerRadius = 16;  // RoundedRect*: corner radius in canvas units
  float thickness = 0.2f;   // Ring: fraction of the radius; RoundedRectOutline: canvas units
  float softness = 0;       // RoundedRect, Circle: edge blur in canvas units (soft shadows)
  bool operator==(const Sprite&) const = default;

  static Sprite Rect() { return {}; }
  static Sprite RoundedRect(float radius = 16, float softness = 0) { return {Shape::RoundedRect, radius, 0.2f, softness}; }
  static Sprite RoundedRectOutline(float radius = 16, float width = 4) {
    return {Shape::RoundedRectOutline, radius, width, 0};
  }
  static Sprite Of(Shape s, float thickness = 0.2f) { return {s, 16, thickness, 0}; }
};

class Image : public UiBehaviour {
 public:
  Image() : UiBehaviour(Kind::Image) {}
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  Color color = Color::White();
  Sprite sprite;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  bool fillFromEnd = false;  // fill from the right / top / counter-clockwise
  bool raycastTarget = true;
  bool preserveAspect = false;
  // Vertical gradient: colour at the bottom, gradientTop at the top.
  bool gradient = false;
  Color gradientTop = Color::White();
  // Non-zero: draw this render texture (see the renderer) instead of the sprite.
  std::uint32_t renderTexture = 0;

  // Tint set by a Button's transitions, multiplied with color when drawn.
  Color transitionTint = Color::White();
};

// The "font material" of a label: its face colour (and outline) as a named
// material property. Labels share one until they are given their own copy,
// so tinting one never tints others that use the same font.
struct FontMaterial {
  std::string name = "DejaVuSans SDF Material";
  Color faceColor = Color::White();
  Color outlineColor = Color::Black();
  float outlineWidth = 0;  // canvas units; 0: none
  // "_FaceColor", "_OutlineColor"
  bool HasProperty(std::string_view property) const;
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const Color& c);
  float GetFloat(std::string_view property) const;  // "_OutlineWidth"
  void SetFloat(std::string_view property, float v);
  static const std::shared_ptr<FontMaterial>& Default();
};

// A text label, optionally with rich-text markup (see ParseRichText).
class Label : public UiBehaviour {
 public:
  Label() : UiBehaviour(Kind::Label) {}
  Label(const Label& o);

  void SetText(std::string utf8);
  const std::string& text() const { return text_; }

  float fontSize = 36;
  Color color = Color::White();
  bool richText = true;  // false: markup is shown literally
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = false;
  bool bold = false;
  float lineSpacing = 0;
  // Shrinks (or grows) the size within [fontSizeMin, fontSizeMax] so the text fits its box.
  bool autoSize = false;
  float fontSizeMin = 18, fontSizeMax = 72;
  bool raycastTarget = false;
  // Drop shadow under the text.
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  Vec2 shadowOffset{2, -3};

  // The face colour of the material in use (own copy if any, else shared).
  Color faceColor() const { return material().faceColor; }
  // Sets the face colour on this label's own copy of the material (made on first use).
  void SetFaceColor(const Color& c) { fontMaterial().faceColor = c; }
  // The material shared with other labels, and this label's own copy.
  const std::shared_ptr<FontMaterial>& fontSharedMaterial() const { return shared_; }
  void SetFontSharedMaterial(std::shared_ptr<FontMaterial> m);
  FontMaterial& fontMaterial();  // copies the shared material on first use ("<name> (Instance)")
  bool hasOwnMaterial() const { return own_.has_value(); }
  const FontMaterial& material() const { return own_ ? *own_ : *shared_; }

  // The size used for the last layout (fontSize, or the fitted one with autoSize).
  float shownFontSize() const { return shownSize_; }
  // Size the text wants (canvas units): unwrapped width, height at the current width when wrapping.
  float preferredWidth() const;
  float preferredHeight() const;

  // The layout of the text in its rectangle (kept until something changes).
  const TextLayout& layout() const;
  // The layout for a box of this size (canvas units), redone only when the
  // text, its settings or the box changed.
  const TextLayout& LayoutFor(float width, float height) const;

 private:
  friend class UiSystem;

  struct Key {
    std::string text;
    float fontSize = 0, width = -1, height = -1, lineSpacing = 0, minSize = 0, maxSize = 0;
    bool rich = false, wrap = false, bold = false, autoSize = false;
    TextAlign align = TextAlign::MiddleCenter;
    Color color;
    bool operator==(const Key&) const = default;
  };
  std::string text_;
  std::shared_ptr<FontMaterial> shared_ = FontMaterial::Default();
  std::optional<FontMaterial> own_;
  mutable Key key_;
  mutable TextLayout layout_;
  mutable Key measureKey_;
  mutable Vec2 measured_{0};
  mutable float shownSize_ = 36;
};

// Layout ---------------------------------------------------------------------

// Overrides what layout groups read from an element.
class LayoutElement : public UiBehaviour {
 public:
  LayoutElement() : UiBehaviour(Kind::LayoutElement) {}
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;  // <0: not set
  float flexibleWidth = -1, flexibleHeight = -1;
};

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Arranges the active children of its object (those with a RectTransform and
// not ignoring layout). Children are anchored to the top-left corner.
class LayoutGroup : public UiBehaviour {
 public:
  LayoutGroup() : UiBehaviour(Kind::LayoutGroup) {}
  Padding padding;
  TextAlign childAlignment = TextAlign::UpperLeft;
  virtual Vec2 PreferredSize(UiSystem& ui) const = 0;
  virtual void Arrange(UiSystem& ui, const Rect& own) const = 0;
};

// A vertical list (leaderboard rows) or, with `horizontal`, a row.
class VerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true, childControlHeight = false;
  bool childForceExpandWidth = true, childForceExpandHeight = false;
  Vec2 PreferredSize(UiSystem& ui) const override;
  void Arrange(UiSystem& ui, const Rect& own) const override;

 protected:
  bool horizontal_ = false;
};
class HorizontalLayoutGroup : public VerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() {
    horizontal_ = true;
    childControlWidth = false;
    childControlHeight = true;
    childForceExpandWidth = false;
    childForceExpandHeight = true;
  }
};

// A grid of equal cells (shop cards), filled row by row from the top left.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  Vec2 PreferredSize(UiSystem& ui) const override;
  void Arrange(UiSystem& ui, const Rect& own) const override;
  // Columns used for a given width.
  int ColumnsFor(float width, int childCount) const;
};

// Sizes its own element to what its content wants.
class ContentSizeFitter : public UiBehaviour {
 public:
  ContentSizeFitter() : UiBehaviour(Kind::SizeFitter) {}
  enum class Fit { Unconstrained, MinSize, PreferredSize };
  Fit horizontalFit = Fit::Unconstrained;
  Fit verticalFit = Fit::PreferredSize;
};

}  // namespace sky
