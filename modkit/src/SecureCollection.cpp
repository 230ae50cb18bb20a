// The rights-filtered collection: Add asks the host's security object about the item's
// operation; the other members hand the call to the inner collection.
#include "modkit/SecureCollection.h"

#include "com/late.h"
#include "procedures/accessors.h"

namespace modkit {

com::Collection& SecureCollection::Inner() const {
  if (!items_) items_ = com::MakeObject<com::Collection>(com::CollectionErrors::Language);
  return *items_;
}

bool SecureCollection::IsItemAllowed(const com::Variant& item) {
  const std::string operation = com::Get(item, "Operation").ToString();
  return com::Get(com::Get(benivo::RequireApplication(), "Security"), "IsAllowed", operation).ToBool();
}

void SecureCollection::Add(const com::Variant& item, const com::Variant& key) {
  if (!IsItemAllowed(item)) return;
  com::Check(Inner().AddMember(item.Deref(), key.Deref(), com::Variant::Missing(), com::Variant::Missing()).hr);
}

std::int32_t SecureCollection::Count() const { return Inner().CountMember(); }

com::Variant SecureCollection::Item(const com::Variant& index) const {
  auto answer = Inner().ItemMember(index.Deref());
  com::Check(answer.hr);
  return answer.value;
}

void SecureCollection::Remove(const com::Variant& index) { com::Check(Inner().RemoveMember(index.Deref()).hr); }

com::ComPtr<com::IEnumVARIANT> SecureCollection::NewEnum() const { return Inner().NewEnumMember(); }

const com::DispatchTable& SecureCollection::Members() {
  static const auto table = com::DispatchTable::Build<SecureCollection>("SecureCollection")
                                .Method("Add", &SecureCollection::Add)
                                // A property: pages read `tabs.Count` as a number (callers that call it still can).
                                .Get("Count", &SecureCollection::Count)
                                .Method("Item", &SecureCollection::Item, com::DISPID_VALUE)
                                .Method("Remove", &SecureCollection::Remove)
                                // The enumeration member is NewEnum itself (DISPID -4), no second name beside it.
                                .Get("NewEnum", &SecureCollection::NewEnum, com::DISPID_NEWENUM)
                                .Done();
  return table;
}

const com::DispatchTable& SecureCollection::Table() const { return Members(); }

}  // namespace modkit
