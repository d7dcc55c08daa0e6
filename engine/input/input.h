#pragma once
// What game code reads of the player's input, in one frame. Everything here
// reads the current world's InputSystem (engine/input/input_system.h), which the
// application feeds from the window's events and from input scripts.
//
// Named inputs: the game's axes and buttons come from its table
// (engine/input/input_bindings.h); always there are
//   "Mouse X"/"Mouse Y" mouse motion this frame in pixels × 0.1 (right / up positive);
//                       the table's look stick adds to them
//   "Mouse ScrollWheel" wheel notches this frame × 0.1 (away from the player positive)
// A named axis held by a script (`axis NAME VALUE`) counts as one more source.
// There is no smoothing: GetAxis and GetAxisRaw give the same value.
//
// Down/Up are true for exactly one frame: the frame the change is first seen.
// Positions are window pixels with the origin at the bottom left, y up.
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/key.h"

namespace sky {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;     // stable from Began to Ended; the lowest id not in use when it began
  Vec2 position{0};     // window pixels, origin bottom left
  Vec2 deltaPosition{0};  // moved since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Unknown names log one error per name and read as 0 / false.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  static bool GetKey(Key k);
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  // By name ("W", "Space", "Escape"); an unknown name logs one error and reads false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKey();
  static bool anyKeyDown();

  // 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();
  static Vec2 mouseScrollDelta();  // wheel notches this frame (y away from the player)

  // Touches in order of fingerId; Ended touches stay listed for the frame they end.
  static int touchCount();
  static Touch GetTouch(int index);  // index out of range: a default Touch

  // Text typed this frame (UTF-8).
  static std::string_view inputString();

  static bool isPhone();
  static void SetIsPhone(bool phone);

  // The names GetAxis / GetButton know.
  static bool IsAxisName(std::string_view name);
  static bool IsButtonName(std::string_view name);
};

}  // namespace sky
