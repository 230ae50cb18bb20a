// The add-ins' collection base (see kit/KeyedCollection.h).
#include "kit/KeyedCollection.h"

#include "com/late.h"
#include "com/strings.h"

namespace events::kit {

KeyedCollection::KeyedCollection(std::string className, std::string textProperty)
    : className_(std::move(className)),
      textProperty_(std::move(textProperty)),
      items_(com::MakeObject<benivo::CollectionTemplate>(
          benivo::CollectionOptions{.orderByEntry = true, .stableSort = true, .numbersAsNumbers = true})) {
  items_->Initialize();
}

KeyedCollection::~KeyedCollection() { items_->Terminate(); }

void KeyedCollection::Sort(const std::string& SortColumn) {
  // SortOrder is Order as zero-padded text, which puts -5 after 7; the number sorts right.
  items_->Sort(com::EqualsNoCase(SortColumn, "SortOrder") ? std::string("Order") : SortColumn);
}

std::string KeyedCollection::ToString(com::Variant& SepChar) const {
  if (SepChar.Deref().IsMissing()) SepChar.Deref() = com::Variant(", ");
  const std::string sep = SepChar.Deref().ToString();
  std::string text;
  for (const auto& t : Texts())
    if (t) text += *t + sep;
  if (Count() > 0 && !sep.empty() && text.size() >= sep.size() && text.ends_with(sep)) text.resize(text.size() - sep.size());
  return text;
}

std::vector<std::optional<std::string>> KeyedCollection::Texts() const {
  std::vector<std::optional<std::string>> texts;
  for (const com::Variant& item : View()) texts.emplace_back(com::Get(item, textProperty_).ToDisplayString());
  return texts;
}

const com::DispatchTable& KeyedCollection::Members() {
  using C = KeyedCollection;
  static const auto table = com::DispatchTable::Build<C>("KeyedCollection")
                                .Method("Add", &C::Add)
                                .Get("Item", &C::Item, com::DISPID_VALUE)
                                .Get("ItemByKey", &C::ItemByKey)
                                .Get("SortedItems", &C::SortedItems)
                                .Get("Count", &C::Count)
                                .Method("Remove", &C::Remove)
                                .Method("RemoveByKey", &C::RemoveByKey)
                                .Method("RemoveAll", &C::RemoveAll)
                                .NewEnum(&C::NewEnum)
                                .Get("DeletedItems", &C::DeletedItems)
                                .Get("Items", &C::Items)
                                .Method("Move", &C::Move)
                                .Method("MoveByKey", &C::MoveByKey)
                                .Method("Sort", &C::Sort)
                                .Method("ToString", &C::ToString)
                                .Done();
  return table;
}

}  // namespace events::kit
