// Assembly builds: a quantity of one inventory assembly built on a date (qbXML
// "BuildAssembly"), a row of the transaction engine that is added and never modified, and its
// collection, which queries by dates and ids only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tandrel/base/DescribedTxnList.h"
#include "tandrel/base/TxnDescriptor.h"

namespace tandrel {

class AssemblyBuild : public DescribedTxn {
 public:
  AssemblyBuild();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BuildAssembly"; }

  std::string Item() const { return Ref(TxnField::AssemblyItem).FullName(); }
  // An inventory assembly the company holds (0x800407DE, the empty name too).
  void SetItem(const std::string& name);
  // True while its errors are empty; a build has no checks of its own and clears nothing.
  bool Validate() override;
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  // No setter refuses a saved build: its date too only marks it Dirty.
  bool DateIsNewOnly() const override { return false; }
  std::int32_t XMLModify(xmlBldr& b) override;
};

class AssemblyBuilds : public DescribedTxnList {
 public:
  AssemblyBuilds();
  // Master only: the date (the present for 0), the item when given, then the number, memo
  // and quantity as passed.
  com::ComPtr<AssemblyBuild> Add(const std::string& Item = {}, com::Date TxnDate = {}, const std::string& RefNumber = {},
                                 const std::string& Memo = {}, float QuantityToBuild = 0);
  com::ComPtr<AssemblyBuild> Item(const com::Variant& vntIndexKey) const {
    return com::ComPtr<AssemblyBuild>(static_cast<AssemblyBuild*>(qcTxnList::Item(vntIndexKey).get()));
  }
  // The builds' own queries: no lines, paid status or links. A macro goes in a transaction
  // date filter only: the package's modified-date filter takes none (0x800403EB before
  // anything is sent), so `UseModifiedDate` with a macro of 0 sends an empty one.
  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool UseModifiedDate = false, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate = false,
                             std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  // One empty query for the whole table; `MaxReturned` is taken and not sent.
  std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  const com::DispatchTable& Table() const override;

 protected:
  com::ComPtr<qcTxnObject> NewElement() const override { return com::MakeObject<AssemblyBuild>(); }
  // A message that could not be sent ends the commit with the exchange's own error.
  bool CommitTransportRaises() const override { return true; }
  bool MemberFailureNamedZero() const override { return true; }
  // In the error mode a commit that sends nothing still raises what its builder's last send left.
  bool CommitRaisesRecordedStatus() const override { return true; }

 private:
  // `Add` with the caller's date, which a 0 leaves holding the present.
  com::ComPtr<AssemblyBuild> AddFilling(const std::string& Item, com::Date& TxnDate, const std::string& RefNumber,
                                        const std::string& Memo, float QuantityToBuild);
  // Through dispatch every argument is required.
  com::ComPtr<AssemblyBuild> AddMember(const std::string& item, com::Date& date, const std::string& ref,
                                       const std::string& memo, float quantity) {
    return AddFilling(item, date, ref, memo, quantity);
  }
  std::int32_t ByDateMacroMember(std::int32_t macro, std::optional<bool> modified, std::optional<std::int32_t> max,
                                 std::optional<std::string> path) {
    return GetByDateMacro(macro, modified.value_or(false), max.value_or(0), path.value_or(""));
  }
  std::int32_t ByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetByDateSpan(from, to, modified.value_or(false), max.value_or(0), path.value_or(""));
  }
  std::int32_t AllMember(std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetAll(max.value_or(0), path.value_or(""));
  }
};

}  // namespace tandrel
