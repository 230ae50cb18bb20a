// The memory of objects of one class kept by each thread for the next ones it makes: a class
// made and freed by the thousand in one user action (a list's records, a walk's fields) takes
// its memory without the allocator. Memory let go on a thread is kept by that thread; once the
// thread's store is destroyed (the thread ends) memory goes straight back to the heap.
//
//   void* Donor::operator new(std::size_t size) { return Spares::Take(size); }
//   void Donor::operator delete(void* p, std::size_t size) noexcept { Spares::Give(p, size); }
//   (with `using Spares = com::ThreadSpares<Donor, 256>;`)
#pragma once

#include <cstddef>
#include <new>

namespace com {

template <class T, int kMost>
class ThreadSpares {
 public:
  // Memory for one object of `size` bytes: a kept block when the size is T's and one is kept.
  static void* Take(std::size_t size) {
    if (size == sizeof(T) && !gone_ && store_.count > 0) return store_.memory[--store_.count];
    return ::operator new(size);
  }
  // Memory an object let go: kept while the store has room, else back to the heap.
  static void Give(void* memory, std::size_t size) noexcept {
    if (size == sizeof(T) && !gone_ && store_.count < kMost) {
      store_.memory[store_.count++] = memory;
      return;
    }
    ::operator delete(memory);
  }

 private:
  struct Store {
    void* memory[kMost] = {};
    int count = 0;
    ~Store() {
      gone_ = true;
      while (count > 0) ::operator delete(memory[--count]);
    }
  };
  static inline thread_local Store store_;
  static inline thread_local bool gone_ = false;
};

}  // namespace com
