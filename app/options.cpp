/*
 * Reads the command line into an Options value and reports bad input as a message instead of
 * guessing. The arguments are walked once from left to right: plain flags set their field at once,
 * while options with a value fetch the next argument through one shared lambda and then check it.
 * An error found on the way ends the walk, and the fields set before it stay in the result, so a
 * caller has to look at the error before using the options.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>

namespace skyhop {
namespace {

// Succeeds only when the whole text is the number: from_chars stops at the first character that
// doesn't fit, so "12x" parses as 12 but leaves p short of e. Leading spaces, a plus sign, empty
// text and values too large for T fail too, as does a minus sign when T is unsigned. After a
// failure out may already be changed.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}

// Decimal only, like the whole numbers: no hexadecimal, no "inf" or "nan".
bool ParseFloat(const std::string& s, float& out) {
  float v = 0;
  const char* e = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), e, v, std::chars_format::general);
  // from_chars itself accepts "inf" and "nan", so isfinite has to turn them away. Out is written
  // only after every check has passed.
  if (ec != std::errc() || p != e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: skyhop [--windowed | --fullscreen] [--size WxH] [--phone] [--data-dir DIR] [--seed N]\n"
         "              [--headless] [--frames N] [--fixed-dt S] [--input FILE] [--record FILE]\n"
         "              [--dump-state FILE] [--screenshot FILE] [--log FILE] [--ads MODE]\n"
         "              [--quality LEVEL] [--version] [--help]\n"
         "\n"
         "  --windowed, --fullscreen  window mode (default: windowed)\n"
         "  --size WxH                window size in pixels (default 1280x720)\n"
         "  --phone                   the phone control scheme: on-screen joystick, jump button,\n"
         "                            touch-drag look and zoom slider (the mouse acts as one finger)\n"
         "  --data-dir DIR            where the save file, preferences and logs go\n"
         "  --seed N                  seed of the random source (a seed reproduces a run)\n"
         "  --headless                no window, GPU or sound card; fixed step, as fast as possible\n"
         "  --frames N                stop after N frames\n"
         "  --fixed-dt S              simulation step in seconds (headless default 1/60;\n"
         "                            a replay runs the recorded steps unless this is given)\n"
         "  --input FILE              play a scripted input timeline or a recording (docs/harness.md);\n"
         "                            a recording's seed, ads, controls, size and quality apply\n"
         "                            unless given here\n"
         "  --record FILE             record live input, each frame's step and the run's settings\n"
         "  --dump-state FILE         write a JSON snapshot of the game at exit\n"
         "  --screenshot FILE         write a PNG of the last frame (needs a window)\n"
         "  --log FILE                also write the log to FILE\n"
         "  --ads MODE                stand-in advertisements: fill, nofill, fail, throw, skip, instant\n"
         "  --quality LEVEL           graphics quality for this run: low, medium, high\n"
         "                            (default: the one chosen in the settings; not saved)\n"
         "  --version                 print the version and exit\n"
         "  --help                    print this text and exit\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  bool sawWindowed = false, sawFullscreen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      // A next argument that starts with "--" counts as a forgotten value, so "--log --phone" is
      // an error and not a log file named "--phone". A single dash gets through: "--frames -5" is
      // refused later, by the range check.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        r.error = a + " needs a value";
        return false;
      }
      // An empty value would silently mean "not given" (for --data-dir, the
      // real user folder).
      if (args[i + 1].empty()) {
        r.error = a + " needs a value, got an empty one";
        return false;
      }
      // Moving i past the value keeps the loop from reading it as an option of its own.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--windowed") {
      sawWindowed = true;
      o.windowed = true;
    } else if (a == "--fullscreen") {
      sawFullscreen = true;
      o.windowed = false;
    } else if (a == "--size") {
      if (!value(v)) return r;
      auto x = v.find('x');
      int w = 0, h = 0;
      // The npos test must come first: npos + 1 wraps to 0, so a lone "800" would otherwise pass
      // as 800x800. The split is at the first x, so "800x600x2" fails on "600x2".
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 16384 || h > 16384) {
        r.error = "--size expects WxH with each side between 64 and 16384, got \"" + v + "\"";
        return r;
      }
      o.width = w;
      o.height = h;
      o.sizeGiven = true;
    } else if (a == "--phone") {
      o.phone = true;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      std::uint64_t s = 0;
      if (!ParseNumber(v, s)) {
        r.error = "--seed expects a whole number, got \"" + v + "\"";
        return r;
      }
      o.seed = s;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      long long n = 0;
      // Zero is allowed and runs no frame at all; a negative count is refused because RunGame uses
      // -1 for no limit.
      if (!ParseNumber(v, n) || n < 0) {
        r.error = "--frames expects a whole number of frames, got \"" + v + "\"";
        return r;
      }
      o.frames = n;
    } else if (a == "--fixed-dt") {
      if (!value(v)) return r;
      float dt = 0;
      if (!ParseFloat(v, dt) || dt <= 0 || dt > 1) {
        r.error = "--fixed-dt expects seconds in (0, 1], got \"" + v + "\"";
        return r;
      }
      o.fixedDt = dt;
    } else if (a == "--input") {
      if (!value(o.inputFile)) return r;
    } else if (a == "--record") {
      if (!value(o.recordFile)) return r;
    } else if (a == "--dump-state") {
      if (!value(o.dumpStateFile)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshotFile)) return r;
    } else if (a == "--log") {
      if (!value(o.logFile)) return r;
    } else if (a == "--ads") {
      if (!value(v)) return r;
      static const char* modes[] = {"fill", "nofill", "fail", "throw", "skip", "instant"};
      bool known = false;
      for (const char* m : modes) known = known || v == m;
      if (!known) {
        r.error = "--ads expects one of fill, nofill, fail, throw, skip, instant, got \"" + v + "\"";
        return r;
      }
      o.adsMode = v;
    } else if (a == "--quality") {
      if (!value(v)) return r;
      // Checked here because RunGame falls back to medium for a level it can't parse, which would
      // hide a typo.
      if (v != "low" && v != "medium" && v != "high") {
        r.error = "--quality expects one of low, medium, high, got \"" + v + "\"";
        return r;
      }
      o.quality = v;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      r.error = "unknown argument \"" + a + "\"";
      return r;
    }
  }
  // Tested after the loop so that the order of the two flags doesn't matter; repeating the same
  // one is fine.
  if (sawWindowed && sawFullscreen) r.error = "--windowed and --fullscreen exclude each other";
  return r;
}

}  // namespace skyhop
