#pragma once
// The keys typed ahead of the lesson, waiting to be read: at most 15, as the classic PC keyboard held them.
// A key that finds the buffer full is dropped, so that a flood of keys neither grows the program's memory
// nor answers question after question. Teacher-key presses and requests to close never come through here.
#include <array>
#include <cstddef>
#include <optional>

#include "screen/keys.h"

namespace manyfold {

inline constexpr std::size_t kTypeAheadKeys = 15;

class TypeAhead {
 public:
  // False when the buffer was full and the key is dropped.
  bool push(Key key) {
    if (count_ == kTypeAheadKeys) return false;
    keys_[(first_ + count_) % kTypeAheadKeys] = key;
    ++count_;
    return true;
  }
  // The key that has waited longest, if any.
  std::optional<Key> take() {
    if (count_ == 0) return std::nullopt;
    const Key key = keys_[first_];
    first_ = (first_ + 1) % kTypeAheadKeys;
    --count_;
    return key;
  }
  bool empty() const { return count_ == 0; }

 private:
  std::array<Key, kTypeAheadKeys> keys_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace manyfold
