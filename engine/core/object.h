#pragma once
// Base of everything that lives in the scene (objects and their components),
// and the weak handle that reads as absent once its target is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace sky {

class Object;

namespace detail {
// Shared between an object and every handle to it; cleared when the object is destroyed.
struct Life {
  bool alive = true;
};

// While an object hierarchy is being copied, every handle copied into a new
// component registers here so it can be pointed at the copy of its target.
class CloneContext {
 public:
  using Rebind = void (*)(void* ref, Object* target);
  struct Entry {
    void* ref;
    Object* (*read)(void* ref);
    Rebind rebind;
  };
  static CloneContext*& Current() { return current_; }
  void Record(const Entry& e) { entries_.push_back(e); }
  void Forget(const void* ref) {
    for (Entry& e : entries_)
      if (e.ref == ref) e.ref = nullptr;
  }
  std::vector<Entry>& entries() { return entries_; }

 private:
  static inline CloneContext* current_ = nullptr;
  std::vector<Entry> entries_;
};
}  // namespace detail

class Object {
 public:
  Object() : life_(std::make_shared<detail::Life>()) {}
  // A copy is a new object: it never shares the original's life.
  Object(const Object&) : life_(std::make_shared<detail::Life>()) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { life_->alive = false; }

  bool alive() const { return life_->alive; }
  const std::shared_ptr<detail::Life>& life() const { return life_; }
  std::uint64_t instanceId() const { return id_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  friend class World;
  friend class GameObject;
  std::shared_ptr<detail::Life> life_;
  std::uint64_t id_ = 0;
};

// A weak reference to an object or component. Reads as absent (null) when
// unset or once the target has been destroyed. Copies made while a hierarchy
// is instantiated from a template are re-pointed at the copies.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  Ref(T& p) { Reset(&p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    Reset(o.get());
  }
  Ref(const Ref& o) : ptr_(o.ptr_), life_(o.life_) { RecordForClone(); }
  Ref(Ref&& o) noexcept : ptr_(o.ptr_), life_(std::move(o.life_)) { RecordForClone(); }
  // Constructed, assigned or moved, a handle made while a hierarchy is copied
  // is re-pointed at the copy of its target.
  Ref& operator=(const Ref& o) {
    ptr_ = o.ptr_;
    life_ = o.life_;
    RecordForClone();
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    ptr_ = o.ptr_;
    life_ = std::move(o.life_);
    RecordForClone();
    return *this;
  }
  ~Ref() { ForgetForClone(); }
  Ref& operator=(T* p) {
    Reset(p);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset(nullptr);
    return *this;
  }

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }

  void Reset(T* p) {
    if (p) {
      ptr_ = p;
      life_ = static_cast<const Object*>(p)->life();
    } else {
      ptr_ = nullptr;
      life_.reset();
    }
  }

 private:
  void RecordForClone() {
    if (auto* ctx = detail::CloneContext::Current(); ctx && ptr_) {
      ctx->Record({this, &Ref::Read, &Ref::Rebind});
    }
  }
  // A recorded copy that goes before the re-pointing (a temporary in a copy
  // constructor) must not be written to afterwards.
  void ForgetForClone() {
    if (auto* ctx = detail::CloneContext::Current()) ctx->Forget(this);
  }
  static Object* Read(void* self) {
    auto* r = static_cast<Ref*>(self);
    return r->ptr_ ? static_cast<Object*>(const_cast<std::remove_const_t<T>*>(r->ptr_)) : nullptr;
  }
  static void Rebind(void* self, Object* target) {
    static_cast<Ref*>(self)->Reset(static_cast<T*>(target));
  }

  T* ptr_ = nullptr;
  std::shared_ptr<detail::Life> life_;
};

}  // namespace sky
