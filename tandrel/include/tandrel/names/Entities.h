// `Entities`: customers, vendors, employees and other names read together with one query, each
// record kept as an element of its own list's class; entity references resolve through the
// company's instance. It reads and deletes names, never adds or changes one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kEntityTraits{"Entity", 13, 57, false, false};

class Entities : public qcList {
 public:
  Entities() : qcList(kEntityTraits) {}

  // Kept for the interface (from qbXML 2.0): the package's entity query takes no owner IDs, so
  // no query of this list asks for custom fields.
  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  void SetIncludeDataExtensions(bool value);
  // The entity type (1 customer, 2 employee, 3 other name, 4 vendor) of the element built last.
  std::int32_t LastEntityType() const { return lastEntityType_; }
  // `EntityType` says which list the ListID is in.
  std::int32_t Delete(const std::string& ListID, std::int32_t EntityType, bool bRemove = true);
  using qcList::GetByFullNames;
  using qcList::GetByListIDs;
  // A loaded element joins the list with the list's errors cleared first.
  void AddObject(const com::ComPtr<qcListObject>& oObject) override;

  const com::DispatchTable& Table() const override;

 protected:
  com::ComPtr<qcListObject> NewElement() const override;
  com::ComPtr<qcListObject> NewElementFor(const xml::Node& record) override;
  std::string PartialAnswerText(std::int32_t status) const override;
  bool AddsNewElements() const override { return false; }
  // The lookups are framed like the filtered queries, without a requestID, and no query but the
  // full ones writes `ActiveStatus`.
  bool LookupsCarryRequestID() const override { return false; }
  bool DateSpanIsBare() const override { return true; }
  // A lookup of several names that the package answers in part (500, some are not there) is a
  // refusal like any other: recorded, and nothing loaded.
  bool LookupsOfManyTakePartAnswers() const override { return false; }
  // The commit starts its (never sent) message on the query builder, so in the error mode it
  // raises the status the last query left there.
  CommitOptions CommitSettings() const override { return {.recordedStatusRaises = true}; }
  bool CommitsOnQueryBuilder() const override { return true; }

 private:
  std::int32_t DeleteMember(const std::string& id, std::int32_t type, std::optional<bool> remove) {
    return Delete(id, type, remove.value_or(true));
  }
  std::int32_t lastEntityType_ = 0;
  bool includeDataExtensions_ = false;
};

}  // namespace tandrel
