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
    const InputBindings& table = InputBindings::Current();
    PadRecord now;
    now.active = !pads_.empty();
    for (const AxisBinding& a : table.axes) {
      float v = PadValue(a);
      if (v != 0) now.axes[a.name] = v;
      auto was = padRecorded_.axes.find(a.name);
      if (v != (was == padRecorded_.axes.end() ? 0.0f : was->second)) Record(ScriptEvent::Axis(0, a.name, v));
    }
    for (const ButtonBinding& b : table.buttons) {
      bool held = false;
      for (PadButton p : b.padButtons) held = held || PadButtonHeld(p);
      std::size_t i = now.buttons.size();
      now.buttons.push_back(held);
      bool was = i < padRecorded_.buttons.size() && padRecorded_.buttons[i];
      if (held && !was) Record(ScriptEvent::Press(0, b.name));
    }
    now.lookHeld = table.look.holdsRightMouseButton && LookStick() != Vec2(0);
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
