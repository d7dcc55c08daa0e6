#pragma once
// Multicast events (the game's "OnWinsChanged" style). Handlers may be tied to
// an owner; a handler whose owner has been destroyed is dropped, never called.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace sky {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns an id for Remove.
  int Add(Handler handler, const Object* owner = nullptr) {
    int id = nextId_++;
    handlers_.push_back({id, std::move(handler), owner ? owner->life() : nullptr, owner != nullptr, owner});
    return id;
  }
  void Remove(int id) {
    for (auto& h : handlers_)
      if (h.id == id) h.removed = true;
    Compact();
  }
  void RemoveOwner(const Object* owner) {
    for (auto& h : handlers_)
      if (h.ownerPtr == owner) h.removed = true;
    Compact();
  }
  void Clear() {
    for (auto& h : handlers_) h.removed = true;
    Compact();
  }
  std::size_t count() const {
    std::size_t n = 0;
    for (auto& h : handlers_)
      if (Live(h)) ++n;
    return n;
  }

  // Calls every live handler in the order added. Handlers added while
  // invoking wait for the next invoke; handlers removed are skipped.
  void Invoke(Args... args) {
    ++depth_;
    std::size_t n = handlers_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!Live(handlers_[i])) continue;
      auto fn = handlers_[i].fn;  // the list may grow while calling
      fn(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    int id;
    Handler fn;
    std::shared_ptr<detail::Life> owner;
    bool owned;
    const Object* ownerPtr;
    bool removed = false;
  };
  static bool Live(const Entry& e) { return !e.removed && (!e.owned || (e.owner && e.owner->alive)); }
  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(handlers_, [](const Entry& e) { return !Live(e); });
  }
  std::vector<Entry> handlers_;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace sky
