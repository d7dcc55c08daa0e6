/*
 * Turns touch events into a per-frame list of fingers, a script recording and UI pointer events.
 * InjectTouch checks the state of a finger id, then hands over to TouchBegin, TouchMove or
 * TouchEnd, which change the slots in touches_store_, push one UI event and rebuild touches_ as a
 * plain copy of the slots' touches. Touches that ended stay in the store but are invisible to the
 * Find methods, so an id can be started again while its old entry is still listed.
 */
#include <algorithm>

#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace sky {

// Touches -----------------------------------------------------------------------------

void InputSystem::InjectTouch(int id, TouchPhase phase, Vec2 p) {
  if (id < 0) return;
  switch (phase) {
    case TouchPhase::Began:
      // A second Began for a live finger first ends the old touch at its last position, so the UI
      // gets a PointerUp before the next PointerDown.
      if (TouchSlot* s = FindTouch(id)) TouchEnd(id, s->touch.position);
      TouchBegin(id, p, -1);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (!FindTouch(id)) return;
      TouchMove(id, p);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (!FindTouch(id)) return;
      TouchEnd(id, p, phase == TouchPhase::Canceled);
      break;
  }
  // Reached only by events that were acted on: moves and ends of unknown ids have returned above.
  Record(ScriptEvent::TouchEvent(0, id, phase == TouchPhase::Canceled ? TouchPhase::Ended : phase, ToWindow(p)));
}

InputSystem::TouchSlot* InputSystem::FindTouch(int id) {
  for (TouchSlot& s : touches_store_)
    if (s.touch.fingerId == id && s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Canceled &&
        !s.endPending)
      return &s;
  return nullptr;
}

InputSystem::TouchSlot* InputSystem::FindSdlFinger(std::int64_t finger) {
  for (TouchSlot& s : touches_store_)
    if (s.sdlFinger == finger && s.touch.phase != TouchPhase::Ended && s.touch.phase != TouchPhase::Canceled &&
        !s.endPending)
      return &s;
  return nullptr;
}

int InputSystem::FreeTouchId() const {
  for (int id = 0;; ++id) {
    bool used = false;
    // Ended slots count as used too, so with ids 0 and 2 in the store, in whatever phase, the
    // answer is 1.
    for (const TouchSlot& s : touches_store_) used = used || s.touch.fingerId == id;
    if (!used) return id;
  }
}

void InputSystem::TouchBegin(int id, Vec2 p, std::int64_t sdlFinger) {
  // An id reused within one frame replaces the entry that ended earlier in it.
  touches_store_.erase(std::remove_if(touches_store_.begin(), touches_store_.end(),
                                      [&](const TouchSlot& s) { return s.touch.fingerId == id; }),
                       touches_store_.end());
  TouchSlot s;
  s.touch = {id, p, Vec2(0), TouchPhase::Began};
  s.sdlFinger = sdlFinger;
  s.frameStart = p;
  // Inserting before the first larger id keeps the store sorted by fingerId.
  auto at = std::find_if(touches_store_.begin(), touches_store_.end(),
                         [&](const TouchSlot& o) { return o.touch.fingerId > id; });
  touches_store_.insert(at, s);
  PushUi({UiInputEvent::Kind::PointerDown, id, p});
  touches_.clear();
  for (const TouchSlot& t : touches_store_) touches_.push_back(t.touch);
}

void InputSystem::TouchMove(int id, Vec2 p) {
  TouchSlot* s = FindTouch(id);
  if (!s) return;
  s->touch.position = p;
  // Measured from frameStart, not from the previous event: a start at x = 10 with moves to 12 and
  // then 15 gives a delta of 5.
  s->touch.deltaPosition = p - s->frameStart;
  // Began must survive a move, or a reader of touches_ could miss the start of the touch.
  if (s->touch.phase != TouchPhase::Began) s->touch.phase = TouchPhase::Moved;
  PushUi({UiInputEvent::Kind::PointerMove, id, p});
  touches_.clear();
  for (const TouchSlot& t : touches_store_) touches_.push_back(t.touch);
}

void InputSystem::TouchEnd(int id, Vec2 p, bool canceled) {
  TouchSlot* s = FindTouch(id);
  if (!s) return;
  s->touch.position = p;
  s->touch.deltaPosition = p - s->frameStart;
  if (s->touch.phase == TouchPhase::Began) {
    s->endPending = true;  // seen as Began this frame, Ended the next
  } else {
    s->touch.phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
  }
  PushUi({UiInputEvent::Kind::PointerUp, id, p});
  touches_.clear();
  for (const TouchSlot& t : touches_store_) touches_.push_back(t.touch);
}

}  // namespace sky
