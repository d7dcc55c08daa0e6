#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_detail.h"
#include "engine/input/input_system.h"

namespace sky {

using namespace input_detail;

// The static facade -------------------------------------------------------------------------

float Input::GetAxis(std::string_view name) { return InputSystem::Current().GetAxis(name); }
float Input::GetAxisRaw(std::string_view name) { return InputSystem::Current().GetAxis(name); }
bool Input::GetButton(std::string_view name) { return InputSystem::Current().GetButton(name); }
bool Input::GetButtonDown(std::string_view name) { return InputSystem::Current().GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return InputSystem::Current().GetButtonUp(name); }
bool Input::GetKey(Key k) { return InputSystem::Current().GetKey(k); }
bool Input::GetKeyDown(Key k) { return InputSystem::Current().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return InputSystem::Current().GetKeyUp(k); }

static Key NamedKey(std::string_view name) {
  if (auto k = KeyFromName(name)) return *k;
  static std::vector<std::string> warned;
  if (std::find(warned.begin(), warned.end(), name) == warned.end()) {
    warned.emplace_back(name);
    Log::Error("Input: unknown key \"" + std::string(name) + "\"");
  }
  return Key::None;
}
bool Input::GetKey(std::string_view name) { return GetKey(NamedKey(name)); }
bool Input::GetKeyDown(std::string_view name) { return GetKeyDown(NamedKey(name)); }
bool Input::GetKeyUp(std::string_view name) { return GetKeyUp(NamedKey(name)); }
bool Input::anyKey() { return InputSystem::Current().anyKey(); }
bool Input::anyKeyDown() { return InputSystem::Current().anyKeyDown(); }
bool Input::GetMouseButton(int b) { return InputSystem::Current().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return InputSystem::Current().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return InputSystem::Current().GetMouseButtonUp(b); }
Vec2 Input::mousePosition() { return InputSystem::Current().mousePosition(); }
Vec2 Input::mouseScrollDelta() { return InputSystem::Current().mouseScrollDelta(); }
int Input::touchCount() { return static_cast<int>(InputSystem::Current().touches().size()); }
Touch Input::GetTouch(int index) {
  const auto& t = InputSystem::Current().touches();
  if (index < 0 || index >= static_cast<int>(t.size())) return {};
  return t[static_cast<std::size_t>(index)];
}
std::string_view Input::inputString() { return InputSystem::Current().inputString(); }
bool Input::isPhone() { return InputSystem::Current().isPhone(); }
void Input::SetIsPhone(bool phone) { InputSystem::Current().SetPhone(phone); }
bool Input::IsAxisName(std::string_view name) {
  return std::find(std::begin(kAxes), std::end(kAxes), name) != std::end(kAxes);
}
bool Input::IsButtonName(std::string_view name) {
  return std::find(std::begin(kButtons), std::end(kButtons), name) != std::end(kButtons);
}

}  // namespace sky
