// The keyed collections of the mailing records (templates, a pick list's field items): the
// core's keyed collection (benivo::KeyedCollection, each member forwarded to its
// CollectionTemplate as the caller gave it, so an omitted AddToDeleted stays omitted), and the
// members answered by name in one table (the keyed list's, then the removed items, the items,
// the moves, the sort and the direction of the last sort); a collection adds its own members
// after them.
#pragma once

#include "com/dispatch.h"
#include "procedures/keyed_items.h"

namespace donors::mailinglists {

class KeyedCollection : public benivo::KeyedCollection {
 public:
  // The members above, for the tables of the collections (Inherit).
  static const com::DispatchTable& Members();
};

}  // namespace donors::mailinglists
