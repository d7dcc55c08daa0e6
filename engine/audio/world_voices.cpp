/*
 * Plays sounds through two halves that meet in a lock-free queue. The frame loop keeps a record
 * for each sound, which owns its clip, link and state, and sends start and stop commands; the
 * mixing side holds voices with plain pointers into those records. When a voice ends, the mixing
 * side sets the state's released flag, and only then does Collect drop the record. Time moves on
 * either by mixing samples or, without a mixer running, through Advance.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_internal.h"

namespace sky::detail {
namespace {

bool Paused(const AudioSourceLink* l) { return l && l->paused.load(std::memory_order_relaxed); }

// Zero, negative and NaN pitches all become 0, which holds the voice in place; the upper limit is
// 4.
float Pitch(const AudioSourceLink* l) {
  float pitch = l ? l->pitch.load(std::memory_order_relaxed) : 1.0f;
  if (!(pitch > 0)) pitch = 0;
  return std::min(pitch, 4.0f);
}

}  // namespace

// Apply makes room before it adds beyond kMaxVoices, so with this reserve the mixing side does not
// allocate for voices.
WorldVoices::WorldVoices() { voices_.reserve(kMaxVoices); }
WorldVoices::~WorldVoices() = default;

// The frame loop's side ---------------------------------------------------------------------

void WorldVoices::Send(const Command& c) {
  Flush();
  if (!waiting_.empty() || !queue_.Push(c)) waiting_.push_back(c);
}

// Stops at the first command that finds the queue full and erases just the part that was sent,
// which keeps the order.
void WorldVoices::Flush() {
  std::size_t sent = 0;
  while (sent < waiting_.size() && queue_.Push(waiting_[sent])) ++sent;
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(sent));
}

std::uint64_t WorldVoices::Start(VoiceStart s) {
  Record r;
  r.id = nextId_++;
  r.clip = std::move(s.clip);
  r.link = std::move(s.link);
  // On the heap, so its address stays valid for the voice while records_ grows or shifts.
  r.state = std::make_unique<VoiceState>();
  Command c;
  c.kind = Command::Kind::Start;
  c.voice.id = r.id;
  c.voice.clip = r.clip.get();
  c.voice.link = r.link.get();
  c.voice.state = r.state.get();
  c.voice.scale = s.scale;
  c.voice.oneShot = s.oneShot;
  records_.push_back(std::move(r));
  Send(c);
  return c.voice.id;
}

// The record is only marked here, as the voice may still be using its clip. An unknown id or a
// second stop sends nothing.
void WorldVoices::Stop(std::uint64_t id) {
  for (Record& r : records_)
    if (r.id == id && !r.stopped) {
      r.stopped = true;
      Command c;
      c.kind = Command::Kind::Stop;
      c.id = id;
      Send(c);
    }
}

// One command covers all sounds of the link. Both sides compare addresses, so a null link selects
// the sounds that have none.
void WorldVoices::StopLink(const AudioSourceLink* link) {
  bool any = false;
  for (Record& r : records_)
    if (r.link.get() == link && !r.stopped) r.stopped = any = true;
  if (!any) return;
  Command c;
  c.kind = Command::Kind::StopLink;
  c.link = link;
  Send(c);
}

void WorldVoices::StopAll() {
  bool any = false;
  for (Record& r : records_)
    if (!r.stopped) r.stopped = any = true;
  if (!any) return;
  Command c;
  c.kind = Command::Kind::StopAll;
  Send(c);
}

bool WorldVoices::AnyPlaying(const AudioSourceLink* link) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const Record& r) { return r.link.get() == link && Live(r); });
}

// Seconds into the clip, as last published by the mixing side; −1 once the sound is not live or
// its id is unknown.
double WorldVoices::Position(std::uint64_t id) const {
  for (const Record& r : records_)
    if (r.id == id) return Live(r) ? r.state->position.load(std::memory_order_relaxed) : -1.0;
  return -1;
}

int WorldVoices::playing() const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const Record& r) { return Live(r); }));
}

// Call this regularly on the frame loop's side: it retries waiting commands and frees finished
// records. The acquire load pairs with the release store in Release, so the mixing side's last use
// of a record comes before its destruction.
void WorldVoices::Collect() {
  Flush();
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [](const Record& r) { return r.state->released.load(std::memory_order_acquire); }),
                 records_.end());
}

void WorldVoices::PrepareClips() const {
  for (const Record& r : records_)
    if (!r.stopped) r.clip->Prepare();
}

// Hands out shared ownership, so a clip outlives its record if that is collected meanwhile.
void WorldVoices::UnpreparedClips(std::vector<std::shared_ptr<const AudioClip>>& out) const {
  for (const Record& r : records_)
    if (!r.stopped && !r.clip->prepared()) out.push_back(r.clip);
}

// The mixing side -------------------------------------------------------------------------------

void WorldVoices::Release(std::size_t i) {
  // Once the flag is set the record may be destroyed at any moment, so the voice's clip, link and
  // state must not be touched again. The erase shifts later voices down but keeps them in start
  // order.
  voices_[i].state->released.store(true, std::memory_order_release);
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
}

void WorldVoices::Apply() {
  while (std::optional<Command> c = queue_.Pop()) {
    switch (c->kind) {
      case Command::Kind::Start:
        if (voices_.size() >= kMaxVoices) {
          // The oldest one-shot makes room (else the oldest sound).
          auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.oneShot; });
          // Voices sit in start order, so the first one-shot found is the oldest, and index 0 is
          // the oldest of all.
          Release(it != voices_.end() ? static_cast<std::size_t>(it - voices_.begin()) : 0);
        }
        voices_.push_back(c->voice);
        break;
      case Command::Kind::Stop:
        for (std::size_t i = 0; i < voices_.size(); ++i)
          if (voices_[i].id == c->id) {
            Release(i);
            break;
          }
        break;
      case Command::Kind::StopLink:
        // Walking backwards, an erase moves only voices that were already checked.
        for (std::size_t i = voices_.size(); i-- > 0;)
          if (voices_[i].link == c->link) Release(i);
        break;
      case Command::Kind::StopAll:
        while (!voices_.empty()) Release(voices_.size() - 1);
        break;
    }
  }
}

// Moves sounds on without producing samples. It pops the queue itself, so it must not run while
// another thread is mixing.
void WorldVoices::Advance(double frames, int rate) {
  do {  // here the frame loop is both sides, so nothing needs to wait for room
    Flush();
    Apply();
  } while (!waiting_.empty());
  for (std::size_t i = voices_.size(); i-- > 0;) {
    Voice& v = voices_[i];
    const double n = static_cast<double>(v.clip->frameCount());
    const bool loops = !v.oneShot && v.link && v.link->loop.load(std::memory_order_relaxed);
    if (n > 0 && !Paused(v.link)) {
      // A 24000 Hz clip at rate 48000 and pitch 1 moves 240 of its frames for 480 output frames.
      v.pos += static_cast<double>(Pitch(v.link)) * v.clip->frequency() / rate * frames;
      // fmod keeps the overshoot: position 105 in a clip of 100 continues at 5.
      if (v.pos >= n && loops) v.pos = std::fmod(v.pos, n);
    }
    if (n <= 0 || (v.pos >= n && !loops)) {
      Release(i);
      continue;
    }
    v.state->position.store(v.pos / v.clip->frequency(), std::memory_order_relaxed);
  }
}

// Adds to `out`, so the caller supplies 2 · frames initialised floats, interleaved left and right.
void WorldVoices::MixInto(float* out, int frames, int rate) {
  Apply();
  for (std::size_t vi = voices_.size(); vi-- > 0;) {
    Voice& v = voices_[vi];
    const std::size_t n = static_cast<std::size_t>(v.clip->frameCount());
    const bool loops = !v.oneShot && v.link && v.link->loop.load(std::memory_order_relaxed);
    if (n == 0) {
      Release(vi);
      continue;
    }
    // A deferred clip still being made waits, silent, at its start.
    if (Paused(v.link) || !v.clip->prepared()) continue;
    const std::vector<float>& s = v.clip->samples();
    const bool stereo = v.clip->channels() == 2;
    const MixerGroup group =
        static_cast<MixerGroup>(v.link ? v.link->group.load(std::memory_order_relaxed) : static_cast<int>(MixerGroup::SFX));
    float target = v.scale * (v.link ? v.link->volume.load(std::memory_order_relaxed) : 1.0f) * mixer.GroupGain(group);
    target = std::max(0.0f, target);
    // A negative lastGain means no block has been mixed yet: the sound starts at its target level,
    // which keeps its attack, instead of ramping up.
    const float g0 = v.lastGain < 0 ? target : v.lastGain;
    const float dg = (target - g0) / static_cast<float>(frames);  // a short ramp: no clicks on volume changes
    const double step = static_cast<double>(Pitch(v.link)) * v.clip->frequency() / rate;
    double pos = v.pos;
    for (int i = 0; i < frames; ++i) {
      if (pos >= static_cast<double>(n)) {
        if (!loops) break;
        pos = std::fmod(pos, static_cast<double>(n));
      }
      const std::size_t i0 = static_cast<std::size_t>(pos);
      // The last frame of a loop blends into frame 0, so the join is as smooth as the rest.
      const std::size_t i1 = i0 + 1 < n ? i0 + 1 : (loops ? 0 : n);  // n: silence after the end
      const float frac = static_cast<float>(pos - static_cast<double>(i0));
      const float g = g0 + dg * static_cast<float>(i);
      if (stereo) {
        const float la = s[2 * i0], ra = s[2 * i0 + 1];
        const float lb = i1 < n ? s[2 * i1] : 0.0f, rb = i1 < n ? s[2 * i1 + 1] : 0.0f;
        // Linear interpolation: at position 2.25 the result is three quarters of frame 2 and one
        // quarter of frame 3.
        out[2 * i] += (la + (lb - la) * frac) * g;
        out[2 * i + 1] += (ra + (rb - ra) * frac) * g;
      } else {
        const float a = s[i0];
        const float b = i1 < n ? s[i1] : 0.0f;
        const float x = (a + (b - a) * frac) * g;
        out[2 * i] += x;
        out[2 * i + 1] += x;
      }
      pos += step;
    }
    // A looping position may be left at or past n here; the next block wraps it before reading.
    v.pos = pos;
    v.lastGain = target;
    if (pos >= static_cast<double>(n) && !loops) {
      // v refers to an erased slot after this, hence the continue.
      Release(vi);
      continue;
    }
    v.state->position.store(v.pos / v.clip->frequency(), std::memory_order_relaxed);
  }
}

}  // namespace sky::detail
