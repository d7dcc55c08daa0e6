// The UI atlas goes to the GPU once, then only the rows that changed.
#include "tests/engine/render/render_fixture.h"

namespace sky {
namespace {
using testing::RenderTest;

// A 512×256 atlas that keeps per-row versions, as the UI's own does.
UiAtlas VersionedAtlas(std::uint64_t version) {
  UiAtlas a;
  a.width = 512;
  a.height = 256;
  a.pixels.assign(static_cast<std::size_t>(a.width) * a.height, 0);
  for (int x = 0; x < 4; ++x) a.pixels[static_cast<std::size_t>(x)] = 255;
  a.rowVersions.assign(static_cast<std::size_t>(a.height), version);
  a.usedRows = 60;
  a.version = version;
  return a;
}

void Ink(UiAtlas& a, int y0, int y1, std::uint64_t version) {
  for (int y = y0; y < y1; ++y) {
    a.pixels[static_cast<std::size_t>(y) * a.width + 10] = 200;
    a.rowVersions[static_cast<std::size_t>(y)] = version;
  }
  a.usedRows = std::max(a.usedRows, y1 + 1);
  a.version = version;
}

TEST_F(RenderTest, TheUiAtlasIsSentOnceThenOnlyItsChangedRows) {
  UiDrawList list;
  list.screenWidth = 640;
  list.screenHeight = 360;
  UiDrawBatch b;
  list.vertices = {{10, 10, 0, 0, 0xFFFFFFFFu}, {10, 50, 0, 0, 0xFFFFFFFFu}, {50, 50, 0, 0, 0xFFFFFFFFu}};
  list.indices = {0, 1, 2};
  b.indexCount = 3;
  list.batches.push_back(b);

  UiAtlas atlas = VersionedAtlas(10);
  RenderFrame(&list, &atlas);
  EXPECT_EQ(renderer_->stats().atlasTexels, 512 * 128);  // the used part, rounded up to 128 rows

  RenderFrame(&list, &atlas);
  EXPECT_EQ(renderer_->stats().atlasTexels, 0);  // nothing changed

  Ink(atlas, 30, 42, 11);  // a glyph 12 rows high
  RenderFrame(&list, &atlas);
  EXPECT_EQ(renderer_->stats().atlasTexels, 512 * 12);

  Ink(atlas, 20, 22, 12);
  Ink(atlas, 50, 51, 13);
  RenderFrame(&list, &atlas);
  EXPECT_EQ(renderer_->stats().atlasTexels, 512 * (51 - 20));  // the band holding both changes

  // Another atlas (another world's) is sent whole, even with an older version.
  UiAtlas other = VersionedAtlas(5);
  RenderFrame(&list, &other);
  EXPECT_EQ(renderer_->stats().atlasTexels, 512 * 128);
}

}  // namespace
}  // namespace sky
