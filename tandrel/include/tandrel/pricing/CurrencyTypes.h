// Currencies: a name, rates and display settings read from the package. A currency is added
// with its name and active flag only and never changed. The list's `Item` and enumerator are
// ordinary members (no default member, no for-each).
#pragma once

#include <optional>
#include <string>

#include "tandrel/FlatListElement.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kCurrencyTraits{"Currency", 26, 53, false, false};

class CurrencyType : public FlatListElement {
 public:
  const ListTraits& Traits() const override { return kCurrencyTraits; }

  float ExchangeRate() const { return exchangeRate_; }
  float EMURate() const { return emuRate_; }
  std::string Symbol() const { return symbol_; }
  std::string Code() const { return code_; }
  bool IsEmu() const { return isEmu_; }
  std::string Country() const { return country_; }
  std::string CurrencyHotKey() const { return hotKey_; }
  std::int16_t SymbolPos() const { return symbolPos_; }
  std::int16_t DecimalPlaces() const { return decimalPlaces_; }
  std::string DecimalSep() const { return decimalSep_; }
  std::string ThousandSep() const { return thousandSep_; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  const com::DispatchTable& Table() const override;

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  float exchangeRate_ = 0, emuRate_ = 0;
  std::string symbol_, code_, country_, hotKey_, decimalSep_, thousandSep_;
  bool isEmu_ = false;
  std::int16_t symbolPos_ = 0, decimalPlaces_ = 0;
};

class CurrencyTypes : public ListCollection<CurrencyType> {
 public:
  CurrencyTypes() : ListCollection<CurrencyType>(kCurrencyTraits) {}
  // Saved records loaded as New ones, to be added by the next commit.
  using qcList::LoadFromRetList;

  // A new currency under its name, New; master only. The parent is accepted and not used.
  com::ComPtr<CurrencyType> Add(const std::string& Name = {}, bool IsActive = true);

  const com::DispatchTable& Table() const override;

 protected:
  bool SendsMaxReturned() const override { return false; }
  // The date span carries the dates alone, so the package answers with active records.
  bool DateSpanIsBare() const override { return true; }
  CommitOptions CommitSettings() const override { return {.cutAtMessageMarker = true}; }

 private:
  com::ComPtr<CurrencyType> AddMember(std::optional<std::string> name, std::optional<bool> active,
                                      std::optional<std::string>) {
    return Add(name.value_or(""), active.value_or(true));
  }
  com::ComPtr<qcListObject> ItemMember(const com::Variant& key) const { return Item(key); }
};

}  // namespace tandrel
