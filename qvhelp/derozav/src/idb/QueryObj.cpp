/*
 * Copies query objects through their virtual getters and runs the stack as a chain linked through
 * each object's own Next. The stack owns what it holds and deletes it on assignment and
 * destruction.
 */
#include "idb/QueryObj.h"

QUERYOBJ* QUERYOPERATOR::Duplicate() const {
  auto* copy = new QUERYOPERATOR;
  copy->CopyFrom(*this);
  return copy;
}

QUERYOBJ* QUERYOPERATOR::CopyFrom(const QUERYOBJ& other) {
  OperatorType = other.GetOperatorType();
  return this;
}

QUERYOBJ* QUERYOPERAND::CopyFrom(const QUERYOBJ& other) {
  other.GetAttributes(&Attributes);
  return this;
}

QUERYOBJ* QUERYTERM::Duplicate() const {
  auto* copy = new QUERYTERM;
  copy->CopyFrom(*this);
  return copy;
}

QUERYOBJ* QUERYTERM::CopyFrom(const QUERYOBJ& other) {
  QUERYOPERAND::CopyFrom(other);
  other.GetTerm(&Term);
  return this;
}

QUERYSTACK& QUERYSTACK::operator=(const QUERYSTACK& other) {
  if (this == &other) return *this;
  for (QUERYOBJ* o; Pop(&o);) delete o;
  // Pushing from the top down leaves the duplicates upside down; Reverse restores the order.
  for (QUERYOBJ* o = other.Top; o; o = o->GetNext()) Push(o);
  Reverse();
  return *this;
}

QUERYSTACK::~QUERYSTACK() {
  for (QUERYOBJ* o; Pop(&o);) delete o;
}

// Takes the object itself, without a copy; it must not be on another stack, because its link is
// overwritten.
void QUERYSTACK::PushObject(QUERYOBJ* object) {
  object->SetNext(Top);
  Top = object;
}

QUERYOBJ* QUERYSTACK::Pop(QUERYOBJ** out) {
  QUERYOBJ* top = Top;
  if (top) {
    Top = top->GetNext();
    top->SetNext(nullptr);
  }
  if (out) *out = top;
  return top;
}

void QUERYSTACK::Reverse() {
  QUERYOBJ* reversed = nullptr;
  while (Top) {
    QUERYOBJ* next = Top->GetNext();
    Top->SetNext(reversed);
    reversed = Top;
    Top = next;
  }
  Top = reversed;
}
