// A renamed element that a list holds leaves its place and joins the end of the list under its
// new key. The new key is tested first (another element under it is the list's duplicate-key
// error), and an element not held under its key is the list's not-found error: either way
// nothing has changed. The element takes its new name before it leaves its place, so a name the
// element refuses leaves it where it was.
#pragma once

#include <string>

#include "KeyedLookup.h"
#include "tandrel/qcList.h"

namespace tandrel {

template <class Rename>
void MoveRenamedToEnd(qcList& list, qcListObject& o, const std::string& newKey, Rename rename) {
  const com::Variant oldKey(o.CollectionKey());
  const auto held = list.Item(oldKey);
  if (list.ItemExists(com::Variant(newKey)) && list.Item(com::Variant(newKey)).get() != held.get()) RaiseDuplicateKey();
  rename();
  list.Remove(oldKey);
  list.AddObject(com::ComPtr<qcListObject>(&o));
}

}  // namespace tandrel
