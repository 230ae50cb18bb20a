// The forwarding collection (see TemplateCollection.h).
#include "services/TemplateCollection.h"

namespace benivo {

TemplateCollection::TemplateCollection() : template_(com::MakeObject<CollectionTemplate>()) {
  template_->Initialize();
}

TemplateCollection::~TemplateCollection() { template_->Terminate(); }

const com::DispatchTable& TemplateCollection::Members() {
  using T = TemplateCollection;
  static const auto table = com::DispatchTable::Build<T>("TemplateCollection")
                                .Method("Add", &T::Add)
                                .Method("Item", &T::Item, com::DISPID_VALUE)
                                .Method("ItemByKey", &T::ItemByKey)
                                .Get("SortedItems", &T::SortedItems)
                                .Get("Count", &T::Count)
                                .Method("Remove", &T::Remove)
                                .Method("RemoveByKey", &T::RemoveByKey)
                                .Method("RemoveAll", &T::RemoveAll)
                                .NewEnum(&T::NewEnum)
                                .Get("DeletedItems", &T::DeletedItems)
                                .Get("Items", &T::Items)
                                .Method("Move", &T::Move)
                                .Method("MoveByKey", &T::MoveByKey)
                                .Method("Sort", &T::Sort)
                                .Done();
  return table;
}

}  // namespace benivo
