// Custom field categories (see AttributeManage.h). The list is read with one statement; a new
// category's id is the database's last identity after its insert. Every member
// but GetNewCustomFieldCategory reports its own failure ("AttributeManage:<member>:<text>").
#include "services/AttributeManage.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"
#include "store.h"

namespace benivo {

using com::Variant;

namespace {

// The loaders read the donor table for a code equal to -1 and the gift table for any other, so a
// fraction such as -1.4 reads the gift table; text that is no number fails.
std::string ReadTable(const Variant& type) {
  // Only the reading side is this lenient: a code of 7 reads the gift table here, while WriteTable
  // finds no table for it.
  return type.ToDouble() == -1.0 ? "donor_field_categories" : "donor_field_gifts_categories";
}

// The table a save or delete writes. Any other code names none: its statement is refused by
// the data store, and that refusal is what the member reports. A category that needs no
// statement is left alone whatever the code.
std::string WriteTable(std::int32_t code) {
  if (code == -1) return "donor_field_categories";
  if (code == 2) return "donor_field_gifts_categories";
  return std::string();
}

// Turns a caller's Variant into the category it holds. A value that is no object, a null object
// and an object of another class all end in the type mismatch error, so the members below can use
// the result untested. The pointer is borrowed: it is good only while the Variant or another owner
// keeps the category alive.
CustomFieldCategory* AsCategory(const Variant& v) {
  auto* c = v.IsObject() ? dynamic_cast<CustomFieldCategory*>(v.RawDispatch()) : nullptr;
  if (!c) com::RaiseTypeMismatch("AttributeManage");
  return c;
}

// Builds a category from the current row of rs without moving it, so the caller drives the loop. A
// null column is skipped and the field keeps the value a new object starts with; only Id is
// converted untested the first time, so each row must have one. The type is kept as the text of
// what the caller passed.
com::ComPtr<CustomFieldCategory> FromRow(ado::Recordset& rs, const Variant& type) {
  auto c = com::MakeObject<CustomFieldCategory>();
  c->SetId(rs.Collect(Variant("Id")).ToInt32());
  c->SetCustomFieldType(type.ToString());
  if (Variant v = rs.Collect(Variant("Value")); !v.IsNull()) c->SetName(v.ToString());
  if (Variant v = rs.Collect(Variant("Description")); !v.IsNull()) c->SetDescription(v.ToString());
  if (Variant v = rs.Collect(Variant("Order")); !v.IsNull()) c->SetOrder(v.ToInt32());
  if (Variant v = rs.Collect(Variant("Default")); !v.IsNull()) c->SetDefault(v.ToBool());
  if (Variant v = rs.Collect(Variant("Visible")); !v.IsNull()) c->SetVisible(v.ToBool());
  // The row's Id serves twice: as the id that the UPDATE and DELETE statements look for, and as
  // the CollectionId under which GetCustomFieldCategories files the category. Row 12 has 12 in
  // both.
  if (Variant v = rs.Collect(Variant("Id")); !v.IsNull()) c->SetCollectionId(v.ToInt32());
  c->SetIsNew(false);
  // This has to stay after the setters, since it undoes whatever they did to the dirty flag. A
  // category just read then counts as unchanged, and UpdateCustomFieldCategory skips it.
  c->SetIsDirty(false);
  return c;
}

// Runs a member's body and turns a ComError into a report plus an empty result: a null pointer
// from the readers, 0 from the bodies of the writers. Callers therefore get no exception for such
// a failure and must test a returned pointer. Exceptions of other types pass through.
template <class F>
auto Reported(const char* member, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const com::ComError& e) {
    services::ErrorUnexpected(std::string("AttributeManage:") + member + ":" + e.description());
    return decltype(body())();
  }
}

}  // namespace

const com::DispatchTable& CustomFieldCategory::Table() const {
  using C = CustomFieldCategory;
  // Built once, on the first call, and shared by all categories. IsNew can only be read by
  // late-bound callers; the flag is set from C++ alone, because it decides between INSERT and
  // UPDATE.
  static const auto table = com::DispatchTable::Build<C>("CustomFieldCategory")
                                .Property("CustomFieldType", &C::CustomFieldType, &C::SetCustomFieldType)
                                .Property("IsDirty", &C::IsDirty, &C::SetIsDirty)
                                .Get("IsNew", &C::IsNew)
                                .Property("id", &C::id, &C::SetId)
                                .Property("Name", &C::Name, &C::SetName)
                                .Property("Description", &C::Description, &C::SetDescription)
                                .Property("Order", &C::Order, &C::SetOrder)
                                .Property("Default", &C::Default, &C::SetDefault)
                                .Property("Visible", &C::Visible, &C::SetVisible)
                                .Property("CollectionId", &C::CollectionId, &C::SetCollectionId)
                                .Done();
  return table;
}

// Returns the categories in display order, keyed by row id. A table without matching rows gives an
// empty collection, while a failed read gives a null pointer after the report.
com::ComPtr<CustomFieldCategories> AttributeManage::GetCustomFieldCategories(const Variant& pCustomFieldType,
                                                                             const Variant& pIncludeHidden) {
  return Reported("GetCustomFieldCategories", [&] {
    // Leaving the argument out means visible categories only; the test for a missing argument
    // comes first so that ToBool sees only a value that was given.
    const bool all = !pIncludeHidden.IsMissing() && pIncludeHidden.ToBool();
    auto result = com::MakeObject<CustomFieldCategories>();
    auto rs = services::OpenRows("SELECT * FROM " + ReadTable(pCustomFieldType) +
                                 (all ? "" : " WHERE visible = " + modCommon::VToSQL(Variant(true), icBOOLEAN)) +
                                 " ORDER BY [order]");
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto c = FromRow(*rs, pCustomFieldType);
      // Add takes its key by non-const reference, so the key needs a variable of its own.
      Variant key(c->CollectionId());
      result->Add(Variant(c), key);
    }
    rs->Close();
    return result;
  });
}

// Finds one category by id, hidden or not. Null comes back both when no row has the id and when
// the read failed; only the failure is reported.
com::ComPtr<CustomFieldCategory> AttributeManage::GetCustomFieldCategory(const Variant& pCustomFieldType,
                                                                         std::int32_t pId) {
  return Reported("GetCustomFieldCategory", [&] {
    auto rs = services::OpenRows("SELECT * FROM " + ReadTable(pCustomFieldType) + " WHERE id = " + std::to_string(pId));
    com::ComPtr<CustomFieldCategory> c;
    if (!rs->EOF_()) c = FromRow(*rs, pCustomFieldType);
    rs->Close();
    return c;
  });
}

// Prepares a visible, non-default category in memory. No row exists and no id is fetched until
// UpdateCustomFieldCategory sees the IsNew flag and inserts it.
com::ComPtr<CustomFieldCategory> AttributeManage::GetNewCustomFieldCategory(const Variant& pCustomFieldType) {
  auto c = com::MakeObject<CustomFieldCategory>();
  c->SetCustomFieldType(pCustomFieldType.ToString());
  c->SetDefault(false);
  c->SetVisible(true);
  c->SetIsNew(true);
  return c;
}

// Saves an edited collection: first the removed categories are deleted, then the remaining ones
// are inserted or updated. No transaction spans the loops, and the two members called here report
// their own ComErrors, so one failing category does not stop the others. The catch around this
// body is left with failures in fetching or walking the collections.
void AttributeManage::UpdateCustomFieldCategories(const Variant& pCustomFieldType,
                                                  const Variant& pCustomFieldCategories) {
  Reported("UpdateCustomFieldCategories", [&] {
    for (const Variant& c : com::Items(com::Get(pCustomFieldCategories, "DeletedItems")))
      DeleteCustomFieldCategory(pCustomFieldType, c);
    for (const Variant& c : com::Items(com::Get(pCustomFieldCategories, "Items")))
      UpdateCustomFieldCategory(pCustomFieldType, c);
    return 0;
  });
}

// Writes one category into the table chosen by pCustomFieldType, not by the category's own
// CustomFieldType. The two tables number their rows separately, so the caller must pass the type
// the category was read with: id 12 with code 2 means gift category 12, with -1 donor category 12.
void AttributeManage::UpdateCustomFieldCategory(const Variant& pCustomFieldType, const Variant& pCustomFieldCategory) {
  Reported("UpdateCustomFieldCategory", [&] {
    const std::int32_t code = pCustomFieldType.ToInt32();
    CustomFieldCategory* c = AsCategory(pCustomFieldCategory);
    if (!c->IsNew() && !c->IsDirty()) return 0;  // nothing changed: nothing is written
    // The values become SQL text before the branch, so both statements write the same literals and
    // a value that fails to convert stops the save before a statement runs. The category's Name
    // goes into the column called Value.
    const std::string name = modCommon::VToSQL(Variant(c->Name()), icNON_EMPTY_STRING);
    const std::string description = modCommon::VToSQL(Variant(c->Description()), icSTRING);
    const std::string order = modCommon::VToSQL(Variant(c->Order()), icNUMBER);
    const std::string isDefault = modCommon::VToSQL(Variant(c->Default()), icBOOLEAN);
    const std::string visible = modCommon::VToSQL(Variant(c->Visible()), icBOOLEAN);
    if (c->IsNew()) {
      // Order and Default are SQL keywords, so their column names need the brackets.
      services::Execute("INSERT INTO " + WriteTable(code) + " ([Value], Description, [Order], [Default], Visible) VALUES (" +
                        name + ", " + description + ", " + order + ", " + isDefault + ", " + visible + ")");
      // @@IDENTITY tells the last identity made on the connection, so no other insert may come
      // between the INSERT above and this read.
      auto rs = services::OpenRows("SELECT @@IDENTITY", 3);
      if (rs->RecordCount() > 0) {
        const bool dirty = c->IsDirty();
        c->SetId(rs->Value(0).ToInt32());
        c->SetIsDirty(dirty);  // saving leaves the flags as they were
      }
      rs->Close();
    } else {
      services::Execute("UPDATE " + WriteTable(code) + " SET [Value] = " + name + ", Description = " + description +
                        ", [Order] = " + order + ", [Default] = " + isDefault + ", Visible = " + visible +
                        " WHERE Id = " + modCommon::VToSQL(Variant(c->id()), icNUMBER));
    }
    return 0;
  });
}

// Deletes the category's row by id. A new category has no row yet, so it is passed over without a
// statement, though its type code must still convert to a number.
void AttributeManage::DeleteCustomFieldCategory(const Variant& pCustomFieldType, const Variant& pCustomFieldCategory) {
  Reported("DeleteCustomFieldCategory", [&] {
    const std::int32_t code = pCustomFieldType.ToInt32();
    CustomFieldCategory* c = AsCategory(pCustomFieldCategory);
    if (!c->IsNew())
      services::Execute("DELETE FROM " + WriteTable(code) + " WHERE Id = " + modCommon::VToSQL(Variant(c->id()), icNUMBER));
    return 0;
  });
}

const com::DispatchTable& AttributeManage::Table() const {
  using A = AttributeManage;
  static const auto table = com::DispatchTable::Build<A>("AttributeManage")
                                .Method("GetCustomFieldCategories", &A::GetCustomFieldCategories)
                                .Method("GetCustomFieldCategory", &A::GetCustomFieldCategory)
                                .Method("GetNewCustomFieldCategory", &A::GetNewCustomFieldCategory)
                                .Method("UpdateCustomFieldCategories", &A::UpdateCustomFieldCategories)
                                .Method("UpdateCustomFieldCategory", &A::UpdateCustomFieldCategory)
                                .Method("DeleteCustomFieldCategory", &A::DeleteCustomFieldCategory)
                                .Done();
  return table;
}

}  // namespace benivo
