#pragma once
// The advertisement mediation service the game talks to. No advertisement
// network is reachable from here, so this is a local stand-in that behaves
// like one on a phone:
//
//   - building a manager, loading an advertisement of a kind (a short real-time
//     delay, then ready), asking whether one is ready, showing it;
//   - a failed load is retried after a growing back-off;
//   - each kind is loaded again after it was shown, and a new manager preloads
//     an interstitial;
//   - a show takes over the screen: the game does not advance until the viewer
//     closes the advertisement, so ShowAd returns only then, with the outcome;
//   - the notifications (rewarded completed, interstitial closed, banner
//     loaded / failed) are delivered on the frame loop, at the start of the
//     world's next frame, never from inside ShowAd.
//
// One network per world (a WorldSystem). Its behaviour is chosen by a mode:
//   fill     loads and shows (the default)
//   nofill   never ready: every load fails and is retried
//   fail     building the manager fails (no manager)
//   throw    showing throws AdNetworkError
//   skip     the viewer closes each advertisement at the first chance: a
//            rewarded one early (no reward), an interstitial when it may
//   instant  loads at once, shows and completes with no delay and no screen
//            (the default of a headless run)
//
// While an advertisement shows, the network calls its presenter (installed by
// the app): the presenter runs a real-time loop until showing() turns false,
// calling Tick(realDt), drawing the last game frame with the advertisement
// screen on top, and routing input only to PointerDown/PointerUp/BackPressed
// (every other input is swallowed). Without a presenter (tests, headless) a
// simulated viewer watches each advertisement to the end in simulated real
// time, or closes it at the first chance in skip mode.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace game {

enum class AdType { Banner, Interstitial, Rewarded };
const char* AdTypeName(AdType type);

enum class AdNetworkMode { Fill, NoFill, Fail, Throw, Skip, Instant };
const char* AdNetworkModeName(AdNetworkMode mode);
// "fill", "nofill", "fail", "throw", "skip", "instant"; nothing for other text.
std::optional<AdNetworkMode> ParseAdNetworkMode(std::string_view text);

// How a show ended.
enum class AdShowResult {
  NotReady,   // nothing was ready: nothing was shown
  Completed,  // watched to the end (a rewarded one earned its reward)
  Skipped,    // closed early (a rewarded one forfeits its reward)
};

// What the network throws; carries the network's own call trace.
class AdNetworkError : public std::runtime_error {
 public:
  AdNetworkError(const std::string& message, std::string stackTrace)
      : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}
  const std::string& stackTrace() const { return stackTrace_; }

 private:
  std::string stackTrace_;
};

// The advertisement on screen.
struct AdShowState {
  AdType type = AdType::Interstitial;
  float duration = 0;  // real seconds of the countdown
  float elapsed = 0;   // real seconds shown so far
  float remaining() const { return elapsed >= duration ? 0.0f : duration - elapsed; }
  // The close button is there once the countdown has ended.
  bool closeAvailable() const { return elapsed >= duration; }
  // A rewarded advertisement can be closed before the end, forfeiting the reward.
  bool earlyCloseAllowed() const { return type == AdType::Rewarded; }
};

// What draws the advertisement (the stand-in panel): told when a show begins,
// on every tick and when it ends; answers whether a point hits its close control.
class AdScreen {
 public:
  virtual ~AdScreen() = default;
  virtual void OnShowBegin(const AdShowState& state) = 0;
  virtual void OnShowUpdate(const AdShowState& state) = 0;
  virtual void OnShowEnd(AdShowResult result) = 0;
  // Window pixels, origin bottom left.
  virtual bool HitsCloseButton(sky::Vec2 screenPoint) const = 0;
};

class AdNetwork;

enum class AdSize { Banner };
enum class AdPosition { TopCenter, BottomCenter };

class AdBannerView {
 public:
  sky::Event<> onLoaded;
  sky::Event<const std::string&> onFailed;

  void SetPosition(AdPosition position) { position_ = position; }
  AdPosition position() const { return position_; }
  void Show();
  void Hide() { visible_ = false; }
  // The view is gone for good: hidden, no more notifications.
  void Release();
  bool visible() const { return visible_; }
  bool loaded() const { return loaded_; }
  bool released() const { return released_; }

 private:
  friend class AdNetwork;
  friend class AdManager;
  AdPosition position_ = AdPosition::BottomCenter;
  bool visible_ = true;  // a new view shows itself, as real banner views do
  bool loaded_ = false;
  bool loading_ = true;
  bool released_ = false;
  double due_ = 0;
};

// Built by AdNetwork::BuildManager; the game keeps it for the whole run.
class AdManager : public std::enable_shared_from_this<AdManager> {
 public:
  explicit AdManager(AdNetwork& network) : network_(&network) {}

  // Notifications, delivered on the frame loop.
  sky::Event<> onRewardedAdCompleted;
  sky::Event<> onInterstitialAdClosed;

  // Starts loading unless one is ready or loading already.
  void LoadAd(AdType type);
  bool IsReadyAd(AdType type) const;
  bool IsLoading(AdType type) const;
  // Shows a ready advertisement and returns once the viewer has closed it
  // (throws AdNetworkError in throw mode). Loads the next one of that kind.
  AdShowResult ShowAd(AdType type);
  std::shared_ptr<AdBannerView> CreateBannerView(AdSize size);

  AdNetwork& network() const { return *network_; }

 private:
  friend class AdNetwork;
  struct Slot {
    bool ready = false;
    bool loading = false;
    double due = 0;        // network clock: when the load in progress ends
    bool retrying = false;
    double retryAt = 0;    // network clock: when a failed load is tried again
    int failures = 0;
  };
  Slot& slot(AdType type) { return slots_[type == AdType::Rewarded ? 1 : 0]; }
  const Slot& slot(AdType type) const { return slots_[type == AdType::Rewarded ? 1 : 0]; }

  AdNetwork* network_;
  Slot slots_[2];
  std::vector<std::weak_ptr<AdBannerView>> banners_;
};

class AdNetwork : public sky::WorldSystem {
 public:
  explicit AdNetwork(sky::World& world);
  ~AdNetwork() override;

  static AdNetwork& Of(sky::World& world) { return world.System<AdNetwork>(); }

  // The app sets the mode from its settings and `--ads MODE` on its world's
  // network (SetMode); a new network starts in fill mode with no presenter.
  // The mode for the app's `--ads` option (empty when not given): `instant`
  // in a headless run, `fill` with a window. Nothing for an unknown name.
  static std::optional<AdNetworkMode> ModeForOption(std::string_view option, bool headless);
  using Presenter = std::function<void(AdNetwork&)>;

  // The service's settings.
  bool debugMode = false;
  bool analyticsCollectionEnabled = false;
  // Tuning, in real seconds.
  float loadDelay = 0.5f;
  float retryBackoffFirst = 2;  // doubles after each further failure...
  float retryBackoffMax = 30;   // ...up to this
  float rewardedDuration = 5;
  float interstitialDuration = 3;
  float skipAfter = 1;          // skip mode: when the viewer closes a rewarded one

  // Fault injection for tests of the callers' error paths.
  struct Faults {
    bool buildThrows = false;
    bool bannerThrows = false;
  } faults;

  AdNetworkMode mode() const { return mode_; }
  void SetMode(AdNetworkMode mode) { mode_ = mode; }
  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  // The screen is a component implementing AdScreen; held weakly.
  void SetScreen(sky::Component* screen);
  AdScreen* screen() const;

  // Null in fail mode.
  std::shared_ptr<AdManager> BuildManager();

  // The show in progress ------------------------------------------------
  bool showing() const { return show_.has_value(); }
  const AdShowState* show() const { return show_ ? &*show_ : nullptr; }
  // Real time passes while the game is suspended: advances the countdown and
  // the loads. Notifications wait for the game's next frame.
  void Tick(float realDt);
  // Input while showing (window pixels, origin bottom left). A press and
  // release on the close button close the advertisement.
  void PointerDown(sky::Vec2 screenPoint);
  void PointerUp(sky::Vec2 screenPoint);
  // The phone's back key / Escape: closes when closing is possible.
  void BackPressed() { RequestClose(); }
  // The viewer asks to close: at the end it completes; a rewarded one closes
  // early without its reward; an interstitial cannot be closed early.
  // Returns whether the show ended.
  bool RequestClose();

  // The network's own real-time clock (seconds).
  double clock() const { return clock_; }
  // Shows started so far, by kind (for tests and the state dump).
  int shows(AdType type) const { return shows_[type == AdType::Rewarded ? 1 : 0]; }

  void OnPhase(sky::FramePhase phase) override;
  int order() const override { return -50; }

 private:
  friend class AdManager;
  struct Pending {
    std::weak_ptr<AdManager> manager;
    std::weak_ptr<AdBannerView> banner;
    enum Kind { RewardedCompleted, InterstitialClosed, BannerLoaded, BannerFailed } kind;
  };
  void Advance(double dt);
  void AdvanceManager(AdManager& m);
  AdShowResult RunShow(AdManager& m, AdType type);
  void EndShow(AdShowResult result);
  void Deliver();
  float BackoffFor(int failures) const;

  sky::World& world_;
  AdNetworkMode mode_ = AdNetworkMode::Fill;
  Presenter presenter_;
  sky::Ref<sky::Component> screen_;
  double clock_ = 0;
  std::vector<std::weak_ptr<AdManager>> managers_;
  std::vector<Pending> pending_;
  std::optional<AdShowState> show_;
  std::optional<AdShowResult> showResult_;
  bool pressOnClose_ = false;
  int shows_[2] = {0, 0};
};

}  // namespace game
