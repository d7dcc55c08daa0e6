/*
 * Reads and writes input scripts, text lines of the form TIME VERB ARGS, and plays them back. Load
 * passes the file's text to Parse, which gives each line to a LineParser, sorts the events by time
 * and checks the order of touches. ScriptPlayer walks the sorted list and hands out what is due at
 * each frame's start, while ScriptRecorder writes events as the lines Format makes. Format and
 * LineParser must agree on names, argument order and escapes, or a recording won't replay. Axis
 * and button names are checked while parsing, so the right bindings must be current by then.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "engine/core/files.h"
#include "engine/core/utf8.h"
#include "engine/input/input_system.h"

namespace sky {
namespace {

// The names and kVerbs below are matched by position: "wheel" is entry 6 in both. A new verb goes
// at the same place in each and also needs a case in LineParser::Args and in Format.
constexpr std::string_view kVerbNames[] = {"axis",  "press",   "key",   "mouse", "button",     "pointer", "wheel",
                                           "click", "clickui", "touch", "text",  "screenshot", "dump",    "quit",
                                           "step",  "teleport", "look"};
constexpr ScriptVerb kVerbs[] = {ScriptVerb::Axis,  ScriptVerb::Press,   ScriptVerb::Key,   ScriptVerb::Mouse,
                                 ScriptVerb::Button, ScriptVerb::Pointer, ScriptVerb::Wheel, ScriptVerb::Click,
                                 ScriptVerb::ClickUi, ScriptVerb::Touch, ScriptVerb::Text, ScriptVerb::Screenshot,
                                 ScriptVerb::Dump,  ScriptVerb::Quit, ScriptVerb::Step, ScriptVerb::Teleport,
                                 ScriptVerb::Look};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The line without its comment: '#' not escaped by a backslash ends it.
std::string_view StripComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The backslash and the character after it are skipped as a pair. So "\#" keeps its '#', but
    // in "\\#" the two backslashes pair up and the '#' starts a comment.
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
    } else if (line[i] == '#') {
      return line.substr(0, i);
    }
  }
  return line;
}

std::string_view TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  return s.substr(i);
}

// Trailing blanks go unless escaped ("\ ").
std::string_view TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsSpace(s[n - 1])) {
    std::size_t slashes = 0;
    while (slashes + 1 < n && s[n - 2 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 1) break;  // "\ " keeps its space
    --n;
  }
  return s.substr(0, n);
}

// Undoes three escapes: a backslash before a backslash, a '#' or a space. Before anything else, or
// at the end, the backslash stays, so "dir\file" comes out unchanged.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '#' || s[i + 1] == ' ')) {
      out += s[++i];
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Escape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' || c == '#') {
      out += '\\';
      out += c;
    } else if (c == ' ' && (i == 0 || i + 1 == s.size())) {
      out += "\\ ";
    } else {
      out += c;
    }
  }
  return out;
}

// Splits at runs of blanks. The tokens are views into s, not copies; Run relies on this to find
// where the verb ends in its line.
std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !IsSpace(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// OutOfRange is kept apart from NotANumber so that the error can tell a number that doesn't fit
// from text that is no number.
enum class NumberRead { Ok, NotANumber, OutOfRange };

// Decimal only (no hexadecimal), finite; a leading '+' is allowed.
template <class T>
NumberRead ReadNumber(std::string_view s, T& out) {
  if (s.empty()) return NumberRead::NotANumber;
  // std::from_chars accepts a minus sign but not a plus, so the plus is taken off first.
  if (s.front() == '+') s.remove_prefix(1);
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole token has to be used up: "12px" stops at the 'p' and "0x10" at the 'x', and both are
  // refused.
  if (p != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return NumberRead::NotANumber;
  if (ec == std::errc::result_out_of_range) return NumberRead::OutOfRange;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(v)) return NumberRead::NotANumber;  // "inf", "nan"
  }
  // Written on success alone, so after a failure the caller's variable keeps what it had.
  out = v;
  return NumberRead::Ok;
}

template <class T>
bool ParseNumber(std::string_view s, T& out) {
  return ReadNumber(s, out) == NumberRead::Ok;
}

// A token as the error line quotes it: whole when short, otherwise its first
// kQuotedMax code points and its length (a script line can be megabytes long).
constexpr std::size_t kQuotedMax = 40;
std::string Quoted(std::string_view s) {
  if (s.size() <= kQuotedMax) return "\"" + SanitizeUtf8(s) + "\"";
  return "\"" + TruncateCodePoints(s, kQuotedMax) + "...\" (" + std::to_string(s.size()) + " bytes)";
}

// Used for times: six decimals, then the trailing zeros go. 1.5 prints as "1.500000" and ends as
// "1.5"; 2 ends as "2". Anything finer than a microsecond is rounded off.
std::string FormatNumber(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  // Zeros are cut only behind a decimal point, or a whole number such as 10 would lose its own.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative number such as -0.0000001 prints as "-0.000000" and would be left as "-0".
  if (s == "-0") s = "0";
  return s;
}

// A value (not a time) as the shortest text that reads back as the same float,
// so a recorded axis, motion or step replays exactly.
std::string FormatValue(float v) {
  if (v == 0) return "0";  // also -0
  char buf[64];
  // The fixed format keeps exponents out of the script. to_chars adds no terminating null, so the
  // string is built from the range up to end.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return FormatNumber(v);
  return std::string(buf, end);
}

std::string_view PhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "begin";
    case TouchPhase::Ended:
    // The script has no word for a canceled touch, so it is written as an end and replays as
    // TouchPhase::Ended.
    case TouchPhase::Canceled: return "end";
    default: return "move";
  }
}

// The position is the button number, both when parsing and in Format: 0 left, 1 right, 2 middle.
constexpr std::string_view kButtonNames[] = {"left", "right", "middle"};

// Parses one line and is then done with. It keeps a view of the line, so the text must outlive it.
// The bool helpers store a message in error_ before they return false, so a chain of them joined
// by && stops at the first problem and reports that one.
class LineParser {
 public:
  LineParser(int lineNo, std::string_view raw) : line_(lineNo), raw_(raw) {}

  // nullopt with error_ set on failure; nullopt with no error for a blank line.
  std::optional<ScriptEvent> Run() {
    // The comment goes first, so that the blanks before it count as trailing: "1 quit  # end"
    // becomes "1 quit".
    std::string_view body = TrimRight(StripComment(raw_));
    body = TrimLeft(body);
    if (body.empty()) return std::nullopt;
    auto toks = Tokens(body);
    ScriptEvent e;
    e.line = line_;
    // The time is read twice: here to give a value that doesn't fit its own message, then below to
    // refuse text and negative times.
    if (ReadNumber(toks[0], e.time) == NumberRead::OutOfRange)
      return Fail("the time " + Quoted(toks[0]) + " is out of range");
    if (!ParseNumber(toks[0], e.time) || e.time < 0)
      return Fail("the time " + Quoted(toks[0]) + " is not a number of seconds >= 0");
    if (toks.size() < 2) return Fail("a verb is missing after the time");
    // Has to remain a view into body: the rest of the line is found from its address.
    std::string_view verb = toks[1];
    auto it = std::find(std::begin(kVerbNames), std::end(kVerbNames), verb);
    if (it == std::end(kVerbNames)) return Fail("unknown verb " + Quoted(verb));
    e.verb = kVerbs[it - std::begin(kVerbNames)];
    // Everything after the verb, as written (for the rest-of-line arguments).
    std::string_view rest = TrimLeft(body.substr(static_cast<std::size_t>(verb.data() + verb.size() - body.data())));
    // There are at least two tokens by now, so skipping the time and the verb stays within the
    // list; with no arguments the result is empty.
    std::vector<std::string_view> args(toks.begin() + 2, toks.end());
    if (!Args(e, verb, rest, args)) return std::nullopt;
    return e;
  }

  const std::string& error() const { return error_; }

 private:
  std::nullopt_t Fail(std::string what) {
    error_ = "line " + std::to_string(line_) + ": " + what;
    return std::nullopt;
  }
  bool Bad(std::string what) {
    Fail(std::move(what));
    return false;
  }
  bool Count(std::string_view verb, const std::vector<std::string_view>& args, std::size_t n, const char* usage) {
    if (args.size() == n) return true;
    return Bad(std::string(verb) + " takes " + usage + " (found " + std::to_string(args.size()) +
               (args.size() == 1 ? " argument)" : " arguments)"));
  }
  bool Num(std::string_view tok, float& out, const char* what) {
    switch (ReadNumber(tok, out)) {
      case NumberRead::Ok: return true;
      case NumberRead::OutOfRange: return Bad(std::string(what) + " " + Quoted(tok) + " is out of range");
      case NumberRead::NotANumber: break;
    }
    return Bad(std::string(what) + " " + Quoted(tok) + " is not a number");
  }
  // Reads a[i] and a[i + 1] without a size check, so Count has to come first.
  bool Xy(const std::vector<std::string_view>& a, std::size_t i, Vec2& out) {
    return Num(a[i], out.x, "X") && Num(a[i + 1], out.y, "Y");
  }
  bool UpDown(std::string_view tok, bool& down) {
    // The comma stores the state and then returns true.
    if (tok == "down") return down = true, true;
    if (tok == "up") return down = false, true;
    return Bad("expected down or up, found " + Quoted(tok));
  }

  // Fills in the fields that belong to the verb and leaves the others at their defaults. False
  // means error_ is set. The arguments are counted before they are indexed.
  bool Args(ScriptEvent& e, std::string_view verb, std::string_view rest, const std::vector<std::string_view>& a) {
    switch (e.verb) {
      case ScriptVerb::Axis: {
        if (a.size() < 2) return Bad("axis takes NAME VALUE");
        std::string name;
        // An axis name may contain spaces, so all tokens but the last form the name and the last
        // is the value. "axis Mouse X 0.5" gives "Mouse X" and 0.5. Runs of blanks in the name
        // shrink to one space.
        for (std::size_t i = 0; i + 1 < a.size(); ++i) name += (i ? " " : "") + std::string(a[i]);
        if (!Input::IsAxisName(name)) return Bad("unknown axis " + Quoted(name));
        e.text = name;
        return Num(a.back(), e.value, "the value");
      }
      case ScriptVerb::Press: {
        if (a.empty()) return Bad("press takes a button name");
        std::string name;
        // Press has no value, so here all the tokens make up the name.
        for (std::size_t i = 0; i < a.size(); ++i) name += (i ? " " : "") + std::string(a[i]);
        if (!Input::IsButtonName(name)) return Bad("unknown button " + Quoted(name));
        e.text = name;
        return true;
      }
      case ScriptVerb::Key: {
        if (!Count(verb, a, 2, "KEY down|up")) return false;
        auto k = KeyFromName(a[0]);
        if (!k) return Bad("unknown key " + Quoted(a[0]));
        e.key = *k;
        return UpDown(a[1], e.down);
      }
      case ScriptVerb::Mouse:
        return Count(verb, a, 2, "DX DY") && Num(a[0], e.position.x, "DX") && Num(a[1], e.position.y, "DY");
      case ScriptVerb::Button: {
        if (!Count(verb, a, 2, "left|right|middle down|up")) return false;
        auto it = std::find(std::begin(kButtonNames), std::end(kButtonNames), a[0]);
        if (it == std::end(kButtonNames)) return Bad("expected left, right or middle, found " + Quoted(a[0]));
        e.button = static_cast<int>(it - std::begin(kButtonNames));
        return UpDown(a[1], e.down);
      }
      case ScriptVerb::Pointer:
      case ScriptVerb::Click:
        return Count(verb, a, 2, "X Y") && Xy(a, 0, e.position);
      case ScriptVerb::Wheel:
        return Count(verb, a, 1, "N") && Num(a[0], e.value, "the notch count");
      case ScriptVerb::Touch: {
        if (!Count(verb, a, 4, "ID begin|move|end X Y")) return false;
        // Reads into an integer, so "1.5" fails at the point instead of being rounded.
        if (!ParseNumber(a[0], e.touchId) || e.touchId < 0)
          return Bad("the touch id " + Quoted(a[0]) + " is not a whole number >= 0");
        if (a[1] == "begin") e.phase = TouchPhase::Began;
        else if (a[1] == "move") e.phase = TouchPhase::Moved;
        else if (a[1] == "end") e.phase = TouchPhase::Ended;
        else return Bad("expected begin, move or end, found " + Quoted(a[1]));
        return Xy(a, 2, e.position);
      }
      case ScriptVerb::ClickUi:
      case ScriptVerb::Text:
      case ScriptVerb::Dump:
      case ScriptVerb::Screenshot: {
        // Taken from the line as written, not from the tokens, so "text a  b" keeps both spaces
        // between the letters.
        e.text = Unescape(rest);
        if (e.text.empty()) {
          const char* what = e.verb == ScriptVerb::ClickUi ? "an object path"
                             : e.verb == ScriptVerb::Text  ? "the text to type"
                                                           : "a file name";
          return Bad(std::string(verb) + " needs " + what);
        }
        return true;
      }
      case ScriptVerb::Quit:
        return Count(verb, a, 0, "no arguments");
      case ScriptVerb::Step:
        if (!Count(verb, a, 1, "DT") || !Num(a[0], e.value, "the step")) return false;
        // A step of 0 is accepted.
        if (e.value < 0) return Bad("the step " + Quoted(a[0]) + " is not a number of seconds >= 0");
        return true;
      case ScriptVerb::Teleport:
        return Count(verb, a, 3, "X Y Z") && Num(a[0], e.point.x, "X") && Num(a[1], e.point.y, "Y") &&
               Num(a[2], e.point.z, "Z");
      case ScriptVerb::Look:
        return Count(verb, a, 3, "YAW PITCH DISTANCE") && Num(a[0], e.point.x, "the yaw") &&
               Num(a[1], e.point.y, "the pitch") && Num(a[2], e.point.z, "the distance");
    }
    return Bad("unknown verb " + Quoted(verb));
  }

  int line_;
  std::string_view raw_;
  std::string error_;
};

}  // namespace

// Finds the name by searching kVerbs. A verb missing from it gives "?", which the parser doesn't
// know and would refuse.
std::string_view ScriptVerbName(ScriptVerb v) {
  for (std::size_t i = 0; i < std::size(kVerbs); ++i)
    if (kVerbs[i] == v) return kVerbNames[i];
  return "?";
}

// Compares numbers exactly and leaves out line, so equal events from different places in a script
// count as the same.
bool ScriptEvent::SameAs(const ScriptEvent& o) const {
  return time == o.time && verb == o.verb && text == o.text && key == o.key && button == o.button &&
         down == o.down && touchId == o.touchId && phase == o.phase && value == o.value && position == o.position &&
         point == o.point;
}

// This and the factories below set the time, the verb and the fields that verb uses; the rest keep
// their defaults. Names and ranges aren't checked here, as the parser does that for text.
ScriptEvent ScriptEvent::Axis(double t, std::string name, float value) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Axis, e.text = std::move(name), e.value = value;
  return e;
}
ScriptEvent ScriptEvent::Press(double t, std::string name) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Press, e.text = std::move(name);
  return e;
}
ScriptEvent ScriptEvent::KeyEvent(double t, Key k, bool down) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Key, e.key = k, e.down = down;
  return e;
}
ScriptEvent ScriptEvent::Mouse(double t, Vec2 delta) {
  ScriptEvent e;
  // The motion shares the position field with the pointer verbs; the verb tells whether it is a
  // distance or a place.
  e.time = t, e.verb = ScriptVerb::Mouse, e.position = delta;
  return e;
}
ScriptEvent ScriptEvent::Button(double t, int button, bool down) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Button, e.button = button, e.down = down;
  return e;
}
ScriptEvent ScriptEvent::Pointer(double t, Vec2 pos) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Pointer, e.position = pos;
  return e;
}
ScriptEvent ScriptEvent::Wheel(double t, float notches) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Wheel, e.value = notches;
  return e;
}
ScriptEvent ScriptEvent::Click(double t, Vec2 pos) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Click, e.position = pos;
  return e;
}
ScriptEvent ScriptEvent::ClickUi(double t, std::string path) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::ClickUi, e.text = std::move(path);
  return e;
}
ScriptEvent ScriptEvent::TouchEvent(double t, int id, TouchPhase phase, Vec2 pos) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Touch, e.touchId = id, e.phase = phase, e.position = pos;
  return e;
}
ScriptEvent ScriptEvent::Text(double t, std::string utf8) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Text, e.text = std::move(utf8);
  return e;
}
ScriptEvent ScriptEvent::Dump(double t, std::string file) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Dump, e.text = std::move(file);
  return e;
}
ScriptEvent ScriptEvent::Screenshot(double t, std::string file) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Screenshot, e.text = std::move(file);
  return e;
}
ScriptEvent ScriptEvent::Quit(double t) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Quit;
  return e;
}
ScriptEvent ScriptEvent::Step(double t, float seconds) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Step, e.value = seconds;
  return e;
}
ScriptEvent ScriptEvent::Teleport(double t, Vec3 at) {
  ScriptEvent e;
  e.time = t, e.verb = ScriptVerb::Teleport, e.point = at;
  return e;
}
ScriptEvent ScriptEvent::Look(double t, float yaw, float pitch, float distance) {
  ScriptEvent e;
  // Yaw, pitch and distance travel as x, y and z of point, in the order that Args and Format also
  // use.
  e.time = t, e.verb = ScriptVerb::Look, e.point = {yaw, pitch, distance};
  return e;
}

// If a key occurs twice, the first one wins. The pointer leads into header, so it is good only
// while header lives and isn't changed; null means the key isn't there.
const std::string* HeaderValue(const ScriptHeader& header, std::string_view key) {
  for (const auto& [k, v] : header)
    if (k == key) return &v;
  return nullptr;
}

// All or nothing as far as events go: one bad line or touch empties the list, and the result
// carries the message and its line number.
ScriptParseResult InputScript::Parse(std::string_view text) {
  ScriptParseResult r;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
  int lineNo = 0;
  std::size_t pos = 0;
  // The <= lets a last line without a newline through, and an empty text counts as one blank line.
  // Once no newline is found, pos becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    // Windows line ends leave a carriage return, which IsSpace doesn't cover and which would stick
    // to the last argument.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Has to be looked at before LineParser runs, since that would drop the line as a comment.
    if (std::string_view h = TrimLeft(line); h.substr(0, 2) == "#!") {
      // A header line (a comment to everything else): "#! KEY VALUE".
      h = TrimRight(TrimLeft(h.substr(2)));
      std::size_t cut = 0;
      while (cut < h.size() && !IsSpace(h[cut])) ++cut;
      // Headers count only ahead of the first event; later ones are skipped. "#! map  Level 1"
      // gives the key "map" and the value "Level 1", and a key on its own gets an empty value.
      if (r.events.empty() && cut > 0) r.header.emplace_back(std::string(h.substr(0, cut)), std::string(TrimLeft(h.substr(cut))));
      continue;
    }
    LineParser p(lineNo, line);
    auto ev = p.Run();
    // Run returns nullopt for a blank line too, so the message is what tells a failure apart.
    if (!p.error().empty()) {
      r.ok = false;
      r.errorLine = lineNo;
      r.error = p.error();
      r.events.clear();
      return r;
    }
    if (ev) r.events.push_back(std::move(*ev));
  }
  // The sort is stable, so events with equal times stay in file order. Otherwise a "down" and an
  // "up" of one key at the same time could swap places.
  std::stable_sort(r.events.begin(), r.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  // Touches must begin before they move or end, and end before they begin again.
  std::map<int, int> down;  // touch id -> line of its begin
  // Runs after the sort, so it checks the order of play and not that of the file. This is why an
  // event carries its own line number for the message.
  for (const ScriptEvent& e : r.events) {
    if (e.verb != ScriptVerb::Touch) continue;
    auto it = down.find(e.touchId);
    std::string id = std::to_string(e.touchId);
    std::string problem;
    if (e.phase == TouchPhase::Began) {
      if (it != down.end())
        problem = "touch " + id + " begins again while still down since line " + std::to_string(it->second);
      else
        down[e.touchId] = e.line;
    } else if (it == down.end()) {
      problem = "touch " + id + (e.phase == TouchPhase::Moved ? " moves" : " ends") + " without a begin";
    } else if (e.phase == TouchPhase::Ended) {
      down.erase(it);
    }
    if (!problem.empty()) {
      r.ok = false;
      r.errorLine = e.line;
      r.error = "line " + std::to_string(e.line) + ": " + problem;
      r.events.clear();
      return r;
    }
  }
  // A touch that is still down when the script ends is accepted.
  return r;
}

ScriptParseResult InputScript::Load(const std::string& path) {
  TextResult f = Files::ReadAllText(path);
  if (!f) {
    // The file couldn't be read, so there is no line to name and errorLine keeps its default.
    ScriptParseResult r;
    r.ok = false;
    r.error = "cannot read the input script " + f.message();
    return r;
  }
  return Parse(f.value);
}

// Builds the line that Parse reads back, without a newline. Axis(1.5, "Mouse X", 0.25) becomes
// "1.5 axis Mouse X 0.25". Times go through FormatNumber and are rounded, values through
// FormatValue and are exact.
std::string InputScript::Format(const ScriptEvent& e) {
  std::string s = FormatNumber(e.time) + " " + std::string(ScriptVerbName(e.verb));
  auto xy = [&](Vec2 p) { s += " " + FormatValue(p.x) + " " + FormatValue(p.y); };
  switch (e.verb) {
    case ScriptVerb::Axis: s += " " + e.text + " " + FormatValue(e.value); break;
    case ScriptVerb::Press: s += " " + e.text; break;
    case ScriptVerb::Key: s += " " + std::string(KeyName(e.key)) + (e.down ? " down" : " up"); break;
    case ScriptVerb::Mouse:
    case ScriptVerb::Pointer:
    case ScriptVerb::Click: xy(e.position); break;
    case ScriptVerb::Button:
      // The clamp keeps the index inside the table, so a number above 2 is written as "middle".
      s += " " + std::string(kButtonNames[std::clamp(e.button, 0, 2)]) + (e.down ? " down" : " up");
      break;
    case ScriptVerb::Wheel: s += " " + FormatValue(e.value); break;
    case ScriptVerb::Touch:
      s += " " + std::to_string(e.touchId) + " " + std::string(PhaseName(e.phase));
      xy(e.position);
      break;
    case ScriptVerb::ClickUi:
    case ScriptVerb::Text:
    case ScriptVerb::Dump:
    case ScriptVerb::Screenshot: s += " " + Escape(e.text); break;
    case ScriptVerb::Quit: break;
    case ScriptVerb::Step: s += " " + FormatValue(e.value); break;
    case ScriptVerb::Teleport:
    case ScriptVerb::Look:
      s += " " + FormatValue(e.point.x) + " " + FormatValue(e.point.y) + " " + FormatValue(e.point.z);
      break;
  }
  return s;
}

// Sorts for itself because the events may not come from Parse; Due stops at the first event that
// isn't due and so depends on the order.
ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {
  std::stable_sort(events_.begin(), events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  stepped_ = std::any_of(events_.begin(), events_.end(), [](const ScriptEvent& e) { return e.verb == ScriptVerb::Step; });
}

// Hands out what is due and moves next_ past it, so an event comes out once. When steps are
// followed, a call returns at most one recorded frame: with a step and a press at 0 and a step at
// 0.016, the first call gives the first two and a later one the second step.
std::vector<ScriptEvent> ScriptPlayer::Due(double frameStartTime) {
  std::vector<ScriptEvent> out;
  // Times in a file are rounded to six decimals and can land just after the frame they belong to:
  // 0.01666666 is written as 0.016667. The tolerance lets them through.
  auto due = [&](double t) { return t <= frameStartTime + InputScript::kTimeTolerance; };
  if (followSteps_ && next_ < events_.size() && events_[next_].verb == ScriptVerb::Step && due(events_[next_].time)) {
    // One recorded frame: its step, then what was stamped with the same start.
    const double at = events_[next_].time;
    out.push_back(events_[next_++]);
    // Exact comparison works here because the recorder stamps a frame's step and its events with
    // the same time, which Format writes as the same text.
    while (next_ < events_.size() && events_[next_].verb != ScriptVerb::Step && events_[next_].time == at)
      out.push_back(events_[next_++]);
    return out;
  }
  while (next_ < events_.size() && due(events_[next_].time)) {
    const ScriptEvent& e = events_[next_];
    if (e.verb == ScriptVerb::Step && followSteps_) break;  // the next call's frame
    // Reached with a step only when steps aren't followed; it is then passed over, and the other
    // events play by time alone.
    if (e.verb != ScriptVerb::Step) out.push_back(e);
    ++next_;
  }
  return out;
}

// Gives the due events to input in order. Those for which Apply returns false come back, still in
// order, for the caller to deal with.
std::vector<ScriptEvent> ScriptPlayer::ApplyDue(InputSystem& input, double frameStartTime) {
  std::vector<ScriptEvent> rest;
  for (ScriptEvent& e : Due(frameStartTime))
    if (!input.Apply(e)) rest.push_back(std::move(e));
  return rest;
}

// The time of the next event not yet handed out, which may be a step; nullopt once there are none.
std::optional<double> ScriptPlayer::nextTime() const {
  if (finished()) return std::nullopt;
  return events_[next_].time;
}

ScriptRecorder::~ScriptRecorder() { Close(); }

// Starts a new recording: one still open is closed first, and a file already at path is emptied.
Result<> ScriptRecorder::Open(const std::string& path, const ScriptHeader& header) {
  Close();
  // Cleared first, so that a failure isn't blamed on an error left over from some earlier call.
  errno = 0;
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_.is_open()) {
    const int code = errno;
    // If the system gave no code, a plain text takes its place so the message still says
    // something.
    return Result<>::Fail(path, code, code ? std::string() : std::string("cannot be opened for writing"));
  }
  // Parse drops this first line as a comment, but reads the "#!" lines after it back into the
  // header. They have to stand before the events to count.
  out_ << "# skyhop input recording: TIME VERB ARGS, window pixels from the top left\n";
  for (const auto& [key, value] : header) out_ << "#! " << key << " " << value << "\n";
  out_.flush();
  // The count and the last time belong to one file, so they start again with it.
  written_ = 0;
  lastTime_ = 0;
  return Result<>::Ok();
}

// Does nothing when no file is open. The line may stay in the stream's buffer until Flush, which
// InputSystem::RecordFrame calls once at the end of a frame.
void ScriptRecorder::Write(const ScriptEvent& e) {
  if (!out_.is_open()) return;
  out_ << InputScript::Format(e) << '\n';
  ++written_;
  lastTime_ = e.time;
}

void ScriptRecorder::Flush() {
  if (out_.is_open()) out_.flush();
}

// May be called again on a closed recorder, as happens when the destructor runs after an explicit
// Close.
void ScriptRecorder::Close() {
  if (out_.is_open()) {
    out_.flush();
    out_.close();
  }
}

}  // namespace sky
