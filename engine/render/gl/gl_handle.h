#pragma once
// Owning handles for OpenGL objects. A handle deletes its object when it goes
// or is reset (the renderer's context is current for as long as the renderer
// lives), moves but never copies; `get()` is the GL name, 0 for none. Nothing
// in the renderer deletes a GL object by hand.
//
//   gl::Buffer vbo = gl::NewBuffer();
//   glBindBuffer(GL_ARRAY_BUFFER, vbo.get());
//   vbo.reset();                            // deleted now (also at scope end)
#include <utility>

#include "engine/platform/gl.h"

namespace sky::gl {

template <void (*Delete)(GLuint)>
class Handle {
 public:
  Handle() = default;
  explicit Handle(GLuint id) : id_(id) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.id_, 0));
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  GLuint get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  // Deletes the object held (if any) and takes `id` instead.
  void reset(GLuint id = 0) {
    if (id_ && id_ != id) Delete(id_);
    id_ = id;
  }
  // Gives the name up without deleting it.
  GLuint release() { return std::exchange(id_, 0); }

 private:
  GLuint id_ = 0;
};

inline void DeleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void DeleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void DeleteTexture(GLuint id) { glDeleteTextures(1, &id); }
inline void DeleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void DeleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }
inline void DeleteProgram(GLuint id) { glDeleteProgram(id); }
inline void DeleteShader(GLuint id) { glDeleteShader(id); }

using Buffer = Handle<&DeleteBuffer>;
using VertexArray = Handle<&DeleteVertexArray>;
using Texture = Handle<&DeleteTexture>;
using Framebuffer = Handle<&DeleteFramebuffer>;
using Renderbuffer = Handle<&DeleteRenderbuffer>;
using Program = Handle<&DeleteProgram>;
using Shader = Handle<&DeleteShader>;

inline Buffer NewBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return Buffer(id);
}
inline VertexArray NewVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return VertexArray(id);
}
inline Texture NewTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return Texture(id);
}
inline Framebuffer NewFramebuffer() {
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return Framebuffer(id);
}
inline Renderbuffer NewRenderbuffer() {
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  return Renderbuffer(id);
}

}  // namespace sky::gl
