#include "tandrel/reports/ReportResults.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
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

std::int32_t ToInt(const std::string& t) {
  std::size_t used = 0;
  const long v = std::stol(t, &used);
  return static_cast<std::int32_t>(v);
}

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

com::ComPtr<qcIdList> rptNameFilter::ListIds() {
  if (!listIds_) listIds_ = com::MakeObject<qcIdList>();
  return listIds_;
}
com::ComPtr<qcIdList> rptNameFilter::FullNames() {
  if (!fullNames_) fullNames_ = com::MakeObject<qcIdList>();
  return fullNames_;
}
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
const com::DispatchTable& rptNameFilter::Table() const {
  using F = rptNameFilter;
  static const auto t = com::DispatchTable::Build<F>("rptFilter")
                            .Property("TypeFilter", &F::TypeFilter, &F::SetTypeFilter)
                            .Get("ListIds", &F::ListIds)
                            .Get("FullNames", &F::FullNames)
                            .Property("WithChildren", &F::WithChildren, &F::SetWithChildren)
                            .Done();
  return t;
}

std::int32_t rptTxnTypeFilter::Item(const com::Variant& key) const {
  const std::int32_t p = key.ToInt32();
  if (p < 1 || p > Count()) NotFound("rptTxnTypeFilter");
  return types_[static_cast<std::size_t>(p - 1)];
}
void rptTxnTypeFilter::FromDom(const xml::Node& obj) {
  ForElements(obj, [&](const xml::Node& c) {
    if (c.baseName() == "TxnTypeFilter") types_.push_back(XmlToEnum(c.text(), qoeTxnType));
  });
}
const com::DispatchTable& rptTxnTypeFilter::Table() const {
  using F = rptTxnTypeFilter;
  static const auto t = com::DispatchTable::Build<F>("rptTxnTypeFilter")
                            .Method("Clear", &F::Clear)
                            .Method("Add", &F::Add)
                            .Method("Item", &F::Item)
                            .Get("Count", &F::Count)
                            .Done();
  return t;
}

com::ComPtr<rptNameFilter> rptFilters::AccountFilter() {
  if (!account_) account_ = com::MakeObject<rptNameFilter>("AccountTypeFilter", qoeReportAccountFilters);
  return account_;
}
com::ComPtr<rptNameFilter> rptFilters::EntityFilter() {
  if (!entity_) entity_ = com::MakeObject<rptNameFilter>("EntityTypeFilter", qoeEntityType);
  return entity_;
}
com::ComPtr<rptNameFilter> rptFilters::ItemFilter() {
  if (!item_) item_ = com::MakeObject<rptNameFilter>("ItemTypeFilter", qoeItemType);
  return item_;
}
com::ComPtr<rptNameFilter> rptFilters::ClassFilter() {
  if (!class_) class_ = com::MakeObject<rptNameFilter>();
  return class_;
}
com::ComPtr<rptTxnTypeFilter> rptFilters::TxnTypes() {
  if (!txnTypes_) txnTypes_ = com::MakeObject<rptTxnTypeFilter>();
  return txnTypes_;
}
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
                            .Get("EntityFilter", &F::EntityFilter)
                            .Get("ItemFilter", &F::ItemFilter)
                            .Get("ClassFilter", &F::ClassFilter)
                            .Get("TxnTypes", &F::TxnTypes)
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
  static const auto t = com::DispatchTable::Build<rptColumnHeader>("rptColumnHeader").Done();
  return t;
}

com::ComPtr<rptColumnHeader> rptColumnHeaders::AddHeader(std::int32_t Field) {
  auto h = com::MakeObject<rptColumnHeader>();
  h->Field = Field;
  headers_.push_back(h);
  return h;
}
const com::DispatchTable& rptColumnHeaders::Table() const {
  using H = rptColumnHeaders;
  static const auto t = com::DispatchTable::Build<H>("rptColumnHeaders").Get("Count", &H::Count).Done();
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
  static const auto t = com::DispatchTable::Build<rptColumn>("rptColumn").Done();
  return t;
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
      auto column = com::MakeObject<rptColumn>();
      column->LoadFromDom(c);
      columns.push_back(column);
    } else if (c.baseName() == "RowData") {
      ForAttributes(c, [&](const std::string& name, const std::string& value) {
        if (name == "rowType") RowDataType = value;
        else if (name == "value") RowDataValue = value;
      });
    }
  });
}
const com::DispatchTable& rptRow::Table() const {
  static const auto t = com::DispatchTable::Build<rptRow>("rptRow").Done();
  return t;
}

com::ComPtr<rptRow> rptRows::Add() {
  rows_.push_back(com::MakeObject<rptRow>());
  keys_.emplace_back();
  return rows_.back();
}
com::ComPtr<rptRow> rptRows::AddWithKey(const std::string& skey) {
  const std::string lower = com::ToLower(skey);
  for (const auto& k : keys_)
    if (!k.empty() && k == lower) Duplicate("rptRows");
  rows_.push_back(com::MakeObject<rptRow>());
  keys_.push_back(lower);
  return rows_.back();
}
com::ComPtr<rptRow> rptRows::Item(const com::Variant& key) const {
  if (key.vt() == com::VT_BSTR) {
    const std::string lower = com::ToLower(key.ToString());
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (!keys_[i].empty() && keys_[i] == lower) return rows_[i];
    NotFound("rptRows");
  }
  const std::int32_t p = key.ToInt32();
  if (p < 1 || p > Count()) NotFound("rptRows");
  return rows_[static_cast<std::size_t>(p - 1)];
}
const com::DispatchTable& rptRows::Table() const {
  using R = rptRows;
  static const auto t = com::DispatchTable::Build<R>("rptRows").Get("Count", &R::Count).Method("Item", &R::Item).Done();
  return t;
}

}  // namespace tandrel
