/*
 * Gives a subtotal item a name and description, with its own name check and its own way of
 * noticing edits. A new description on a saved item raises a flag and leaves state_ alone;
 * CommitState turns that flag into a dirty state. FromDom resets the flag and notes the name it
 * read, which XMLModify later compares to detect a rename.
 */
#include "tandrel/items/ItemSubtotal.h"

#include "com/dispatch.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

void ItemSubtotal::SetDescription(const std::string& value) {
  if (state_ != qoObjectStateNew) descriptionChanged_ = true;
  description_ = value;
}

std::int32_t ItemSubtotal::CommitState() const {
  // Only a clean item is promoted; any other state is reported as ObjectState gives it.
  return state_ == qoObjectStateClean && descriptionChanged_ ? qoObjectStateDirty : ObjectState();
}

void ItemSubtotal::FromDom(const xml::Node& obj) {
  descriptionChanged_ = false;
  qcItem::FromDom(obj);
  // Taken after the base has read the record, since before that Name() is still the old one.
  readName_ = Name();
}

bool ItemSubtotal::ReadField(const std::string& name, const xml::Node& field) {
  if (name == "ItemDesc") description_ = field.text();
  else if (IsHierarchyField(name)) return true;  // a subtotal has none
  else return qcItem::ReadField(name, field);
  return true;
}

void ItemSubtotal::CheckFields() {
  // Its own texts, number 0 and key "0", in place of the shared name check.
  const std::size_t length = com::Utf16Length(Name());
  // At most one text is chosen, the empty name first. Length is counted in UTF-16 units, so 31
  // passes, 32 fails, and a character outside the basic plane counts as two.
  const char* text = Name().empty() ? "Name must be entered" : length > 31 ? "Name length cannot exceed 31" : nullptr;
  if (text) Errors()->AddObject(com::MakeObject<qcError>(0, "Name", text, "0"));
}

std::int32_t ItemSubtotal::XMLInsert(xmlBldr& b) {
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  b.CreateElement("ItemDesc", description_);
  return 0;
}

// Any version. The name goes only when it is not the one last read, so that a rename
// reaches the package.
std::int32_t ItemSubtotal::XMLModify(xmlBldr& b) {
  WriteIdentity(b);
  // An unrenamed item is identified by WriteIdentity alone.
  if (Name() != readName_) b.CreateElement("Name", Name());
  if (!description_.empty()) b.CreateElement("ItemDesc", description_);
  return 0;
}

std::int32_t ItemSubtotal::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Name", Name());
  b.CreateElement("IsActive", IsActive() ? "true" : "false");
  b.CreateElement("ItemDesc", description_);
  qcItem::WriteUserData(b);
  return 0;
}

const com::DispatchTable& ItemSubtotal::Table() const {
  using S = ItemSubtotal;
  static const auto table = MembersInOrder(
      "ItemSubtotal",
      com::DispatchTable::Build<S>("ItemSubtotal")
          .Get("Name", &S::Name, com::DISPID_VALUE)  // the default member
          .Property("Description", &S::Description, &S::SetDescription)
          .Inherit(Members())
          .Done(),
      item_orders::kSubtotal);
  return table;
}

}  // namespace tandrel
