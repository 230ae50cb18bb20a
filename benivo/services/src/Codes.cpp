// Code lists and the list-item factory (see Codes.h). A list's table name comes from the
// registry and reaches a statement only when it is a plain table name, so a registry row can
// never carry SQL of its own into the read.
#include "services/Codes.h"

#include "com/error.h"
#include "com/late.h"
#include "store.h"

namespace benivo {

using com::Variant;

const com::DispatchTable& CodeItem::Table() const {
  using C = CodeItem;
  static const auto table = com::DispatchTable::Build<C>("CodeItem")
                                .Property("id", &C::GetId, &C::SetId)
                                .Property("value", &C::GetValue, &C::SetValue, com::DISPID_VALUE)
                                .Property("Order", &C::GetOrder, &C::SetOrder)
                                .Property("Default", &C::GetDefault, &C::SetDefault)
                                .Property("Visible", &C::GetVisible, &C::SetVisible)
                                .Property("Description", &C::GetDescription, &C::SetDescription)
                                .Done();
  return table;
}

void CodeList::SetList(com::ComPtr<com::IDispatch> v) {
  auto* list = dynamic_cast<com::Collection*>(v.get());
  if (!list) com::RaiseTypeMismatch("CodeList");
  List = com::ComPtr<com::Collection>(list);
}

const com::DispatchTable& CodeList::Table() const {
  using C = CodeList;
  static const auto table = com::DispatchTable::Build<C>("CodeList")
                                .Property("Reset", &C::GetReset, &C::SetReset)
                                .Get("List", &C::GetList)
                                .PutRef("List", &C::SetList)
                                .Property("Table", &C::GetTable, &C::SetTable)
                                .Done();
  return table;
}

void Codes::OnInitialize() {
  auto rs = services::OpenRows("SELECT * FROM donor_lists");
  const std::size_t cKey = services::ColumnIndex(*rs, "key"), cTable = services::ColumnIndex(*rs, "tableName");
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto list = com::MakeObject<CodeList>();
    list->TableName = rs->Value(cTable).ToString();
    registry_->Add(Variant(list), rs->Value(cKey).ToString());
  }
  rs->Close();
}

com::ComPtr<CodeList> Codes::Find(const Variant& key) const {
  const std::string text = key.ToString();
  const Variant* found = registry_->Find(text);
  if (!found) com::Raise(9, "GetList", "List key '" + text + "' was not found.");
  return com::ComPtr<CodeList>(dynamic_cast<CodeList*>(found->RawDispatch()));
}

com::ComPtr<com::Collection> Codes::GetList(const Variant& Key, const Variant& showhidden) {
  const bool all = !showhidden.IsMissing() && showhidden.ToBool();
  auto list = Find(Key);
  if (list->Reset) {
    if (!services::IsPlainName(list->TableName))
      com::Raise(5, "GetList", "The table '" + list->TableName + "' of list key '" + Key.ToString() +
                                   "' is not a plain table name.");
    auto rs = services::OpenRows("SELECT [Order], [Id], [Value], [Description], [Visible] FROM " + list->TableName +
                                 " " + (all ? "" : "WHERE NOT Visible = 0 ") + "ORDER BY [Order] ASC");
    while (list->List->Count() > 0) list->List->Remove(std::size_t{1});
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto item = com::MakeObject<CodeItem>();
      if (const Variant& v = rs->Value(0); !v.IsNull()) item->Order = v.ToString();
      if (const Variant& v = rs->Value(1); !v.IsNull()) item->id = v.ToInt32();
      if (const Variant& v = rs->Value(2); !v.IsNull()) item->value = v.ToString();
      if (const Variant& v = rs->Value(3); !v.IsNull()) item->Description = v.ToString();
      if (const Variant& v = rs->Value(4); !v.IsNull()) item->Visible = v.ToBool();
      list->List->Add(Variant(item));
    }
    rs->Close();
  }
  return list->List;
}

com::ComPtr<CodeList> Codes::GetListAttributes(const Variant& Key) { return Find(Key); }

const com::DispatchTable& Codes::Table() const {
  static const auto table = com::DispatchTable::Build<Codes>("Codes")
                                .Method("OnInitialize", &Codes::OnInitialize)
                                .Method("GetList", &Codes::GetList, com::DISPID_VALUE)
                                .Method("GetListAttributes", &Codes::GetListAttributes)
                                .Done();
  return table;
}

com::ComPtr<ListItem> ListItemManage::GetNewListItem() {
  auto item = com::MakeObject<ListItem>();
  item->SetIsNew(true);
  return item;
}

const com::DispatchTable& ListItemManage::Table() const {
  using L = ListItemManage;
  static const auto table = com::DispatchTable::Build<L>("ListItemManage")
                                .Method("GetBlankListItems", &L::GetBlankListItems)
                                .Method("GetNewListItem", &L::GetNewListItem)
                                .Done();
  return table;
}

}  // namespace benivo
