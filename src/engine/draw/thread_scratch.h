#pragma once
// Buffers a draw works in, kept per thread and grown only when a larger draw comes: drawing
// allocates nothing once a thread has drawn its largest.
#include <cstddef>
#include <vector>

namespace zsprite::detail {

// Room for count T, valid until the thread's next call with the same T and Purpose: Purpose
// tells apart buffers of one type that a draw uses at once.
template <class T, int Purpose = 0>
T* thread_scratch(size_t count) {
  thread_local std::vector<T> kept;
  if (kept.size() < count) kept.resize(count);
  return kept.data();
}

}  // namespace zsprite::detail
