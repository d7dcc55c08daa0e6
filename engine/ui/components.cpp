/*
 * Implements the element geometry queries, canvas scaling, font materials, text labels and layout
 * groups of the UI. Geometry comes from the UiSystem, which supplies a local rectangle and a
 * transform to the screen. Labels cache their text layout under a key of its inputs, with a second
 * cache for the unwrapped size. Layout groups work in two passes: PreferredSize reports what the
 * children need, and Arrange writes anchors, size and position into each child through Place.
 */
#include "engine/ui/components.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

// RectTransform -------------------------------------------------------------

Rect RectTransform::rect() const { return UiSystem::Of(world()).GeometryOf(gameObject()).local; }

// The corners go round the rectangle from its lowest x and y: first along y, then x, then back
// down y.
void RectTransform::GetScreenCorners(Vec2 out[4]) const {
  UiSystem::Geom g = UiSystem::Of(world()).GeometryOf(gameObject());
  const Rect& r = g.local;
  out[0] = g.toScreen.Apply({r.x, r.y});
  out[1] = g.toScreen.Apply({r.x, r.yMax()});
  out[2] = g.toScreen.Apply({r.xMax(), r.yMax()});
  out[3] = g.toScreen.Apply({r.xMax(), r.y});
}

Rect RectTransform::ScreenRect() const {
  Vec2 c[4];
  GetScreenCorners(c);
  // All four corners are needed because a rotated element can have its extremes at any of them;
  // the result is the axis-aligned box around it.
  Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  Vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  return Rect::MinMax(lo, hi);
}

bool RectTransform::onScreen() const { return UiSystem::Of(world()).GeometryOf(gameObject()).onScreen; }

bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screenPoint, Vec2& local) {
  UiSystem::Geom g = UiSystem::Of(rt.world()).GeometryOf(rt.gameObject());
  // An element scaled to nothing has a determinant near zero and no usable inverse. On false,
  // local is left as the caller had it.
  if (!g.onScreen || std::fabs(g.toScreen.Determinant()) < 1e-12f) return false;
  local = g.toScreen.Inverse().Apply(screenPoint);
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screenPoint) {
  UiSystem::Geom g = UiSystem::Of(rt.world()).GeometryOf(rt.gameObject());
  if (!g.onScreen || std::fabs(g.toScreen.Determinant()) < 1e-12f) return false;
  Vec2 p = g.toScreen.Inverse().Apply(screenPoint);
  // Slack in local units, so a point on the edge isn't lost to rounding in the inverse transform.
  const float eps = 1e-3f;
  return p.x >= g.local.x - eps && p.x <= g.local.xMax() + eps && p.y >= g.local.y - eps && p.y <= g.local.yMax() + eps;
}

// Canvas -------------------------------------------------------------------

float Canvas::ScaleFactorFor(Vec2 screen) const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  if (scaleMode == ScaleMode::ScaleWithShorterSide)
    return std::min(screen.x, screen.y) / std::min(referenceResolution.x, referenceResolution.y);
  // Equal and opposite ratios cancel out: a screen twice as wide and half as high as the reference
  // gives 1 and -1, so a match of 0.5 yields a factor of 1.
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::OnEnable() { UiSystem::Of(world()).Register(this); }
void Canvas::OnDisable() {
  if (auto* ui = world().FindSystem<UiSystem>()) ui->Unregister(this);
}

// Font material ---------------------------------------------------------------

bool FontMaterial::HasProperty(std::string_view p) const {
  return p == "_FaceColor" || p == "_OutlineColor" || p == "_OutlineWidth";
}
Color FontMaterial::GetColor(std::string_view p) const {
  // Any name other than the outline's reads as the face colour, while SetColor ignores names it
  // doesn't know.
  if (p == "_OutlineColor") return outlineColor;
  return faceColor;
}
void FontMaterial::SetColor(std::string_view p, const Color& c) {
  if (p == "_FaceColor") faceColor = c;
  if (p == "_OutlineColor") outlineColor = c;
}
float FontMaterial::GetFloat(std::string_view p) const { return p == "_OutlineWidth" ? outlineWidth : 0; }
void FontMaterial::SetFloat(std::string_view p, float v) {
  if (p == "_OutlineWidth") outlineWidth = v;
}
// One instance for the whole program, so a change made to it shows in every label that shares it.
const std::shared_ptr<FontMaterial>& FontMaterial::Default() {
  static std::shared_ptr<FontMaterial> m = std::make_shared<FontMaterial>();
  return m;
}

// Label ----------------------------------------------------------------------

Label::Label(const Label& o)
    : UiBehaviour(o),
      fontSize(o.fontSize),
      color(o.color),
      richText(o.richText),
      alignment(o.alignment),
      wrap(o.wrap),
      bold(o.bold),
      lineSpacing(o.lineSpacing),
      autoSize(o.autoSize),
      fontSizeMin(o.fontSizeMin),
      fontSizeMax(o.fontSizeMax),
      raycastTarget(o.raycastTarget),
      shadow(o.shadow),
      shadowColor(o.shadowColor),
      shadowOffset(o.shadowOffset),
      text_(o.text_),
      shared_(o.shared_),
      own_(o.own_) {}

void Label::SetText(std::string utf8) { text_ = std::move(utf8); }

void Label::SetFontSharedMaterial(std::shared_ptr<FontMaterial> m) {
  // Null falls back to the default, which keeps shared_ safe to dereference in fontMaterial().
  // Dropping the label's own copy ends the life of references handed out from it.
  shared_ = m ? std::move(m) : FontMaterial::Default();
  own_.reset();
}

FontMaterial& Label::fontMaterial() {
  // The copy is made on the first call and kept, so later changes to the shared material no longer
  // reach this label through it.
  if (!own_) {
    own_ = *shared_;
    own_->name = shared_->name + " (Instance)";
  }
  return *own_;
}

const TextLayout& Label::LayoutFor(float width, float height) const {
  // Unchanged (the common case): compare in place, copy nothing.
  const Key& o = key_;
  // Every label field that LayoutFor reads must be compared here and stored in the key below, or a
  // change to it would leave the old layout in place. The size limits count only with autoSize on.
  if (o.width == width && o.height == height && o.fontSize == fontSize && o.lineSpacing == lineSpacing &&
      o.rich == richText && o.wrap == wrap && o.bold == bold && o.align == alignment && o.color == color &&
      o.autoSize == autoSize && (!autoSize || (o.minSize == fontSizeMin && o.maxSize == fontSizeMax)) &&
      o.text == text_)
    return layout_;
  Key k;
  k.text = text_;
  k.fontSize = fontSize;
  k.width = width;
  k.height = height;
  k.lineSpacing = lineSpacing;
  k.rich = richText;
  k.wrap = wrap;
  k.bold = bold;
  k.align = alignment;
  k.color = color;
  k.autoSize = autoSize;
  if (autoSize) {
    k.minSize = fontSizeMin;
    k.maxSize = fontSizeMax;
  }
  key_ = std::move(k);
  TextLayoutParams p;
  p.width = width;
  p.height = height;
  p.wrap = wrap;
  p.align = alignment;
  p.lineSpacing = lineSpacing;
  // Lays the text out at one size and tells whether it fits. Each call overwrites layout_ and
  // shownSize_, so the last call made decides what is shown.
  auto layoutAt = [&](float size) {
    TextStyle base{size, color, bold};
    std::vector<TextRun> runs = richText ? ParseRichText(text_, base) : std::vector<TextRun>{TextRun{text_, base}};
    // Empty text still gets one run, which carries the base style into the layout.
    if (runs.empty()) runs.push_back({std::string(), base});
    LayoutText(runs, p, layout_);
    shownSize_ = size;
    return layout_.width <= width + 1e-3f && layout_.height <= height + 1e-3f;
  };
  // Limits given the wrong way round are swapped, and the lower one never goes below zero.
  float lo = std::max(0.0f, std::min(fontSizeMin, fontSizeMax)), hi = std::max(fontSizeMin, fontSizeMax);
  // The short circuit matters: layoutAt(hi) runs only with autoSize on and a box that has area. If
  // the largest size fits, its layout is already in place and no search is needed.
  if (!autoSize || width <= 0 || height <= 0 || layoutAt(hi)) {
    if (!autoSize || width <= 0 || height <= 0) layoutAt(fontSize);
    return layout_;
  }
  // The largest size that fits, to a tenth of a unit (the smallest when none does).
  for (int i = 0; i < 16 && hi - lo > 0.1f; ++i) {
    // With limits 10 and 20, 15 is tried first; if it fits, 17.5 is next, otherwise 12.5. Seven
    // halvings bring that range under 0.1.
    float mid = (lo + hi) * 0.5f;
    if (layoutAt(mid)) lo = mid;
    else hi = mid;
  }
  // The last size tried may have been one that didn't fit, so the chosen one is laid out again.
  layoutAt(lo);
  return layout_;
}

const TextLayout& Label::layout() const {
  // A negative key width leads to a layout from the element's current rectangle. Otherwise the
  // result of the latest LayoutFor call is returned without comparing its inputs again.
  if (key_.width < 0) {
    Rect r = UiSystem::Of(world()).GeometryOf(gameObject()).local;
    return LayoutFor(r.width, r.height);
  }
  return layout_;
}

float Label::preferredWidth() const {
  Key k;
  // Box size, wrapping, alignment and colour stay out of this key because the measurement doesn't
  // depend on them. It is taken at fontSize, even with autoSize on.
  k.text = text_;
  k.fontSize = fontSize;
  k.rich = richText;
  k.bold = bold;
  k.lineSpacing = lineSpacing;
  if (!(k == measureKey_)) {
    measureKey_ = k;
    TextStyle base{fontSize, color, bold};
    std::vector<TextRun> runs = richText ? ParseRichText(text_, base) : std::vector<TextRun>{TextRun{text_, base}};
    if (runs.empty()) runs.push_back({std::string(), base});
    TextLayoutParams p;
    p.lineSpacing = lineSpacing;
    TextLayout l;
    LayoutText(runs, p, l);
    measured_ = {l.width, l.height};
  }
  return measured_.x;
}

float Label::preferredHeight() const {
  // Wrapped height depends on the width, so it comes from a layout in the current rectangle, which
  // also replaces the cached one.
  if (wrap) {
    Rect r = UiSystem::Of(world()).GeometryOf(gameObject()).local;
    return LayoutFor(r.width, r.height).height;
  }
  // Called for its side effect: it refreshes measured_, which holds the height too.
  preferredWidth();
  return measured_.y;
}

// Layout groups -------------------------------------------------------------

namespace {
// Col and Row read the alignment as a cell in rows of three and give 0, 0.5 or 1: value 5 is
// column 1 and row 0.5.
float Col(TextAlign a) { return (static_cast<int>(a) % 3) * 0.5f; }
float Row(TextAlign a) { return (static_cast<int>(a) / 3) * 0.5f; }

Vec2 CurrentSize(const RectTransform* rt) { return rt ? rt->sizeDelta : Vec2(0); }

// Places a child with its top-left corner at (left, top) from the parent's
// top-left, with the given size.
void Place(RectTransform& c, float left, float top, Vec2 size) {
  // With both anchors on the parent's top-left corner, sizeDelta is the size itself. Y points up,
  // hence the minus signs: left 10, top 20, size 100x40 and a centred pivot give the position (60,
  // -40).
  c.anchorMin = c.anchorMax = Vec2(0, 1);
  c.sizeDelta = size;
  c.anchoredPosition = {left + c.pivot.x * size.x, -top - (1 - c.pivot.y) * size.y};
}
}  // namespace

Vec2 VerticalLayoutGroup::PreferredSize(UiSystem& ui) const {
  std::vector<RectTransform*> kids;
  UiSystem::LayoutChildren(gameObject(), kids);
  // One body serves both directions: ax indexes the axis the children run along, and 1 - ax the
  // one across it. Sizes add up along the first and the largest counts on the second.
  int ax = horizontal_ ? 0 : 1;  // main axis
  bool controlMain = horizontal_ ? childControlWidth : childControlHeight;
  bool controlCross = horizontal_ ? childControlHeight : childControlWidth;
  float main = 0, cross = 0;
  for (RectTransform* k : kids) {
    Vec2 pref = ui.PreferredSizeOf(k->gameObject());
    Vec2 cur = CurrentSize(k);
    float m = controlMain ? pref[ax] : cur[ax];
    float c = controlCross ? pref[1 - ax] : cur[1 - ax];
    main += m;
    cross = std::max(cross, c);
  }
  // The check for no children also keeps the unsigned size() - 1 from wrapping round.
  if (!kids.empty()) main += spacing * static_cast<float>(kids.size() - 1);
  Vec2 out;
  out[ax] = main;
  out[1 - ax] = cross;
  return out + Vec2(padding.left + padding.right, padding.top + padding.bottom);
}

void VerticalLayoutGroup::Arrange(UiSystem& ui, const Rect& own) const {
  std::vector<RectTransform*> kids;
  UiSystem::LayoutChildren(gameObject(), kids);
  if (kids.empty()) return;
  Vec2 inner{own.width - padding.left - padding.right, own.height - padding.top - padding.bottom};
  int ax = horizontal_ ? 0 : 1;
  bool controlMain = horizontal_ ? childControlWidth : childControlHeight;
  bool controlCross = horizontal_ ? childControlHeight : childControlWidth;
  bool expandMain = horizontal_ ? childForceExpandWidth : childForceExpandHeight;
  bool expandCross = horizontal_ ? childForceExpandHeight : childForceExpandWidth;
  std::vector<Vec2> sizes(kids.size());
  float total = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Vec2 pref = ui.PreferredSizeOf(kids[i]->gameObject());
    Vec2 cur = CurrentSize(kids[i]);
    float m = controlMain ? pref[ax] : cur[ax];
    // A controlled child fills the inner space when expanding, and otherwise takes its preferred
    // size up to that space. An uncontrolled child keeps its own size, even if it is larger.
    float c = controlCross ? (expandCross ? inner[1 - ax] : std::min(pref[1 - ax], inner[1 - ax])) : cur[1 - ax];
    sizes[i][ax] = m;
    sizes[i][1 - ax] = c;
    total += m;
  }
  total += spacing * static_cast<float>(kids.size() - 1);
  float extra = inner[ax] - total;
  // Only spare room is shared out: 60 units left over among three children adds 20 to each. When
  // the children need more than there is, none is shrunk.
  if (controlMain && expandMain && extra > 0) {
    float each = extra / static_cast<float>(kids.size());
    for (auto& s : sizes) s[ax] += each;
    total = inner[ax];
    extra = 0;
  }
  // Where the block starts along the main axis (alignment of the whole run).
  float mainAlign = horizontal_ ? Col(childAlignment) : Row(childAlignment);
  float crossAlign = horizontal_ ? Row(childAlignment) : Col(childAlignment);
  // A run that is too long starts at the padding edge whatever the alignment, and overflows at the
  // far end.
  float cursor = std::max(0.0f, inner[ax] - total) * mainAlign;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // This may be negative: a centred child that is too large sticks out equally on both sides.
    float crossOff = (inner[1 - ax] - sizes[i][1 - ax]) * crossAlign;
    float left, top;
    if (horizontal_) {
      left = padding.left + cursor;
      top = padding.top + crossOff;
    } else {
      left = padding.left + crossOff;
      top = padding.top + cursor;
    }
    Place(*kids[i], left, top, sizes[i]);
    cursor += sizes[i][ax] + spacing;
  }
}

int GridLayoutGroup::ColumnsFor(float width, int count) const {
  if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
  if (constraint == Constraint::FixedRowCount) {
    int rows = std::max(1, constraintCount);
    // Rounds up, so seven children in three rows need three columns.
    return std::max(1, (count + rows - 1) / rows);
  }
  float inner = width - padding.left - padding.right;
  float step = cellSize.x + spacing.x;
  // Written as negated comparisons so that NaN also ends up at one column.
  if (!(step > 0) || !(inner > 0)) return 1;
  // The last column needs no gap after it, so one spacing is added first: inner width 320, cells
  // of 100 and spacing 10 give 330 / 110 = 3. The small term keeps an exact fit from rounding
  // down.
  float cols = std::floor((inner + spacing.x + 1e-3f) / step);
  // Clamped while still a float, since converting a value too large for int is undefined.
  return static_cast<int>(std::clamp(cols, 1.0f, 100000.0f));
}

Vec2 GridLayoutGroup::PreferredSize(UiSystem& ui) const {
  std::vector<RectTransform*> kids;
  UiSystem::LayoutChildren(gameObject(), kids);
  int n = static_cast<int>(kids.size());
  float width = ui.GeometryOf(gameObject()).local.width;
  int cols = ColumnsFor(width, n);
  // Columns that would stay empty aren't asked for: two children with room for five report two
  // columns.
  if (constraint == Constraint::Flexible) cols = std::min(cols, std::max(1, n));
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  float w = cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
  float h = rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void GridLayoutGroup::Arrange(UiSystem&, const Rect& own) const {
  std::vector<RectTransform*> kids;
  UiSystem::LayoutChildren(gameObject(), kids);
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  int cols = ColumnsFor(own.width, n);
  int rows = (n + cols - 1) / cols;
  // A single short row is aligned by the cells it really has, not by the columns that would fit.
  int usedCols = std::min(cols, n);
  float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  float innerW = own.width - padding.left - padding.right;
  float innerH = own.height - padding.top - padding.bottom;
  float ox = padding.left + std::max(0.0f, innerW - blockW) * Col(childAlignment);
  float oy = padding.top + std::max(0.0f, innerH - blockH) * Row(childAlignment);
  for (int i = 0; i < n; ++i) {
    // Fills row by row: with three columns, child 4 lands in column 1 of row 1. A part-filled last
    // row starts at the block's left edge.
    int c = i % cols, r = i / cols;
    Place(*kids[static_cast<std::size_t>(i)], ox + c * (cellSize.x + spacing.x), oy + r * (cellSize.y + spacing.y),
          cellSize);
  }
}

}  // namespace sky
