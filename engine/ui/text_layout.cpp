/*
 * Lays out styled runs as lines of positioned glyphs, and answers caret and hit-test queries on
 * the result. Characters from all runs are decoded into one array, measured, split into index
 * ranges, then placed line by line and shifted to the requested alignment. The array index serves
 * as the source index throughout, which is what lets CaretPosition and IndexAt work from the
 * glyphs alone. Scratch buffers are kept per thread and reused between calls.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/utf8_text.h"

namespace sky {

namespace {
// One decoded character, tied by index to the run that supplies its style.
struct Ch {
  char32_t cp;
  std::uint32_t run;
  float x;    // pen x relative to the line start (filled in per line)
  float adv;  // advance including the kerning with the previous character
};
}  // namespace

void LayoutText(const std::vector<TextRun>& runs, const TextLayoutParams& params, TextLayout& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.width = out.height = 0;
  // The measuring and placing passes must get their kerning from the same source, or the amount
  // removed at a line start would differ from the amount added.
  auto kern = [&](const Font& f, char32_t a, char32_t b) {
    return params.kerning ? params.kerning->Kern(f, a, b) : f.Kern(a, b);
  };
  // Reused storage still holds the previous call's contents, so each of these buffers is reset
  // before use.
  thread_local std::vector<Ch> chars;
  chars.clear();
  thread_local std::vector<const Font*> runFont;
  runFont.assign(runs.size(), nullptr);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    runFont[r] = &Font::Get(runs[r].style.bold ? FontFace::Bold : FontFace::Regular);
    const std::string& s = runs[r].text;
    for (std::size_t i = 0; i < s.size();) {
      char32_t cp = NextCodePoint(s, i);
      if (cp == '\r') continue;
      if (cp == '\t') cp = ' ';
      chars.push_back({cp, static_cast<std::uint32_t>(r), 0, 0});
    }
  }
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i < n; ++i) {
    Ch& c = chars[i];
    if (c.cp == '\n') continue;
    const Font& f = *runFont[c.run];
    float size = runs[c.run].style.size;
    c.adv = f.Advance(c.cp) * size;
    // Kerning applies only within a run and never across a line break, so a style change inside a
    // word also ends the pair.
    if (i > 0 && chars[i - 1].cp != '\n' && chars[i - 1].run == c.run) c.adv += kern(f, chars[i - 1].cp, c.cp) * size;
  }

  // Break into lines: [begin, end) ranges of chars, without the breaking character.
  struct Range {
    std::size_t b, e;
    std::size_t styleAt;  // char whose style sizes an empty line
  };
  thread_local std::vector<Range> ranges;
  ranges.clear();
  {
    std::size_t start = 0;
    float x = 0;
    std::ptrdiff_t lastSpace = -1;
    // A width of zero or less turns wrapping off, leaving only explicit line breaks.
    bool wrap = params.wrap && params.width > 0;
    for (std::size_t i = 0; i < n; ++i) {
      char32_t cp = chars[i].cp;
      if (cp == '\n') {
        ranges.push_back({start, i, i});
        start = i + 1;
        x = 0;
        lastSpace = -1;
        continue;
      }
      float w = chars[i].adv;
      // Spaces are allowed to overhang, and a character wider than the box still gets a line of
      // its own because of i > start.
      if (wrap && i > start && cp != ' ' && x + w > params.width + 1e-3f) {
        std::size_t next;
        if (lastSpace >= static_cast<std::ptrdiff_t>(start)) {
          ranges.push_back({start, static_cast<std::size_t>(lastSpace), start});
          next = static_cast<std::size_t>(lastSpace) + 1;
        } else {
          // A word with no space to break at is split just before the character that overflows,
          // and nothing is dropped.
          ranges.push_back({start, i, start});
          next = i;
        }
        start = next;
        x = 0;
        lastSpace = -1;
        // Rebuilds the width of the word carried over. When the split was inside a word, start
        // equals i and the loop does nothing.
        for (std::size_t k = start; k < i; ++k) {
          if (chars[k].cp == ' ') lastSpace = static_cast<std::ptrdiff_t>(k);
          x += chars[k].adv;
        }
      }
      if (cp == ' ') lastSpace = static_cast<std::ptrdiff_t>(i);
      x += w;
    }
    // Ensures at least one line. For "a\n" start is 2 and n is 2, so the empty last line takes its
    // style from index 1, the break itself.
    ranges.push_back({start, n, n > 0 ? std::min(start, n - 1) : 0});
  }

  const Font& regular = Font::Get(FontFace::Regular);
  float baseSize = runs.empty() ? 0 : runs.front().style.size;
  float y = 0;
  out.lines.reserve(ranges.size());
  // Every character but the line breaks becomes a glyph. Room for 16 more at a
  // time: a counter going from "9" to "10" (or a name a letter longer) is laid
  // out in the storage it had.
  if (out.glyphs.capacity() < n) out.glyphs.reserve((n + 15) / 16 * 16);
  for (std::size_t li = 0; li < ranges.size(); ++li) {
    const Range& rg = ranges[li];
    TextLine line;
    float maxSize = 0;
    float px = 0;
    for (std::size_t k = rg.b; k < rg.e; ++k) {
      maxSize = std::max(maxSize, runs[chars[k].run].style.size);
      chars[k].x = px;
      // The first character of a line does not kern with the previous line's last.
      float adv = chars[k].adv;
      // The measured advance still includes the pair with the character before the wrap, often the
      // dropped space. Without this correction the line's width would be off by that kerning.
      if (k == rg.b && k > 0 && chars[k - 1].cp != '\n' && chars[k - 1].run == chars[k].run) {
        const Font& f = *runFont[chars[k].run];
        adv -= kern(f, chars[k - 1].cp, chars[k].cp) * runs[chars[k].run].style.size;
        chars[k].adv = adv;
      }
      px += adv;
    }
    // Falls back to the first run's size when there are no characters at all.
    if (rg.e == rg.b) maxSize = rg.styleAt < n ? runs[chars[rg.styleAt].run].style.size : baseSize;
    line.width = px;
    line.ascent = maxSize * regular.ascent();
    line.descent = maxSize * regular.descent();
    line.baseline = y - line.ascent;
    line.firstSource = static_cast<std::uint32_t>(rg.b);
    line.endSource = static_cast<std::uint32_t>(rg.e);
    line.firstGlyph = static_cast<int>(out.glyphs.size());
    float lineAdvance = maxSize * (regular.lineHeight() + params.lineSpacing);
    // y is the top of the next line and decreases, so after the loop -y is the total height, with
    // no spacing after the last line.
    y -= (li + 1 < ranges.size()) ? lineAdvance : maxSize * regular.lineHeight();
    for (std::size_t k = rg.b; k < rg.e; ++k) {
      const TextRun& run = runs[chars[k].run];
      PlacedGlyph g;
      g.x = chars[k].x;
      g.y = line.baseline;
      g.size = run.style.size;
      g.advance = chars[k].adv;
      g.cp = chars[k].cp;
      g.face = run.style.bold ? FontFace::Bold : FontFace::Regular;
      g.color = run.style.color;
      g.source = static_cast<std::uint32_t>(k);
      g.line = static_cast<int>(li);
      out.glyphs.push_back(g);
    }
    line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
    out.width = std::max(out.width, line.width);
    out.lines.push_back(line);
  }
  out.height = -y;

  // Alignment within the box.
  int col = static_cast<int>(params.align) % 3;
  int row = static_cast<int>(params.align) / 3;
  float dy = row == 0 ? 0 : row == 1 ? -(params.height - out.height) * 0.5f : -(params.height - out.height);
  for (TextLine& line : out.lines) {
    line.x = col == 0 ? 0 : col == 1 ? (params.width - line.width) * 0.5f : params.width - line.width;
    line.baseline += dy;
    // Glyphs were placed relative to their line's start, so they take the line's x shift and its
    // moved baseline here.
    for (int k = 0; k < line.glyphCount; ++k) {
      PlacedGlyph& g = out.glyphs[static_cast<std::size_t>(line.firstGlyph + k)];
      g.x += line.x;
      g.y = line.baseline;
    }
  }
}

Vec2 TextLayout::CaretPosition(std::uint32_t index, float* lineHeightOut) const {
  if (lines.empty()) return {0, 0};
  const TextLine* line = &lines.back();
  // The first match wins. Where a word was split, one line's end equals the next line's start, and
  // the caret stays on the earlier line.
  for (const TextLine& l : lines)
    if (index <= l.endSource) {
      line = &l;
      break;
    }
  if (lineHeightOut) *lineHeightOut = line->ascent + line->descent;
  float x = line->x + line->width;
  for (int k = 0; k < line->glyphCount; ++k) {
    const PlacedGlyph& g = glyphs[static_cast<std::size_t>(line->firstGlyph + k)];
    if (g.source >= index) {
      x = g.x;
      break;
    }
  }
  return {x, line->baseline - line->descent};
}

std::uint32_t TextLayout::IndexAt(Vec2 p) const {
  if (lines.empty()) return 0;
  const TextLine* best = &lines.front();
  for (const TextLine& l : lines) {
    best = &l;
    if (p.y >= l.baseline - l.descent) break;
  }
  std::uint32_t bestIndex = best->endSource;
  float bestD = std::fabs(p.x - (best->x + best->width));
  float lx = best->x;
  if (std::fabs(p.x - lx) < bestD) {
    // Strict comparisons keep the earlier candidate on a tie; on an empty line this leaves
    // endSource, which equals firstSource.
    bestD = std::fabs(p.x - lx);
    bestIndex = best->firstSource;
  }
  for (int k = 0; k < best->glyphCount; ++k) {
    const PlacedGlyph& g = glyphs[static_cast<std::size_t>(best->firstGlyph + k)];
    float d = std::fabs(p.x - g.x);
    if (d < bestD) {
      bestD = d;
      bestIndex = g.source;
    }
  }
  return bestIndex;
}

Vec2 MeasureText(std::string_view text, const TextStyle& style, bool richText) {
  std::vector<TextRun> runs =
      richText ? ParseRichText(text, style) : std::vector<TextRun>{TextRun{std::string(text), style}};
  // ParseRichText returns nothing for empty text, and without a run the height would come out as
  // 0.
  if (runs.empty()) runs.push_back({std::string(), style});
  TextLayout layout;
  LayoutText(runs, {}, layout);
  return {layout.width, layout.height};
}

}  // namespace sky
