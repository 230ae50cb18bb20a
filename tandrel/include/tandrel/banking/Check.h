// `Check`: a check written against a bank account, with its address, its to-be-printed flag
// and its amount in words. A check read from the package can go back as a modify (from
// qbXML 6.0), for its own changed flags or for its changed lines.
#pragma once

#include <string>

#include "tandrel/banking/BankingTxn.h"

namespace tandrel {

inline constexpr TxnTraits kCheckTraits{.kind = "Check",
                                        .guardSource = "Check",
                                        .objectType = 27,
                                        .voidType = "Check",
                                        .keyed = false,
                                        .lineQueries = true,
                                        .cutStatusMessage = false,
                                        .notMemberField = "Check",
                                        .positionsAsKeys = true,
                                        .entityFilter = "EntityFilter",
                                        .masterCheckFirst = true};

// The amount in words as a check prints it: "One Hundred Fifteen and 50/100". The amount is
// rounded to cents first; negatives begin "Minus ".
std::string AmountInWords(com::Currency amount);

class Check : public BankingTxn {
 public:
  Check();
  const TxnTraits& Traits() const override { return kCheckTraits; }

  bool IsToBePrinted() const { return isToBePrinted_; }
  void SetIsToBePrinted(bool value);
  // A bank account (0x800407E3 otherwise); the previous one stays on a refusal.
  void SetAccount(const std::string& name) override;
  std::string AmountAsString() const { return AmountInWords(Amount()); }

  // ---- library-internal ----
  bool LinesChanged() const override;
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Check"; }

 protected:
  void CheckAccount(qcErrors& errors) override;
  const char* MasterName() const override { return "Checks"; }
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  void WriteBody(xmlBldr& b, bool isMod) const;
  bool isToBePrinted_ = false;
};

}  // namespace tandrel
