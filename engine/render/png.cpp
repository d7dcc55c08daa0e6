// The one place stb_image_write's implementation is compiled.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_UNUSED
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cerrno>
#include <string>

#include "engine/render/renderer.h"

namespace sky {

Result<> WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return Result<>::Fail(path, 0, "no picture to write");
  // Cleared first, so that a value left by an earlier call can't be reported as the cause; if the
  // write fails with errno still 0, a text takes its place.
  errno = 0;
  // Four bytes a pixel and rows packed without padding, so the stride is width × 4.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4))
    return Result<>::Fail(path, errno, errno ? std::string() : "cannot be written");
  return Result<>::Ok();
}

}  // namespace sky
