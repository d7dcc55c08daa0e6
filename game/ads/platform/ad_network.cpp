/*
 * Simulates an advertisement network inside the game, with a mode that decides whether loads fill,
 * fail or finish at once. Each frame's early update moves the network's clock, completes the loads
 * that are due and then delivers queued events. A show runs to its end inside ShowAd, but its
 * events are only queued, so listeners hear of it from a later delivery and not in the middle of
 * the call. Managers and banner views are held weakly: whoever asked for them has to keep them
 * alive.
 */
#include "game/ads/platform/ad_network.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace game {
namespace {


// The simulated viewer's step without a presenter.
constexpr float kViewerStep = 1.0f / 60.0f;
// A show never outlasts this many simulated steps (a guard, ten minutes).
constexpr int kMaxViewerSteps = 36000;

}  // namespace

const char* AdTypeName(AdType type) {
  switch (type) {
    case AdType::Banner: return "banner";
    case AdType::Interstitial: return "interstitial";
    case AdType::Rewarded: return "rewarded";
  }
  return "?";
}

const char* AdNetworkModeName(AdNetworkMode mode) {
  switch (mode) {
    case AdNetworkMode::Fill: return "fill";
    case AdNetworkMode::NoFill: return "nofill";
    case AdNetworkMode::Fail: return "fail";
    case AdNetworkMode::Throw: return "throw";
    case AdNetworkMode::Skip: return "skip";
    case AdNetworkMode::Instant: return "instant";
  }
  return "?";
}

// Compares with AdNetworkModeName, so option words and printed names cannot drift apart. The match
// is exact, and a new mode must be added to this list to be accepted.
std::optional<AdNetworkMode> ParseAdNetworkMode(std::string_view text) {
  for (AdNetworkMode m : {AdNetworkMode::Fill, AdNetworkMode::NoFill, AdNetworkMode::Fail, AdNetworkMode::Throw,
                          AdNetworkMode::Skip, AdNetworkMode::Instant})
    if (text == AdNetworkModeName(m)) return m;
  return std::nullopt;
}

// Banner view ------------------------------------------------------------------

void AdBannerView::Show() {
  if (!released_) visible_ = true;
}

// Final for the view: Show does nothing afterwards, a load in progress is dropped, and Deliver
// passes over events already queued for it.
void AdBannerView::Release() {
  released_ = true;
  visible_ = false;
  loading_ = false;
  onLoaded.Clear();
  onFailed.Clear();
}

// Manager ---------------------------------------------------------------------

void AdManager::LoadAd(AdType type) {
  if (type == AdType::Banner) return;  // banners load through their views
  Slot& s = slot(type);
  if (s.ready || s.loading) return;
  // A call during the back-off starts loading now instead of waiting for the retry. The failure
  // count is kept, so another miss still lengthens the next wait.
  s.retrying = false;
  if (network_->mode() == AdNetworkMode::Instant) {
    s.ready = true;
    s.failures = 0;
    return;
  }
  s.loading = true;
  s.due = network_->clock() + network_->loadDelay;
}

bool AdManager::IsReadyAd(AdType type) const { return type != AdType::Banner && slot(type).ready; }

// A slot waiting for its retry counts as loading too, since it will load again without being
// asked.
bool AdManager::IsLoading(AdType type) const {
  if (type == AdType::Banner) return false;
  const Slot& s = slot(type);
  return s.loading || s.retrying;
}

AdShowResult AdManager::ShowAd(AdType type) {
  // Checked before readiness, so this mode throws even with nothing loaded, and a loaded
  // advertisement is not used up.
  if (network_->mode() == AdNetworkMode::Throw)
    throw AdNetworkError("The advertisement could not be shown (stand-in network in throw mode)",
                         std::string("  at AdManager::ShowAd(") + AdTypeName(type) + ")\n  at AdNetwork::RunShow");
  // Refusing while another show runs matters because a presenter has control during RunShow and
  // could lead back here.
  if (type == AdType::Banner || !IsReadyAd(type) || network_->showing()) return AdShowResult::NotReady;
  // Given up before the show, so one load pays for one show; the LoadAd after it fetches the
  // replacement.
  slot(type).ready = false;
  AdShowResult result = network_->RunShow(*this, type);
  LoadAd(type);  // the next one of this kind
  return result;
}

std::shared_ptr<AdBannerView> AdManager::CreateBannerView(AdSize) {
  if (network_->faults.bannerThrows)
    throw AdNetworkError("The banner view could not be created (stand-in fault)",
                         "  at AdManager::CreateBannerView");
  auto view = std::make_shared<AdBannerView>();
  // Even when due at once, the view is reported through the queue on a later advance, which leaves
  // the caller time to attach its listeners.
  view->due_ = network_->clock() + (network_->mode() == AdNetworkMode::Instant ? 0.0 : network_->loadDelay);
  banners_.push_back(view);
  return view;
}

// Network ---------------------------------------------------------------------

AdNetwork::AdNetwork(sky::World& world) : world_(world) {}

AdNetwork::~AdNetwork() = default;

// An empty option picks the default by environment; an unknown word gives no mode, and the caller
// has to handle that.
std::optional<AdNetworkMode> AdNetwork::ModeForOption(std::string_view option, bool headless) {
  if (option.empty()) return headless ? AdNetworkMode::Instant : AdNetworkMode::Fill;
  return ParseAdNetworkMode(option);
}

// A component that is not an AdScreen is stored as none, so the show code needs only one null
// check.
void AdNetwork::SetScreen(sky::Component* screen) {
  screen_ = screen && dynamic_cast<AdScreen*>(screen) ? screen : nullptr;
}

AdScreen* AdNetwork::screen() const { return dynamic_cast<AdScreen*>(screen_.get()); }

std::shared_ptr<AdManager> AdNetwork::BuildManager() {
  if (faults.buildThrows)
    throw AdNetworkError("The manager could not be built (stand-in fault)", "  at AdNetwork::BuildManager");
  // In this mode the caller gets a null manager and not an exception.
  if (mode_ == AdNetworkMode::Fail) return nullptr;
  auto m = std::make_shared<AdManager>(*this);
  std::erase_if(managers_, [](const std::weak_ptr<AdManager>& w) { return w.expired(); });
  managers_.push_back(m);
  m->LoadAd(AdType::Interstitial);  // preloaded, as the network's automatic loading does
  return m;
}

// Doubles the wait with each failure up to the maximum: with a first wait of 10 and a maximum of
// 60, four failures give 10, 20, 40 and 60. The loop stops at the maximum, so a long run of
// failures cannot overflow.
float AdNetwork::BackoffFor(int failures) const {
  float b = retryBackoffFirst;
  for (int i = 1; i < failures && b < retryBackoffMax; ++i) b *= 2;
  return std::min(b, retryBackoffMax);
}

void AdNetwork::Advance(double dt) {
  // A negative step counts as zero, so the clock never runs backwards.
  clock_ += std::max(0.0, dt);
  for (auto& w : managers_)
    if (auto m = w.lock()) AdvanceManager(*m);
}

void AdNetwork::AdvanceManager(AdManager& m) {
  for (AdManager::Slot& s : m.slots_) {
    // Handled before the load check, so with no load delay a retry can finish in the same pass.
    // The small tolerance accepts a clock that summed steps left just short of the due time.
    if (s.retrying && clock_ >= s.retryAt - 1e-9) {
      s.retrying = false;
      s.loading = true;
      s.due = clock_ + loadDelay;
    }
    if (s.loading && clock_ >= s.due - 1e-9) {
      s.loading = false;
      if (mode_ == AdNetworkMode::NoFill) {
        ++s.failures;
        s.retrying = true;
        s.retryAt = clock_ + BackoffFor(s.failures);
      } else {
        s.ready = true;
        s.failures = 0;
      }
    }
  }
  // Expired views are removed first, which is why the lock below can be used without a null check.
  std::erase_if(m.banners_, [](const std::weak_ptr<AdBannerView>& w) { return w.expired(); });
  for (auto& w : m.banners_) {
    auto b = w.lock();
    if (!b->loading_ || clock_ < b->due_ - 1e-9) continue;
    b->loading_ = false;
    // A banner that gets no fill reports it once and is not retried, unlike the slots above.
    if (mode_ == AdNetworkMode::NoFill) {
      pending_.push_back({{}, b, Pending::BannerFailed});
    } else {
      b->loaded_ = true;
      pending_.push_back({{}, b, Pending::BannerLoaded});
    }
  }
}

AdShowResult AdNetwork::RunShow(AdManager& m, AdType type) {
  ++shows_[type == AdType::Rewarded ? 1 : 0];
  AdShowResult result = AdShowResult::Completed;
  // Instant mode opens no show: the result is Completed at once, yet the events below are still
  // queued as after a real one.
  if (mode_ != AdNetworkMode::Instant) {
    AdShowState st;
    st.type = type;
    st.duration = type == AdType::Rewarded ? rewardedDuration : interstitialDuration;
    show_ = st;
    showResult_.reset();
    pressOnClose_ = false;
    if (AdScreen* s = screen()) s->OnShowBegin(*show_);
    if (presenter_) presenter_(*this);
    // Without a presenter, or after one that stopped early, the simulated viewer
    // finishes the show (a presenter that gave up forfeits the reward).
    bool presented = static_cast<bool>(presenter_);
    for (int i = 0; showing() && i < kMaxViewerSteps; ++i) {
      if (presented) {
        EndShow(AdShowResult::Skipped);
        break;
      }
      if (show_->closeAvailable()) {
        RequestClose();
        break;
      }
      Tick(kViewerStep);
    }
    // Reached when the step limit runs out. It also guarantees that showResult_ holds a value
    // before it is read.
    if (showing()) EndShow(AdShowResult::Skipped);
    result = *showResult_;
  }
  std::weak_ptr<AdManager> self = m.weak_from_this();
  // The reward event needs a completed show, while the interstitial's closed event follows every
  // ending.
  if (type == AdType::Rewarded && result == AdShowResult::Completed)
    pending_.push_back({self, {}, Pending::RewardedCompleted});
  if (type == AdType::Interstitial) pending_.push_back({self, {}, Pending::InterstitialClosed});
  return result;
}

void AdNetwork::Tick(float realDt) {
  // Loads keep progressing during a show, as its ticks move the same clock.
  Advance(realDt);
  if (!show_) return;
  show_->elapsed += std::max(0.0f, realDt);
  if (mode_ == AdNetworkMode::Skip) {
    bool early = show_->earlyCloseAllowed() && show_->elapsed >= skipAfter;
    if (early || show_->closeAvailable()) {
      RequestClose();
      // One of the two conditions held, so RequestClose has ended the show and there is no state
      // left to pass to the screen.
      return;
    }
  }
  if (AdScreen* s = screen()) s->OnShowUpdate(*show_);
}

// Closing is Completed once the close is available and Skipped if only an early close is allowed;
// before either, the request is refused and the show goes on.
bool AdNetwork::RequestClose() {
  if (!show_) return false;
  if (show_->closeAvailable()) {
    EndShow(AdShowResult::Completed);
    return true;
  }
  if (show_->earlyCloseAllowed()) {
    EndShow(AdShowResult::Skipped);
    return true;
  }
  return false;
}

void AdNetwork::PointerDown(sky::Vec2 p) {
  AdScreen* s = screen();
  pressOnClose_ = show_ && s && s->HitsCloseButton(p);
}

// The close counts only if both press and release hit the button, so sliding onto it or off it
// does nothing.
void AdNetwork::PointerUp(sky::Vec2 p) {
  AdScreen* s = screen();
  bool hit = show_ && s && s->HitsCloseButton(p);
  if (hit && pressOnClose_) RequestClose();
  pressOnClose_ = false;
}

void AdNetwork::EndShow(AdShowResult result) {
  if (!show_) return;
  // Cleared before the screen is told, so showing() is already false in its handler. A second call
  // returns at the top and the first result stands.
  show_.reset();
  showResult_ = result;
  pressOnClose_ = false;
  if (AdScreen* s = screen()) s->OnShowEnd(result);
}

void AdNetwork::Deliver() {
  if (pending_.empty()) return;
  std::vector<Pending> batch;
  // Handlers run on a detached batch, so an event they cause is queued for the next delivery
  // instead of changing the list being walked.
  batch.swap(pending_);
  for (auto& p : batch) {
    switch (p.kind) {
      case Pending::RewardedCompleted:
        if (auto m = p.manager.lock()) m->onRewardedAdCompleted.Invoke();
        break;
      case Pending::InterstitialClosed:
        if (auto m = p.manager.lock()) m->onInterstitialAdClosed.Invoke();
        break;
      case Pending::BannerLoaded:
        // Checked at delivery because an earlier handler in the same batch may have released the
        // view.
        if (auto b = p.banner.lock(); b && !b->released_) b->onLoaded.Invoke();
        break;
      case Pending::BannerFailed:
        if (auto b = p.banner.lock(); b && !b->released_) b->onFailed.Invoke("No fill");
        break;
    }
  }
}

void AdNetwork::OnPhase(sky::FramePhase phase) {
  if (phase != sky::FramePhase::EarlyUpdate) return;
  // Unscaled time keeps loads running when game time is slowed or stopped. Advancing before
  // delivering lets a banner that finishes now be reported in the same frame.
  Advance(world_.time().unscaledDeltaTime);
  Deliver();
}

}  // namespace game
