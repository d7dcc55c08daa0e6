/*
 * Turns a container's padding, spacing and alignment into child rectangles, either as one run
 * along a main axis or as a grid of equal cells. PreferredSize only measures, while Arrange writes
 * anchors, size and position into the children through Place. Both collect the children anew on
 * each call, so nothing is cached here. The two methods of a group repeat the same size rules, and
 * a change to one usually needs the matching change in the other, or a container sized by the
 * first will not fit what the second lays out.
 */
#include "engine/ui/layout_groups.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

namespace {
// Relies on TextAlign's values running row by row, three to a row: value 5 gives Col 2 * 0.5 = 1
// (right) and Row 1 * 0.5 = 0.5 (middle).
float Col(TextAlign a) { return (static_cast<int>(a) % 3) * 0.5f; }
float Row(TextAlign a) { return (static_cast<int>(a) / 3) * 0.5f; }

Vec2 CurrentSize(const RectTransform* rt) { return rt ? rt->sizeDelta : Vec2(0); }

// Places a child with its top-left corner at (left, top) from the parent's
// top-left, with the given size.
void Place(RectTransform& c, float left, float top, Vec2 size) {
  // With both anchors on one point their span is zero, so sizeDelta is the child's whole size.
  c.anchorMin = c.anchorMax = Vec2(0, 1);
  c.sizeDelta = size;
  // The position is that of the pivot, with y pointing up. A 100 x 40 child with a centred pivot
  // at left 10, top 20 gets (60, -40).
  c.anchoredPosition = {left + c.pivot.x * size.x, -top - (1 - c.pivot.y) * size.y};
}
}  // namespace

Vec2 VerticalLayoutGroup::PreferredSize(UiSystem& ui) const {
  std::vector<RectTransform*> kids;
  UiSystem::LayoutChildren(gameObject(), kids);
  int ax = horizontal_ ? 0 : 1;  // main axis
  bool controlMain = horizontal_ ? childControlWidth : childControlHeight;
  bool controlCross = horizontal_ ? childControlHeight : childControlWidth;
  float main = 0, cross = 0;
  for (RectTransform* k : kids) {
    Vec2 pref = ui.PreferredSizeOf(k->gameObject());
    Vec2 cur = CurrentSize(k);
    // A size the group does not control is taken from the child's own sizeDelta.
    float m = controlMain ? pref[ax] : cur[ax];
    float c = controlCross ? pref[1 - ax] : cur[1 - ax];
    main += m;
    cross = std::max(cross, c);
  }
  // The check also keeps the unsigned size() - 1 from wrapping round when there are no children.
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
    // A controlled child fills the cross axis when expanding, otherwise it takes its preferred
    // size capped at the inner size. An uncontrolled one may stick out.
    float c = controlCross ? (expandCross ? inner[1 - ax] : std::min(pref[1 - ax], inner[1 - ax])) : cur[1 - ax];
    sizes[i][ax] = m;
    sizes[i][1 - ax] = c;
    total += m;
  }
  total += spacing * static_cast<float>(kids.size() - 1);
  float extra = inner[ax] - total;
  // Leftover space is shared equally, on top of the preferred sizes. Two children of 100 with
  // spacing 20 in 300 leave 80, so each grows to 140. When space is short nothing shrinks and the
  // run overflows.
  if (controlMain && expandMain && extra > 0) {
    float each = extra / static_cast<float>(kids.size());
    for (auto& s : sizes) s[ax] += each;
    total = inner[ax];
    extra = 0;
  }
  // Where the block starts along the main axis (alignment of the whole run).
  float mainAlign = horizontal_ ? Col(childAlignment) : Row(childAlignment);
  float crossAlign = horizontal_ ? Row(childAlignment) : Col(childAlignment);
  // An overfull run starts at the leading edge whatever the alignment, as the free space is held
  // at zero.
  float cursor = std::max(0.0f, inner[ax] - total) * mainAlign;
  for (std::size_t i = 0; i < kids.size(); ++i) {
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
    // Rounds up so that every child gets a cell: 7 children in 3 rows need (7 + 2) / 3 = 3
    // columns.
    return std::max(1, (count + rows - 1) / rows);
  }
  float inner = width - padding.left - padding.right;
  float step = cellSize.x + spacing.x;
  // Written as negations so that NaN also ends up with one column.
  if (!(step > 0) || !(inner > 0)) return 1;
  // The last column needs no gap after it, hence the one added spacing: inner width 320 with cells
  // of 100 and gaps of 10 gives 330 / 110 = 3. The small term keeps rounding from losing an exact
  // fit.
  float cols = std::floor((inner + spacing.x + 1e-3f) / step);
  // Clamped while still a float, because converting an out-of-range float to int is undefined.
  return static_cast<int>(std::clamp(cols, 1.0f, 100000.0f));
}

Vec2 GridLayoutGroup::PreferredSize(UiSystem& ui) const {
  std::vector<RectTransform*> kids;
  UiSystem::LayoutChildren(gameObject(), kids);
  int n = static_cast<int>(kids.size());
  // The column count, and so the height, depends on the width the element has now.
  float width = ui.GeometryOf(gameObject()).local.width;
  int cols = ColumnsFor(width, n);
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
  // A single unfilled row is aligned by the cells it really uses, not by the full column count.
  int usedCols = std::min(cols, n);
  float blockW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  float innerW = own.width - padding.left - padding.right;
  float innerH = own.height - padding.top - padding.bottom;
  float ox = padding.left + std::max(0.0f, innerW - blockW) * Col(childAlignment);
  float oy = padding.top + std::max(0.0f, innerH - blockH) * Row(childAlignment);
  for (int i = 0; i < n; ++i) {
    int c = i % cols, r = i / cols;
    Place(*kids[static_cast<std::size_t>(i)], ox + c * (cellSize.x + spacing.x), oy + r * (cellSize.y + spacing.y),
          cellSize);
  }
}

}  // namespace sky
