#pragma once
// What a recording keeps of the run's settings, so a replay needs no flags to
// match it: `#! KEY VALUE` lines at the top of the --record file.
//
//   seed N          the random seed
//   ads MODE        the stand-in advertisements' mode (fill, nofill, ...)
//   controls NAME   "phone" (--phone) or "desktop"
//   size WxH        the window size in pixels
//   quality LEVEL   the graphics quality drawn at
//
// A replay (--input FILE) takes each value its command line leaves open; a
// flag given explicitly wins. An advertisement a person closed (`ads fill`)
// cannot wait for one in a replay: it replays as the unattended default, shown
// and completed at once.
#include <cstdint>
#include <string>

#include "app/options.h"
#include "engine/input/input_script.h"

namespace skyhop {

struct RecordedSettings {
  std::uint64_t seed = 0;
  std::string adsMode;  // the mode in force
  bool phone = false;
  int width = 1280, height = 720;
  std::string quality;  // "low", "medium" or "high"
};

sky::ScriptHeader MakeRecordingHeader(const RecordedSettings& s);

// Fills what `o` leaves open from a recording's header. Values that do not
// read are left out with a warning in the log.
void ApplyRecordingHeader(const sky::ScriptHeader& header, Options& o);

}  // namespace skyhop
