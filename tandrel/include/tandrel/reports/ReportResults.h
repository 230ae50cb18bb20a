// A report's result model and its filters: column headers, rows and their column values,
// the account, entity, item, class and transaction-type filters, and the text list `qcIdList`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/PublicConstants.h"

namespace xml {
class Node;
}

namespace tandrel {

// The object a caller hands a member that takes one of the report's objects; anything else
// raises the type error.
template <class T>
com::ComPtr<T> ReportObjectOf(const com::Variant& v, const char* source) {
  auto dispatch = v.ToDispatch();
  auto* object = dynamic_cast<T*>(dispatch.get());
  if (!object) com::RaiseTypeMismatch(source);
  return object;
}

// The DOM node a caller hands a FromDom member; anything else raises "Object required".
const xml::Node& ReportNodeOf(const com::Variant& obj);

// A written value as a 16-bit integer (the overflow error outside that range); the target is
// unchanged when it fails.
void AssignInt16(std::int16_t& to, const com::Variant& v);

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

// What the account, entity, item and class filters share; each kind below has its own
// automation name, and the class filter has no type.
class rptNameFilter : public com::Object {
 public:
  explicit rptNameFilter(const char* typeElement = nullptr, int enumType = 0)
      : typeElement_(typeElement), enumType_(enumType) {}
  std::int32_t TypeFilter() const { return typeFilter_; }
  void SetTypeFilter(std::int32_t v) { typeFilter_ = v; }
  com::ComPtr<qcIdList> ListIds();
  com::ComPtr<qcIdList> FullNames();
  void SetListIds(const com::Variant& list);
  void SetFullNames(const com::Variant& list);
  bool WithChildren() const { return withChildren_; }
  void SetWithChildren(bool v) { withChildren_ = v; }
  void FromDom(const xml::Node& obj);
  void Clear();
  const char* TypeElement() const { return typeElement_; }
  int EnumType() const { return enumType_; }

 protected:
  com::Variant FromDomMember(const com::Variant& obj);
  // The table of a filter kind: its name, with or without the type.
  template <class F>
  static com::DispatchTable MakeTable(const char* className, bool typed);

 private:
  const char* typeElement_;
  int enumType_;
  std::int32_t typeFilter_ = 0;
  com::ComPtr<qcIdList> listIds_, fullNames_;
  bool withChildren_ = false;
};

class rptAccountFilter : public rptNameFilter {
 public:
  rptAccountFilter();
  const com::DispatchTable& Table() const override;
};

class rptItemFilter : public rptNameFilter {
 public:
  rptItemFilter();
  const com::DispatchTable& Table() const override;
};

class rptEntityFilter : public rptNameFilter {
 public:
  rptEntityFilter();
  const com::DispatchTable& Table() const override;
};

class rptClassFilter : public rptNameFilter {
 public:
  const com::DispatchTable& Table() const override;
};

class rptTxnTypeFilter : public com::Object {
 public:
  void Clear() { types_.clear(); }
  void Add(std::int32_t TxnType) { types_.push_back(TxnType); }
  std::int32_t Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(types_.size()); }
  void Remove(const com::Variant& vntIndexKey);
  void FromDom(const xml::Node& obj);
  const std::vector<std::int32_t>& types() const { return types_; }
  const com::DispatchTable& Table() const override;

 private:
  com::Variant FromDomMember(const com::Variant& obj);
  std::size_t IndexOf(const com::Variant& key) const;
  std::vector<std::int32_t> types_;
};

class rptFilters : public com::Object {
 public:
  com::ComPtr<rptAccountFilter> AccountFilter();
  com::ComPtr<rptEntityFilter> EntityFilter();
  com::ComPtr<rptItemFilter> ItemFilter();
  com::ComPtr<rptTxnTypeFilter> TxnTypes();
  com::ComPtr<rptClassFilter> ClassFilter();
  // Each takes a filter of its own kind; another object raises the type error.
  void SetAccountFilter(const com::Variant& f);
  void SetEntityFilter(const com::Variant& f);
  void SetItemFilter(const com::Variant& f);
  void SetTxnTypes(const com::Variant& f);
  void SetClassFilter(const com::Variant& f);
  void Clear();
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<rptAccountFilter> account_;
  com::ComPtr<rptEntityFilter> entity_;
  com::ComPtr<rptItemFilter> item_;
  com::ComPtr<rptClassFilter> class_;
  com::ComPtr<rptTxnTypeFilter> txnTypes_;
};

class rptColumnHeader : public com::FieldObject<rptColumnHeader> {
 public:
  std::int32_t ID = 0, DataType = 0, TitleRow = 0, Field = 0;
  std::string Title;
  std::vector<std::string> titleLines;
  std::int16_t TitleLines() const { return static_cast<std::int16_t>(titleLines.size()); }
  // That many empty lines, the old ones discarded.
  void SetTitleLines(std::int16_t count);
  std::string TitleText(std::int32_t index) const;
  void SetTitleText(std::int32_t index, const std::string& text);
  void LoadFromDom(const xml::Node& obj);
  const com::DispatchTable& Table() const override;
};

class rptColumnHeaders : public com::FieldObject<rptColumnHeaders> {
 public:
  bool UserSet = false;
  void Clear() {
    headers_.Clear();
    UserSet = false;
  }
  com::ComPtr<rptColumnHeader> Add(std::int32_t Field) {
    auto h = AddHeader(Field);
    UserSet = true;
    return h;
  }
  com::ComPtr<rptColumnHeader> Item(const com::Variant& vntIndexKey) const { return headers_.At(vntIndexKey); }
  std::int32_t Count() const { return static_cast<std::int32_t>(headers_.Size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return headers_.Enum(); }
  // Appends a header object of the caller's and returns the new count.
  std::int32_t AddObject(const com::Variant& oNew);
  void Remove(const com::Variant& vntIndexKey) { headers_.Remove(vntIndexKey); }
  void ResetHeaders() { headers_.Clear(); }
  com::ComPtr<rptColumnHeader> AddHeader(std::int32_t Field);
  const std::vector<com::ComPtr<rptColumnHeader>>& headers() const { return headers_.Lines(); }
  const com::DispatchTable& Table() const override;

 private:
  KeyedLines<rptColumnHeader> headers_;
};

class rptColumn : public com::FieldObject<rptColumn> {
 public:
  std::int32_t ID = 0;
  std::string Text, DataType;
  void LoadFromDom(const xml::Node& obj);
  const com::DispatchTable& Table() const override;
};

class rptColumns : public com::Object {
 public:
  void Clear() { columns_.Clear(); }
  com::ComPtr<rptColumn> Add();
  com::ComPtr<rptColumn> Item(const com::Variant& vntIndexKey) const { return columns_.At(vntIndexKey); }
  std::int32_t Count() const { return static_cast<std::int32_t>(columns_.Size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return columns_.Enum(); }
  // Appends a column object of the caller's and returns the new count.
  std::int32_t AddObject(const com::Variant& oNew);
  void Remove(const com::Variant& vntIndexKey) { columns_.Remove(vntIndexKey); }
  const std::vector<com::ComPtr<rptColumn>>& columns() const { return columns_.Lines(); }
  const com::DispatchTable& Table() const override;

 private:
  KeyedLines<rptColumn> columns_;
};

class rptRow : public com::FieldObject<rptRow> {
 public:
  std::int32_t RowType = 0, RowNumber = 0, CollectionIndex = 0;
  std::int16_t IndentLevel = 0;
  std::string Text, Name, RowDataType, RowDataValue, FullName;
  com::Variant UserData;  // the caller's own value or object
  using FieldObject::Assign;
  static void Assign(std::int16_t& to, const com::Variant& v);
  // The row's column values, made on first use.
  com::ComPtr<rptColumns> Columns();
  // The column values read so far (none before the first use of Columns).
  const std::vector<com::ComPtr<rptColumn>>& columns() const;
  void LoadFromDom(const xml::Node& obj);
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<rptColumns> columns_;
};

class rptRows : public com::Object {
 public:
  void Clear() { rows_.Clear(); }
  com::ComPtr<rptRow> Add();
  com::ComPtr<rptRow> AddWithKey(const std::string& skey);  // a key in use raises
  com::ComPtr<rptRow> Item(const com::Variant& vntIndexKey) const { return rows_.At(vntIndexKey); }
  std::int32_t Count() const { return static_cast<std::int32_t>(rows_.Size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return rows_.Enum(); }
  // Appends a row object of the caller's and returns the new count.
  std::int32_t AddObject(const com::Variant& oNew);
  void Remove(const com::Variant& vntIndexKey) { rows_.Remove(vntIndexKey); }
  const std::vector<com::ComPtr<rptRow>>& rows() const { return rows_.Lines(); }
  const com::DispatchTable& Table() const override;

 private:
  KeyedLines<rptRow> rows_;
};

}  // namespace tandrel
