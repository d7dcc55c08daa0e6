#pragma once
// A texture by reference: what the UI draw list and an Image carry to show a
// texture that something else owns (a render texture, owned through
// RenderTextureHandle by the camera that draws it and the part that made it).
//
// A TextureRef never keeps its texture alive and never dangles silently: once
// the last owner lets the texture go (or its world is destroyed) it reads as
// no texture (id 0, false), and `released()` says it did name one. Ids are
// never handed out twice in a world, and a reference also knows whose table
// it came from, so it can never stand for a later texture or for another
// world's texture with the same number.
//
// A default TextureRef names nothing; in a UiDrawBatch that means the UI atlas.
#include <cstdint>
#include <memory>

namespace sky {

class TextureRef {
 public:
  TextureRef() = default;
  // Made by the texture's owner: `life` expires with the texture, `scope`
  // with the table (one per world) that numbers it. An id of 0 names nothing.
  TextureRef(std::uint32_t id, std::weak_ptr<const void> life, std::weak_ptr<const void> scope)
      : id_(id), life_(std::move(life)), scope_(std::move(scope)) {}

  // The texture's id while it and its world live (> 0); 0 otherwise.
  std::uint32_t id() const { return live() ? id_ : 0; }
  explicit operator bool() const { return live(); }
  // It named a texture that is gone.
  bool released() const { return id_ != 0 && !live(); }
  // It names nothing at all (a default reference).
  bool empty() const { return id_ == 0; }
  // It came from the table behind `scope` (alive or not).
  template <class T>
  bool From(const std::shared_ptr<T>& scope) const {
    return id_ != 0 && !scope_.owner_before(scope) && !scope.owner_before(scope_);
  }

  // The same texture (two released references to one texture stay equal).
  friend bool operator==(const TextureRef& a, const TextureRef& b) {
    return a.id_ == b.id_ && !a.life_.owner_before(b.life_) && !b.life_.owner_before(a.life_);
  }

 private:
  bool live() const { return id_ != 0 && !life_.expired() && !scope_.expired(); }

  std::uint32_t id_ = 0;
  std::weak_ptr<const void> life_;
  std::weak_ptr<const void> scope_;
};

}  // namespace sky
