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
  std::int32_t XMLQueryRs(xmlBldr& b) override;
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
  const com::DispatchTable& Table() const override;

 protected:
  com::ComPtr<qcTxnObject> NewElement() const override { return com::MakeObject<AssemblyBuild>(); }

 private:
  com::ComPtr<AssemblyBuild> AddMember(std::optional<std::string> item, std::optional<com::Date> date,
                                       std::optional<std::string> ref, std::optional<std::string> memo,
                                       std::optional<float> quantity) {
    return Add(item.value_or(""), date.value_or(com::Date{}), ref.value_or(""), memo.value_or(""),
               quantity.value_or(0));
  }
};

}  // namespace tandrel
