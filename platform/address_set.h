#pragma once
// A set of addresses, for telling whether a handle given back by a caller is one we
// made and still hold, without reading through it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// A set of addresses in one array (open addressing, linear probing): noting one
// allocates nothing but when the array grows, and a look is a probe or two. A
// forgotten address leaves a mark that looks go past and the next growth drops.
class AddressSet {
 public:
  void Insert(const void* p) {
    if ((used_ + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(64, slots_.size() * 2));
    std::size_t i = Home(p);
    while (slots_[i] != nullptr && slots_[i] != p) i = (i + 1) & (slots_.size() - 1);
    if (slots_[i] == p) return;
    slots_[i] = p;
    ++used_;
  }
  bool Erase(const void* p) {
    const std::size_t i = Find(p);
    if (i == kNone) return false;
    slots_[i] = Gone();
    return true;
  }
  bool Contains(const void* p) const { return p != nullptr && Find(p) != kNone; }
  void Clear() {
    slots_.assign(slots_.size(), nullptr);
    used_ = 0;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  static const void* Gone() {   // an address no window or control has
    static const char mark = 0;
    return &mark;
  }
  std::size_t Home(const void* p) const {
    return static_cast<std::size_t>((reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull) &
           (slots_.size() - 1);
  }
  std::size_t Find(const void* p) const {
    if (slots_.empty()) return kNone;
    for (std::size_t i = Home(p);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == p) return i;
      if (slots_[i] == nullptr) return kNone;
    }
  }
  void Rehash(std::size_t size) {
    std::vector<const void*> old(size, nullptr);
    old.swap(slots_);
    used_ = 0;
    for (const void* p : old)
      if (p != nullptr && p != Gone()) Insert(p);
  }
  std::vector<const void*> slots_;
  std::size_t used_ = 0;   // addresses and marks
};

}  // namespace plat
