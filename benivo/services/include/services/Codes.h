// The code lists: the registry table donor_lists names each lookup list by a key and names its
// table; Codes reads the registry once and then serves any list by key, as its rows (GetList,
// read afresh on every call) or as its description with the table name (GetListAttributes).
// ListItemManage hands out new, empty list items and lists. The settings pages keep a list's
// entries through a CodeListEditor ("Benivo.CodeListEditor"), which reads the registry with the
// lists' captions and flags itself (an entry is hidden, never deleted, since records keep its id).
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/ListItems.h"

namespace benivo {

// One row of a list.
class CodeItem : public com::Object {
 public:
  std::int32_t id = 0;
  std::string value, Order, Description;
  bool Default = false, Visible = false;

  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; }
  std::string GetValue() const { return value; }
  void SetValue(const std::string& v) { value = v; }
  std::string GetOrder() const { return Order; }
  void SetOrder(const std::string& v) { Order = v; }
  bool GetDefault() const { return Default; }
  void SetDefault(bool v) { Default = v; }
  bool GetVisible() const { return Visible; }
  void SetVisible(bool v) { Visible = v; }
  std::string GetDescription() const { return Description; }
  void SetDescription(const std::string& v) { Description = v; }
  const com::DispatchTable& Table() const override;
};

// One registered list: its table and its rows as last read.
class CodeList : public com::Object {
 public:
  bool Reset = true;
  com::ComPtr<com::Collection> List = com::MakeObject<com::Collection>();
  std::string TableName;

  bool GetReset() const { return Reset; }
  void SetReset(bool v) { Reset = v; }
  com::ComPtr<com::Collection> GetList() const { return List; }
  void SetList(com::ComPtr<com::IDispatch> v);
  std::string GetTable() const { return TableName; }
  void SetTable(const std::string& v) { TableName = v; }
  const com::DispatchTable& Table() const override;
};

class Codes : public com::Object {
 public:
  // Reads the registry; a second call fails at its first row (457), keeping what it had.
  void OnInitialize();
  com::ComPtr<com::Collection> GetList(const com::Variant& Key, const com::Variant& showhidden);
  com::ComPtr<CodeList> GetListAttributes(const com::Variant& Key);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "GetList"; }

 private:
  com::ComPtr<CodeList> Find(const com::Variant& key) const;
  com::ComPtr<com::Collection> registry_ = com::MakeObject<com::Collection>();
};

// A registered list as the settings pages show it: its key, caption, table and whether the
// program fills it itself.
class EditableCodeList : public com::Object {
 public:
  std::string Key, DisplayName, TableName;
  bool ReadOnly = false;

  std::string GetKey() const { return Key; }
  std::string GetDisplayName() const { return DisplayName; }
  std::string GetTableName() const { return TableName; }
  bool GetReadOnly() const { return ReadOnly; }
  const com::DispatchTable& Table() const override;
};

// The settings pages' writer of code-list entries; it reads the registry on first use.
class CodeListEditor : public com::Object {
 public:
  // Every registered list, in the registry's order.
  com::ComPtr<com::Collection> Lists();
  // A new visible entry at the end of the list: its id, or 0 after telling the user why not (no
  // right "settings/customize", an empty value, a value the list has already, a read-only list).
  std::int32_t AddItem(const com::Variant& Key, const com::Variant& Value, const com::Variant& Description);
  // Renames, describes, hides or shows an entry: False after telling the user why not.
  bool UpdateItem(const com::Variant& Key, const com::Variant& Id, const com::Variant& Value,
                  const com::Variant& Description, const com::Variant& Visible);
  // Moves an entry `Offset` places (-1 up, 1 down); the list's order is numbered 1, 2, … afresh.
  bool MoveItem(const com::Variant& Key, const com::Variant& Id, const com::Variant& Offset);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "CodeListEditor"; }

 private:
  com::ComPtr<EditableCodeList> Find(const com::Variant& key);
  com::ComPtr<com::Collection> registry_;
};

class ListItemManage : public com::Object {
 public:
  com::ComPtr<ListItems> GetBlankListItems() { return com::MakeObject<ListItems>(); }
  com::ComPtr<ListItem> GetNewListItem();
  const com::DispatchTable& Table() const override;
};

}  // namespace benivo
