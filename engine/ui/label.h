#pragma once
// Text labels and their font materials.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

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

  // Text equal to the shown one changes nothing (no new layout).
  void SetText(std::string&& utf8);
  void SetText(std::string_view utf8);
  void SetText(const char* utf8) { SetText(std::string_view(utf8)); }
  const std::string& text() const { return text_; }
  // Room for a text of `bytes` without a new allocation (a label shown with
  // ever-changing texts of a known longest size).
  void ReserveText(std::size_t bytes) { text_.reserve(bytes); }
  // Grows whenever the text changes.
  std::uint64_t textVersion() const { return textVersion_; }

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
    std::uint64_t text = 0;  // textVersion_
    float fontSize = 0, width = -1, height = -1, lineSpacing = 0, minSize = 0, maxSize = 0;
    bool rich = false, wrap = false, bold = false, autoSize = false;
    TextAlign align = TextAlign::MiddleCenter;
    Color color;
    bool operator==(const Key&) const = default;
  };
  std::string text_;
  std::uint64_t textVersion_ = 1;
  std::shared_ptr<FontMaterial> shared_ = FontMaterial::Default();
  std::optional<FontMaterial> own_;
  mutable Key key_;
  mutable TextLayout layout_;
  mutable Key measureKey_;
  mutable Vec2 measured_{0};
  mutable float shownSize_ = 36;
};

}  // namespace sky
