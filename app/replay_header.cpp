/*
 * Turns a run's settings into key and value text and back again. MakeRecordingHeader writes the
 * pairs, and ApplyRecordingHeader looks each one up and stores it only where the options are still
 * open. Both sides must agree on the key names and value spellings, so change them together.
 */
#include "app/replay_header.h"

#include <charconv>

#include "engine/core/log.h"

namespace skyhop {
namespace {

// Succeeds only when the number fills the whole text: "12" reads, while "12a", " 12" and "" fail,
// as does a value too large for T.
template <class T>
bool ReadWhole(std::string_view s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

void Unreadable(std::string_view key, const std::string& value) {
  sky::Log::Warning("Replay: the recording's " + std::string(key) + " \"" + value + "\" does not read; ignored");
}

}  // namespace

sky::ScriptHeader MakeRecordingHeader(const RecordedSettings& s) {
  return {
      {"seed", std::to_string(s.seed)},
      {"ads", s.adsMode},
      {"controls", s.phone ? "phone" : "desktop"},
      {"size", std::to_string(s.width) + "x" + std::to_string(s.height)},
      {"quality", s.quality},
  };
}

void ApplyRecordingHeader(const sky::ScriptHeader& header, Options& o) {
  if (const std::string* v = sky::HeaderValue(header, "seed"); v && !o.seed) {
    std::uint64_t seed = 0;
    if (ReadWhole(*v, seed)) {
      o.seed = seed;
    } else {
      Unreadable("seed", *v);
    }
  }
  if (const std::string* v = sky::HeaderValue(header, "ads"); v && o.adsMode.empty()) {
    static const char* modes[] = {"nofill", "fail", "throw", "skip", "instant"};  // "fill" needs a person
    // Any other text, "fill" included, leaves adsMode empty and logs nothing.
    for (const char* m : modes)
      if (*v == m) o.adsMode = *v;
  }
  // A recorded "desktop" needs no action, since phone is already false here.
  if (const std::string* v = sky::HeaderValue(header, "controls"); v && !o.phone) {
    if (*v == "phone") {
      o.phone = true;
    } else if (*v != "desktop") {
      Unreadable("controls", *v);
    }
  }
  if (const std::string* v = sky::HeaderValue(header, "size"); v && !o.sizeGiven) {
    auto x = v->find('x');
    int w = 0, h = 0;
    // Both halves are read and range-checked before either is stored, so "1280x9" changes neither
    // width nor height.
    if (x != std::string::npos && ReadWhole(std::string_view(*v).substr(0, x), w) &&
        ReadWhole(std::string_view(*v).substr(x + 1), h) && w >= 64 && h >= 64 && w <= 16384 && h <= 16384) {
      o.width = w;
      o.height = h;
    } else {
      Unreadable("size", *v);
    }
  }
  if (const std::string* v = sky::HeaderValue(header, "quality"); v && o.quality.empty()) {
    if (*v == "low" || *v == "medium" || *v == "high") {
      o.quality = *v;
    } else {
      Unreadable("quality", *v);
    }
  }
}

}  // namespace skyhop
