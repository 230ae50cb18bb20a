// The sales-tax codes: a code of at most three characters saying whether what carries it is
// taxable. Codes are added, never changed; the master adds them.
#pragma once

#include <optional>
#include <string>

#include "tandrel/FlatListElement.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kSalesTaxCodeTraits{"SalesTaxCode", 2, 2, false, false};

class SalesTaxCode : public FlatListElement {
 public:
  const ListTraits& Traits() const override { return kSalesTaxCodeTraits; }

  std::string Description() const { return description_; }
  bool IsTaxable() const { return isTaxable_; }

  // ---- library-internal ----
  void SetDescription(const std::string& text) { description_ = text; }
  void SetIsTaxable(bool value) { isTaxable_ = value; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  // The list-element face's modify writer writes nothing and refuses nothing: only the
  // object's own `XMLModify` refuses a change.
  std::int32_t ListObjectXMLModify(xmlBldr& b) override { return qcBaseShell::WriteNothing(b); }
  const com::DispatchTable& Table() const override;

  // A code's name (1 to 3 characters) and description (at most 31): the tax codes' rules too.
  static void CheckCode(qcErrors& errors, const std::string& name, const std::string& description);

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override { CheckCode(*Errors(), Name(), description_); }

 private:
  std::string description_;
  bool isTaxable_ = false;
};

class SalesTaxCodes : public ListCollection<SalesTaxCode> {
 public:
  SalesTaxCodes() : ListCollection<SalesTaxCode>(kSalesTaxCodeTraits) {}

  // A new code, New, under its name; master only. No rule is checked until the commit.
  com::ComPtr<SalesTaxCode> Add(const std::string& Name = {}, const std::string& Description = {}, bool IsTaxable = false,
                                bool IsActive = true);

  const com::DispatchTable& Table() const override;

 protected:
  bool SendsMaxReturned() const override { return false; }
  // The date span carries the dates alone, so the package answers with active records.
  bool DateSpanIsBare() const override { return true; }
  CommitOptions CommitSettings() const override { return {.cutAtMessageMarker = true}; }

 private:
  com::ComPtr<SalesTaxCode> AddMember(std::optional<std::string> name, std::optional<std::string> description,
                                      std::optional<bool> taxable, std::optional<bool> active) {
    return Add(name.value_or(""), description.value_or(""), taxable.value_or(false), active.value_or(true));
  }
};

}  // namespace tandrel
