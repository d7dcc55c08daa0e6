#pragma once
// The app's side of a show, as a ready presenter: while the advertisement is
// up it polls the window's input, hands presses and the back key to the
// network (and nothing else anywhere: the game's input is swallowed), ticks
// the network on real time and draws.
//
//   game::AdNetwork::Of(world).SetPresenter(game::MakeAdPresenter({
//       [] { return SecondsNow(); },
//       [&](game::AdInputEvent& e) { return NextWindowEvent(e); },
//       [&] { renderer->Render(world, &ui.BuildDrawList(), &ui.atlas()); window->Present(); }}));
#include <functional>

#include "engine/core/math.h"
#include "game/ads/platform/ad_network.h"

namespace game {

struct AdInputEvent {
  enum class Kind { PointerDown, PointerUp, Back, Quit } kind = Kind::PointerDown;
  sky::Vec2 position{0};  // window pixels, origin bottom left
};

struct AdPresenterIo {
  std::function<double()> now;                    // real seconds, any origin
  std::function<bool(AdInputEvent&)> poll;        // the next pending input event; false when none is left
  std::function<void()> draw;                     // the last game frame with the UI on top, presented
};

// Real-time steps longer than this (a stalled window) count as this.
constexpr float kAdPresenterMaxStep = 0.25f;

AdNetwork::Presenter MakeAdPresenter(AdPresenterIo io);

}  // namespace game
