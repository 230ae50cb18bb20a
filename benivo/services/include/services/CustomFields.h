// Custom fields: the spare columns of donors and gifts that an organisation turns into fields
// of its own. FieldDefinition is one slot's definition (a row of donor_field_metadata or
// donor_field_gifts_metadata) and stores itself, renumbering the display order in one
// transaction when a hidden slot is taken into use. CustomFields hands definitions out in
// category order, gives new donors and gifts the defaults of their visible fields, and opens
// the dialogs that add, edit and delete fields.
//
// Custom type codes: -1 donor fields, 2 gift fields. A slot's id names its value column:
// 1-25 Custom<n> (text), 50-59 Custom<n> (date), 100-119 FKCustom<n> (a list row's id),
// 150-159 Custom<n> (number), 200-209 Custom<n> (currency).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

enum FieldDataTypes : std::int32_t {
  fieldText = 1,
  fieldDropList = 2,
  fieldDropEdit = 3,
  fieldDate = 4,
  fieldCheck = 6,
  fieldNumber = 7,
  fieldCurrency = 8,
};

class FieldDefinition : public com::Object {
 public:
  std::int32_t id = 0, FieldType = 0, Order = 0, FKCategory = 0;
  std::string Caption, Description, Default;
  bool Required = false, Visible = false, ColumnSpan = false, Reserved = false;

  // Stores the definition into the row of its id; with Reorder (default true) a hidden row
  // taken into use is placed after the visible rows and the table renumbered, all in one
  // transaction. Error 1 "Invalid field id" when no row has the id.
  void Update(std::int16_t CustomType, const com::Variant& Reorder);

#define BV_FIELD_MEMBER(Type, Name)              \
  Type Name##Get() const { return Name; }        \
  void Name##Put(Type v) { Name = std::move(v); }
  BV_FIELD_MEMBER(std::int32_t, id) BV_FIELD_MEMBER(std::int32_t, FieldType) BV_FIELD_MEMBER(std::string, Caption)
  BV_FIELD_MEMBER(std::string, Description) BV_FIELD_MEMBER(bool, Required) BV_FIELD_MEMBER(bool, Visible)
  BV_FIELD_MEMBER(bool, ColumnSpan) BV_FIELD_MEMBER(std::string, Default) BV_FIELD_MEMBER(std::int32_t, Order)
  BV_FIELD_MEMBER(bool, Reserved) BV_FIELD_MEMBER(std::int32_t, FKCategory)
#undef BV_FIELD_MEMBER

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FieldDefinition.Update"; }
};

class CustomFields : public com::Object {
 public:
  // The donor field definitions (visible only unless ListAll), by category and field order.
  // WhereClause takes only conditions on the definition's numeric columns (T1.id, T1.type,
  // T1.required, T1.visible, T1.columnSpan, T1.[order], T1.FKCategory) compared with whole
  // numbers, joined by AND, OR, NOT and parentheses, IN lists of whole numbers included;
  // anything else is refused (error 5) before a statement runs.
  com::ComPtr<com::Collection> Definitions(const com::Variant& ListAll, const com::Variant& WhereClause,
                                           const com::Variant& UseCategoryTable);
  com::ComPtr<com::Collection> Definitions2(const com::Variant& ListAll, const com::Variant& UseCategoryTable);
  com::Variant DeleteField(const com::Variant& CustomType);
  com::Variant AddField(const com::Variant& CustomType);
  com::Variant EditField(const com::Variant& CustomType, const com::Variant& FieldId);
  void GetCustomFieldValues(const com::Variant& DonorType, com::Variant& oObject);
  void SetCustomFields(const com::Variant& DonorType, com::Variant& ret);
  com::ComPtr<FieldDefinition> GetNewFieldDefinition() { return com::MakeObject<FieldDefinition>(); }

  // Whether a WhereClause passes the rule above.
  static bool IsAcceptedCondition(const std::string& condition);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.CustomFields"; }
};

}  // namespace benivo
