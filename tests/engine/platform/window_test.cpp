// What the window leaves behind on the threads that use it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <thread>

#include "engine/platform/window.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sky {
namespace {

TEST(WindowTest, AWorkerThreadThatCalledSdlLeavesNothingOfItsOwnBehind) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs the leak checker";
#else
  SDL_SetError("the main thread's own error");
  // An error gives the worker its own table in SDL, and its own message buffer.
  std::thread worker([] {
    SDL_SetError("a worker's error, long enough to need a buffer of its own: %s", "no context on this window");
    Window::EndWorkerThread();
  });
  worker.join();
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  // The calling thread's table only: the main thread keeps its own.
  EXPECT_EQ(std::string(SDL_GetError()), "the main thread's own error");
#endif
}

}  // namespace
}  // namespace sky
