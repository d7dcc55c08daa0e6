#pragma once
// Layout: elements' overrides, lists, rows, grids and size fitters.
#include "engine/ui/geometry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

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
