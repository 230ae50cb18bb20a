// A last-in, first-out stack of pointers for walking nested markup: an opened element is pushed,
// the innermost is the top, a closed one is popped. The elements belong to the caller.
#pragma once

#include <cstdint>

class ELEMSTACK {
 public:
  ELEMSTACK() = default;
  ELEMSTACK(const ELEMSTACK&) = delete;
  ELEMSTACK& operator=(const ELEMSTACK&) = delete;
  ~ELEMSTACK() { Clear(); }

  // Releases the nodes, never the elements.
  void Clear();
  int32_t Count() const { return NodeCount; }
  // A null element is not pushed.
  void Push(void* element);
  void* Top() const { return First ? First->Element : nullptr; }
  void* Pop();

 private:
  struct Node {
    void* Element;
    Node* Next;
    Node* Prev;
  };
  int32_t NodeCount = 0;
  Node* First = nullptr;
  Node* Last = nullptr;
  Node* Current = nullptr;
};
