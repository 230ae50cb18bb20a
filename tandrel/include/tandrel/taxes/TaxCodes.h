// The tax codes of the editions outside the US: read whole, never added or changed here. A
// code is checked by the sales-tax codes' rules; the list is not the company's master and it
// finds no code by ListID, not even one it holds.
#pragma once

#include <optional>
#include <string>

#include "tandrel/FlatListElement.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kTaxCodeTraits{"TaxCode", 54, 54, false, false};

class TaxCode : public FlatListElement {
 public:
  TaxCode() { HoldNoChildren(); }  // a tax code has no children collection at all

  const ListTraits& Traits() const override { return kTaxCodeTraits; }

  std::string Description() const { return description_; }
  float Tax1Rate() const { return tax1Rate_; }
  float Tax2Rate() const { return tax2Rate_; }
  bool Tax1Exempt() const { return tax1Exempt_; }
  bool Tax2Exempt() const { return tax2Exempt_; }
  bool IsPiggybackRate() const { return isPiggybackRate_; }
  bool IsECVatCode() const { return isECVatCode_; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  // The list-element interface refuses the modify in its own words.
  std::int32_t ListObjectXMLModify(xmlBldr& b) override;
  const com::DispatchTable& Table() const override;

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  std::string description_;
  float tax1Rate_ = 0, tax2Rate_ = 0;
  bool tax1Exempt_ = false, tax2Exempt_ = false, isPiggybackRate_ = false, isECVatCode_ = false;
};

class TaxCodes : public ListCollection<TaxCode> {
 public:
  TaxCodes() : ListCollection<TaxCode>(kTaxCodeTraits) {}

  // Every code, with one unfiltered query. The list interface's `GetAll` and `GetActive` send
  // the same query: no status is sent and the count is not limited.
  using qcList::GetAll;
  std::int32_t GetAll(const std::string& sMDBPath);
  // Null for every ListID; nothing is sent.
  com::ComPtr<qcListObject> GetByListID(const std::string& sListID) override;
  // Sends the delete; what the list holds does not change, so `bRemove` has no effect.
  std::int32_t Delete(const std::string& ListID, bool bRemove = true);

  // Read-only: nothing to send.
  std::int32_t Commit() override { return 0; }
  // Only a tax code is taken.
  void AddObject(const com::ComPtr<qcListObject>& oObject) override;

  const com::DispatchTable& Table() const override;

 protected:
  std::string QueryName() const override { return "TaxCodeQueryRq"; }
  bool SendsActiveStatus() const override { return false; }
  bool WritesElementRequests() const override { return false; }

 private:
  std::int32_t GetAllMember(std::optional<std::string> path) { return GetAll(path.value_or("")); }
  std::int32_t DeleteMember(const std::string& id, std::optional<bool> remove) { return Delete(id, remove.value_or(true)); }
  // With a database path the answer goes there and nothing is returned or held.
  com::ComPtr<qcListObject> GetByFullNameMember(const std::string& name, std::optional<std::string> path) {
    return FullNameForm(name, path);
  }
};

}  // namespace tandrel
