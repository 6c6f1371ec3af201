#pragma once
// Memory that a running battle asks for again and again, kept instead of going back to the heap:
//   RecyclingAllocator<T>  a std allocator for node containers (a map of contacts gains and
//                          loses nodes every step): single nodes freed are kept for the next one.
//   TakeBlock / GiveBlock  blocks by size class (coroutine frames: a hit flash per hit).
//   KeptList<T>            a working list a function fills and walks, kept between its calls; a
//                          call made again from inside (a callback) gets a list of its own.
// Both keep what they are given per thread, for the life of the process; only the main thread
// runs the game, so the peak a battle needed stays ready for the next one.
#include <cstddef>
#include <new>
#include <vector>

namespace engine {

namespace detail {
struct FreeNode {
  FreeNode* next;
};
// The free list of one node type on this thread. Trivially destructible on purpose: a container
// that outlives the thread's locals can still give its nodes back; what a list holds when its
// thread ends stays reachable from the thread's storage and goes with the process.
struct FreeList {
  FreeNode* head;
};
}  // namespace detail

// A block of at least `size` bytes (aligned as operator new aligns), and its return.
void* TakeBlock(std::size_t size);
void GiveBlock(void* p, std::size_t size) noexcept;

template <class T>
class RecyclingAllocator {
public:
  using value_type = T;
  RecyclingAllocator() noexcept = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 1 && sizeof(T) >= sizeof(detail::FreeNode)) {
      auto& list = List();
      if (detail::FreeNode* node = list.head) {
        list.head = node->next;
        return reinterpret_cast<T*>(node);
      }
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1 && sizeof(T) >= sizeof(detail::FreeNode)) {
      auto& list = List();
      auto* node = reinterpret_cast<detail::FreeNode*>(p);
      node->next = list.head;
      list.head = node;
      return;
    }
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;
  }

private:
  static detail::FreeList& List() {
    static thread_local detail::FreeList list{nullptr};
    return list;
  }
};

template <class T>
class KeptList {
public:
  class Lease {
  public:
    explicit Lease(KeptList& k) : kept_(k), mine_(!k.busy_) {
      if (mine_) {
        kept_.busy_ = true;
        kept_.list_.clear();
      }
    }
    ~Lease() {
      if (!mine_) return;
      kept_.list_.clear();
      kept_.busy_ = false;
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<T>& operator*() { return mine_ ? kept_.list_ : own_; }
    std::vector<T>* operator->() { return &**this; }

  private:
    KeptList& kept_;
    bool mine_;
    std::vector<T> own_;
  };

private:
  std::vector<T> list_;
  bool busy_ = false;
};

}  // namespace engine
