/*
 * Feeds ParseOptions command lines as string vectors and checks the ParseResult that comes back,
 * which carries either a filled Options or an error text. One test covers refusals, one the
 * accepted ways to write a decimal number, and one a long command line whose values are then read
 * back field by field. The tests share no state.
 */
#include <gtest/gtest.h>

#include "app/options.h"

namespace skyhop {
namespace {

TEST(Options, BadArgumentsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    // A fragment of the message, so the wording around it may change without breaking the row.
    const char* errorContains;
  };
  // Numbers have to be plain decimal: hex, nan, inf and a leading space are refused, although
  // strtof would take all four. An empty value gets its own message, and an option after --input
  // counts as a missing value, not as a file name.
  const Case cases[] = {
      {{"--bogus"}, "unknown argument"},
      {{"--size"}, "needs a value"},
      {{"--size", "800"}, "WxH"},
      {{"--size", "10x10"}, "WxH"},
      {{"--size", "800x-1"}, "WxH"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--fixed-dt", "0"}, "--fixed-dt"},
      {{"--fixed-dt", "nan"}, "--fixed-dt"},
      {{"--fixed-dt", "0x1p-3"}, "--fixed-dt"},
      {{"--fixed-dt", "inf"}, "--fixed-dt"},
      {{"--fixed-dt", " 0.1"}, "--fixed-dt"},
      {{"--seed", "0x10"}, "--seed"},
      {{"--frames", "0x10"}, "--frames"},
      {{"--data-dir", ""}, "--data-dir needs a value, got an empty one"},
      {{"--input", ""}, "--input needs a value, got an empty one"},
      {{"--seed", "x1"}, "--seed"},
      {{"--input", "--headless"}, "needs a value"},
      {{"--ads", "sometimes"}, "--ads"},
      {{"--quality", "ultra"}, "--quality expects one of low, medium, high"},
      {{"--quality", "High"}, "--quality expects one of low, medium, high"},
      {{"--quality"}, "--quality needs a value"},
      {{"--windowed", "--fullscreen"}, "exclude"},
  };
  for (const auto& c : cases) {
    ParseResult r = ParseOptions(c.args);
    EXPECT_FALSE(r.ok()) << c.args[0];
    EXPECT_NE(r.error.find(c.errorContains), std::string::npos) << r.error;
  }
}

TEST(Options, DecimalRealsInEveryForm) {
  for (const char* dt : {"0.125", "1", ".5", "1e-3", "2.5E-2"}) {
    ParseResult r = ParseOptions({"--fixed-dt", dt});
    EXPECT_TRUE(r.ok()) << dt << ": " << r.error;
  }
}

TEST(Options, EveryFlagIsRead) {
  ParseResult r = ParseOptions({"--fullscreen", "--size", "1920x1080", "--phone", "--data-dir", "d", "--seed", "42",
                                "--headless", "--frames", "120", "--fixed-dt", "0.02", "--input", "in.txt", "--record",
                                "rec.txt", "--dump-state", "s.json", "--screenshot", "s.png", "--log", "l.txt", "--ads",
                                "nofill", "--quality", "low"});
  // Stops the test on a refusal, because seed, frames and fixedDt are dereferenced below.
  ASSERT_TRUE(r.ok()) << r.error;
  const Options& o = r.options;
  EXPECT_FALSE(o.windowed);
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.height, 1080);
  EXPECT_TRUE(o.phone);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.frames, 120);
  EXPECT_FLOAT_EQ(*o.fixedDt, 0.02f);
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.recordFile, "rec.txt");
  EXPECT_EQ(o.dumpStateFile, "s.json");
  EXPECT_EQ(o.screenshotFile, "s.png");
  EXPECT_EQ(o.logFile, "l.txt");
  EXPECT_EQ(o.adsMode, "nofill");
  EXPECT_EQ(o.quality, "low");
}

}  // namespace
}  // namespace skyhop
