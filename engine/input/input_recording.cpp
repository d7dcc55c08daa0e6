#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace sky {

void InputSystem::SetRecorder(ScriptRecorder* recorder) {
  recorder_ = recorder;
  recordPending_.clear();
}

void InputSystem::Record(const ScriptEvent& e) {
  if (!recorder_) return;
  // Between two frames, mouse motion, wheel notches and each axis add up or
  // settle to one line, and the pointer to its last position (unless something
  // that acts at the pointer, a button or a wheel notch, came in between).
  for (auto it = recordPending_.rbegin(); it != recordPending_.rend(); ++it) {
    ScriptEvent& last = *it;
    if (e.verb == ScriptVerb::Pointer &&
        (last.verb == ScriptVerb::Button || last.verb == ScriptVerb::Click || last.verb == ScriptVerb::Wheel ||
         last.verb == ScriptVerb::Touch))
      break;
    if (e.verb == ScriptVerb::Wheel && last.verb == ScriptVerb::Pointer) break;
    if (e.verb == ScriptVerb::Touch && last.verb == ScriptVerb::Touch && last.touchId == e.touchId &&
        last.phase != TouchPhase::Moved)
      break;
    if (last.verb != e.verb) continue;
    switch (e.verb) {
      case ScriptVerb::Mouse: last.position += e.position; return;
      case ScriptVerb::Pointer: last.position = e.position; return;
      case ScriptVerb::Wheel: last.value += e.value; return;
      case ScriptVerb::Axis:
        if (last.text == e.text) {
          last.value = e.value;
          return;
        }
        continue;
      case ScriptVerb::Touch:
        if (e.phase == TouchPhase::Moved && last.phase == TouchPhase::Moved && last.touchId == e.touchId) {
          last.position = e.position;
          return;
        }
        continue;
      default: break;
    }
    break;
  }
  recordPending_.push_back(e);
}

void InputSystem::RecordFrame(float dt, double frameStartTime) {
  if (!recorder_) return;
  // The frame's step goes first, so a replay runs the same frames.
  if (recorder_->writesSteps()) recorder_->Write(ScriptEvent::Step(frameStartTime, dt));
  // What the gamepads did is recorded as the named inputs it drove.
  if (!pads_.empty() || padRecorded_.active) {
    PadRecord now;
    now.active = !pads_.empty();
    now.h = PadAxis(0);
    now.v = PadAxis(1);
    now.look = {PadAxis(2), PadAxis(3)};
    for (const auto& [id, p] : pads_) now.south = now.south || p.south;
    now.lookHeld = now.look != Vec2(0);
    if (now.h != padRecorded_.h) Record(ScriptEvent::Axis(0, "Horizontal", now.h));
    if (now.v != padRecorded_.v) Record(ScriptEvent::Axis(0, "Vertical", now.v));
    if (now.south && !padRecorded_.south) Record(ScriptEvent::Press(0, "Jump"));
    if (now.lookHeld != padRecorded_.lookHeld) Record(ScriptEvent::Button(0, 1, now.lookHeld));
    Vec2 look = stickLook_;
    if (look != padRecorded_.lookAxes) {
      Record(ScriptEvent::Axis(0, "Mouse X", look.x));
      Record(ScriptEvent::Axis(0, "Mouse Y", look.y));
    }
    now.lookAxes = look;
    padRecorded_ = now;
  }
  for (ScriptEvent& e : recordPending_) {
    e.time = frameStartTime;
    recorder_->Write(e);
  }
  recordPending_.clear();
  recorder_->Flush();
}

}  // namespace sky
