// Member-table helpers for the controllers: a property kept at index I of the controller's
// property array, as a plain variant (get, let and set), a typed value (get and let) or a
// read-only result.
#pragma once

#include "com/dispatch.h"
#include "dialogs/DonorDialog.h"

namespace donors::members {

template <class D, std::size_t I>
void Variant(com::DispatchTable::Builder<D>& b, const char* name) {
  b.Property(name, &D::template Prop<I>, &D::template SetProp<I>);
  b.PutRef(name, &D::template SetProp<I>);
}
template <class D, std::size_t I>
void Bool(com::DispatchTable::Builder<D>& b, const char* name) {
  b.Property(name, &D::template Prop<I>, &D::template SetBool<I>);
}
template <class D, std::size_t I>
void Int16(com::DispatchTable::Builder<D>& b, const char* name) {
  b.Property(name, &D::template Prop<I>, &D::template SetInt16<I>);
}
template <class D, std::size_t I>
void Int32(com::DispatchTable::Builder<D>& b, const char* name) {
  b.Property(name, &D::template Prop<I>, &D::template SetInt32<I>);
}
template <class D, std::size_t I>
void Text(com::DispatchTable::Builder<D>& b, const char* name) {
  b.Property(name, &D::template Prop<I>, &D::template SetText<I>);
}
template <class D, std::size_t I>
void Date(com::DispatchTable::Builder<D>& b, const char* name) {
  b.Property(name, &D::template Prop<I>, &D::template SetDate<I>);
}
template <class D, std::size_t I>
void ReadOnly(com::DispatchTable::Builder<D>& b, const char* name) {
  b.Get(name, &D::template Prop<I>);
}
template <class D>
void ShowMembers(com::DispatchTable::Builder<D>& b) {
  b.Method("Create", &D::Create);
  b.Method("Load", &D::Load);
}

}  // namespace donors::members
