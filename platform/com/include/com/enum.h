// Enumerators: the IEnumVARIANT a collection's _NewEnum hands out, and the walk that a
// For Each performs over any collection reached late-bound.
//
// A snapshot enumerator is a com::Object (it can be passed around as a value like any other
// object) that also answers IID_IEnumVARIANT. It walks a fixed list of items: changes to the
// collection after _NewEnum are not seen, which is what the basic language promises.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "com/object.h"
#include "com/variant.h"

namespace com {

// An enumerator over `items`, positioned at the first.
ComPtr<IEnumVARIANT> MakeSnapshotEnum(std::vector<Variant> items);
// Shares `items` with the caller (a collection that copies on write hands out its list this
// way, so a For Each over an unchanged collection copies nothing). `items` must not be
// changed while enumerators hold it.
ComPtr<IEnumVARIANT> MakeSnapshotEnum(std::shared_ptr<const std::vector<Variant>> items);

// The enumerator of `collection`: its _NewEnum (DISPID -4, property get or method), or for an
// array a snapshot of its elements in storage order. Raises Object variable not set (91) for
// Nothing and Object not a collection (451) for anything without an enumerator.
ComPtr<IEnumVARIANT> EnumeratorOf(const Variant& collection);

// Calls `f(item)` for each item of `collection` (see EnumeratorOf), like For Each.
// `f` takes `Variant&` or `const Variant&`; when it returns bool, false ends the walk.
template <class F>
void ForEach(const Variant& collection, F&& f) {
  ComPtr<IEnumVARIANT> e = EnumeratorOf(collection);
  Variant item;
  for (;;) {
    std::uint32_t fetched = 0;
    item.Clear();
    HRESULT hr = e->Next(1, &item, &fetched);
    Check(hr);
    if (fetched == 0) break;
    if constexpr (std::is_same_v<std::invoke_result_t<F&, Variant&>, bool>) {
      if (!f(item)) break;
    } else {
      f(item);
    }
  }
}

// All items of `collection`, in enumeration order.
std::vector<Variant> Items(const Variant& collection);

}  // namespace com
