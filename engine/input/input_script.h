#pragma once
// Input scripts: a timeline of input events, one per line, that a run plays
// back frame by frame (--input) or that live play is recorded into (--record).
//
//   # comment                      blank lines and comments are ignored
//   TIME VERB ARGS…                TIME: game seconds from the start (≥ 0)
//
//   axis NAME VALUE                hold a named axis ("Mouse X" may have spaces)
//   press NAME                     a named button down this frame, up the next
//   key KEY down|up                a physical key by name (key.h)
//   mouse DX DY                    mouse motion this frame, pixels (DY down positive, like Y)
//   button left|right|middle down|up
//   pointer X Y                    move the pointer
//   wheel N                        N notches this frame (may be fractional)
//   click X Y                      left press here, release at the next frame
//   clickui PATH                   click the centre of the UI element at PATH (the app does it)
//   touch ID begin|move|end X Y    ID: a whole number ≥ 0
//   text STRING                    type STRING into the focused field
//   dump FILE | screenshot FILE | quit    carried out by the app
//   step DT                        the frame starting at TIME ran DT seconds (the app does it)
//   teleport X Y Z                 put the player's character at X Y Z (world units; the app does it)
//   look YAW PITCH DISTANCE        turn the orbit camera at once (degrees, world units; the app does it)
//   #! KEY VALUE                   a header line (before the first event): the run's
//                                  settings as a recording keeps them; a comment otherwise
//
// X, Y are window pixels with the origin at the top left, as the window
// reports them. An event applies on the first frame whose start time is ≥ TIME
// (within 0.1 ms, so printed times replay on the frame they were taken).
// Lines run in time order; lines with equal times keep their file order.
//
// A recording writes one `step` line at the start of each frame, then that
// frame's input, all stamped with the frame's start. A player that follows the
// steps hands out one recorded frame per call (its step and the lines stamped
// with it), so a replay runs the live run's frames one for one, whatever the
// rounding of the printed times; once the steps run out it goes by time again.
//
// '#' starts a comment anywhere on a line. In the rest-of-line arguments (text,
// clickui, dump, screenshot) "\#" is a literal '#', "\\" a backslash, and
// "\ " a space that is kept even at the start or end.
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/result.h"
#include "engine/input/input.h"
#include "engine/input/key.h"

namespace sky {

class InputSystem;

enum class ScriptVerb { Axis, Press, Key, Mouse, Button, Pointer, Wheel, Click, ClickUi, Touch, Text, Dump, Screenshot, Quit, Step,
                        Teleport, Look };

std::string_view ScriptVerbName(ScriptVerb v);

struct ScriptEvent {
  double time = 0;
  ScriptVerb verb = ScriptVerb::Quit;
  std::string text;      // axis / button name, clickui path, dump / screenshot file, typed text
  Key key = Key::None;   // key
  int button = 0;        // button: 0 left, 1 right, 2 middle
  bool down = false;     // key, button
  int touchId = 0;       // touch
  TouchPhase phase = TouchPhase::Began;  // touch: Began, Moved or Ended
  float value = 0;       // axis value, wheel notches, step seconds
  Vec2 position{0};      // mouse: DX DY; pointer, click, touch: X Y (window pixels, top-left origin)
  Vec3 point{0};         // teleport: X Y Z; look: YAW PITCH DISTANCE
  int line = 0;          // line in the script it came from (0 when made in code)

  // Everything but `line`.
  bool SameAs(const ScriptEvent& o) const;

  static ScriptEvent Axis(double t, std::string name, float value);
  static ScriptEvent Press(double t, std::string name);
  static ScriptEvent KeyEvent(double t, Key k, bool down);
  static ScriptEvent Mouse(double t, Vec2 delta);
  static ScriptEvent Button(double t, int button, bool down);
  static ScriptEvent Pointer(double t, Vec2 pos);
  static ScriptEvent Wheel(double t, float notches);
  static ScriptEvent Click(double t, Vec2 pos);
  static ScriptEvent ClickUi(double t, std::string path);
  static ScriptEvent TouchEvent(double t, int id, TouchPhase phase, Vec2 pos);
  static ScriptEvent Text(double t, std::string utf8);
  static ScriptEvent Dump(double t, std::string file);
  static ScriptEvent Screenshot(double t, std::string file);
  static ScriptEvent Quit(double t);
  static ScriptEvent Step(double t, float seconds);
  static ScriptEvent Teleport(double t, Vec3 at);
  static ScriptEvent Look(double t, float yaw, float pitch, float distance);
};

// The header of a recording: `#! KEY VALUE` lines, in file order. The engine
// only carries them; the application says which keys it writes and reads.
using ScriptHeader = std::vector<std::pair<std::string, std::string>>;
// The value of the first line with this key, or nullptr.
const std::string* HeaderValue(const ScriptHeader& header, std::string_view key);

struct ScriptParseResult {
  bool ok = true;
  std::vector<ScriptEvent> events;  // in time order
  ScriptHeader header;              // `#! KEY VALUE` lines before the first event
  int errorLine = 0;                // 1-based; 0 when the file could not be read
  std::string error;                // "line 7: unknown verb \"jmp\"", or why the file could not be read
  explicit operator bool() const { return ok; }
};

class InputScript {
 public:
  static constexpr double kTimeTolerance = 1e-4;

  static ScriptParseResult Parse(std::string_view text);
  static ScriptParseResult Load(const std::string& path);
  // One line (no newline) that Parse reads back as the same event.
  static std::string Format(const ScriptEvent& e);
};

// Hands out the events that are due at each frame's start.
class ScriptPlayer {
 public:
  ScriptPlayer() = default;
  explicit ScriptPlayer(std::vector<ScriptEvent> events);  // any order; sorted stably by time

  // Every event not yet handed out with time ≤ frameStartTime (+ tolerance), in
  // order. When the next line is a due `step` and steps are followed, exactly
  // that recorded frame instead: the step and the lines stamped with its time.
  std::vector<ScriptEvent> Due(double frameStartTime);
  // Due events: the input ones go to `input` (InputSystem::Apply); the rest
  // (clickui, dump, screenshot, quit) come back, in order, for the caller.
  std::vector<ScriptEvent> ApplyDue(InputSystem& input, double frameStartTime);
  // Whether Due hands out one recorded frame per call (default) or drops the
  // steps and goes by time alone (a replay told to run another step).
  void SetFollowSteps(bool follow) { followSteps_ = follow; }
  // The script holds `step` lines (a recording of frame steps).
  bool stepped() const { return stepped_; }
  bool finished() const { return next_ >= events_.size(); }
  std::size_t remaining() const { return events_.size() - next_; }
  // Time of the next event, or nothing when finished.
  std::optional<double> nextTime() const;

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
  bool followSteps_ = true;
  bool stepped_ = false;
};

// Writes events as script lines to a file (--record); flushed after each batch.
class ScriptRecorder {
 public:
  ScriptRecorder() = default;
  ~ScriptRecorder();
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;

  // Creates or replaces the file and writes a header comment, then `header`
  // as `#! KEY VALUE` lines. When the file cannot be opened the result names
  // it with the system's reason (and nothing is logged: the caller says what
  // the failure means); the recorder stays closed and writes nothing.
  Result<> Open(const std::string& path, const ScriptHeader& header = {});
  // The InputSystem writes each frame's `step` line first (off by default).
  void SetWritesSteps(bool on) { writesSteps_ = on; }
  bool writesSteps() const { return writesSteps_; }
  bool isOpen() const { return out_.is_open(); }
  void Write(const ScriptEvent& e);
  void Flush();
  void Close();
  std::size_t written() const { return written_; }
  // The time of the last line written (0 before any).
  double lastTime() const { return lastTime_; }

 private:
  std::ofstream out_;
  std::size_t written_ = 0;
  bool writesSteps_ = false;
  double lastTime_ = 0;
};

}  // namespace sky
