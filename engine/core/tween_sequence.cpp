// Sequences: a timeline of tweens and callbacks, and the `Sequence` handle.

#include <algorithm>
#include <climits>

#include "engine/core/log.h"
#include "engine/core/tween_internal.h"

namespace sky {

namespace detail {

// Joins and appends depend on two values kept here: duration, the furthest end so far, and
// lastInsert, the latest start. Appending 1 s and then 2 s puts the second at 1 with duration 3;
// joining 0.5 s then also starts at 1 and leaves duration at 3.
void SequenceCore::Add(double at, std::shared_ptr<TweenCore> t, std::function<void()> cb) {
  at = std::max(0.0, at);
  double span = t ? t->SpanInSequence() : 0;
  double delayIn = t ? t->delay : 0;
  // upper_bound keeps items sorted by start time and puts equal times in the order they were
  // added, which is the order RenderLocal runs them going forward.
  auto it = std::upper_bound(items.begin(), items.end(), at, [](double x, const Item& i) { return x < i.at; });
  items.insert(it, Item{at, std::move(t), std::move(cb), delayIn, span});
  duration = static_cast<float>(std::max<double>(duration, at + span));
  lastInsert = at;
}

bool SequenceCore::HasTarget(const void* key) const {
  if (target == key) return true;
  for (const Item& i : items)
    if (i.tween && !Gone(*i.tween) && i.tween->HasTarget(key)) return true;
  return false;
}

void SequenceCore::Release() {
  TweenCore::Release();
  // The items are moved out first, so the sequence is already empty while its children are
  // released.
  auto children = std::move(items);
  items.clear();
  for (Item& i : children)
    if (i.tween) i.tween->Release();
}

void SequenceCore::Rewind() {
  // Going from last to first, the earliest child writes last, so a value driven by several
  // children ends at its first start.
  for (std::size_t i = items.size(); i-- > 0;) {
    TweenCore* c = items[i].tween.get();
    if (c && c->started && !Gone(*c)) c->Rewind();
  }
  renderedOnce = false;
}

void SequenceCore::Render(double from, double to, bool inclusiveStart) {
  if (!Linked()) return;
  started = true;
  if (duration <= 0) {
    // A sequence of no length renders the single moment 0, inclusively so that callbacks there
    // fire, and repeats it only when asked for an inclusive start.
    if (!renderedOnce || inclusiveStart) RenderLocal(0, 0, true);
    renderedOnce = true;
    return;
  }
  const double d = duration;
  const int loopCount = loops < 0 ? INT_MAX : std::max(1, loops);
  // The result stays within the existing loops, so the exact end counts as the last one: with d =
  // 1 and two loops, p = 2 gives loop 1.
  auto loopOf = [&](double p) {
    double l = std::floor((p + kTimeEpsilon) / d);
    if (l < 0) l = 0;
    if (l >= loopCount - 1.0) return loopCount - 1;
    return static_cast<int>(l);
  };
  const int first = loopOf(from), last = loopOf(to);
  auto map = [&](double local) {
    if (ease == Ease::Linear || (ease == Ease::Unset && !customEase)) return local;
    return d * static_cast<double>(Eased(static_cast<float>(local / d)));
  };
  // A step may span several loops. With d = 1, going from 0.8 to 2.3 renders 0.8 to 1, then 0 to
  // 1, then 0 to 0.3, so callbacks in the skipped stretch still fire.
  for (int l = first; l <= last; ++l) {
    double a = l == first ? from - l * d : 0;
    double b = l == last ? to - l * d : d;
    a = std::clamp(a, 0.0, d);
    b = std::clamp(b, 0.0, d);
    const bool back = loopType == LoopType::Yoyo && (l % 2) == 1;
    bool inclusive = (inclusiveStart || !renderedOnce) && l == first && a == 0;
    if (l != first && loopType == LoopType::Restart) {
      // Children return to their start values before the loop replays, and the inclusive start
      // lets callbacks at 0 fire again.
      Rewind();
      inclusive = true;
    }
    // On a yoyo's way back the window is mirrored: with d = 1, 0.2 to 0.5 becomes 0.8 to 0.5,
    // which RenderLocal treats as backward.
    double la = back ? d - a : a, lb = back ? d - b : b;
    RenderLocal(map(la), map(lb), inclusive);
    renderedOnce = true;
    if (Gone(*this)) return;
  }
}

void SequenceCore::RenderLocal(double from, double to, bool inclusive) {
  const bool forward = to >= from;
  if (forward) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!items[i].tween) {
        // Shifted by the tolerance on both sides: due a hair early, never twice.
        double at = items[i].at - kTimeEpsilon;
        // The window excludes from and includes to, so adjoining steps do not fire a callback
        // twice; only an inclusive start also takes what lies at or before from.
        if ((at > from || (inclusive && at <= from)) && at <= to) {
          Call(items[i].callback);
          if (Gone(*this)) return;
        }
        continue;
      }
      // Items never change once a sequence plays, and it holds its children.
      RenderChild(items[i], from, to, true, inclusive);
      if (Gone(*this)) return;
    }
  } else {
    for (std::size_t i = items.size(); i-- > 0;) {
      if (!items[i].tween) {
        double at = items[i].at + kTimeEpsilon;  // going back the other way
        // A callback at the very end has fired going forward; shifted past from, it does not fire
        // again at the turn.
        if (at < from && at >= to) {
          Call(items[i].callback);
          if (Gone(*this)) return;
        }
        continue;
      }
      // Items never change once a sequence plays, and it holds its children.
      RenderChild(items[i], from, to, false, false);
      if (Gone(*this)) return;
    }
  }
}

void SequenceCore::RenderChild(const Item& item, double from, double to, bool forward, bool inclusive) {
  // The window test first: children outside it are not even looked at.
  const double s = item.at + item.delay;
  const double full = item.span - item.delay;
  const double e = s + full;
  if (forward) {
    if (to < s || e < from) return;
  } else {
    if (from < s || e < to) return;
  }
  TweenCore& c = *item.tween;
  if (Gone(c)) return;
  // Clamping lands the child exactly on its end when the step overshoots it.
  const double cf = std::clamp(from - s, 0.0, full), ct = std::clamp(to - s, 0.0, full);
  const bool firstTime = !c.renderedOnce;
  if (!c.playedOnce) {
    c.playedOnce = true;
    Call(c.onStart);
    if (Gone(c) || Gone(*this)) return;
  }
  // A child with loops plays them inside its span (an endless one plays once).
  const int savedLoops = c.loops;
  if (c.loops < 0) c.loops = 1;
  c.Render(cf, ct, firstTime || (inclusive && cf == 0));
  c.loops = savedLoops;
  c.renderedOnce = true;
  c.position = ct;
  Call(c.onUpdate);
  if (Gone(c) || Gone(*this)) return;
  // Completion fires only going forward and only when this step reaches the end; firstTime covers
  // a child of no length, where cf already equals full.
  if (forward && ct >= full && (cf < full || firstTime)) Call(c.onComplete);
}

}  // namespace detail

// Sequence --------------------------------------------------------------------

Sequence Sequence::Create() {
  auto c = detail::MakeCore<detail::SequenceCore>();
  // Set so that Eased reads an unset ease as linear.
  c->isSequence = true;
  Sequence s;
  s.core_ = c;
  Register(s.core_, nullptr);
  return s;
}

detail::SequenceCore* Sequence::seq() const { return static_cast<detail::SequenceCore*>(core_.get()); }

bool Sequence::Adopt(const Tween& t) {
  detail::SequenceCore* s = seq();
  const auto& c = t.core();
  // A tween can have one parent only, and a sequence cannot hold itself. Once accepted, the tween
  // is marked nested and TweenSystem::Update stops driving it as a root.
  if (!s || !c || c == core_ || c->nested || c->killed) return false;
  if (s->started) {
    Log::Warning("Sequence: cannot add to a sequence that has already started.");
    return false;
  }
  c->nested = true;
  c->parent = core_;
  if (!s->link && c->link) {
    // Its first owner: the sequence runs where that tween would have.
    s->link = c->link;
    // The system that held the sequence drops it at the end of its next Update, on seeing another
    // system set.
    if (c->system && c->system != s->system) c->system->Adopt(core_);
  }
  return true;
}

Sequence& Sequence::Append(const Tween& t) {
  if (Adopt(t)) seq()->Add(seq()->duration, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::Join(const Tween& t) {
  if (Adopt(t)) seq()->Add(seq()->lastInsert, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::Insert(float at, const Tween& t) {
  if (Adopt(t)) seq()->Add(at, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::Prepend(const Tween& t) {
  if (!Adopt(t)) return *this;
  double span = t.core()->SpanInSequence();
  // The existing items move before Add puts the new one at 0; otherwise it would be shifted as
  // well. A Join that follows runs alongside the prepended tween.
  for (auto& i : seq()->items) i.at += span;
  seq()->duration = static_cast<float>(seq()->duration + span);
  seq()->Add(0, t.core(), nullptr);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = seq(); s && !s->started) {
    // After an interval of 0.5 on a sequence of 2 s, Join starts at 2 while Append starts at 2.5.
    s->lastInsert = s->duration;
    s->duration += std::max(0.0f, seconds);
  }
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = seq(); s && !s->started) {
    seconds = std::max(0.0f, seconds);
    for (auto& i : s->items) i.at += seconds;
    s->duration += seconds;
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> f) {
  // A callback has no span, so appending one leaves the duration alone, whereas inserting one at 3
  // into a 2 s sequence extends it to 3.
  if (auto* s = seq(); s && !s->started) s->Add(s->duration, nullptr, std::move(f));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
  if (auto* s = seq(); s && !s->started) s->Add(at, nullptr, std::move(f));
  return *this;
}

Sequence& Sequence::JoinCallback(std::function<void()> f) {
  if (auto* s = seq(); s && !s->started) s->Add(s->lastInsert, nullptr, std::move(f));
  return *this;
}

}  // namespace sky
