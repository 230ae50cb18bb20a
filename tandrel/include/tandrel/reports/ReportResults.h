// A report's result model and its filters: column headers, rows and their column values,
// the account, entity, item, class and transaction-type filters, and the text list `qcIdList`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"

namespace xml {
class Node;
}

namespace tandrel {

// An ordered list of texts, each its own key (compared without case).
class qcIdList : public com::Object {
 public:
  void Clear() { items_.clear(); }
  void Add(const std::string& ID);  // a text held already raises the duplicate-key error
  std::string Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Remove(const com::Variant& vntIndexKey);
  const std::vector<std::string>& items() const { return items_; }
  const com::DispatchTable& Table() const override;

 private:
  std::size_t IndexOf(const com::Variant& key) const;
  std::vector<std::string> items_;
};

// The account, entity, item and class filters (the class filter has no type).
class rptNameFilter : public com::Object {
 public:
  explicit rptNameFilter(const char* typeElement = nullptr, int enumType = 0)
      : typeElement_(typeElement), enumType_(enumType) {}
  std::int32_t TypeFilter() const { return typeFilter_; }
  void SetTypeFilter(std::int32_t v) { typeFilter_ = v; }
  com::ComPtr<qcIdList> ListIds();
  com::ComPtr<qcIdList> FullNames();
  bool WithChildren() const { return withChildren_; }
  void SetWithChildren(bool v) { withChildren_ = v; }
  void FromDom(const xml::Node& obj);
  void Clear();
  const char* TypeElement() const { return typeElement_; }
  int EnumType() const { return enumType_; }
  const com::DispatchTable& Table() const override;

 private:
  const char* typeElement_;
  int enumType_;
  std::int32_t typeFilter_ = 0;
  com::ComPtr<qcIdList> listIds_, fullNames_;
  bool withChildren_ = false;
};

class rptTxnTypeFilter : public com::Object {
 public:
  void Clear() { types_.clear(); }
  void Add(std::int32_t TxnType) { types_.push_back(TxnType); }
  std::int32_t Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(types_.size()); }
  void FromDom(const xml::Node& obj);
  const std::vector<std::int32_t>& types() const { return types_; }
  const com::DispatchTable& Table() const override;

 private:
  std::vector<std::int32_t> types_;
};

class rptFilters : public com::Object {
 public:
  com::ComPtr<rptNameFilter> AccountFilter();
  com::ComPtr<rptNameFilter> EntityFilter();
  com::ComPtr<rptNameFilter> ItemFilter();
  com::ComPtr<rptNameFilter> ClassFilter();
  com::ComPtr<rptTxnTypeFilter> TxnTypes();
  void Clear();
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<rptNameFilter> account_, entity_, item_, class_;
  com::ComPtr<rptTxnTypeFilter> txnTypes_;
};

class rptColumnHeader : public com::Object {
 public:
  std::int32_t ID = 0, DataType = 0, TitleRow = 0, Field = 0;
  std::string Title;
  std::vector<std::string> titleLines;
  std::int16_t TitleLines() const { return static_cast<std::int16_t>(titleLines.size()); }
  std::string TitleText(std::int32_t index) const;
  void LoadFromDom(const xml::Node& obj);
  const com::DispatchTable& Table() const override;
};

class rptColumnHeaders : public com::Object {
 public:
  bool UserSet = false;
  void Clear() {
    headers_.clear();
    UserSet = false;
  }
  com::ComPtr<rptColumnHeader> Add(std::int32_t Field) {
    auto h = AddHeader(Field);
    UserSet = true;
    return h;
  }
  com::ComPtr<rptColumnHeader> Item(std::int32_t position) const { return headers_.at(static_cast<std::size_t>(position - 1)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(headers_.size()); }
  void ResetHeaders() { headers_.clear(); }
  com::ComPtr<rptColumnHeader> AddHeader(std::int32_t Field);
  const std::vector<com::ComPtr<rptColumnHeader>>& headers() const { return headers_; }
  const com::DispatchTable& Table() const override;

 private:
  std::vector<com::ComPtr<rptColumnHeader>> headers_;
};

class rptColumn : public com::Object {
 public:
  std::int32_t ID = 0;
  std::string Text, DataType;
  void LoadFromDom(const xml::Node& obj);
  const com::DispatchTable& Table() const override;
};

enum qbEnumRptRowType : std::int32_t { qbRptRowTypeText = 1, qbrptRowTypeData = 2, qbRptRowTypeTotal = 3, qbRptRowTypeSubTotal = 4 };

class rptRow : public com::Object {
 public:
  std::int32_t RowType = 0, RowNumber = 0, CollectionIndex = 0;
  std::int16_t IndentLevel = 0;
  std::string Text, Name, RowDataType, RowDataValue, FullName;
  std::vector<com::ComPtr<rptColumn>> columns;
  void LoadFromDom(const xml::Node& obj);
  const com::DispatchTable& Table() const override;
};

class rptRows : public com::Object {
 public:
  void Clear() {
    rows_.clear();
    keys_.clear();
  }
  com::ComPtr<rptRow> Add();
  com::ComPtr<rptRow> AddWithKey(const std::string& skey);  // a key in use raises
  com::ComPtr<rptRow> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(rows_.size()); }
  const std::vector<com::ComPtr<rptRow>>& rows() const { return rows_; }
  const com::DispatchTable& Table() const override;

 private:
  std::vector<com::ComPtr<rptRow>> rows_;
  std::vector<std::string> keys_;  // lower case, "" for none
};

}  // namespace tandrel
