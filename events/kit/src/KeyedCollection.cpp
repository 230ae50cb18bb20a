// The add-ins' collection base (see kit/KeyedCollection.h).
#include "kit/KeyedCollection.h"

#include <map>

#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"

namespace events::kit {

// Wraps a collection template object that holds the items, and adds sorted views, joined text and
// dispatch tables for the add-ins' collections. The template is initialized in the constructor and
// terminated in the destructor, so it is ready for the wrapper's whole life. The text of an item
// comes from the property named at construction, read late-bound.
KeyedCollection::KeyedCollection(std::string className, std::string textProperty, benivo::CollectionOptions options)
    : className_(std::move(className)),
      textProperty_(std::move(textProperty)),
      numericSort_(options.numbersAsNumbers),
      items_(com::MakeObject<benivo::CollectionTemplate>(options)) {
  items_->Initialize();
}

KeyedCollection::~KeyedCollection() { items_->Terminate(); }

com::Variant KeyedCollection::SortedItems() const {
  com::Variant sorted = items_->SortedItems();
  // The template's order is empty only until its first Add: slot 0 is there from then on.
  if (sorted.RawArray()->size() == 0) return com::Variant(com::SafeArray(com::VT_VARIANT, {}));
  return sorted;
}

void KeyedCollection::Sort(const std::string& SortColumn) {
  // Where numbers compare as numbers, SortOrder (Order as zero-padded text) sorts by the number.
  items_->Sort(numericSort_ && com::EqualsNoCase(SortColumn, "SortOrder") ? std::string("Order") : SortColumn);
}

// A missing separator becomes a comma and a space, and is written back into the caller's variant.
std::string KeyedCollection::ToString(com::Variant& SepChar) const {
  if (SepChar.Deref().IsMissing()) SepChar.Deref() = com::Variant(", ");
  const std::string sep = SepChar.Deref().ToString();
  std::string text;
  for (const auto& t : Texts())
    if (t) text += *t + sep;
  // Each text was followed by a separator, so only the last one is cut: A and B give "A, B, " and
  // then "A, B". An empty last text still keeps the separator before it.
  if (Count() > 0 && !sep.empty() && text.size() >= sep.size() && text.ends_with(sep)) text.resize(text.size() - sep.size());
  return text;
}

std::vector<std::optional<std::string>> KeyedCollection::Texts() const {
  std::vector<std::optional<std::string>> texts;
  for (const com::Variant& item : View()) texts.emplace_back(com::Get(item, textProperty_).ToDisplayString());
  return texts;
}

const com::DispatchTable& KeyedCollection::Members() { return MembersOf(kAllMembers | kNewEnumName); }

const com::DispatchTable& KeyedCollection::MembersOf(unsigned members, const std::string& className) {
  using C = KeyedCollection;
  // One table is kept for each pair of member mask and class name. A map's entries stay in place
  // when others are added, so references handed out earlier remain valid.
  static std::map<std::pair<unsigned, std::string>, com::DispatchTable> tables;
  auto found = tables.find({members, className});
  if (found != tables.end()) return found->second;
  auto b = com::DispatchTable::Build<C>(className);
  AddMembers(b, members, [](auto&) {});
  return tables.emplace(std::pair{members, className}, b.Done()).first->second;
}

}  // namespace events::kit
