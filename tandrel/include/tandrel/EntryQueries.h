// Light-weight queries that answer chosen fields of every record of one list (`ListEntries`)
// or one transaction type (`TxnEntries`) as a table of texts, without an object per record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/EnumerationConstants.h"
#include "tandrel/names/Customer.h"

namespace xml {
class Document;
class Node;
}

namespace tandrel {

// The reply element a list query's `IncludeRetElement` names for a field code: "DataExtRet" for
// the custom fields, empty text for the codes of no element (the item and entity types, the
// transaction id) and for codes outside the set.
std::string RetElementOf(std::int32_t code);

inline constexpr std::int32_t kErrListTypeNotSet = static_cast<std::int32_t>(0x80040B5Fu);
inline constexpr std::int32_t kErrTxnTypeNotSet = static_cast<std::int32_t>(0x800407F2u);
inline constexpr std::int32_t kErrNotSupported = static_cast<std::int32_t>(0x80040B5Eu);

// The table both queries fill: Cell(column, record), both from 1, and the wanted columns.
class EntryTable {
 public:
  explicit EntryTable(std::int32_t defaultField) : fields_{defaultField} {}
  // Records found by the last query (the iterator's query counts its records too).
  std::int32_t Count() const { return count_; }
  const std::string& Cell(std::int32_t column, std::int32_t record) const {
    return rows_.at(static_cast<std::size_t>(record - 1)).at(static_cast<std::size_t>(column - 1));
  }
  std::vector<std::int32_t> Fields() const { return fields_; }
  void SetFields(const std::vector<std::int32_t>& v) { fields_ = v; }
  // The field codes as an array from 1, and a caller's array copied in.
  com::Variant FieldsMember() const;
  void SetFieldsMember(const com::Variant& codes);
  // The cells as an array (column 1 to the number of fields, record 1 to `Count`); Empty
  // before the first query.
  com::Variant FieldValueStrings() const;

 protected:
  // A new table of these rows replaces the last one.
  void SetRows(std::vector<std::vector<std::string>> rows);
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::int32_t> fields_;
  std::size_t columns_ = 0;
  std::int32_t count_ = 0;
  bool allocated_ = false;
};

class ListEntries : public com::Object, public EntryTable {
 public:
  ListEntries() : EntryTable(qoFldFullName) {}
  bool IncludeCustomFields() const { return includeCustomFields_; }
  void SetIncludeCustomFields(bool v) { includeCustomFields_ = v; }
  std::int32_t ListType() const { return listType_; }
  void SetListType(std::int32_t v) { listType_ = v; }
  std::int32_t GetByActiveStatus(std::int32_t ActiveStatus, std::int32_t MaxReturned = 0);
  // The iterator: every record read as a customer element.
  com::ComPtr<qcListObject> GetFirst(std::int32_t MaxReturned = 0);
  com::ComPtr<qcListObject> GetNext();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.ListEntries"; }

 private:
  std::string Key() const;
  void CollectCustomFieldNames();
  std::vector<std::vector<std::string>> ReadTable(const xml::Node& response) const;
  bool includeCustomFields_ = false;
  std::int32_t listType_ = 0;
  std::vector<std::string> customNames_;
  com::ComPtr<xml::Document> iteratorReply_;
  std::vector<com::ComPtr<xml::Node>> iteratorRecords_;
  std::size_t cursor_ = 0;
};

class TxnEntries : public com::Object, public EntryTable {
 public:
  TxnEntries() : EntryTable(qoFldTxnId) {}
  std::int32_t TxnType() const { return txnType_; }
  // Bills (2) and invoices (13) only; anything else raises and keeps the old value.
  void SetTxnType(std::int32_t v);
  std::int32_t GetAll(std::int32_t MaxReturned = 0);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.TxnEntries"; }

 private:
  std::int32_t txnType_ = 0;
};

}  // namespace tandrel
