#pragma once
// STAND-IN (gamecore branch only)
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/math.h"
namespace sky {
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
struct Touch { int fingerId = 0; Vec2 position{0}, deltaPosition{0}; TouchPhase phase = TouchPhase::Began; };
enum class Key { A, D, S, W, Space, Escape };
class Input {
 public:
  static float GetAxis(std::string_view n) { auto i = s().axes.find(std::string(n)); return i == s().axes.end() ? 0.f : i->second; }
  static float GetAxisRaw(std::string_view n) { return GetAxis(n); }
  static bool GetButton(std::string_view) { return false; }
  static bool GetButtonDown(std::string_view n) { return s().down.count(std::string(n)) > 0; }
  static bool GetButtonUp(std::string_view) { return false; }
  static bool GetMouseButton(int b) { return b == 1 && s().rmb; }
  static Vec2 mousePosition() { return s().mouse; }
  static int touchCount() { return static_cast<int>(s().touches.size()); }
  static Touch GetTouch(int i) { return s().touches.at(i); }
  static bool isPhone() { return s().phone; }
  struct State { std::map<std::string, float> axes; std::map<std::string, bool> down; bool rmb = false; Vec2 mouse{0}; std::vector<Touch> touches; bool phone = false; };
  static State& s() { static State st; return st; }
};
}  // namespace sky
