/*
 * Lets game code ask for input through static calls, without holding a system. The queries go
 * through Read, which looks up the current InputSystem on each call and either forwards to it or
 * returns the idle value. Keys asked for by name first become a Key and then take the same path.
 * The two name checks at the end ask the bindings table instead, so they need no system.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_bindings.h"
#include "engine/input/input_detail.h"
#include "engine/input/input_system.h"

namespace sky {

using namespace input_detail;

// The static facade -------------------------------------------------------------------------
// With no system to read (no world, no tool's system) everything reads as idle.

namespace {

// Runs f on the current system, or gives back idle when there is none. T comes from idle, so what
// f returns is converted to that type.
template <class T, class F>
T Read(T idle, F f) {
  const InputSystem* s = InputSystem::Current();
  return s ? f(*s) : idle;
}

}  // namespace

float Input::GetAxis(std::string_view name) { return Read(0.0f, [&](const InputSystem& s) { return s.GetAxis(name); }); }
float Input::GetAxisRaw(std::string_view name) { return GetAxis(name); }
bool Input::GetButton(std::string_view name) { return Read(false, [&](const InputSystem& s) { return s.GetButton(name); }); }
bool Input::GetButtonDown(std::string_view name) {
  return Read(false, [&](const InputSystem& s) { return s.GetButtonDown(name); });
}
bool Input::GetButtonUp(std::string_view name) {
  return Read(false, [&](const InputSystem& s) { return s.GetButtonUp(name); });
}
bool Input::GetKey(Key k) { return Read(false, [&](const InputSystem& s) { return s.GetKey(k); }); }
bool Input::GetKeyDown(Key k) { return Read(false, [&](const InputSystem& s) { return s.GetKeyDown(k); }); }
bool Input::GetKeyUp(Key k) { return Read(false, [&](const InputSystem& s) { return s.GetKeyUp(k); }); }

// An unknown name becomes Key::None, so the caller's query still runs; the warning needs a current
// system.
static Key NamedKey(std::string_view name) {
  if (auto k = KeyFromName(name)) return *k;
  if (const InputSystem* s = InputSystem::Current()) s->WarnUnknown("key", name);  // once per name
  return Key::None;
}
bool Input::GetKey(std::string_view name) { return GetKey(NamedKey(name)); }
bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(NamedKey(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(NamedKey(name)); }
bool Input::anyKey() { return Read(false, [](const InputSystem& s) { return s.anyKey(); }); }
bool Input::anyKeyDown() { return Read(false, [](const InputSystem& s) { return s.anyKeyDown(); }); }
bool Input::GetMouseButton(int b) { return Read(false, [&](const InputSystem& s) { return s.GetMouseButton(b); }); }
bool Input::GetMouseButtonDown(int b) {
  return Read(false, [&](const InputSystem& s) { return s.GetMouseButtonDown(b); });
}
bool Input::GetMouseButtonUp(int b) { return Read(false, [&](const InputSystem& s) { return s.GetMouseButtonUp(b); }); }
Vec2 Input::mousePosition() { return Read(Vec2(0), [](const InputSystem& s) { return s.mousePosition(); }); }
Vec2 Input::mouseScrollDelta() { return Read(Vec2(0), [](const InputSystem& s) { return s.mouseScrollDelta(); }); }
int Input::touchCount() {
  return Read(0, [](const InputSystem& s) { return static_cast<int>(s.touches().size()); });
}
Touch Input::GetTouch(int index) {
  return Read(Touch{}, [&](const InputSystem& s) {
    const auto& t = s.touches();
    // A bad index gets the same default Touch as a missing system.
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<std::size_t>(index)];
  });
}
// Hands out a view, not a copy: a caller that wants to keep the text has to copy it.
std::string_view Input::inputString() {
  return Read(std::string_view{}, [](const InputSystem& s) { return std::string_view(s.inputString()); });
}
bool Input::isPhone() { return Read(false, [](const InputSystem& s) { return s.isPhone(); }); }
void Input::SetIsPhone(bool phone) {
  // With no current system the setting is dropped, not kept for later.
  if (InputSystem* s = InputSystem::Current()) s->SetPhone(phone);
}
// The script parser uses this to refuse unknown axes. The three mouse axes are fixed, so they are
// found even when the table doesn't list them.
bool Input::IsAxisName(std::string_view name) {
  return MouseAxisIndex(name) >= 0 || InputBindings::Current().FindAxis(name) != nullptr;
}
bool Input::IsButtonName(std::string_view name) {
  return InputBindings::Current().ButtonIndex(name) >= 0;
}

}  // namespace sky
