// Analytics: the events' wire vocabulary, the time trackers, the local event
// log, the second service's activation and the crash reporter.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/prefs.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/app_metrica_activator.h"
#include "game/analytics/crash_reporter.h"
#include "game/analytics/event_log.h"
#include "tests/support/game_test_context.h"
#include "tests/support/scratch_folder.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

struct Recorded {
  std::string name;
  std::vector<EventParam> params;
};

// Stands in for a real service and keeps events in the order they were sent. The time argument is
// dropped, so tests of elapsed time look at the parameters instead.
class Recorder : public IEventService {
 public:
  std::vector<Recorded> events;
  void LogEvent(const std::string& name, const std::vector<EventParam>& params, double) override {
    events.push_back({name, params});
  }
};

// "name:kind=value" for each parameter, in order.
std::string Describe(const Recorded& e) {
  std::string out = e.name;
  for (const EventParam& p : e.params) {
    out += " " + p.name + ":" + EventParamKindName(p.kind) + "=";
    switch (p.kind) {
      case EventParam::Kind::Text: out += p.text; break;
      case EventParam::Kind::Real: {
        char buf[32];
        // %g prints no trailing zeros, so a real 250 reads as "250", just like an integer. The
        // kind written before the value is what tells the two apart.
        std::snprintf(buf, sizeof buf, "%g", p.real);
        out += buf;
        break;
      }
      case EventParam::Kind::Integer: out += std::to_string(p.integer); break;
    }
  }
  return out;
}

// Gives each test a manager whose service is a Recorder. The pointer is shared, so the fixture can
// still read the events after handing the recorder over.
class Analytics : public sky::testing::GameTestContext {
 protected:
  void SetUp() override {
    manager = &world().CreateObject("AnalyticsManager").AddComponent<AnalyticsManager>();
    recorder = std::make_shared<Recorder>();
    manager->SetService(recorder);
  }
  // An empty string stands for "nothing was sent", so a missing event shows up as a failed
  // comparison instead of a call to back() on an empty vector.
  std::string Last() { return recorder->events.empty() ? "" : Describe(recorder->events.back()); }

  AnalyticsManager* manager = nullptr;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(Analytics, EveryEventCarriesItsNameAndParametersInOrderWithTheirKinds) {
  struct Case {
    std::function<void(AnalyticsManager&)> call;
    const char* expected;
  };
  // Names, parameter order and kinds are all part of the expected text, so renaming a parameter or
  // turning an integer into a real fails its row. The reals chosen here, such as 0.25, are exact
  // in binary and print without rounding noise.
  const Case cases[] = {
      {[](auto& a) { a.LogGameReady(1.5f); }, "game_ready load_time_seconds:real=1.5"},
      {[](auto& a) { a.LogNameChanged("Ann \"<b>\""); }, "name_changed new_name:text=Ann \"<b>\""},
      {[](auto& a) { a.LogHeightBonus(250); }, "height_bonus_collected height:real=250"},
      {[](auto& a) { a.LogJumpsBonus(1); }, "jumps_bonus_collected jumps:integer=1"},
      {[](auto& a) { a.LogWinsBonus(3); }, "wins_bonus_collected wins:integer=3"},
      {[](auto& a) { a.LogPetObtained("Owl"); }, "pet_obtained pet_name:text=Owl"},
      {[](auto& a) { a.LogUIEvent("shop", "open"); }, "ui_interaction ui_element:text=shop action:text=open"},
      {[](auto& a) { a.LogWheelSpin("wins", "5"); }, "wheel_spin prize_type:text=wins prize_value:text=5"},
      {[](auto& a) { a.LogCustomization({{"Top", "Top02"}, {"Hair", "Hair03"}}); },
       "player_customization Top:text=Top02 Hair:text=Hair03"},
      {[](auto& a) { a.LogVolumeChanged(0.5f, 0.25f); }, "volume_changed music_volume:real=0.5 sfx_volume:real=0.25"},
      {[](auto& a) { a.LogSettingsChanged("sensitivity", 1.5f); },
       "settings_changed setting:text=sensitivity value:real=1.5"},
      {[](auto& a) { a.LogGameRestart(); }, "game_restart"},
      {[](auto& a) { a.LogGameExit(); }, "game_exit"},
      {[](auto& a) { a.LogClimbingReward(true, "Shortcut"); },
       "reward_climbing_used status:text=accepted object_name:text=Shortcut"},
      {[](auto& a) { a.LogClimbingReward(false, "Shortcut"); },
       "reward_climbing_used status:text=declined object_name:text=Shortcut"},
      {[](auto& a) { a.LogBonusReward(2, 1, false); },
       "bonus_reward_used jumps:integer=2 wins:integer=1 status:text=declined"},
      {[](auto& a) { a.LogInterstitialAd("start", "default"); },
       "ad_event ad_type:text=interstitial action:text=start placement:text=default"},
      {[](auto& a) { a.LogRewardedAd("success", "wheel"); },
       "ad_event ad_type:text=rewarded action:text=success placement:text=wheel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    c.call(*manager);
    EXPECT_EQ(Last(), c.expected);
  }
  // The loop compares just the newest event. This total also catches a call that sends an extra
  // event before the right one.
  EXPECT_EQ(manager->eventsSent(), static_cast<int>(std::size(cases)));
}

TEST_F(Analytics, OtherSubsystemsReachItThroughTheirLinks) {
  StepFrames(1);
  ASSERT_EQ(Link<IWorldAnalytics>::Get(), manager);
  Link<IWorldAnalytics>::Get()->LogJumpsBonus(1);
  Link<IAdsAnalytics>::Get()->LogBonusReward(1, 2, true);
  Link<ITutorialAnalytics>::Get()->LogTutorialStepComplete(0);
  Link<IPetsAnalytics>::Get()->LogPetObtained("Owl");
  // One event through each of the four interfaces: all of them must lead to the same manager and
  // so to the same recorder.
  EXPECT_EQ(recorder->events.size(), 4u);
  EXPECT_EQ(Last(), "pet_obtained pet_name:text=Owl");
  world().Destroy(&manager->gameObject());
  StepFrames(1);
  EXPECT_EQ(Link<IWorldAnalytics>::Get(), nullptr) << "absent once destroyed";
}

TEST_F(Analytics, ElapsedTimesRunFromTheirStartAndAreZeroWithoutOne) {
  // Step 2 was never started, so its time must be 0, not the time since some earlier moment.
  manager->LogTutorialStepComplete(2);
  EXPECT_EQ(Last(), "tutorial_step_complete step_index:integer=2 completion_time:real=0");
  // Both timers are started before the wait, so each must report its own 3 seconds; finishing the
  // tutorial step must not reset the character selection.
  manager->StartTutorialStep(3);
  manager->StartCharacterSelection();
  StepSeconds(3);
  manager->LogTutorialStepComplete(3);
  // params[1] is the elapsed time, after the step index. The margin of 0.05 allows for time
  // advancing in whole frames.
  EXPECT_NEAR(recorder->events.back().params[1].real, 3, 0.05);
  manager->LogCharacterSelected("girl");
  EXPECT_EQ(recorder->events.back().params[0].text, "girl");
  EXPECT_NEAR(recorder->events.back().params[1].real, 3, 0.05);
}

TEST_F(Analytics, ACustomEventKeepsTextIntegersAndRealsAndSkipsTheRest) {
  // The last two values have no kind an event can carry. They must vanish together with their
  // names, while the three before them keep their order.
  manager->LogCustomEvent("x", std::vector<std::pair<std::string, CustomValue>>{
                                   {"a", std::string("b")}, {"n", std::int32_t{3}}, {"f", 1.5f},
                                   {"o", OtherValue{}}, {"z", std::monostate{}}});
  EXPECT_EQ(Last(), "x a:text=b n:integer=3 f:real=1.5");
  // No parameter list at all still sends the event, under its bare name.
  manager->LogCustomEvent("y", std::nullopt);
  EXPECT_EQ(Last(), "y");
}

// The local event log ------------------------------------------------------------------------

class EventLogTest : public ::testing::Test {
 protected:
  // A test may take the folder's rights away; they come back before it goes.
  void TearDown() override { fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add); }
  // Must stay declared before dir: members are initialized in declaration order, and dir refers to
  // the path held inside scratch.
  const sky::testing::ScratchFolder scratch{"events"};
  const fs::path& dir = scratch.path();
};

TEST_F(EventLogTest, EachEventIsOneLineAndATornLastLineIsSkipped) {
  EventLog log(dir.string(), "run1");
  // The quotes, the backslash and above all the newline have to be escaped on disk. A raw newline
  // would split this event over two lines and break the count of 2 below.
  log.LogEvent("name_changed", {EventParam::Text("new_name", "Ann \"x\" \\ <b>bold</b>\n")}, 2.5);
  log.LogEvent("jumps_bonus_collected", {EventParam::Integer("jumps", 1)}, 3);
  // Imitates a process that died in the middle of a write: the JSON stops inside a key and has no
  // line end. The temporary stream closes at the end of the statement, so the text is on disk
  // before Read runs.
  std::ofstream(log.path(), std::ios::app) << R"({"run":"run1","time":4,"name":"torn","par)";
  auto events = EventLog::Read(log.path());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "name_changed");
  EXPECT_EQ(events[0]["run"], "run1");
  EXPECT_EQ(events[0]["time"], 2.5);
  EXPECT_EQ(events[0]["params"][0]["kind"], "text");
  EXPECT_EQ(events[0]["params"][0]["value"], "Ann \"x\" \\ <b>bold</b>\n") << "player text is data, unchanged";
  // Comparing the dumped text also fixes the order of the keys and shows that the integer is
  // stored as a number, not as a quoted string.
  EXPECT_EQ(events[1]["params"][0].dump(), R"({"name":"jumps","kind":"integer","value":1})");
}

TEST_F(EventLogTest, APastTheLimitFileMovesAsideAndANewOneStarts) {
  // A limit of 300 bytes is small enough for six short events to pass it, so the log has to rotate
  // within the loop.
  EventLog log(dir.string(), "r", 300);
  for (int i = 0; i < 6; ++i) log.LogEvent("e", {EventParam::Integer("i", i)}, i);
  EXPECT_TRUE(fs::exists(dir / EventLog::kRotatedName));
  EXPECT_LE(fs::file_size(log.path()), 300u);
  auto newest = EventLog::Read(log.path());
  ASSERT_FALSE(newest.empty());
  // The event that was logged last must be in the current file, not in the one moved aside.
  EXPECT_EQ(newest.back()["params"][0]["value"], 5);
}

TEST_F(EventLogTest, AnUnwritableFolderDropsEventsAndSaysSoOnce) {
  // root writes anywhere: a folder that does not exist stands in for one that cannot be written.
  fs::path folder = dir / "missing";
  if (::geteuid() != 0) {
    folder = dir;
    // Without the write right the folder can still be entered and listed, but no file can be
    // created in it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  // Starts before the log is constructed, so a complaint made by the constructor would be counted
  // too.
  sky::LogCapture capture;
  EventLog log(folder.string(), "r");
  for (int i = 0; i < 5; ++i) log.LogEvent("e", {}, 0);
  // Every lost event is counted, while the error appears once; a broken folder must not flood the
  // log.
  EXPECT_EQ(log.dropped(), 5);
  EXPECT_EQ(capture.Count("AnalyticsManager: cannot"), 1);
  EXPECT_TRUE(capture.Contains(sky::LogLevel::Error, "AnalyticsManager: cannot"));
}

// The second service -----------------------------------------------------------------------

class SecondService : public EventLogTest {
 protected:
  void SetUp() override {
    EventLogTest::SetUp();
    // The path has to be set before DeleteAll, so that the preferences being wiped are the ones in
    // the scratch folder.
    sky::Files::SetConfigPath(dir.string());
    sky::Prefs::DeleteAll();
    AppMetricaActivator::ResetForTests();
  }
  void TearDown() override {
    ::unsetenv(AppMetricaActivator::kApiKeyEnv);
    // Wiped while the path still points at the scratch folder, for the same reason as in SetUp.
    sky::Prefs::DeleteAll();
    sky::Files::SetConfigPath("");
    AppMetricaActivator::ResetForTests();
    EventLogTest::TearDown();
  }
};

TEST_F(SecondService, TheFirstLaunchActivatesAsNewAndEveryLaterOneAsAnUpdate) {
  // Mixes upper and lower case hex digits, so a check that accepts just one case would leave the
  // service off here.
  const char* key = "0123abcd-4567-89ef-ABCD-0123456789ab";
  ::setenv(AppMetricaActivator::kApiKeyEnv, key, 1);
  sky::LogCapture capture;
  AppMetricaActivator::Activate();
  EXPECT_TRUE(AppMetricaActivator::activated());
  EXPECT_FALSE(AppMetricaActivator::config().firstActivationAsUpdate);
  EXPECT_EQ(AppMetricaActivator::config().sessionTimeoutSeconds, 10);
  EXPECT_TRUE(AppMetricaActivator::config().crashReporting);
  EXPECT_FALSE(AppMetricaActivator::config().locationTracking);
  EXPECT_EQ(sky::Prefs::GetInt(AppMetricaActivator::kFirstLaunchKey), 1);
  AppMetricaActivator::Activate();  // once per application start
  // Clears the state held in memory but not the stored preferences. The first-launch mark
  // therefore survives, and the next Activate reports an update.
  AppMetricaActivator::ResetForTests();  // the next launch
  AppMetricaActivator::Activate();
  EXPECT_TRUE(AppMetricaActivator::config().firstActivationAsUpdate);
  EXPECT_FALSE(capture.Contains(key)) << "the key never reaches the log";
}

TEST_F(SecondService, AKeyNotInUuidFormLeavesTheServiceOff) {
  // The last two are 36 characters long, like a real UUID, so a length check alone would let them
  // through: one ends in a letter that is not hex, the other lacks its first hyphen.
  for (const char* bad : {"", "not-a-key", "0123abcd-4567-89ef-abcd-0123456789aZ", "0123abcd4567-89ef-abcd-0123456789abc"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(AppMetricaActivator::IsValidApiKey(bad));
  }
  ::setenv(AppMetricaActivator::kApiKeyEnv, "oops", 1);
  AppMetricaActivator::Activate();
  EXPECT_FALSE(AppMetricaActivator::activated());
}

// The crash reporter -------------------------------------------------------------------------

TEST_F(EventLogTest, AFatalSignalLeavesAReportThatTheNextLaunchTakesOnce) {
  // The signal has to kill a process, so a child takes it and the test runner lives on. The child
  // ends with _exit so that it cannot return into the test framework and run the remaining tests a
  // second time.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CrashReporter::Enable(dir.string(), "9.8.7");
    ::raise(SIGABRT);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Either way of dying is accepted. What fails is a clean exit with status 0, which the child
  // gives if the signal does not stop it.
  EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0);
  // The parent plays the next launch: it shares nothing with the child's reporter but the folder.
  auto report = CrashReporter::TakePending(dir.string());
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->what, "signal 6 (SIGABRT)");
  EXPECT_NE(report->text.find("version 9.8.7"), std::string::npos);
  EXPECT_NE(report->text.find("backtrace:"), std::string::npos);
  EXPECT_FALSE(CrashReporter::TakePending(dir.string()).has_value()) << "reported once";
}

}  // namespace
}  // namespace game::testing
