/*
 * Gives access to the process-wide current clone context, null until one is set.
 */
#include "engine/core/object.h"

namespace sky::detail {
CloneContext*& CloneContext::Current() {
  static CloneContext* current = nullptr;
  return current;
}
}  // namespace sky::detail
