#include "doctypes/ElemStack.h"

#include <new>

void ELEMSTACK::Clear() {
  while (First) {
    Node* next = First->Next;
    delete First;
    First = next;
  }
  Last = Current = nullptr;
  NodeCount = 0;
}

void ELEMSTACK::Push(void* element) {
  if (!element) return;
  Node* node = new (std::nothrow) Node{element, nullptr, nullptr};
  if (!node) return;
  if (!First) {
    First = Last = node;
  } else {
    // The new node goes in after the first and takes the former top, so the first node is the top.
    node->Next = First->Next;
    node->Prev = First;
    if (First->Next)
      First->Next->Prev = node;
    else
      Last = node;
    First->Next = node;
    node->Element = First->Element;
    First->Element = element;
  }
  ++NodeCount;
  Current = First;
}

void* ELEMSTACK::Pop() {
  if (!First) return nullptr;
  Node* top = First;
  void* element = top->Element;
  First = top->Next;
  if (First)
    First->Prev = nullptr;
  else
    Last = nullptr;
  delete top;
  --NodeCount;
  Current = First;
  return element;
}
