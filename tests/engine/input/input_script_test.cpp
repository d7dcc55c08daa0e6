/*
 * Checks the text form of input scripts in both directions, along with the player and recorder
 * built on it. Text goes through InputScript::Parse and comes out as a list of ScriptEvent ordered
 * by time, or as an error with a line number and no events; Format turns an event back into a line
 * that must parse to the same event. ScriptPlayer takes such a list and hands it out through Due,
 * either by time or one recorded step per call. Axis and button names are checked while parsing,
 * so these results also depend on the bindings in force.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input_script.h"

namespace sky {
namespace {

// The expected event is built by a factory and so comes from no script line; that is why the line
// number is checked separately from SameAs.
struct GoodLine {
  const char* line;
  ScriptEvent expected;
};

TEST(InputScriptParse, EveryVerbReadsItsArguments) {
  const GoodLine cases[] = {
      {"0 axis Vertical 1", ScriptEvent::Axis(0, "Vertical", 1)},
      {"0.5 axis Horizontal -0.25", ScriptEvent::Axis(0.5, "Horizontal", -0.25f)},
      {"1 axis Mouse X 0.5", ScriptEvent::Axis(1, "Mouse X", 0.5f)},
      {"1 axis Mouse ScrollWheel -0.1", ScriptEvent::Axis(1, "Mouse ScrollWheel", -0.1f)},
      {"2 press Jump", ScriptEvent::Press(2, "Jump")},
      {"2 key W down", ScriptEvent::KeyEvent(2, Key::W, true)},
      {"2 key escape up", ScriptEvent::KeyEvent(2, Key::Escape, false)},
      {"2 key Up down", ScriptEvent::KeyEvent(2, Key::UpArrow, true)},
      {"3 mouse 12 -4", ScriptEvent::Mouse(3, {12, -4})},
      {"3 button right down", ScriptEvent::Button(3, 1, true)},
      {"3 button middle up", ScriptEvent::Button(3, 2, false)},
      {"4 pointer 640 360", ScriptEvent::Pointer(4, {640, 360})},
      {"4 wheel -2", ScriptEvent::Wheel(4, -2)},
      {"4 wheel 0.5", ScriptEvent::Wheel(4, 0.5f)},
      {"5 click 10.5 20", ScriptEvent::Click(5, {10.5f, 20})},
      {"5 clickui GameCanvas/Settings Button", ScriptEvent::ClickUi(5, "GameCanvas/Settings Button")},
      {"6 touch 0 begin 100 200", ScriptEvent::TouchEvent(6, 0, TouchPhase::Began, {100, 200})},
      {"7 text Привет, мир", ScriptEvent::Text(7, "Привет, мир")},
      {"7 text a\\#1  # the hash is typed, this is a comment", ScriptEvent::Text(7, "a#1")},
      {"7 text \\ padded\\ ", ScriptEvent::Text(7, " padded ")},
      {"7 text back\\\\slash", ScriptEvent::Text(7, "back\\slash")},
      {"8 dump out/state.json", ScriptEvent::Dump(8, "out/state.json")},
      {"8 screenshot shot.png", ScriptEvent::Screenshot(8, "shot.png")},
      {"9 quit", ScriptEvent::Quit(9)},
      {"9 step 0.016666668", ScriptEvent::Step(9, 1.0f / 60.0f)},
      {"9 teleport 55 16.5 -45", ScriptEvent::Teleport(9, {55, 16.5f, -45})},
      {"9 look 180 -10 12", ScriptEvent::Look(9, 180, -10, 12)},
      {"  9.25\tquit   # trailing comment\r", ScriptEvent::Quit(9.25)},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptParseResult r = InputScript::Parse(c.line);
    // These two checks stop the test rather than just mark it failed, because events[0] below
    // exists only after a good parse of exactly one event.
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_TRUE(r.events[0].SameAs(c.expected)) << InputScript::Format(r.events[0]);
    EXPECT_EQ(r.events[0].line, 1);
  }
}

TEST(InputScriptParse, CommentsBlankLinesAndOrder) {
  ScriptParseResult r = InputScript::Parse(
      "\xEF\xBB\xBF# a replay\n"
      "\n"
      "   \n"
      "1.0 press Jump\n"
      "0.5 key W down   # out of order: sorted by time\n"
      "1.0 quit\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[0].verb, ScriptVerb::Key);
  EXPECT_EQ(r.events[0].line, 5);
  EXPECT_EQ(r.events[1].verb, ScriptVerb::Press);  // equal times keep file order
  EXPECT_EQ(r.events[2].verb, ScriptVerb::Quit);
  EXPECT_EQ(r.events[2].line, 6);
}

// The line counts from 1, and message is just a fragment to look for, so the wording around it can
// change without breaking a row.
struct BadScript {
  const char* text;
  int line;
  const char* message;
};

TEST(InputScriptParse, MalformedLinesNameTheirLine) {
  // Some rows look alike but test different limits. "1e308" fits a double but not the float an
  // axis value is stored in, while "1e400" as a time is too large even for a double. Hex floats
  // and "nan" are refused although the C library's number parser takes them. Verbs are case
  // sensitive, unlike key names. The touch rows need memory across lines: a finger must begin
  // before it moves or ends, and cannot begin twice without an end between.
  const BadScript cases[] = {
      {"0 quit\nsoon press Jump", 2, "the time \"soon\""},
      {"-1 quit", 1, "seconds >= 0"},
      {"nan quit", 1, "the time"},
      {"0 quit\n\n1", 3, "verb is missing"},
      {"1 jmp", 1, "unknown verb \"jmp\""},
      {"1 Press Jump", 1, "unknown verb \"Press\""},
      {"1 axis Vertical", 1, "axis takes NAME VALUE"},
      {"1 axis Sideways 1", 1, "unknown axis \"Sideways\""},
      {"1 axis Vertical fast", 1, "\"fast\" is not a number"},
      {"1 axis Vertical 1e308", 1, "the value \"1e308\" is out of range"},
      {"1 axis Vertical 0x1p-3", 1, "\"0x1p-3\" is not a number"},
      {"1e400 quit", 1, "the time \"1e400\" is out of range"},
      {"1 press", 1, "press takes a button name"},
      {"1 press Fire", 1, "unknown button \"Fire\""},
      {"1 key W", 1, "KEY down|up"},
      {"1 key Wx down", 1, "unknown key \"Wx\""},
      {"1 key W pressed", 1, "expected down or up"},
      {"1 mouse 1", 1, "DX DY"},
      {"1 mouse 1 2 3", 1, "found 3 arguments"},
      {"1 button side down", 1, "expected left, right or middle"},
      {"1 button left hold", 1, "expected down or up"},
      {"1 pointer 1 y", 1, "Y \"y\" is not a number"},
      {"1 wheel", 1, "wheel takes N"},
      {"1 click 5", 1, "X Y"},
      {"1 clickui", 1, "needs an object path"},
      {"1 clickui # only a comment", 1, "needs an object path"},
      {"1 touch 0 press 1 1", 1, "expected begin, move or end"},
      {"1 touch -1 begin 1 1", 1, "whole number >= 0"},
      {"1 touch 1.5 begin 1 1", 1, "whole number >= 0"},
      {"1 touch 0 begin 1", 1, "ID begin|move|end X Y"},
      {"1 teleport 1 2", 1, "teleport takes X Y Z"},
      {"1 teleport 1 2 z", 1, "Z \"z\" is not a number"},
      {"1 look 90 10", 1, "look takes YAW PITCH DISTANCE"},
      {"1 look 90 10 far", 1, "the distance \"far\" is not a number"},
      {"1 text", 1, "needs the text to type"},
      {"1 dump", 1, "needs a file name"},
      {"1 screenshot   ", 1, "needs a file name"},
      {"1 quit now", 1, "quit takes no arguments"},
      {"1 step", 1, "step takes DT"},
      {"1 step -0.01", 1, "the step \"-0.01\" is not a number of seconds >= 0"},
      {"0 touch 0 begin 1 1\n1 touch 0 begin 2 2", 2, "touch 0 begins again while still down since line 1"},
      {"0 touch 3 move 1 1", 1, "touch 3 moves without a begin"},
      {"0 touch 0 begin 1 1\n1 touch 0 end 1 1\n2 touch 0 end 1 1", 3, "touch 0 ends without a begin"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptParseResult r = InputScript::Parse(c.text);
    EXPECT_FALSE(r.ok);
    // Parsing is all or nothing: in "0 quit\nsoon press Jump" the first line is valid, yet its
    // event is not handed out either.
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.errorLine, c.line);
    EXPECT_NE(r.error.find("line " + std::to_string(c.line) + ": "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST(InputScriptParse, HeaderLinesBeforeTheFirstEventAreKeptInOrder) {
  // A "#!" line is split into a key and a value with the spaces around them trimmed, so the size
  // line gives {"size", "1280x720"}. A bare "#!" adds no entry, and a plain "#" line stays a
  // comment.
  ScriptParseResult r = InputScript::Parse(
      "# skyhop input recording\n"
      "#! seed 4242\n"
      "  #!  size   1280x720  \n"
      "#!\n"
      "0 step 0.02\n"
      "#! seed 7\n");  // after the first event: a comment
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.header, (ScriptHeader{{"seed", "4242"}, {"size", "1280x720"}}));
  // A missing key gives a null pointer, as "ads" does below, so this check has to come before the
  // value is dereferenced.
  ASSERT_NE(HeaderValue(r.header, "seed"), nullptr);
  EXPECT_EQ(*HeaderValue(r.header, "seed"), "4242");
  EXPECT_EQ(HeaderValue(r.header, "ads"), nullptr);
  EXPECT_EQ(r.events.size(), 1u);
}

TEST(ScriptPlayerSteps, EachCallHandsOutOneRecordedFrameEvenBelowThePrintedPrecision) {
  // Frames 20 microseconds apart print alike within the 0.1 ms tolerance;
  // by time alone the first frame would take all of them.
  ScriptParseResult r = InputScript::Parse(
      "0 step 0.00002\n0 key W down\n"
      "0.00002 step 0.00002\n0.00002 key W up\n0.00002 press Jump\n"
      "0.00004 step 0.00002\n0.00004 quit\n");
  ASSERT_TRUE(r.ok) << r.error;
  struct Case {
    bool follow;
    std::vector<std::vector<std::string>> frames;
  };
  // With following on, a call stops before the next step event, so three calls give three frames.
  // With it off, the events at 0, 0.00002 and 0.00004 all lie within 0.0001 of the first call's
  // time and come out together; the step events themselves are left out, and the two later calls
  // get nothing.
  const Case cases[] = {
      {true, {{"step", "key"}, {"step", "key", "press"}, {"step", "quit"}}},
      {false, {{"key", "key", "press", "quit"}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.follow ? "following the steps" : "by time");
    ScriptPlayer player(r.events);
    EXPECT_TRUE(player.stepped());
    player.SetFollowSteps(c.follow);
    double t = 0;
    for (const auto& expected : c.frames) {
      std::vector<std::string> got;
      for (const ScriptEvent& e : player.Due(t)) got.emplace_back(ScriptVerbName(e.verb));
      EXPECT_EQ(got, expected);
      // Advances by the recorded frame length, so Due is asked for 0, 0.00002 and 0.00004, the
      // times written in the script.
      t += 0.00002;
    }
    EXPECT_TRUE(player.finished());
  }
}

TEST(ScriptPlayerSteps, ARecordedStepWaitsForItsTimeAndAScriptWithoutStepsPlaysByTime) {
  ScriptParseResult r = InputScript::Parse("0 press Jump\n0.5 step 0.1\n0.5 key W down\n");
  ASSERT_TRUE(r.ok) << r.error;
  // SetFollowSteps is not called here, so this also shows that following is the default: the call
  // at 0.5 returns the step along with the key, which playing by time would not. Events ahead of
  // the first step are still handed out by time.
  ScriptPlayer player(r.events);
  EXPECT_EQ(player.Due(0).size(), 1u);    // the press
  EXPECT_TRUE(player.Due(0.25).empty());  // the step is not due yet
  EXPECT_EQ(player.Due(0.5).size(), 2u);  // its frame: the step and the key
  ScriptPlayer plain(InputScript::Parse("0 press Jump\n0 key W down\n").events);
  EXPECT_FALSE(plain.stepped());
  EXPECT_EQ(plain.Due(0).size(), 2u);
}

TEST(InputScriptParse, AHugeTokenIsQuotedByAShortPrefix) {
  // 10 shifted left by 20 is 10 × 1,048,576 = 10,485,760 characters, the byte count the error must
  // quote in place of the whole token.
  const std::string token(10u << 20, 'x');
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"1 " + token, "unknown verb \"xxxx"},
      {"1 axis Vertical " + token, "is not a number"},
      {token + " quit", "the time \"xxxx"},
  };
  for (const Case& c : cases) {
    // The trace names the message and not the text, and the checks below print 200 characters at
    // most, so that a failure does not pour ten megabytes into the log.
    SCOPED_TRACE(c.message);
    ScriptParseResult r = InputScript::Parse(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error.substr(0, 200);
    EXPECT_NE(r.error.find("(10485760 bytes)"), std::string::npos) << r.error.substr(0, 200);
    EXPECT_LT(r.error.size(), 200u);
  }
}

TEST(InputScriptFormat, EveryEventReadsBackTheSame) {
  // The order matters. Times never decrease, so sorting by time leaves each parsed event at the
  // index of its source, and touch 2 begins, moves and ends in turn, as the parser demands. The
  // text with outer spaces, a hash and a backslash, and the path with "#2", come back whole only
  // if Format escapes what Parse would otherwise trim or cut off as a comment.
  const ScriptEvent events[] = {
      ScriptEvent::Axis(0, "Mouse Y", -0.5f),
      ScriptEvent::Press(0.25, "Jump"),
      ScriptEvent::KeyEvent(1.5, Key::LeftShift, true),
      ScriptEvent::KeyEvent(1.5, Key::Alpha7, false),
      ScriptEvent::Mouse(2, {-3, 7}),
      ScriptEvent::Button(2, 2, true),
      ScriptEvent::Pointer(2, {0, 719}),
      ScriptEvent::Wheel(3, -1.5f),
      ScriptEvent::Click(3, {100.25f, 50}),
      ScriptEvent::ClickUi(3, "ShopCanvas/Close #2"),
      ScriptEvent::TouchEvent(4, 2, TouchPhase::Began, {5, 6}),
      ScriptEvent::TouchEvent(4, 2, TouchPhase::Moved, {7, 8}),
      ScriptEvent::TouchEvent(4, 2, TouchPhase::Ended, {9, 10}),
      ScriptEvent::Text(5, "  Вася #1 \\o/ "),
      ScriptEvent::Dump(6, "a b.json"),
      ScriptEvent::Screenshot(6, "s.png"),
      ScriptEvent::Teleport(7, {-0.1f, 1e-3f, 250.75f}),
      ScriptEvent::Look(7, -37.5f, 12, 9.25f),
      ScriptEvent::Quit(123.456789),
  };
  std::string all;
  for (const ScriptEvent& e : events) all += InputScript::Format(e) + "\n";
  ScriptParseResult r = InputScript::Parse(all);
  ASSERT_TRUE(r.ok) << r.error << "\n" << all;
  // The loop below indexes both lists with one counter, so a difference in length has to end the
  // test here.
  ASSERT_EQ(r.events.size(), std::size(events));
  for (std::size_t i = 0; i < std::size(events); ++i)
    EXPECT_TRUE(r.events[i].SameAs(events[i])) << InputScript::Format(events[i]) << " read back as "
                                               << InputScript::Format(r.events[i]);
}

TEST(ScriptPlayer, HandsOutEventsOnTheFirstFrameAtOrAfterTheirTime) {
  ScriptParseResult r = InputScript::Parse("0 key W down\n0.5 press Jump\n0.5 key W up\n1 quit\n");
  ASSERT_TRUE(r.ok);
  ScriptPlayer p(r.events);
  EXPECT_EQ(p.Due(0).size(), 1u);
  EXPECT_TRUE(p.Due(0.45).empty());
  // Frame starts accumulated in single precision land a hair below 0.5.
  float t = 0;
  // Thirty steps of 1/60 - 1e-7 add up to about 0.499997, some 3 microseconds short of 0.5. That
  // is within the player's 0.1 ms tolerance, so both events at 0.5 are due, while 0.45 above was
  // too early.
  for (int i = 0; i < 30; ++i) t += 1.0f / 60.0f - 1e-7f;
  auto due = p.Due(t);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].verb, ScriptVerb::Press);
  EXPECT_EQ(due[1].verb, ScriptVerb::Key);
  // nextTime gives the time of the first event not yet handed out, and no value once none are
  // left. The call at 5 shows that a late frame still gets an event it has passed.
  EXPECT_EQ(p.nextTime(), 1.0);
  EXPECT_EQ(p.Due(5).size(), 1u);
  EXPECT_TRUE(p.finished());
  EXPECT_FALSE(p.nextTime().has_value());
}

TEST(ScriptLoad, MissingFileIsAnErrorWithoutALine) {
  ScriptParseResult r = InputScript::Load("no-such-folder/none.txt");
  EXPECT_FALSE(r.ok);
  // Script lines count from 1, so 0 marks an error that belongs to the file as a whole.
  EXPECT_EQ(r.errorLine, 0);
  EXPECT_NE(r.error.find("none.txt"), std::string::npos);
}

// A recording that cannot be opened says which file and why, and the recorder
// writes nothing, even when it was recording into another file before.
TEST(ScriptRecorderOpen, AFileThatCannotBeOpenedIsAFailureNamingItAndTheRecorderStaysClosed) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "skyhop_recorder_open_test";
  // A failed ASSERT returns before the cleanup at the end, so an earlier run may have left this
  // folder behind; it is cleared before use.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string good = (folder / "good.txt").string();
  struct Case {
    const char* name;
    std::string path;
    int errorCode;
  };
  const Case cases[] = {
      {"missing folder", (folder / "no-such-folder" / "rec.txt").string(), ENOENT},
      {"a folder", folder.string(), EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRecorder rec;
    // A file is open before each failing Open, so the checks below also show that the failure
    // closes it instead of leaving the recorder writing there.
    ASSERT_TRUE(rec.Open(good));
    Result<> r = rec.Open(c.path);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.errorCode, c.errorCode);
    // The wording of system errors differs between platforms, so the expected text comes from
    // strerror and not from a literal.
    EXPECT_EQ(r.reason, std::strerror(c.errorCode));
    EXPECT_EQ(r.message(), c.path + ": " + std::strerror(c.errorCode));
    EXPECT_FALSE(rec.isOpen());
    rec.Write(ScriptEvent::Quit(1));
    EXPECT_EQ(rec.written(), 0u);
  }
  // Had the Quit above gone to the file opened first, it would show up here as an event.
  ScriptParseResult kept = InputScript::Load(good);
  EXPECT_TRUE(kept.ok) << kept.error;
  EXPECT_TRUE(kept.events.empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// Lines stitched from the format's own words (and some junk) either read back
// through Format unchanged or fail with a line number inside the text.
TEST(InputScriptParse, RandomLinesNeverConfuseTheReader) {
  const char* words[] = {"0", "1.5", "-2", "x", "axis", "Vertical", "Mouse", "X", "press", "Jump", "key", "W",
                         "Escape", "down", "up", "mouse", "button", "left", "pointer", "wheel", "click", "clickui",
                         "A/B", "touch", "begin", "move", "end", "text", "Ёж", "dump", "f.json", "screenshot",
                         "quit", "#", "\\#", "\\", "\t", "nan", "1e9", "+3", "\xff"};
  // A fixed seed makes each run build the same lines, so a failure can be repeated.
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The multiplication wraps modulo 2^32, which is well defined for unsigned integers. The low
    // bits of such a generator repeat after a few steps, and the callers use "%", which leans on
    // them, so the lowest eight are dropped.
    return state >> 8;
  };
  int parsedLines = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string line = std::to_string(next() % 100) + "." + std::to_string(next() % 1000);
    int n = static_cast<int>(next() % 6);
    for (int i = 0; i < n; ++i) line += std::string(" ") + words[next() % std::size(words)];
    ScriptParseResult r = InputScript::Parse(line + "\n" + line);
    if (!r.ok) {
      EXPECT_TRUE(r.errorLine == 1 || r.errorLine == 2) << line << " -> " << r.error;
      continue;
    }
    ++parsedLines;
    for (const ScriptEvent& e : r.events) {
      ScriptParseResult again = InputScript::Parse(InputScript::Format(e));
      ASSERT_TRUE(again.ok) << line << " -> " << InputScript::Format(e) << ": " << again.error;
      ASSERT_EQ(again.events.size(), 1u);
      EXPECT_TRUE(again.events[0].SameAs(e)) << line << " -> " << InputScript::Format(e);
    }
  }
  EXPECT_GT(parsedLines, 100);  // the mix does reach the good paths
}

}  // namespace
}  // namespace sky
