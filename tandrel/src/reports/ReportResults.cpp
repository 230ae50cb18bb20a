#include "tandrel/reports/ReportResults.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "KeyedLinesImpl.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace tandrel {
namespace {

[[noreturn]] void NotFound(const char* source) { com::Raise(5, source, "Invalid procedure call or argument"); }
[[noreturn]] void Duplicate(const char* source) {
  com::Raise(457, source, "This key is already associated with an element of this collection");
}

template <class F>
void ForElements(const xml::Node& n, F&& f) {
  for (auto c = n.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) f(*c);
}

template <class F>
void ForAttributes(const xml::Node& n, F&& f) {
  auto attrs = n.attributes();
  for (std::int32_t i = 0; attrs && i < attrs->length(); ++i) {
    auto a = attrs->item(i);
    f(a->nodeName(), a->text());
  }
}

// A number of the answer; a text that is none fails as a type mismatch.
std::int32_t ToInt(const std::string& t) { return com::Variant(t).ToInt32(); }

}  // namespace

// ---- qcIdList ----

std::size_t qcIdList::IndexOf(const com::Variant& key) const {
  if (key.vt() == com::VT_BSTR) {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (com::EqualsNoCase(items_[i], key.ToString())) return i;
    NotFound("qcIdList");
  }
  const std::int32_t p = key.ToInt32();
  if (p < 1 || p > Count()) NotFound("qcIdList");
  return static_cast<std::size_t>(p - 1);
}

void qcIdList::Add(const std::string& ID) {
  for (const auto& held : items_)
    if (com::EqualsNoCase(held, ID)) Duplicate("qcIdList");
  items_.push_back(ID);
}
std::string qcIdList::Item(const com::Variant& key) const { return items_[IndexOf(key)]; }
void qcIdList::Remove(const com::Variant& key) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(IndexOf(key))); }

const com::DispatchTable& qcIdList::Table() const {
  using Q = qcIdList;
  static const auto t = com::DispatchTable::Build<Q>("qcIdList")
                            .Method("Clear", &Q::Clear)
                            .Method("Add", &Q::Add)
                            .Method("Item", &Q::Item)
                            .Get("Count", &Q::Count)
                            .Method("Remove", &Q::Remove)
                            .Done();
  return t;
}

// ---- filters ----

const xml::Node& ReportNodeOf(const com::Variant& obj) {
  auto* node = obj.IsObject() ? dynamic_cast<xml::Node*>(obj.RawDispatch()) : nullptr;
  if (!node) com::RaiseObjectRequired("Tandrel50");
  return *node;
}

com::ComPtr<qcIdList> rptNameFilter::ListIds() {
  if (!listIds_) listIds_ = com::MakeObject<qcIdList>();
  return listIds_;
}
com::ComPtr<qcIdList> rptNameFilter::FullNames() {
  if (!fullNames_) fullNames_ = com::MakeObject<qcIdList>();
  return fullNames_;
}
void rptNameFilter::SetListIds(const com::Variant& list) { listIds_ = ReportObjectOf<qcIdList>(list, "rptFilter"); }
void rptNameFilter::SetFullNames(const com::Variant& list) { fullNames_ = ReportObjectOf<qcIdList>(list, "rptFilter"); }
void rptNameFilter::Clear() {
  ListIds()->Clear();
  FullNames()->Clear();
  typeFilter_ = 0;
  withChildren_ = false;
}
void rptNameFilter::FromDom(const xml::Node& obj) {
  ForElements(obj, [&](const xml::Node& c) {
    const std::string name = c.baseName(), text = c.text();
    if (typeElement_ && name == typeElement_) typeFilter_ = XmlToEnum(text, enumType_);
    else if (name == "ListID") ListIds()->Add(text);
    else if (name == "FullName") FullNames()->Add(text);
    else if (name == "ListIDWithChildren") {
      ListIds()->Add(text);
      withChildren_ = true;
    } else if (name == "FullNameWithChildren") {
      FullNames()->Add(text);
      withChildren_ = true;
    }
  });
}
com::Variant rptNameFilter::FromDomMember(const com::Variant& obj) {
  FromDom(ReportNodeOf(obj));
  return {};
}

template <class F>
com::DispatchTable rptNameFilter::MakeTable(const char* className, bool typed) {
  auto b = com::DispatchTable::Build<F>(className);
  if (typed) b.Property("TypeFilter", &F::TypeFilter, &F::SetTypeFilter);
  return b.Get("ListIds", &F::ListIds)
      .PutRef("ListIds", &F::SetListIds)
      .Get("FullNames", &F::FullNames)
      .PutRef("FullNames", &F::SetFullNames)
      .Property("WithChildren", &F::WithChildren, &F::SetWithChildren)
      .Method("FromDom", &F::FromDomMember)
      .Done();
}

rptAccountFilter::rptAccountFilter() : rptNameFilter("AccountTypeFilter", qoeReportAccountFilters) {}
rptItemFilter::rptItemFilter() : rptNameFilter("ItemTypeFilter", qoeItemType) {}
rptEntityFilter::rptEntityFilter() : rptNameFilter("EntityTypeFilter", qoeEntityType) {}

const com::DispatchTable& rptAccountFilter::Table() const {
  static const auto t = MakeTable<rptAccountFilter>("rptAccountFilter", true);
  return t;
}
const com::DispatchTable& rptItemFilter::Table() const {
  static const auto t = MakeTable<rptItemFilter>("rptItemFilter", true);
  return t;
}
const com::DispatchTable& rptEntityFilter::Table() const {
  static const auto t = MakeTable<rptEntityFilter>("rptEntityFilter", true);
  return t;
}
const com::DispatchTable& rptClassFilter::Table() const {
  static const auto t = MakeTable<rptClassFilter>("rptClassFilter", false);
  return t;
}

// The types are added without keys: a text finds none.
std::size_t rptTxnTypeFilter::IndexOf(const com::Variant& key) const {
  if (key.vt() == com::VT_BSTR) NotFound("rptTxnTypeFilter");
  const std::int32_t p = key.ToInt32();
  if (p < 1 || p > Count()) NotFound("rptTxnTypeFilter");
  return static_cast<std::size_t>(p - 1);
}
std::int32_t rptTxnTypeFilter::Item(const com::Variant& key) const { return types_[IndexOf(key)]; }
void rptTxnTypeFilter::Remove(const com::Variant& key) {
  types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(IndexOf(key)));
}
void rptTxnTypeFilter::FromDom(const xml::Node& obj) {
  ForElements(obj, [&](const xml::Node& c) {
    if (c.baseName() == "TxnTypeFilter") types_.push_back(XmlToEnum(c.text(), qoeTxnType));
  });
}
com::Variant rptTxnTypeFilter::FromDomMember(const com::Variant& obj) {
  FromDom(ReportNodeOf(obj));
  return {};
}
const com::DispatchTable& rptTxnTypeFilter::Table() const {
  using F = rptTxnTypeFilter;
  static const auto t = com::DispatchTable::Build<F>("rptTxnTypeFilter")
                            .Method("Clear", &F::Clear)
                            .Method("Add", &F::Add)
                            .Method("Item", &F::Item)
                            .Get("Count", &F::Count)
                            .Method("Remove", &F::Remove)
                            .Method("FromDom", &F::FromDomMember)
                            .Done();
  return t;
}

com::ComPtr<rptAccountFilter> rptFilters::AccountFilter() {
  if (!account_) account_ = com::MakeObject<rptAccountFilter>();
  return account_;
}
com::ComPtr<rptEntityFilter> rptFilters::EntityFilter() {
  if (!entity_) entity_ = com::MakeObject<rptEntityFilter>();
  return entity_;
}
com::ComPtr<rptItemFilter> rptFilters::ItemFilter() {
  if (!item_) item_ = com::MakeObject<rptItemFilter>();
  return item_;
}
com::ComPtr<rptClassFilter> rptFilters::ClassFilter() {
  if (!class_) class_ = com::MakeObject<rptClassFilter>();
  return class_;
}
com::ComPtr<rptTxnTypeFilter> rptFilters::TxnTypes() {
  if (!txnTypes_) txnTypes_ = com::MakeObject<rptTxnTypeFilter>();
  return txnTypes_;
}
void rptFilters::SetAccountFilter(const com::Variant& f) { account_ = ReportObjectOf<rptAccountFilter>(f, "rptFilters"); }
void rptFilters::SetEntityFilter(const com::Variant& f) { entity_ = ReportObjectOf<rptEntityFilter>(f, "rptFilters"); }
void rptFilters::SetItemFilter(const com::Variant& f) { item_ = ReportObjectOf<rptItemFilter>(f, "rptFilters"); }
void rptFilters::SetTxnTypes(const com::Variant& f) { txnTypes_ = ReportObjectOf<rptTxnTypeFilter>(f, "rptFilters"); }
void rptFilters::SetClassFilter(const com::Variant& f) { class_ = ReportObjectOf<rptClassFilter>(f, "rptFilters"); }
void rptFilters::Clear() {
  AccountFilter()->Clear();
  EntityFilter()->Clear();
  ItemFilter()->Clear();
  ClassFilter()->Clear();
  TxnTypes()->Clear();
}
const com::DispatchTable& rptFilters::Table() const {
  using F = rptFilters;
  static const auto t = com::DispatchTable::Build<F>("rptFilters")
                            .Get("AccountFilter", &F::AccountFilter)
                            .PutRef("AccountFilter", &F::SetAccountFilter)
                            .Get("EntityFilter", &F::EntityFilter)
                            .PutRef("EntityFilter", &F::SetEntityFilter)
                            .Get("ItemFilter", &F::ItemFilter)
                            .PutRef("ItemFilter", &F::SetItemFilter)
                            .Get("TxnTypes", &F::TxnTypes)
                            .PutRef("TxnTypes", &F::SetTxnTypes)
                            .Get("ClassFilter", &F::ClassFilter)
                            .PutRef("ClassFilter", &F::SetClassFilter)
                            .Method("Clear", &F::Clear)
                            .Done();
  return t;
}

// ---- columns and rows ----

std::int32_t DataTypeCode(const std::string& t, std::int32_t old) {
  if (t == "STRTYPE" || t == "ENUMTYPE") return 8;
  if (t == "DATETYPE") return 7;
  if (t == "AMTTYPE" || t == "QUANTYPE") return 6;
  if (t == "INTTYPE") return 3;
  if (t == "BOOLTYPE") return 11;
  if (t == "PERCENTTYPE" || t == "TIMEINTERVALTYPE") return 4;
  return old;
}

std::string rptColumnHeader::TitleText(std::int32_t index) const {
  if (index < 1 || index > TitleLines()) com::Raise(9, "rptColumnHeader", "Subscript out of range");
  return titleLines[static_cast<std::size_t>(index - 1)];
}

void rptColumnHeader::SetTitleText(std::int32_t index, const std::string& text) {
  if (index < 1 || index > TitleLines()) com::Raise(9, "rptColumnHeader", "Subscript out of range");
  titleLines[static_cast<std::size_t>(index - 1)] = text;
}

void rptColumnHeader::SetTitleLines(std::int16_t count) {
  titleLines.assign(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)), std::string());
}

void rptColumnHeader::LoadFromDom(const xml::Node& obj) {
  ForAttributes(obj, [&](const std::string& name, const std::string& value) {
    if (name == "colID") ID = ToInt(value);
    else if (name == "dataType") DataType = DataTypeCode(value, DataType);
  });
  TitleRow = 0;
  ForElements(obj, [&](const xml::Node& c) {
    if (c.baseName() == "ColTitle") {
      ForAttributes(c, [&](const std::string& name, const std::string& value) {
        if (name == "titleRow") titleLines.resize(static_cast<std::size_t>(std::max(ToInt(value), 0)));
        else if (name == "value") {
          Title = value;
          if (titleLines.empty()) titleLines.resize(1);
          titleLines.back() = value;
        }
      });
    } else if (c.baseName() == "ColType") {
      const std::string t = c.text();
      Field = t.rfind("Unsupported", 0) == 0 ? 0 : XmlToEnum(t, qoeReportField);
    }
  });
}

const com::DispatchTable& rptColumnHeader::Table() const {
  using H = rptColumnHeader;
  static const auto t = com::DispatchTable::Build<H>("rptColumnHeader")
                            .Property("ID", &H::template Read<&H::ID>, &H::template Write<&H::ID>)
                            .Property("DataType", &H::template Read<&H::DataType>, &H::template Write<&H::DataType>)
                            .Property("TitleRow", &H::template Read<&H::TitleRow>, &H::template Write<&H::TitleRow>)
                            .Property("Title", &H::template Read<&H::Title>, &H::template Write<&H::Title>)
                            .Property("Field", &H::template Read<&H::Field>, &H::template Write<&H::Field>)
                            .Property("TitleLines", &H::TitleLines, &H::SetTitleLines)
                            .Property("TitleText", &H::TitleText, &H::SetTitleText)
                            .Done();
  return t;
}

com::ComPtr<rptColumnHeader> rptColumnHeaders::AddHeader(std::int32_t Field) {
  auto h = com::MakeObject<rptColumnHeader>();
  h->Field = Field;
  headers_.Append(h, std::nullopt);
  return h;
}
std::int32_t rptColumnHeaders::AddObject(const com::Variant& oNew) {
  headers_.Append(ReportObjectOf<rptColumnHeader>(oNew, "rptColumnHeaders"), std::nullopt);
  return Count();
}
const com::DispatchTable& rptColumnHeaders::Table() const {
  using H = rptColumnHeaders;
  static const auto t = com::DispatchTable::Build<H>("rptColumnHeaders")
                            .Property("UserSet", &H::template Read<&H::UserSet>, &H::template Write<&H::UserSet>)
                            .Method("Clear", &H::Clear)
                            .Method("Add", &H::Add)
                            .Method("Item", &H::Item)
                            .Get("Count", &H::Count)
                            .Get("NewEnum", &H::NewEnum, com::DISPID_NEWENUM)
                            .Method("AddObject", &H::AddObject)
                            .Method("Remove", &H::Remove)
                            .Done();
  return t;
}

void rptColumn::LoadFromDom(const xml::Node& obj) {
  ForAttributes(obj, [&](const std::string& name, const std::string& value) {
    if (name == "colID") ID = ToInt(value);
    else if (name == "value") Text = value;
    else if (name == "dataType") DataType = value;
  });
}
const com::DispatchTable& rptColumn::Table() const {
  using C = rptColumn;
  static const auto t = com::DispatchTable::Build<C>("rptColumn")
                            .Property("ID", &C::template Read<&C::ID>, &C::template Write<&C::ID>)
                            .Property("Text", &C::template Read<&C::Text>, &C::template Write<&C::Text>)
                            .Property("DataType", &C::template Read<&C::DataType>, &C::template Write<&C::DataType>)
                            .Done();
  return t;
}

com::ComPtr<rptColumn> rptColumns::Add() {
  auto column = com::MakeObject<rptColumn>();
  columns_.Append(column, std::nullopt);
  return column;
}
std::int32_t rptColumns::AddObject(const com::Variant& oNew) {
  columns_.Append(ReportObjectOf<rptColumn>(oNew, "rptColumns"), std::nullopt);
  return Count();
}
const com::DispatchTable& rptColumns::Table() const {
  using C = rptColumns;
  static const auto t = com::DispatchTable::Build<C>("rptColumns")
                            .Method("Clear", &C::Clear)
                            .Method("Add", &C::Add)
                            .Method("Item", &C::Item)
                            .Get("Count", &C::Count)
                            .Get("NewEnum", &C::NewEnum, com::DISPID_NEWENUM)
                            .Method("AddObject", &C::AddObject)
                            .Method("Remove", &C::Remove)
                            .Done();
  return t;
}

void AssignInt16(std::int16_t& to, const com::Variant& v) {
  std::int16_t converted = 0;
  com::detail::ConvertArg(v, converted);
  to = converted;
}

void rptRow::Assign(std::int16_t& to, const com::Variant& v) { AssignInt16(to, v); }

com::ComPtr<rptColumns> rptRow::Columns() {
  if (!columns_) columns_ = com::MakeObject<rptColumns>();
  return columns_;
}
const std::vector<com::ComPtr<rptColumn>>& rptRow::columns() const {
  static const std::vector<com::ComPtr<rptColumn>> none;
  return columns_ ? columns_->columns() : none;
}

void rptRow::LoadFromDom(const xml::Node& obj) {
  const std::string kind = obj.baseName();
  RowType = kind == "TextRow" ? 1 : kind == "DataRow" ? 2 : kind == "TotalRow" ? 3 : kind == "SubtotalRow" ? 4 : 0;
  ForAttributes(obj, [&](const std::string& name, const std::string& value) {
    if (name == "rowNumber") RowNumber = ToInt(value);
    else if (name == "value") Text = value;
  });
  ForElements(obj, [&](const xml::Node& c) {
    if (c.baseName() == "ColData") {
      Columns()->Add()->LoadFromDom(c);
    } else if (c.baseName() == "RowData") {
      ForAttributes(c, [&](const std::string& name, const std::string& value) {
        if (name == "rowType") RowDataType = value;
        else if (name == "value") RowDataValue = value;
      });
    }
  });
}
const com::DispatchTable& rptRow::Table() const {
  using R = rptRow;
  static const auto t = com::DispatchTable::Build<R>("rptRow")
                            .Property("RowType", &R::template Read<&R::RowType>, &R::template Write<&R::RowType>)
                            .Property("RowNumber", &R::template Read<&R::RowNumber>, &R::template Write<&R::RowNumber>)
                            .Property("Text", &R::template Read<&R::Text>, &R::template Write<&R::Text>)
                            .Property("Name", &R::template Read<&R::Name>, &R::template Write<&R::Name>)
                            .Property("RowDataType", &R::template Read<&R::RowDataType>, &R::template Write<&R::RowDataType>)
                            .Property("RowDataValue", &R::template Read<&R::RowDataValue>, &R::template Write<&R::RowDataValue>)
                            .Property("CollectionIndex", &R::template Read<&R::CollectionIndex>, &R::template Write<&R::CollectionIndex>)
                            .Property("IndentLevel", &R::template Read<&R::IndentLevel>, &R::template Write<&R::IndentLevel>)
                            .Property("UserData", &R::template Read<&R::UserData>, &R::template Write<&R::UserData>)
                            .Property("FullName", &R::template Read<&R::FullName>, &R::template Write<&R::FullName>)
                            .Get("Columns", &R::Columns)
                            .Done();
  return t;
}

com::ComPtr<rptRow> rptRows::Add() {
  auto row = com::MakeObject<rptRow>();
  rows_.Append(row, std::nullopt);
  return row;
}
com::ComPtr<rptRow> rptRows::AddWithKey(const std::string& skey) {
  auto row = com::MakeObject<rptRow>();
  rows_.Append(row, skey);
  return row;
}
std::int32_t rptRows::AddObject(const com::Variant& oNew) {
  rows_.Append(ReportObjectOf<rptRow>(oNew, "rptRows"), std::nullopt);
  return Count();
}
const com::DispatchTable& rptRows::Table() const {
  using R = rptRows;
  static const auto t = com::DispatchTable::Build<R>("rptRows")
                            .Method("Clear", &R::Clear)
                            .Method("Add", &R::Add)
                            .Method("AddWithKey", &R::AddWithKey)
                            .Method("Item", &R::Item)
                            .Get("Count", &R::Count)
                            .Get("NewEnum", &R::NewEnum, com::DISPID_NEWENUM)
                            .Method("AddObject", &R::AddObject)
                            .Method("Remove", &R::Remove)
                            .Done();
  return t;
}

template class KeyedLines<rptColumnHeader>;
template class KeyedLines<rptColumn>;
template class KeyedLines<rptRow>;

}  // namespace tandrel
