/*
 * Runs a show as a blocking loop: each pass drains the pending input into the network, ticks it
 * with the elapsed real time and draws, until the network reports that the show has ended or a
 * quit event arrives.
 */
#include "game/ads/platform/ad_presenter.h"

#include <algorithm>
#include <memory>

namespace game {

AdNetwork::Presenter MakeAdPresenter(AdPresenterIo io) {
  auto shared = std::make_shared<AdPresenterIo>(std::move(io));
  return [shared](AdNetwork& network) {
    const AdPresenterIo& io = *shared;
    double last = io.now ? io.now() : 0;
    if (io.draw) io.draw();
    while (network.showing()) {
      AdInputEvent e;
      while (io.poll && io.poll(e)) {
        switch (e.kind) {
          case AdInputEvent::Kind::PointerDown: network.PointerDown(e.position); break;
          case AdInputEvent::Kind::PointerUp: network.PointerUp(e.position); break;
          case AdInputEvent::Kind::Back: network.BackPressed(); break;
          case AdInputEvent::Kind::Quit: return;  // the show ends without its reward
        }
        if (!network.showing()) return;
      }
      double t = io.now ? io.now() : last + 1.0 / 60.0;
      // A clock that steps back counts as 0 and a 2 s stall as 0.25 s.
      network.Tick(static_cast<float>(std::clamp(t - last, 0.0, static_cast<double>(kAdPresenterMaxStep))));
      last = t;
      if (network.showing() && io.draw) io.draw();
    }
  };
}

}  // namespace game
