// The payment-type and honorarium records and their collections (see Attributes.h).
#include <cctype>

#include "com/error.h"
#include "com/late.h"
#include "payments/Attributes.h"
#include "procedures/accessors.h"

namespace donations {

namespace {
// Publishes the payment-type and honorarium records and their collections to late-bound callers
// through dispatch tables built once, on first use. A payment type keeps its field ids as one
// semicolon-separated text, split or searched on request, while an honorarium fetches its notify
// list when first asked. The collections share AttributeList, which turns a numeric key into a
// stored key both when adding and when looking up, and moves a removed item to the deleted items
// unless told not to.
std::string Trim(std::string_view s) {
  // Text made of spaces alone brings b up to e and gives an empty string. The casts are needed
  // because isspace is undefined for negative char values.
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}
}  // namespace

// Builds a new collection on every call, so changes to the result leave the stored text alone. The
// text "2; 3" gives the numbers 2 and 3 under the keys "2" and " 3": the number is trimmed, the
// key is not.
com::ComPtr<com::Collection> PaymentType::Fields() const {
  auto fields = com::MakeObject<com::Collection>();
  std::size_t start = 0;
  // With <= an empty last piece, as after a trailing semicolon, is still visited and then skipped
  // as blank.
  while (start <= fields_.size()) {
    std::size_t end = fields_.find(';', start);
    if (end == std::string::npos) end = fields_.size();
    const std::string element = fields_.substr(start, end - start);  // the key, as it stands
    if (!Trim(element).empty()) fields->Add(com::Variant(com::Variant(Trim(element)).ToInt16()), element);
    start = end + 1;
  }
  return fields;
}

bool PaymentType::ContainsField(std::int16_t FieldId) const {
  // Semicolons around both texts make whole ids match: in "13;5" a search for 3 looks for ";3;" in
  // ";13;5;" and finds nothing, while 5 is found.
  return (";" + fields_ + ";").find(";" + std::to_string(FieldId) + ";") != std::string::npos;
}

const com::DispatchTable& PaymentType::Table() const {
  using C = PaymentType;
  static const auto t = com::DispatchTable::Build<C>("PaymentType")
                            .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
                            .Get("Parent", &C::Parent)
                            .PutRef("Parent", &C::SetParent)
                            .Property("Deleted", &C::Deleted, &C::SetDeleted)
                            .Property("IsNew", &C::IsNew, &C::SetIsNew)
                            .Property("IsDirty", &C::IsDirty, &C::SetIsDirty)
                            .Property("id", &C::id, &C::SetId)
                            .Property("DisplayName", &C::DisplayName, &C::SetDisplayName)
                            .Property("Description", &C::Description, &C::SetDescription)
                            .Property("Order", &C::Order, &C::SetOrder)
                            .Property("Default", &C::Default, &C::SetDefault)
                            .Property("Visible", &C::Visible, &C::SetVisible)
                            .Property("FieldsString", &C::FieldsString, &C::SetFieldsString)
                            .Get("Fields", &C::Fields)
                            .Method("ContainsField", &C::ContainsField)
                            .Property("Instructions", &C::Instructions, &C::SetInstructions)
                            .Property("TypeId", &C::TypeId, &C::SetTypeId)
                            .Get("ObjectType", &C::ObjectType)
                            .Done();
  return t;
}

// The list is kept after the first successful read. Until then each call reads again by the
// record's id, so callers must be ready for a null result.
com::ComPtr<benivo::ListItems> Honorarium::NotifyList() {
  // A read that fails is reported by GetNotifyList; the record then holds no list yet.
  if (!notify_)
    if (com::Variant list = com::MakeObject<AttributeManage>()->GetNotifyList(com::Variant(id_)); list.IsObject())
      notify_ = com::ComPtr<benivo::ListItems>(dynamic_cast<benivo::ListItems*>(list.RawDispatch()));
  return notify_;
}

const com::DispatchTable& Honorarium::Table() const {
  using C = Honorarium;
  static const auto t = com::DispatchTable::Build<C>("Honorarium")
                            .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
                            .Get("Parent", &C::Parent)
                            .PutRef("Parent", &C::SetParent)
                            .Property("Deleted", &C::Deleted, &C::SetDeleted)
                            .Property("IsNew", &C::IsNew, &C::SetIsNew)
                            .Property("IsDirty", &C::IsDirty, &C::SetIsDirty)
                            .Property("id", &C::id, &C::SetId)
                            .Property("DisplayName", &C::DisplayName, &C::SetDisplayName)
                            .Property("Title", &C::Title, &C::SetTitle)
                            .Property("Description", &C::Description, &C::SetDescription)
                            .Property("ContentType", &C::ContentType, &C::SetContentType)
                            .Property("Order", &C::Order, &C::SetOrder)
                            .Property("Visible", &C::Visible, &C::SetVisible)
                            .Get("NotifyListLoaded", &C::NotifyListLoaded)
                            .Get("NotifyList", &C::NotifyList)
                            .Property("LastDonation", &C::LastDonation, &C::SetLastDonation)
                            .Get("ObjectType", &C::ObjectType)
                            .Done();
  return t;
}

// ---- the collections ----

void AttributeList::Add(const com::Variant& oObject, com::Variant& sKey) {
  com::Variant item = oObject.Deref();
  if (sKey.IsMissing()) {
    items_->Add(item);
    return;
  }
  std::int32_t n = sKey.ToInt32();
  // Key 0 asks for a new key: a free one below 0 is chosen and written back through sKey, so the
  // caller learns which key the item got.
  if (n == 0) {
    n = FreeKeyBelow(0);
    sKey = com::Variant(n);
  }
  items_->Add(item, StoredKey(n));
}

// The key must pass through StoredKey just as in Add, or the lookup would miss the item.
com::Variant AttributeList::ItemByKey(const com::Variant& vntKey) const {
  return items_->Item(StoredKey(vntKey.ToInt32()));
}

void AttributeList::Remove(const com::Variant& vntIndexKey, const com::Variant& AddToDeleted) {
  // The item is fetched first because it can't be looked up once it has left the list.
  com::Variant item = items_->Lookup(vntIndexKey);
  items_->RemoveMember(vntIndexKey);
  // A missing flag counts as true, so a plain Remove keeps the item among the deleted ones.
  if (AddToDeleted.IsMissing() || AddToDeleted.ToBool()) deleted_->Add(item);
}

void AttributeList::RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted) {
  // Remove also takes positions, so the key is handed over in its stored form and not as the bare
  // number.
  Remove(com::Variant(StoredKey(vntKey.ToInt32())), AddToDeleted);
}

// Removes position 1 until nothing is left, since the remaining items move up each time.
void AttributeList::RemoveAll() {
  while (items_->Count() > 0) Remove(com::Variant(std::int32_t{1}), com::Variant(true));
}

const com::DispatchTable& AttributeList::Members() {
  using C = AttributeList;
  static const auto t = com::DispatchTable::Build<C>("AttributeList")
                            .Method("Add", &C::Add)
                            .Get("Item", &C::Item)  // no default member: scripts name Item
                            .Get("ItemByKey", &C::ItemByKey)
                            .Get("Count", &C::Count)
                            .Method("Remove", &C::Remove)
                            .Method("RemoveByKey", &C::RemoveByKey)
                            .Method("RemoveAll", &C::RemoveAll)
                            .Get("NewEnum", &C::NewEnum, com::DISPID_NEWENUM)
                            .Get("DeletedItems", &C::DeletedItems)
                            .Done();
  return t;
}

const com::DispatchTable& PaymentTypes::Table() const {
  static const auto t = com::DispatchTable::Build<PaymentTypes>("PaymentTypes").Inherit(Members()).Done();
  return t;
}

const com::DispatchTable& Honorariums::Table() const {
  static const auto t = com::DispatchTable::Build<Honorariums>("Honorariums").Inherit(Members()).Done();
  return t;
}

}  // namespace donations
