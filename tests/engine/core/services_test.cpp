/*
 * Checks the services below the game code: files, preferences, results, JSON, text formatting,
 * number parsing and UTF-8. File and preference tests work in a scratch folder, and injected write
 * faults stand in for disk errors that are hard to cause for real. Failures are expected back as
 * values carrying a path, a reason and an error code, not as exceptions. The write fault, the
 * application name, the folder override and the preferences path are set through static or free
 * functions, so they outlast a single call and tests put back what could disturb others. The text
 * tests are mostly tables of input and exact expected output.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/format.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/utf8.h"
#include "engine/core/version.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace sky;

// A fresh folder per test, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  // A failed ASSERT leaves a test early, so the fault is cleared here as well and cannot reach the
  // next test.
  void TearDown() override { detail::SetWriteFaultForTesting(detail::WriteFault::None); }
  std::string Path(const std::string& name) const { return Files::Combine(dir_, name); }
  // Lists one level only, and directory_iterator gives no fixed order, so callers compare against
  // folders that hold a single entry.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    return out;
  }
  // Must be declared before dir_, which is initialised from it; members are initialised in order
  // of declaration.
  const sky::testing::ScratchFolder scratch_{"test"};
  const std::string dir_ = scratch_.path().string();
};

using FilesTest = TempFolder;

TEST_F(FilesTest, WriteThenReadRoundTripsBytesAndReplacesOldContent) {
  const std::string file = Path("save/gamesave.json");  // missing folder is created
  // Holds a control byte and 0xFF, which is never valid in UTF-8, so a read or write that cleaned
  // or converted the text would be noticed.
  const std::string text = "{\"playerName\": \"Игрок\", \"bytes\": \"\x01\xff\"}";
  // The streamed second write is evaluated only if the first fails; it is there to supply the
  // error message.
  ASSERT_TRUE(Files::WriteAllText(file, "old")) << Files::WriteAllText(file, "old").message();
  ASSERT_TRUE(Files::WriteAllText(file, text));
  TextResult r = Files::ReadAllText(file);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r.value, text);
  EXPECT_TRUE(Files::Exists(file));
  EXPECT_FALSE(Files::Exists(Path("save")));  // a folder is not a file
  EXPECT_EQ(std::filesystem::directory_iterator(Path("save"))->path().filename(), "gamesave.json");

  // Empty content is a valid write: it must replace the longer text and read back as success with
  // an empty value.
  ASSERT_TRUE(Files::WriteAllText(file, ""));
  EXPECT_EQ(Files::ReadAllText(file).value, "");
}

TEST_F(FilesTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    detail::WriteFault fault;
    int errorCode;
  };
  // Each row breaks a different stage of the write and names the errno the result must carry for
  // it.
  for (Case c : {Case{detail::WriteFault::Open, EACCES}, Case{detail::WriteFault::Write, ENOSPC},
                 Case{detail::WriteFault::Sync, EIO}, Case{detail::WriteFault::Rename, EXDEV}}) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    const std::string file = Path("gamesave.json");
    // Every round lays down the old file before the fault is armed, since this write has to
    // succeed.
    ASSERT_TRUE(Files::WriteAllText(file, "old contents"));
    detail::SetWriteFaultForTesting(c.fault);
    // Much longer than the old contents, so a partly overwritten file could not pass for the old
    // one.
    FileResult r = Files::WriteAllText(file, std::string(10000, 'n'));
    // Disarmed before the checks, so that they and the next round run on normal file access.
    detail::SetWriteFaultForTesting(detail::WriteFault::None);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.errorCode, c.errorCode);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_NE(r.message().find(dir_), std::string::npos) << r.message();
    EXPECT_EQ(Files::ReadAllText(file).value, "old contents");
    // A single entry proves that no temporary file stays behind, whichever stage failed.
    EXPECT_EQ(Entries(), std::vector<std::string>{"gamesave.json"});
  }
}

TEST_F(FilesTest, AFolderThatCannotBeSyncedStillCountsAsWritten) {
  const std::string file = Path("gamesave.json");
  detail::SetWriteFaultForTesting(detail::WriteFault::FolderSyncUnsupported);
  // The new content is already in place when the folder sync is refused, so the result is success
  // and not an error.
  FileResult r = Files::WriteAllText(file, "new");
  detail::SetWriteFaultForTesting(detail::WriteFault::None);
  EXPECT_TRUE(r) << r.message();
  EXPECT_EQ(Files::ReadAllText(file).value, "new");
}

TEST(Results, SayWhatFailedAndWhy) {
  EXPECT_EQ(FileResult::Fail("a.json", ENOENT).message(), "a.json: No such file or directory");
  // With an empty path the "path: " prefix is left out, and the given reason is used instead of an
  // errno text.
  EXPECT_EQ(Result<int>::Fail("", 0, "nothing to make").message(), "nothing to make");
  Result<int> made = Result<int>::Ok(3);
  EXPECT_TRUE(made);
  EXPECT_EQ(made.value, 3);
  EXPECT_EQ(made.message(), "");
  // Carries a failure into a result of another value type; code and path must survive so the
  // caller can still report the original cause.
  TextResult passedOn = TextResult::From(FileResult::Fail("b.json", EACCES));
  EXPECT_FALSE(passedOn);
  EXPECT_EQ(passedOn.errorCode, EACCES);
  EXPECT_EQ(passedOn.path, "b.json");
}

TEST_F(FilesTest, RealFailuresComeBackAsValuesWithPathAndReason) {
  // Writing over a folder: rename fails, nothing is left behind.
  std::filesystem::create_directories(Path("taken/inner"));
  FileResult r = Files::WriteAllText(Path("taken"), "x");
  EXPECT_FALSE(r);
  EXPECT_NE(r.message().find("taken"), std::string::npos);
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken"});

  // A parent that is a file.
  ASSERT_TRUE(Files::WriteAllText(Path("plain"), "x"));
  EXPECT_FALSE(Files::WriteAllText(Path("plain/child.json"), "x"));

  TextResult missing = Files::ReadAllText(Path("nope.json"));
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.errorCode, ENOENT);
  EXPECT_EQ(missing.path, Path("nope.json"));
  EXPECT_TRUE(missing.value.empty());
  // Reading a folder has to be reported as a failure, not as empty text.
  EXPECT_FALSE(Files::ReadAllText(dir_));  // a folder is not readable text
  EXPECT_FALSE(Files::Exists(Path("nope.json")));
}

TEST_F(FilesTest, DeleteAndRename) {
  const std::string a = Path("a.txt"), b = Path("b.txt");
  ASSERT_TRUE(Files::WriteAllText(a, "A"));
  ASSERT_TRUE(Files::WriteAllText(b, "B"));
  // The target already exists and is replaced: b then holds "A".
  ASSERT_TRUE(Files::Rename(a, b));
  EXPECT_FALSE(Files::Exists(a));
  EXPECT_EQ(Files::ReadAllText(b).value, "A");
  // The source went away with the first rename, so repeating it fails.
  EXPECT_FALSE(Files::Rename(a, b));
  EXPECT_TRUE(Files::Delete(b));
  EXPECT_FALSE(Files::Exists(b));
  EXPECT_TRUE(Files::Delete(b));  // already gone: nothing to do
  std::filesystem::create_directories(Path("dir/x"));
  // The folder still holds "x"; Delete must refuse it instead of removing the tree.
  EXPECT_FALSE(Files::Delete(Path("dir")));
}

TEST(FilesPaths, FoldersFollowTheEnvironmentUnlessOverridden) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // The values are copied because setenv and unsetenv may invalidate the text getenv pointed to.
  // From here on the old pointers serve only to tell "was set" from "was not set".
  std::string keepData = oldData ? oldData : "", keepConfig = oldConfig ? oldConfig : "", keepHome = oldHome ? oldHome : "";

  // Asserted before the environment is touched, so an early return here leaves nothing to restore.
  ASSERT_TRUE(Files::SetAppName("skyhop"));  // the application names its folders
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_DATA_HOME", "/data/x", 1);
  // A relative path in this variable is ignored, and the config folder falls back to .config under
  // HOME.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(Files::PersistentDataPath(), "/data/x/skyhop");
  EXPECT_EQ(Files::ConfigPath(), "/home/someone/.config/skyhop");
  // Without the variable the data folder falls back to .local/share under HOME.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Files::PersistentDataPath(), "/home/someone/.local/share/skyhop");
  // An override is used exactly as given, with no application name added; an empty one ends it and
  // the environment counts again.
  Files::SetPersistentDataPath("/elsewhere/saves");
  EXPECT_EQ(Files::PersistentDataPath(), "/elsewhere/saves");
  Files::SetPersistentDataPath("");
  EXPECT_EQ(Files::PersistentDataPath(), "/home/someone/.local/share/skyhop");
  // The slashes on both sides of the join become one, and an empty folder adds none, so "b.json"
  // stays relative.
  EXPECT_EQ(Files::Combine("/a/", "/b.json"), "/a/b.json");
  EXPECT_EQ(Files::Combine("", "b.json"), "b.json");

  auto restore = [](const char* name, const char* old, const std::string& keep) {
    // A variable that was unset is removed again, since setting it to empty text would be a
    // different state.
    if (old) setenv(name, keep.c_str(), 1); else unsetenv(name);
  };
  restore("XDG_DATA_HOME", oldData, keepData);
  restore("XDG_CONFIG_HOME", oldConfig, keepConfig);
  restore("HOME", oldHome, keepHome);
}

TEST(FilesPaths, AnAppNameThatIsNotOnePathPartIsRefused) {
  ASSERT_TRUE(Files::SetAppName("skyhop"));
  for (const char* bad : {"", ".", "..", "a/b", "/skyhop"}) {
    SCOPED_TRACE(bad);
    // A refused name leaves the earlier one in force: each of these would put the data in no
    // folder of its own, in a parent or in a nested one.
    EXPECT_FALSE(Files::SetAppName(bad));
    EXPECT_EQ(Files::appName(), "skyhop");
  }
}

using PrefsTest = TempFolder;

TEST_F(PrefsTest, ValuesSurviveSaveAndReload) {
  const std::string file = Path("cfg/prefs.json");
  Prefs::SetPath(file);
  EXPECT_FALSE(Prefs::HasKey("AppMetrica_FirstLaunch"));
  // A missing key gives the caller's default, and asking does not create the key: the Save that
  // follows finds nothing to write.
  EXPECT_EQ(Prefs::GetInt("AppMetrica_FirstLaunch", 7), 7);
  EXPECT_TRUE(Prefs::Save());  // nothing changed: no file
  EXPECT_FALSE(Files::Exists(file));

  Prefs::SetInt("AppMetrica_FirstLaunch", 1);
  Prefs::SetString("name", "Игрок");
  Prefs::SetFloat("volume", 0.25f);
  ASSERT_TRUE(Prefs::Save());
  Prefs::SetPath(file);  // drops the loaded store: read from the file again
  EXPECT_TRUE(Prefs::HasKey("AppMetrica_FirstLaunch"));
  EXPECT_EQ(Prefs::GetInt("AppMetrica_FirstLaunch"), 1);
  EXPECT_EQ(Prefs::GetString("name"), "Игрок");
  EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Prefs::GetInt("name", -1), -1);  // wrong kind reads as the default
  Prefs::DeleteKey("name");
  EXPECT_FALSE(Prefs::HasKey("name"));
  // The preferences are static and outlive the fixture, so the path is cleared before the scratch
  // folder goes away.
  Prefs::SetPath("");
}

TEST_F(PrefsTest, DamagedFileIsReportedAndReplacedOnSave) {
  const std::string file = Path("prefs.json");
  // Cut off after a complete entry. The whole file counts as damaged, so even that readable key
  // must come back as missing.
  ASSERT_TRUE(Files::WriteAllText(file, "{\"AppMetrica_FirstLaunch\": 1,"));
  // The capture has to exist before the file is first read, or the warning would be missed.
  LogCapture log;
  Prefs::SetPath(file);
  EXPECT_FALSE(Prefs::HasKey("AppMetrica_FirstLaunch"));
  // Exactly one warning: the damage is reported once, not again by each later access.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Dump();
  Prefs::SetInt("AppMetrica_FirstLaunch", 0);
  ASSERT_TRUE(Prefs::Save());
  // Parsing the saved file shows that the new store replaced the damaged text and was not added to
  // it.
  Result<Json> j = ParseJson(Files::ReadAllText(file).value);
  ASSERT_TRUE(j) << j.reason;
  EXPECT_EQ(j.value["AppMetrica_FirstLaunch"], 0);
  Prefs::SetPath("");
}

TEST(Json, KeepsKeyOrderAndNeverThrows) {
  Json j;
  j["wins"] = 3;
  j["alpha"] = "Привет";
  // The literal is split because "b" is a hex digit and would otherwise become part of the \xff
  // escape.
  j["bad"] = std::string("a\xff" "b");
  // The invalid byte is written as U+FFFD (EF BF BD) instead of making the dump throw; -1 gives
  // the compact form on one line.
  EXPECT_EQ(DumpJson(j, -1), "{\"wins\":3,\"alpha\":\"Привет\",\"bad\":\"a\xEF\xBF\xBD" "b\"}");
  Result<Json> out = ParseJson("{\"z\":1,\"a\":2}");
  ASSERT_TRUE(out) << out.reason;
  // "z" comes first as in the text; a container sorted by key would give "a".
  EXPECT_EQ(out.value.begin().key(), "z");
}

TEST(Json, AFailedParseSaysWhyAndWhereItStopped) {
  struct Case {
    const char* text;
    const char* where;  // the parser's position
    const char* why;    // part of the parser's reason
  };
  // Columns count from 1 and point at the token that stopped the parser. The text "{"a": " has six
  // characters, so its end is column 7; in "[1, 2,]" the bracket is the seventh.
  const Case cases[] = {
      {"{\"a\": ", "line 1, column 7", "unexpected end of input"},
      {"{\n  \"a\": 1,\n  \"b\" 2}", "line 3, column 7", "expected ':'"},
      {"[1, 2,]", "line 1, column 7", "unexpected ']'"},
      {"", "line 1, column 1", "unexpected end of input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Json> r = ParseJson(c.text, "shop.json");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.value.is_null());
    EXPECT_EQ(r.path, "shop.json");
    // A syntax error has no errno, so the code stays 0 and the reason carries the explanation.
    EXPECT_EQ(r.errorCode, 0);
    EXPECT_NE(r.reason.find(c.where), std::string::npos) << r.reason;
    EXPECT_NE(r.reason.find(c.why), std::string::npos) << r.reason;
    EXPECT_EQ(r.message(), "shop.json: " + r.reason);
  }
}

TEST(Version, ComesFromTheBuild) {
  EXPECT_FALSE(VersionText().empty());
  EXPECT_NE(VersionText().find('.'), std::string_view::npos);
}

// Formatting ------------------------------------------------------------------

TEST(Format, PatternsTheGameUses) {
  // The formatted text is stored, not the argument, because the rows pass values of different
  // types to Format.
  struct Case {
    std::string got, want;
  };
  // Fixed decimals round the shortest decimal text of the value, with ties away from zero. 0.35f
  // is stored as about 0.34999999 but reads as 0.35, so one decimal gives 0.4; 1.005 gives 1.01 in
  // the same way. A result that rounds to zero loses its minus sign. Patterns that cannot be
  // filled come back as written.
  const Case cases[] = {
      {Format("{0:0.0}m", 1000 / 100.0f), "10.0m"},
      {Format("{0:0.0}m", 1035 / 100.0f), "10.4m"},
      {Format("{0:0.0}m", 0.25f), "0.3m"},  // ties away from zero
      {Format("{0:0.0}m", 0.35f), "0.4m"},  // rounds the value as it reads, not its binary tail
      {Format("{0:0.0}m", -0.04f), "0.0m"},
      {Format("{0:0.0}", 999.96), "1000.0"},
      {Format("+{0:0.0} m/per second", 10 / 100.0f), "+0.1 m/per second"},
      {Format("[GameAutoSave] Таймер: {0:F1} / {1}", 15.04f, 30.0f), "[GameAutoSave] Таймер: 15.0 / 30"},
      {Format("{0:F1}", 2.95), "3.0"},
      {Format("{0:F2}", 1.005), "1.01"},
      {Format("{0:F}", 3), "3.00"},
      {Format("{0:F0}", 2.5), "3"},
      {Format("{0:00}", 5), "05"},
      {Format("{0:00}", 123), "123"},
      {Format("{0:00}", 4.6f), "05"},
      {Format("{0:D2}:{1:D2}", 5, 0), "05:00"},
      {Format("{0:D2}", -5), "-05"},
      {Format("{0:#.##}", 0.5), ".5"},
      {Format("{0:0.##}", 2.0), "2"},
      {Format("{0:0.##}", 2.125), "2.13"},
      {Format("+{0}m", 50 / 100.0f), "+0.5m"},
      {Format("+{0}m", 100 / 100.0f), "+1m"},
      {Format("+{0}m", 25 / 100.0f), "+0.25m"},
      {Format("{0}", 0.1f), "0.1"},
      {Format("{0}", 0.1), "0.1"},
      {Format("{0}", 1.0f / 3.0f), "0.33333334"},
      {Format("{0}", 1e9f), "1E+09"},
      {Format("{0}", 123456.0f), "123456"},
      {Format("{0}", 1e-5), "1E-05"},
      {Format("{0}", 0.0001), "0.0001"},
      {Format("{0}", -0.0f), "0"},
      {Format("{0}", std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {Format("{0}", -std::numeric_limits<float>::infinity()), "-Infinity"},
      {Format("Height {0} m", CeilToInt(12.5)), "Height 13 m"},
      {Format("{0} {1} {2}", true, "текст", std::string("s")), "True текст s"},
      {Format("{{{0}}}", 1), "{1}"},
      {Format("{1} {0}", 1), "{1} 1"},     // missing argument stays as written
      {Format("{0:X4}", 2.0), "{0:X4}"},  // unknown format too
      {Format("{0", 1), "{0"},
  };
  // EXPECT lets the loop go on, so one run shows every row that differs.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(FormatFixed(0.35f, 1), "0.4");
  EXPECT_EQ(FormatFixed(0.35, 1), "0.4");
  EXPECT_EQ(FormatFixed(2, 2), "2.00");
  // Ties go away from zero on the negative side too: -1.25 becomes -1.3, not -1.2.
  EXPECT_EQ(FormatFixed(-1.25, 1), "-1.3");
  EXPECT_EQ(FormatInt(7, 3), "007");
}

TEST(Format, IntoAKeptBufferWritesOverWhatWasThereInItsOwnStorage) {
  std::string kept;
  FormatInto(kept, "+{0:0.0} m/per second", 12.5f);
  EXPECT_EQ(kept, "+12.5 m/per second");
  // Taken after the longest text was written, so the shorter ones that follow have no need for new
  // storage.
  const char* storage = kept.data();
  struct Case {
    std::string want;
    std::string got;
  };
  // Each row overwrites the buffer through the comma operator and then copies it into got.
  // Initialisers in braces run from left to right, so a row is copied before the next one writes.
  const Case cases[] = {
      {Format("+{0:0.0} m/per second", 0.1f), (FormatInto(kept, "+{0:0.0} m/per second", 0.1f), kept)},
      {Format("{0}", 7), (FormatInto(kept, "{0}", 7), kept)},
      {Format("{1} {0", 1), (FormatInto(kept, "{1} {0", 1), kept)},
      {"", (FormatInto(kept, ""), kept)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(kept.data(), storage) << "a shorter text keeps the buffer";
}

TEST(Format, RoundingAndParsing) {
  struct R {
    double in;
    double even;
    int ceil;
  };
  // Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike the formatting above. The -0.0
  // row compares equal to 0, so the sign of zero is not checked.
  for (R r : {R{2.5, 2, 3}, R{3.5, 4, 4}, R{-2.5, -2, -2}, R{0.5, 0, 1}, R{1.49999, 1, 2}, R{-0.2, -0.0, 0},
              R{0, 0, 0}, R{12.2, 12, 13}}) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(RoundHalfToEven(r.in), r.even);
    EXPECT_EQ(RoundToInt(r.in), static_cast<int>(r.even));
    EXPECT_EQ(CeilToInt(r.in), r.ceil);
  }
  // Values outside the int range are held at its limit and NaN gives 0, because a plain cast of
  // either would be undefined.
  EXPECT_EQ(CeilToInt(1e20), std::numeric_limits<int>::max());
  EXPECT_EQ(CeilToInt(std::nan("")), 0);
  EXPECT_EQ(FloorToInt(-0.5), -1);

  double d = -1;
  EXPECT_TRUE(ParseReal(" 10.0 ", d));
  EXPECT_EQ(d, 10.0);
  EXPECT_TRUE(ParseReal("+2.5", d));
  EXPECT_EQ(d, 2.5);
  EXPECT_TRUE(ParseReal("-1e3", d));
  EXPECT_EQ(d, -1000);
  // The whole text must be a plain decimal number: a comma, a unit, a second sign, hex and the
  // special values are refused, and so is blank text.
  for (const char* bad : {"", " ", "1,5", "10.0m", "nan", "inf", "++1", "+-1", "0x10"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseReal(bad, d));
  }
  EXPECT_EQ(d, -1000);  // untouched by failures
  int i = 0;
  EXPECT_TRUE(ParseInt(" 42", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(ParseInt("4.2", i));
  // Too large for an int, which is a failure here and not a clamp as in CeilToInt.
  EXPECT_FALSE(ParseInt("99999999999", i));
}

// UTF-8 ---------------------------------------------------------------------

TEST(Utf8, ValidationReplacementAndTruncation) {
  struct Case {
    std::string in;
    bool valid;
    std::string sanitized;
    std::size_t count;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // A sequence cut short gives one U+FFFD for the bytes that were still a valid beginning: E2 82
  // before "x" is one. Bytes that cannot begin or continue a character count singly, so the
  // surrogate ED A0 80 gives three, as A0 may not follow ED. The count is that of the repaired
  // text.
  const Case cases[] = {
      {"", true, "", 0},
      {"Player", true, "Player", 6},
      {"Игрок", true, "Игрок", 5},
      {"a\xF0\x9F\x98\x80z", true, "a\xF0\x9F\x98\x80z", 3},  // 4-byte emoji
      {fffd, true, fffd, 1},                                  // a real U+FFFD is fine
      {"a\xFF" "b", false, "a" + fffd + "b", 3},
      {"\xC3", false, fffd, 1},                               // cut at the end
      {"\xE2\x82" "x", false, fffd + "x", 2},                 // cut inside: one replacement
      {"\xF0\x9F\x98" "x", false, fffd + "x", 2},             // three bytes of a four-byte one
      {"\xC0\xAF", false, fffd + fffd, 2},                    // overlong '/'
      {"\xED\xA0\x80", false, fffd + fffd + fffd, 3},         // surrogate
      {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd, 4},  // above U+10FFFF
      {"\x80\x80", false, fffd + fffd, 2},                    // stray continuation bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(IsValidUtf8(c.in), c.valid);
    EXPECT_EQ(SanitizeUtf8(c.in), c.sanitized);
    EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(c.in)));
    EXPECT_EQ(CodePointCount(c.in), c.count);
  }
  EXPECT_EQ(TruncateCodePoints("Игрок", 3), "Игр");
  // The emoji is one code point of four bytes: it fits whole within a limit of 3 and is dropped
  // whole at 2, never cut inside.
  EXPECT_EQ(TruncateCodePoints("ab\xF0\x9F\x98\x80", 3), "ab\xF0\x9F\x98\x80");
  EXPECT_EQ(TruncateCodePoints("ab\xF0\x9F\x98\x80", 2), "ab");
  // Truncation repairs as it counts, so the invalid byte takes up one of the two places as U+FFFD.
  EXPECT_EQ(TruncateCodePoints("a\xFF" "bc", 2), "a" + fffd);
  EXPECT_EQ(TruncateCodePoints("abc", 0), "");
  EXPECT_EQ(TruncateCodePoints("abc", 10), "abc");
  std::string out;
  // A lone surrogate is no valid code point, so U+FFFD is appended in its place.
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x41);
  AppendUtf8(out, 0x1F600);
  EXPECT_EQ(out, fffd + "A\xF0\x9F\x98\x80");
}

}  // namespace
