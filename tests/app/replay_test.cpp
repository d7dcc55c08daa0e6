// A live session recorded with --record replays to the same state: its input
// went through the input system as window events would, at an uneven real-time
// step, and the replay (the real executable, headless, with no flags but the
// recording) must end with the same dump, byte for byte.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "app/options.h"
#include "tests/support/game_run.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text_file.h"

namespace skyhop {
namespace {

namespace fs = std::filesystem;

SDL_Event Key(bool down, SDL_Scancode code) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}
SDL_Event Motion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x, e.motion.y = y, e.motion.xrel = dx, e.motion.yrel = dy;
  return e;
}
SDL_Event RightButton(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_RIGHT, e.button.x = x, e.button.y = y;
  return e;
}
SDL_Event Finger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1, e.tfinger.fingerId = 1, e.tfinger.x = x, e.tfinger.y = y;
  return e;
}

// A session: events by frame.
using Session = std::map<long long, std::vector<SDL_Event>>;

Session DesktopSession() {
  Session s;
  s[5] = {Key(true, SDL_SCANCODE_W)};
  s[30] = {RightButton(true, 640, 360)};
  for (long long f = 31; f < 50; ++f) s[f] = {Motion(640 + static_cast<int>(f), 360, 3, -1)};
  s[50] = {RightButton(false, 690, 360)};
  s[60] = {Key(true, SDL_SCANCODE_SPACE)};
  s[63] = {Key(false, SDL_SCANCODE_SPACE)};
  s[90] = {Key(true, SDL_SCANCODE_D)};
  s[120] = {Key(false, SDL_SCANCODE_W), Key(true, SDL_SCANCODE_SPACE)};
  s[122] = {Key(false, SDL_SCANCODE_SPACE)};
  s[150] = {Key(false, SDL_SCANCODE_D)};
  return s;
}

Session PhoneSession() {
  // A finger on the joystick's side of the screen pushed up, then let go.
  Session s;
  s[10] = {Finger(SDL_FINGERDOWN, 0.18f, 0.8f)};
  for (long long f = 11; f < 90; ++f) s[f] = {Finger(SDL_FINGERMOTION, 0.18f, 0.8f - 0.001f * static_cast<float>(f - 10))};
  s[90] = {Finger(SDL_FINGERUP, 0.18f, 0.72f)};
  return s;
}

// An uneven real-time step around 60 frames a second, as a live run has.
float LiveStep(long long frame) { return (1.0f / 60.0f) * (0.6f + 0.8f * static_cast<float>((frame * 37) % 17) / 16.0f); }

class Replay : public ::testing::Test {
 protected:
  const sky::testing::ScratchFolder scratch{"replay"};
  const fs::path& dir = scratch.path();

  // Plays the session live and records it; returns the exit code.
  int Live(const Session& session, bool phone, long long frames) {
    Options o;
    o.headless = true;
    o.phone = phone;
    o.frames = frames;
    o.seed = 4242;
    o.dataDir = (dir / "live").string();
    o.recordFile = (dir / "session.txt").string();
    o.dumpStateFile = (dir / "live.json").string();
    LiveSource live;
    live.events = [&session](long long frame) {
      auto it = session.find(frame);
      return it == session.end() ? std::vector<SDL_Event>{} : it->second;
    };
    live.step = LiveStep;
    // In a child process, so each session starts from a fresh process as a
    // player's does (the sound mixer's counts, say, are the process's).
    const pid_t child = ::fork();
    if (child == 0) ::_exit(RunGame(o, &live));
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // The real executable on the recording, headless, in a fresh data folder.
  int Executable(const std::string& args, const std::string& folder) {
    return sky::testing::RunCommand(std::string(SKYHOP_EXE) + " --headless --data-dir '" + (dir / folder).string() +
                                        "' --input '" + (dir / "session.txt").string() + "' " + args,
                                    dir / (folder + ".out"))
        .code;
  }
  std::string Read(const std::string& name) { return sky::testing::ReadFile(dir / name); }
};

TEST_F(Replay, ALiveSessionReplaysWithNoFlagsToTheSameDumpByteForByte) {
  struct Case {
    const char* name;
    Session session;
    bool phone;
  };
  const Case cases[] = {{"desktop keys and mouse", DesktopSession(), false}, {"phone touch", PhoneSession(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "live");
    fs::remove_all(dir / "replay");
    ASSERT_EQ(Live(c.session, c.phone, 200), 0);
    const std::string recording = Read("session.txt");
    EXPECT_NE(recording.find("#! seed 4242\n"), std::string::npos) << recording.substr(0, 300);
    EXPECT_NE(recording.find(c.phone ? "#! controls phone\n" : "#! controls desktop\n"), std::string::npos);
    EXPECT_NE(recording.find("#! ads instant\n"), std::string::npos);
    EXPECT_NE(recording.find(" step "), std::string::npos);

    ASSERT_EQ(Executable("--dump-state '" + (dir / "replay.json").string() + "'", "replay"), 0) << Read("replay.out");
    const std::string live = Read("live.json"), replay = Read("replay.json");
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(nlohmann::json::parse(live)["frame"], 200);
    if (live != replay) {
      const nlohmann::json a = nlohmann::json::parse(live), b = nlohmann::json::parse(replay);
      std::string differ;
      for (auto& [key, value] : a.items())
        if (!b.contains(key) || b[key] != value) differ += "\n" + key + ": live " + value.dump() + "\n  replay " + b[key].dump();
      ADD_FAILURE() << "the dumps differ in" << differ;
    }
  }
}

TEST_F(Replay, AnExplicitFixedStepWinsOverTheRecordedSteps) {
  ASSERT_EQ(Live(DesktopSession(), false, 120), 0);
  ASSERT_EQ(Executable("--fixed-dt 0.01 --frames 120 --dump-state '" + (dir / "fixed.json").string() + "'", "fixed"), 0)
      << Read("fixed.out");
  const nlohmann::json fixed = nlohmann::json::parse(Read("fixed.json"));
  EXPECT_NEAR(fixed["time"].get<double>(), 1.2, 1e-4);
  EXPECT_EQ(fixed["seed"], 4242);  // the header still gives what the command line leaves open
}

}  // namespace
}  // namespace skyhop
