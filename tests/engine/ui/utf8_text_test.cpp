// UI text reads UTF-8 with the engine's one decoder: a sequence cut short is
// one U+FFFD wherever the text goes (counting, caret offsets, labels, fields).
#include <string>

#include "engine/core/utf8.h"
#include "tests/engine/ui/ui_fixture.h"

namespace sky {
namespace {
using testing::UiTest;

const std::string kReplacement = "\xEF\xBF\xBD";

struct TruncatedCase {
  const char* name;
  std::string bytes;
  int codePoints;     // as the core decoder counts them
  std::string clean;  // what an input field keeps
};

const TruncatedCase kTruncated[] = {
    {"three-byte sign cut after two bytes", "ab\xE2\x82", 3, "ab" + kReplacement},
    {"four-byte emoji cut after three bytes", "\xF0\x9F\x98", 1, kReplacement},
    {"two-byte letter cut at the end", "\xD0\x9F\xD1\x80\xD0", 3, "\xD0\x9F\xD1\x80" + kReplacement},
    {"three-byte sign cut in the middle", "x\xE2\x82y", 3, "x" + kReplacement + "y"},
    {"lone continuation byte", "\x82", 1, kReplacement},
};

TEST(Utf8Text, TruncatedSequencesCountAsTheCoreDecoderCountsThem) {
  for (const auto& c : kTruncated) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<std::size_t>(Utf8Length(c.bytes)), CodePointCount(c.bytes));
    EXPECT_EQ(Utf8Length(c.bytes), c.codePoints);
    EXPECT_EQ(DecodeUtf8(c.bytes).size(), static_cast<std::size_t>(c.codePoints));
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(c.bytes)), SanitizeUtf8(c.bytes));
    EXPECT_EQ(Utf8Offset(c.bytes, c.codePoints), c.bytes.size());
  }
}

TEST_F(UiTest, ALabelAndAFieldShowATruncatedSequenceAsOneReplacementCharacter) {
  auto& canvas = MakeCanvas();
  auto& label = MakeRect(canvas, "Text", {900, 80}).gameObject().AddComponent<Label>();
  label.richText = false;
  auto& field = MakeRect(canvas, "Field", {900, 80}).gameObject().AddComponent<InputField>();
  for (const auto& c : kTruncated) {
    SCOPED_TRACE(c.name);
    label.SetText(c.bytes);
    ui().UpdateLayout();
    EXPECT_EQ(static_cast<int>(label.layout().glyphs.size()), c.codePoints);
    field.SetText(c.bytes);
    EXPECT_EQ(field.text(), c.clean);
    EXPECT_EQ(field.caretPosition(), c.codePoints);
  }
}

}  // namespace
}  // namespace sky
