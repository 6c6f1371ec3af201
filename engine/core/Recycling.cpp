#include "engine/core/Recycling.h"

namespace engine {

namespace {
constexpr std::size_t kClass = 64;    // block sizes go up in steps of this
constexpr std::size_t kClasses = 64;  // larger blocks come from the heap each time
thread_local detail::FreeNode* t_blocks[kClasses];
}  // namespace

void* TakeBlock(std::size_t size) {
  const std::size_t c = (size + kClass - 1) / kClass;
  if (c == 0 || c >= kClasses) return ::operator new(size);
  if (detail::FreeNode* n = t_blocks[c]) {
    t_blocks[c] = n->next;
    return n;
  }
  return ::operator new(c * kClass);
}

void GiveBlock(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t c = (size + kClass - 1) / kClass;
  if (c == 0 || c >= kClasses) {
    ::operator delete(p);
    return;
  }
  auto* n = static_cast<detail::FreeNode*>(p);
  n->next = t_blocks[c];
  t_blocks[c] = n;
}

}  // namespace engine
