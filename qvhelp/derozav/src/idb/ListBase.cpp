/*
 * Maintains a doubly linked chain that owns its nodes: AddNode takes a node over at the tail, and
 * Clear, KeepFirst and the destructor delete nodes.
 */
#include "idb/ListBase.h"

#include <utility>

void LISTBASE::Clear() {
  LISTNODE* node = Head;
  while (node) {
    LISTNODE* next = node->Next;
    delete node;
    node = next;
  }
  Head = Tail = nullptr;
}

void LISTBASE::KeepFirst(int n) {
  if (n == 0) Clear();
  if (n <= 0) return;  // there is no node below the first

  LISTNODE* keep = Head;
  // For n = 3 in a list of five, keep takes two steps and nodes 4 and 5 go; a shorter list leaves
  // keep null.
  for (int i = 1; keep && i < n; ++i) keep = keep->Next;
  if (!keep) return;
  LISTNODE* node = keep->Next;
  while (node) {
    LISTNODE* next = node->Next;
    delete node;
    node = next;
  }
  keep->Next = nullptr;
  Tail = keep;
}

void LISTBASE::Reverse() {
  // Once swapped, Prev holds the old Next, so this still walks toward the old tail.
  for (LISTNODE* node = Head; node; node = node->Prev) std::swap(node->Next, node->Prev);
  std::swap(Head, Tail);
}

int LISTBASE::GetTotalEntries() const {
  int count = 0;
  for (LISTNODE* node = Head; node; node = node->Next) ++count;
  return count;
}

LISTBASE::~LISTBASE() { Clear(); }

void LISTBASE::AddNode(LISTNODE* node) {
  node->Prev = Tail;
  node->Next = nullptr;
  if (Tail)
    Tail->Next = node;
  else
    Head = node;
  Tail = node;
}

LISTNODE* LISTBASE::GetNode(int n) const {
  LISTNODE* node = Head;
  for (int i = 1; node && i < n; ++i) node = node->Next;
  return node;
}

LISTNODE* LISTBASE::GetNextNode(LISTNODE* node) const { return node ? node->Next : nullptr; }
