// Default values and their cache (see DefaultValues.h). A table name given to
// IsDefaultValueActive reaches the statement only when the code-list registry names it or it
// is the list table of a custom field slot, so no caller's text becomes SQL.
#include "services/DefaultValues.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "store.h"

namespace benivo {

using com::Variant;

namespace {

// Passed with both refusals that InsertDefaultValue reports to the user.
constexpr std::int32_t kUserErrorCode = 1723;

// Gives a borrowed pointer, good only while the Variant's object lives. Anything that is not a
// DefaultValue raises a type mismatch, so callers use the result without a null test.
DefaultValue* AsDefault(const Variant& v) {
  auto* d = v.IsObject() ? dynamic_cast<DefaultValue*>(v.RawDispatch()) : nullptr;
  if (!d) com::RaiseTypeMismatch("Benivo.DefaultValueManage");
  return d;
}

// Only a string of length zero counts as blank; one made of spaces does not.
bool IsBlank(const Variant& v) {
  return v.IsMissing() || v.IsEmpty() || v.IsNull() || (v.IsString() && v.RawString().empty());
}

// A custom field's list table: donor_list_custom<slot> or donor_list_gifts_custom<slot>.
bool IsCustomListTable(const std::string& name) {
  // The name must be one of the two prefixes followed by a slot from 100 to 119, in any letter
  // case. "donor_list_gifts_custom105" fails the first prefix, matches the second and leaves
  // "105"; "donor_list_custom120" is refused.
  const std::string lower = com::ToLower(name);
  for (const std::string prefix : {"donor_list_custom", "donor_list_gifts_custom"}) {
    if (lower.rfind(prefix, 0) != 0 || lower.size() == prefix.size()) continue;
    const std::string digits = lower.substr(prefix.size());
    // Tested before stoi, which would throw on text that is no number or too large. The length
    // limit also refuses padded forms such as "0100".
    if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int slot = std::stoi(digits);
    return slot >= 100 && slot <= 119;
  }
  return false;
}

// The gifts' own code tables (funds, campaigns, gift sources, honorariums, payment subtypes),
// which the gift defaults check and which are not registered as lists.
bool IsGiftCodeTable(const std::string& name) {
  // The whole name is compared, ignoring letter case.
  const std::string lower = com::ToLower(name);
  for (const char* table : {"donor_funds", "donor_campaigns", "donor_list_gifts_sources", "donor_list_honorariums",
                            "donor_list_gifts_payment_subtype"})
    if (lower == table) return true;
  return false;
}

// Here the name is only a value to search for, so it is written as a string literal and not as
// part of the statement.
bool IsRegisteredListTable(const std::string& name) {
  auto rs = services::OpenRows("SELECT tableName FROM donor_lists WHERE tableName = " +
                               modCommon::VToSQL(Variant(name), icSTRING));
  const bool found = !rs->EOF_();
  rs->Close();
  return found;
}

// A stored default, neither new nor dirty.
com::ComPtr<DefaultValue> FromRow(ado::Recordset& rs) {
  // A Null column is skipped and leaves the member as a newly made DefaultValue has it.
  auto d = com::MakeObject<DefaultValue>();
  if (Variant v = rs.Collect(Variant("id")); !v.IsNull()) d->SetId(v.ToInt32());
  if (Variant v = rs.Collect(Variant("value")); !v.IsNull()) d->SetValue(v.ToString());
  if (Variant v = rs.Collect(Variant("description")); !v.IsNull()) d->SetDescription(v.ToString());
  if (Variant v = rs.Collect(Variant("contenttype")); !v.IsNull()) d->SetDefaultType(v.ToInt32());
  if (Variant v = rs.Collect(Variant("visible")); !v.IsNull()) d->SetVisible(v.ToBool());
  if (Variant v = rs.Collect(Variant("defaultvalue")); !v.IsNull()) d->SetDefaultValue(v.ToString());
  // Cleared after the members are filled, so that filling them cannot leave the object marked as
  // changed. UpdateDefaultValues picks its work by these two flags.
  d->SetIsNew(false);
  d->SetIsDirty(false);
  return d;
}

}  // namespace

// IsNew and id are offered for reading only, so a late-bound caller cannot turn a stored default
// into a new one. IsDirty can be assigned.
const com::DispatchTable& DefaultValue::Table() const {
  using D = DefaultValue;
  static const auto table = com::DispatchTable::Build<D>("DefaultValue")
                                .Get("ObjectType", &D::ObjectType)
                                .Property("IsDirty", &D::IsDirty, &D::SetIsDirty)
                                .Get("IsNew", &D::IsNew)
                                .Get("id", &D::id)
                                .Property("value", &D::value, &D::SetValue)
                                .Property("Description", &D::Description, &D::SetDescription)
                                .Property("Visible", &D::Visible, &D::SetVisible)
                                .Property("DefaultValue", &D::GetDefaultValue, &D::SetDefaultValue)
                                .Property("DefaultType", &D::DefaultType, &D::SetDefaultType)
                                .Done();
  return table;
}

// ---- the collection ----

void DefaultValues::Add(const Variant& oObject, Variant& sKey) {
  // A keyed item is stored under "FK=" plus the key, the form ItemByKey searches for. An item
  // added without a key cannot be found that way.
  if (sKey.IsMissing()) items_->Add(oObject);
  else items_->Add(oObject, "FK=" + sKey.ToString());
}

// Positions count from 1, and one outside the collection is ignored without an error.
void DefaultValues::Remove(std::int16_t index) {
  if (index >= 1 && static_cast<std::size_t>(index) <= items_->Count()) items_->Remove(static_cast<std::size_t>(index));
}

// Type "3" and key "12" look for "FK=3-12". When nothing is found, a new default is made and kept,
// so a second call returns the same object. A lookup can therefore enlarge the collection, and
// because the added item is marked new, UpdateDefaultValues will try to insert it.
Variant DefaultValues::ItemByKey(const std::string& vntType, const std::string& vntKey) {
  const std::string key = vntType + "-" + vntKey;
  if (const Variant* found = items_->Find("FK=" + key)) return *found;
  Variant item(DefaultValueManage::NewDefault(vntType, vntKey));
  items_->Add(item, "FK=" + key);
  return item;
}

// Item is the default member, so a caller can index the collection directly, and NewEnum carries
// the id that For Each looks for.
const com::DispatchTable& DefaultValues::Table() const {
  using D = DefaultValues;
  static const auto table = com::DispatchTable::Build<D>("DefaultValues")
                                .Method("Add", &D::Add)
                                .Method("Remove", &D::Remove)
                                .Method("RemoveByKey", &D::RemoveByKey)
                                .Method("Item", &D::Item, com::DISPID_VALUE)
                                .Method("ItemByKey", &D::ItemByKey)
                                .Get("Count", &D::Count)
                                .Get("NewEnum", &D::NewEnum, com::DISPID_NEWENUM)
                                .Method("RemoveAll", &D::RemoveAll)
                                .Done();
  return table;
}

// ---- the manager ----

com::ComPtr<DefaultValue> DefaultValueManage::NewDefault(const std::string& type, const std::string& key) {
  // The key becomes the item's value, not its default, which is still to be filled in. The type
  // arrives as text and is converted to a number. Nothing is written to the database here.
  auto d = com::MakeObject<DefaultValue>();
  d->SetIsNew(true);
  d->SetDefaultType(Variant(type).ToInt32());
  d->SetValue(key);
  d->SetVisible(true);
  return d;
}

// The collection is read once and then shared: all callers get the same object until the cache is
// reset, and see each other's changes to its items.
com::ComPtr<DefaultValues> DefaultValueManage::GetDefaultValues() {
  if (cache_) {
    services::Trace("Using Default Values Cache");
    return cache_;
  }
  cache_ = com::MakeObject<DefaultValues>();
  try {
    // One read of every row; the ids alone and a statement per default would be a round trip
    // for each.
    auto rs = services::OpenRows("SELECT * FROM donor_list_defaultvalues ORDER BY id");
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto d = FromRow(*rs);
      // Must be built just as ItemByKey builds its key, type first, then a hyphen and the value.
      // Otherwise stored defaults would not be found and ItemByKey would make new ones beside
      // them.
      Variant key(std::to_string(d->DefaultType()) + "-" + d->value());
      cache_->Add(Variant(d), key);
    }
    rs->Close();
    services::Trace("Loading Default Values");
  } catch (const com::ComError& e) {
    // A database error is reported here and the caller gets null, so the result has to be tested.
    services::ErrorUnexpected(e.description());
    return nullptr;
  }
  return cache_;
}

// An id without a row gives a blank DefaultValue, not null. Database errors pass through to the
// two public readers, which report them.
com::ComPtr<DefaultValue> DefaultValueManage::ReadDefault(const Variant& id) {
  auto d = com::MakeObject<DefaultValue>();
  auto rs = services::OpenRows("SELECT * FROM donor_list_defaultvalues WHERE id = " + modCommon::VToSQL(id, icNUMBER));
  if (!rs->EOF_()) d = FromRow(*rs);
  rs->Close();
  return d;
}

// Null means that the read failed; an unknown id still answers with the blank object from
// ReadDefault.
com::ComPtr<DefaultValue> DefaultValueManage::GetDefaultValue(const Variant& DefaultValueId) {
  try {
    return ReadDefault(DefaultValueId);
  } catch (const com::ComError& e) {
    services::ErrorUnexpected(e.description());
    return nullptr;
  }
}

// Works in two steps: the type and key give an id, and ReadDefault loads the full row for it. No
// match gives a blank object, and so does a database error once it is reported, where
// GetDefaultValue would return null.
com::ComPtr<DefaultValue> DefaultValueManage::GetDefaultValueByKey(const Variant& vntType, const Variant& vntKey) {
  auto answer = com::MakeObject<DefaultValue>();
  try {
    auto rs = services::OpenRows("SELECT TOP 1 id FROM donor_list_defaultvalues WHERE contenttype = " +
                                 modCommon::VToSQL(vntType, icNUMBER) +
                                 " AND value = " + modCommon::VToSQL(vntKey, icSTRING));
    if (!rs->EOF_()) answer = ReadDefault(rs->Value(0));
    rs->Close();
  } catch (const com::ComError& e) {
    services::ErrorUnexpected(e.description());
  }
  return answer;
}

// Tells whether a code may still be used. With no table or no value there is nothing to check and
// the answer is true. A code missing from its table is inactive, while one whose visible column is
// Null counts as active.
bool DefaultValueManage::IsDefaultValueActive(const Variant& ValueId, const std::string& TableName,
                                              const Variant& SearchValue) {
  if (TableName.empty() || IsBlank(ValueId)) return true;
  // The name stands in the statement as an identifier, which VToSQL cannot quote, so it must pass
  // these tests first. The registry query comes last and runs only when the two fixed rules do not
  // know the name.
  if (!services::IsPlainName(TableName) ||
      (!IsCustomListTable(TableName) && !IsGiftCodeTable(TableName) && !IsRegisteredListTable(TableName)))
    com::Raise(5, std::string(ErrorSource()), "'" + TableName + "' is not a code-list table.");
  // An omitted SearchValue means that ValueId is the row's id; true means it is compared as text
  // with the value column.
  const bool byValue = !SearchValue.IsMissing() && SearchValue.ToBool();
  auto rs = services::OpenRows("SELECT visible FROM " + TableName + " WHERE " +
                               (byValue ? "value=" + modCommon::VToSQL(ValueId, icSTRING)
                                        : "Id=" + modCommon::VToSQL(ValueId, icNUMBER)));
  bool active = false;
  if (!rs->EOF_()) {
    const Variant& v = rs->Value(0);
    active = v.IsNull() || v.ToBool();
  }
  rs->Close();
  return active;
}

// Inserts the new items, updates the changed ones and passes over the rest. An item that is not a
// DefaultValue raises and ends the run.
bool DefaultValueManage::UpdateDefaultValues(const Variant& oDefaultValues) {
  bool all = true;
  for (const Variant& item : com::Items(oDefaultValues)) {
    DefaultValue* d = AsDefault(item);
    // The call stands to the left of the earlier result on purpose: with the operands swapped, one
    // refused item would keep all later ones from being written.
    if (d->IsNew()) all = InsertDefaultValue(item) && all;
    else if (d->IsDirty()) all = UpdateDefaultValue(item) && all;
  }
  ResetCache();
  // Done once after the whole batch. UpdateDefaultValue and InsertDefaultValue reset the cache
  // themselves but do not call this.
  com::Call(com::Get(services::App(), "Document"), "ForceUpdate");
  return all;
}

// Writes only the default value and the time of the change; edits to the description, visibility,
// type or value stay in the object. The result is true whenever the statement did not raise.
bool DefaultValueManage::UpdateDefaultValue(const Variant& oDefaultValue) {
  DefaultValue* d = AsDefault(oDefaultValue);
  services::Execute("UPDATE donor_list_defaultvalues SET defaultvalue = " +
                    modCommon::VToSQL(Variant(d->GetDefaultValue()), icSTRING) + ", lastupdate = " +
                    modCommon::VToSQL(Variant(com::Date{clock::Now()}), icDATE) + " WHERE id = " +
                    modCommon::VToSQL(Variant(d->id()), icNUMBER));
  ResetCache();
  return true;
}

// Refuses an item without a value, or one whose type and value are already stored. Either refusal
// is shown to the user and answered with false, not raised, so a batch can go on with its next
// item.
bool DefaultValueManage::InsertDefaultValue(const Variant& oDefaultValue) {
  DefaultValue* d = AsDefault(oDefaultValue);
  // Blanks are trimmed only for this test; the value is stored as the object holds it.
  if (services::Trimmed(d->value()).empty()) {
    services::ErrorUser("There was not enough information provided to create this default value.", kUserErrorCode,
                        false);
    return false;
  }
  if (IsDuplicateDefaultValue(oDefaultValue)) {
    services::ErrorUser("A default value with this type and key already exists.", kUserErrorCode, false);
    return false;
  }
  // The values are listed in the order of the columns named at the start, so both lists must be
  // changed together.
  services::Execute(
      "INSERT INTO donor_list_defaultvalues (contenttype,[value],description,visible,defaultvalue,lastupdate) VALUES (" +
      modCommon::VToSQL(Variant(d->DefaultType()), icNUMBER) + "," + modCommon::VToSQL(Variant(d->value()), icSTRING) +
      "," + modCommon::VToSQL(Variant(d->Description()), icSTRING) + "," +
      modCommon::VToSQL(Variant(d->Visible()), icBOOLEAN) + "," +
      modCommon::VToSQL(Variant(d->GetDefaultValue()), icSTRING) + ", " +
      modCommon::VToSQL(Variant(com::Date{clock::Now()}), icDATE) + " )");
  // The cached collection was read before this row existed, so it has to be read again on next
  // use.
  ResetCache();
  return true;
}

// Compares type and value together, the same pair that forms the key in the cache. The same value
// under another type is no duplicate.
bool DefaultValueManage::IsDuplicateDefaultValue(const Variant& oDefaultValue) {
  DefaultValue* d = AsDefault(oDefaultValue);
  auto rs = services::OpenRows("SELECT * FROM donor_list_defaultvalues WHERE value = " +
                               modCommon::VToSQL(Variant(d->value()), icSTRING) +
                               " AND contenttype = " + modCommon::VToSQL(Variant(d->DefaultType()), icNUMBER));
  const bool found = !rs->EOF_();
  rs->Close();
  return found;
}

com::Date DefaultValueManage::GetLastUpdate() {
  com::Date answer{clock::Now()};
  auto rs = services::OpenRows("SELECT MAX(lastUpdate) FROM donor_list_defaultvalues");
  // MAX over an empty table still returns one row, holding Null, so it is the Null test that
  // leaves the current time as the answer.
  if (!rs->EOF_() && !rs->Value(0).IsNull()) answer = rs->Value(0).ToDate();
  rs->Close();
  return answer;
}

// ReadDefault and NewDefault are not listed and so cannot be called by name; late-bound callers
// use GetDefaultValue and GetNewDefaultValue.
const com::DispatchTable& DefaultValueManage::Table() const {
  using M = DefaultValueManage;
  static const auto table = com::DispatchTable::Build<M>("DefaultValueManage")
                                .Method("GetDefaultValues", &M::GetDefaultValues)
                                .Method("IsDefaultValueActive", &M::IsDefaultValueActive)
                                .Method("GetDefaultValue", &M::GetDefaultValue)
                                .Method("GetDefaultValueByKey", &M::GetDefaultValueByKey)
                                .Method("GetNewDefaultValue", &M::GetNewDefaultValue)
                                .Method("UpdateDefaultValues", &M::UpdateDefaultValues)
                                .Method("GetLastUpdate", &M::GetLastUpdate)
                                .Method("UpdateDefaultValue", &M::UpdateDefaultValue)
                                .Method("InsertDefaultValue", &M::InsertDefaultValue)
                                .Method("IsDuplicateDefaultValue", &M::IsDuplicateDefaultValue)
                                .Method("ResetCache", &M::ResetCache)
                                .Done();
  return table;
}

}  // namespace benivo
