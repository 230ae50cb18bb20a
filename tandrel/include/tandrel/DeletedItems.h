// The list elements and transactions the package deleted: `ListDeletedQueryRq` and
// `TxnDeletedQueryRq`, optionally of one object type and within a span of deletion dates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/qcErrors.h"
#include "tandrel/xmlBldr.h"

namespace xml {
class Node;
}

namespace tandrel {

class DeletedItem : public com::Object {
 public:
  std::int32_t DeletedObjectType() const { return type_; }
  std::string ListOrTxnId() const { return id_; }
  com::Date TimeCreated() const { return created_; }
  com::Date TimeDeleted() const { return deleted_; }
  std::string FullNameOrRefNumber() const { return name_; }

  // ---- library-internal ----
  void FromDom(const xml::Node& record);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.DeletedItem"; }

 private:
  std::int32_t type_ = 0;
  std::string id_, name_;
  com::Date created_{}, deleted_{};
};

class DeletedItems : public com::Object {
 public:
  com::ComPtr<qcErrors> Errors();
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<DeletedItem> Item(const com::Variant& vntIndexKey) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return EnumOfLines(items_); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Clear() { items_.clear(); }
  // Asks for the objects deleted from `FromDate` to `ToDate` (either 0: no bound), of
  // `ObjectType` (0: every kind); answers how many were found.
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, std::int32_t ObjectType = 0);
  std::int32_t GetAll(std::int32_t ObjectType = 0) { return GetByDateSpan({}, {}, ObjectType); }

  // ---- library-internal ----
  static bool IsListType(std::int32_t objectType);
  void AddFromDom(const xml::Node& response);
  const std::vector<com::ComPtr<DeletedItem>>& items() const { return items_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.DeletedItems"; }

 private:
  std::vector<com::ComPtr<DeletedItem>> items_;
  com::ComPtr<qcErrors> errors_;
  xmlBldr builder_;
};

}  // namespace tandrel
