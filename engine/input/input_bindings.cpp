/*
 * Holds the one process-wide table and finds axes or buttons by exact, case-sensitive name.
 */
#include "engine/input/input_bindings.h"

namespace sky {
namespace {

InputBindings& Table() {
  static InputBindings table;
  return table;
}

}  // namespace

// Replaces the whole table, so pointers FindAxis returned from the old one must not be kept.
void InputBindings::Set(InputBindings bindings) { Table() = std::move(bindings); }
const InputBindings& InputBindings::Current() { return Table(); }

const AxisBinding* InputBindings::FindAxis(std::string_view name) const {
  for (const AxisBinding& a : axes)
    if (a.name == name) return &a;
  return nullptr;
}

int InputBindings::ButtonIndex(std::string_view name) const {
  // With duplicate names the lowest index wins.
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    if (buttons[static_cast<std::size_t>(i)].name == name) return i;
  return -1;
}

}  // namespace sky
