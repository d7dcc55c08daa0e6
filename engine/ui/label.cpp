/*
 * Holds a label's text and font material, and lays the text out only when something that affects
 * it has changed. SetText raises textVersion_, which stands for the string in the cache keys, so
 * comparing a key never compares text. LayoutFor keeps the layout for a given box, while
 * preferredWidth and preferredHeight keep a separate measurement. Both use the kerning cache of
 * the label's world, so the label must belong to one.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace sky {

bool FontMaterial::HasProperty(std::string_view p) const {
  return p == "_FaceColor" || p == "_OutlineColor" || p == "_OutlineWidth";
}
Color FontMaterial::GetColor(std::string_view p) const {
  if (p == "_OutlineColor") return outlineColor;
  // Any other name reads the face colour, while SetColor ignores names it does not know.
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
const std::shared_ptr<FontMaterial>& FontMaterial::Default() {
  // A single object for all its users: a change made to it shows in each label that shares it.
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
      textVersion_(o.textVersion_),
      shared_(o.shared_),
      own_(o.own_) {}

void Label::SetText(std::string&& utf8) {
  // Setting the same text again keeps the version, and with it the cached layout.
  if (utf8 == text_) return;
  text_ = std::move(utf8);
  ++textVersion_;
}

void Label::SetText(std::string_view utf8) {
  if (utf8 == text_) return;
  text_.assign(utf8);  // reuses the label's buffer
  ++textVersion_;
}

void Label::SetFontSharedMaterial(std::shared_ptr<FontMaterial> m) {
  // shared_ is never left null here, as fontMaterial() dereferences it.
  shared_ = m ? std::move(m) : FontMaterial::Default();
  // Drops the label's own copy, and any changes made to it.
  own_.reset();
}

FontMaterial& Label::fontMaterial() {
  if (!own_) {
    // The first call copies the shared material, even if the caller only reads; later changes to
    // the shared one do not reach this label.
    own_ = *shared_;
    own_->name = shared_->name + " (Instance)";
  }
  return *own_;
}

const TextLayout& Label::LayoutFor(float width, float height) const {
  // Unchanged (the common case): compare in place, copy nothing.
  const Key& o = key_;
  if (o.width == width && o.height == height && o.fontSize == fontSize && o.lineSpacing == lineSpacing &&
      o.rich == richText && o.wrap == wrap && o.bold == bold && o.align == alignment && o.color == color &&
      o.autoSize == autoSize && (!autoSize || (o.minSize == fontSizeMin && o.maxSize == fontSizeMax)) &&
      o.text == textVersion_)
    return layout_;
  Key k;
  k.text = textVersion_;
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
  // The limits enter the key only when they matter, so editing them with autoSize off causes no
  // new layout.
  if (autoSize) {
    k.minSize = fontSizeMin;
    k.maxSize = fontSizeMax;
  }
  key_ = k;
  TextLayoutParams p;
  p.kerning = &UiSystem::Of(world()).kerning();
  p.width = width;
  p.height = height;
  p.wrap = wrap;
  p.align = alignment;
  p.lineSpacing = lineSpacing;
  // Each call overwrites layout_ and shownSize_, so the last size tried is the one that stays.
  auto layoutAt = [&](float size) {
    TextStyle base{size, color, bold};
    std::vector<TextRun> runs = richText ? ParseRichText(text_, base) : std::vector<TextRun>{TextRun{text_, base}};
    // Empty text still gets one run, which carries the style.
    if (runs.empty()) runs.push_back({std::string(), base});
    LayoutText(runs, p, layout_);
    shownSize_ = size;
    return layout_.width <= width + 1e-3f && layout_.height <= height + 1e-3f;
  };
  // Limits given in the wrong order are swapped, and the lower one is kept at 0 or above.
  float lo = std::max(0.0f, std::min(fontSizeMin, fontSizeMax)), hi = std::max(fontSizeMin, fontSizeMax);
  // layoutAt(hi) runs only with autoSize on and a box that has an area; if the largest size fits,
  // its layout is already in place. Otherwise the inner test picks the plain fontSize.
  if (!autoSize || width <= 0 || height <= 0 || layoutAt(hi)) {
    if (!autoSize || width <= 0 || height <= 0) layoutAt(fontSize);
    return layout_;
  }
  // The largest size that fits, to a tenth of a unit (the smallest when none does).
  for (int i = 0; i < 16 && hi - lo > 0.1f; ++i) {
    // Each step halves the range: from 10 to 40 it takes 9 steps to get from 30 to about 0.06.
    float mid = (lo + hi) * 0.5f;
    if (layoutAt(mid)) lo = mid;
    else hi = mid;
  }
  // The last size tried may have been one that did not fit, so the layout is made again at lo.
  layoutAt(lo);
  return layout_;
}

const TextLayout& Label::layout() const {
  // A negative width leads to a layout for the object's current rectangle; otherwise the last
  // layout is returned without comparing the key.
  if (key_.width < 0) {
    Rect r = UiSystem::Of(world()).GeometryOf(gameObject()).local;
    return LayoutFor(r.width, r.height);
  }
  return layout_;
}

float Label::preferredWidth() const {
  // Colour, box and alignment are left out of this key, so changing them does not cause a new
  // measurement.
  Key k;
  k.text = textVersion_;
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
    p.kerning = &UiSystem::Of(world()).kerning();
    p.lineSpacing = lineSpacing;
    // A local layout, so measuring does not disturb the one kept for drawing.
    TextLayout l;
    LayoutText(runs, p, l);
    measured_ = {l.width, l.height};
  }
  return measured_.x;
}

float Label::preferredHeight() const {
  // The height of wrapped text depends on the width it gets, so it is taken from a layout in the
  // current rectangle.
  if (wrap) {
    Rect r = UiSystem::Of(world()).GeometryOf(gameObject()).local;
    return LayoutFor(r.width, r.height).height;
  }
  // Called for its side effect: it brings measured_ up to date.
  preferredWidth();
  return measured_.y;
}

}  // namespace sky
