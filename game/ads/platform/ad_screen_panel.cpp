/*
 * Builds the advertisement's panel once, hidden, and registers it as the network's screen. From
 * then on the network drives it: a show's beginning activates the backdrop and fills in the texts,
 * each update redraws the countdown, bar and buttons from the state passed in, and the end hides
 * it again. The panel keeps no show state of its own. Button clicks go back to the network as
 * close requests, and the network decides whether they end the show.
 */
#include "game/ads/platform/ad_screen_panel.h"

#include <cmath>

#include "game/ui/panel_kit.h"

namespace game {
namespace {

using sky::Color;
using sky::GameObject;
using sky::RectTransform;
using sky::Vec2;

constexpr int kUiLayer = ui_layers::kLayer;

// An element stretched between two anchors (the advertisement screen is laid out by its edges).
GameObject& Element(sky::World& w, const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax,
                    Vec2 position, Vec2 size) {
  // The single anchor given to Node is widened afterwards by anchorMax. On a stretched axis the
  // size is added to the anchored span, so 0 fills the parent and the title's -80 leaves 1020 of
  // the card's 1100.
  GameObject& go = kit::PanelKit(w).Node(name, &parent, anchorMin, {0.5f, 0.5f}, position, size);
  go.GetComponent<RectTransform>()->anchorMax = anchorMax;
  return go;
}

sky::Image& Fill(GameObject& go, Color c, sky::Sprite sprite = sky::Sprite::Rect(), bool raycast = false) {
  return kit::PanelKit(go.world()).Img(go, c, sprite, raycast);
}

// Texts shrink (down to half their size) rather than run past their boxes.
sky::Label& Text(GameObject& go, const std::string& text, float size, Color c, bool bold = false) {
  sky::Label& l = kit::PanelKit(go.world()).Text(go, text, size, c, bold, sky::TextAlign::MiddleCenter, /*literal=*/true);
  l.autoSize = true;
  l.fontSizeMax = size;
  l.fontSizeMin = size * 0.5f;
  return l;
}

sky::Button& MakeButton(sky::World& w, const char* name, GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
                        Color c, const std::string& caption) {
  return kit::PanelKit(w).TextButton(&parent, name, caption, anchor, position, size, c, 34);
}

}  // namespace

AdScreenPanel& AdScreenPanel::Create(sky::World& w) {
  GameObject& root = w.CreateObject("AdScreen");
  root.SetLayer(kUiLayer);
  w.DontDestroyOnLoad(root);
  auto& canvas = root.AddComponent<sky::Canvas>();
  canvas.sortingOrder = kSortingOrder;
  auto& self = root.AddComponent<AdScreenPanel>();

  // The backdrop takes every pointer: nothing below it is reachable.
  GameObject& back = Element(w, "Panel", root, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
  Fill(back, Color::Hex(0x10131c), sky::Sprite::Rect(), true);
  self.panel = &back;

  // Positions refer to the element's centre, so a stripe 120 high placed 60 below the top edge
  // sits flush with it.
  GameObject& stripe = Element(w, "Banner", back, Vec2(0, 1), Vec2(1, 1), Vec2(0, -60), Vec2(0, 120));
  Fill(stripe, Color::Hex(0xf2b705));
  GameObject& badge = Element(w, "Badge", stripe, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
  Text(badge, "STAND-IN ADVERTISEMENT  ·  not a real ad", 44, Color::Hex(0x10131c), true);

  GameObject& card = Element(w, "Card", back, Vec2(0.5f), Vec2(0.5f), Vec2(0, -20), Vec2(1100, 560));
  Fill(card, Color::Hex(0x273149), sky::Sprite::RoundedRect(36));
  GameObject& title = Element(w, "Title", card, Vec2(0, 1), Vec2(1, 1), Vec2(0, -110), Vec2(-80, 110));
  self.titleText = &Text(title, "Skyhop", 96, Color::White(), true);
  GameObject& kind = Element(w, "Kind", card, Vec2(0, 1), Vec2(1, 1), Vec2(0, -210), Vec2(-80, 60));
  self.kindText = &Text(kind, "", 44, Color::Hex(0xb8c4e0));
  GameObject& count = Element(w, "Countdown", card, Vec2(0.5f), Vec2(0.5f), Vec2(0, -40), Vec2(900, 90));
  self.countdownText = &Text(count, "", 64, Color::Hex(0xf2b705), true);
  GameObject& bar = Element(w, "Progress", card, Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 90), Vec2(900, 28));
  Fill(bar, Color::Hex(0x10131c), sky::Sprite::RoundedRect(14));
  GameObject& fill = Element(w, "Fill", bar, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
  self.progressFill = &Fill(fill, Color::Hex(0xf2b705), sky::Sprite::RoundedRect(14));
  self.progressFill->fillAmount = 0;

  self.closeButton = &MakeButton(w, "CloseButton", back, Vec2(1, 1), Vec2(-150, -200), Vec2(240, 90),
                                 Color::Hex(0x2e9e4f), "Close  ✕");
  self.skipButton = &MakeButton(w, "SkipButton", back, Vec2(0.5f, 0), Vec2(0, 110), Vec2(520, 90),
                                Color::Hex(0x7a3340), "Skip (no reward)");
  // Clicks routed through the UI system close it the same way.
  for (sky::Button* b : {self.closeButton.get(), self.skipButton.get()})
    b->onClick.Add([&w] { AdNetwork::Of(w).RequestClose(); }, &self);
  // Only the backdrop is switched off. The root and this component stay active, ready for
  // OnShowBegin.
  back.SetActive(false);
  AdNetwork::Of(w).SetScreen(&self);
  return self;
}

std::string AdScreenPanel::CountdownText(const AdShowState& s) {
  bool rewarded = s.type == AdType::Rewarded;
  if (s.closeAvailable()) return rewarded ? "Reward earned" : "";
  // Rounds up so that a started second still counts: 4.2 s left reads 5. The small subtraction
  // absorbs float error, so 3.00005 s left reads 3 and not 4.
  int secs = static_cast<int>(std::ceil(s.remaining() - 1e-4f));
  return std::string(rewarded ? "Reward in " : "Close in ") + std::to_string(secs);
}

void AdScreenPanel::OnShowBegin(const AdShowState& s) {
  if (kindText)
    kindText->SetText(s.type == AdType::Rewarded ? "Rewarded video: watch to the end for your reward"
                                                 : "Interstitial");
  if (panel) panel->SetActive(true);
  // Refreshes at once, so the first drawn frame doesn't carry the countdown, bar or buttons of the
  // previous show.
  OnShowUpdate(s);
}

void AdScreenPanel::OnShowUpdate(const AdShowState& s) {
  if (countdownText) countdownText->SetText(CountdownText(s));
  // 2 s of 5 gives 0.4. A zero duration shows a full bar instead of dividing by zero.
  if (progressFill) progressFill->fillAmount = s.duration > 0 ? std::min(1.0f, s.elapsed / s.duration) : 1.0f;
  if (closeButton) closeButton->gameObject().SetActive(s.closeAvailable());
  // The two buttons are never up together. A rewarded show of 5 s has the skip button until the
  // countdown ends and the close button after that; an interstitial has neither before its end.
  if (skipButton) skipButton->gameObject().SetActive(s.earlyCloseAllowed() && !s.closeAvailable());
}

void AdScreenPanel::OnShowEnd(AdShowResult) {
  if (panel) panel->SetActive(false);
}

// Answers for the skip button as well. The caller isn't told which one was hit, and the outcome
// follows from the countdown instead.
bool AdScreenPanel::HitsCloseButton(sky::Vec2 p) const {
  for (const sky::Ref<sky::Button>& b : {closeButton, skipButton}) {
    // A hidden button keeps its rectangle, so it has to be ruled out here, or a press on its empty
    // place would count.
    if (!b || !b->gameObject().activeInHierarchy()) continue;
    if (auto* rt = b->GetComponent<RectTransform>(); rt && sky::RectangleContainsScreenPoint(*rt, p)) return true;
  }
  return false;
}

void AdScreenPanel::OnDestroy(bool) {
  AdNetwork* net = world().FindSystem<AdNetwork>();
  // Unregisters only itself: if another panel has become the screen since, that one stays in
  // place.
  if (net && net->screen() == this) net->SetScreen(nullptr);
}

}  // namespace game
