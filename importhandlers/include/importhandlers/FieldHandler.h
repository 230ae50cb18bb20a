// The field handler (BVHandler.cFieldHandler): a destination value from the commands of its
// handler text — source fields, fixed texts and their composition, formats, preferences,
// receipt flags, name parts and gender words from the name parser, household salutations and
// addressees, funds (created with fund 1's accounts when new), their accounts and classes,
// membership types, programs and expiry dates, and contact preferences. A blank result falls to
// the field's default; any failure gives Empty.
//
// The fund names are read once per destination and kept, so that matching a gift's fund costs no
// query; a fund's account and class are read from the database at every look-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/ImportHandler.h"
#include "importhandlers/NameParsing.h"

namespace bvhandler {

class cFieldHandler : public com::Object {
 public:
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }
  std::string GetHouseholdInfoMember(const com::Variant& parsedName, std::int16_t info);
  // The fund named `fundValue`, created with fund 1's accounts when the destination has none
  // of that name; the default unchanged for a blank name.
  com::Variant HandleFund(const com::Variant& fundValue, const com::Variant& defaultValue,
                          const com::Variant& context = com::Variant());
  com::Variant HandleFundMember(const com::Variant& fundValue, const com::Variant& defaultValue) {
    return HandleFund(fundValue, defaultValue);
  }
  // The fund's credit or debit account for the donation type of payment subtype `donationType`.
  com::Variant HandleAccount(const com::Variant& fundId, const com::Variant& accountType,
                             const com::Variant& donationType, const std::string& defaultValue,
                             const com::Variant& context = com::Variant());
  com::Variant HandleAccountMember(const com::Variant& fundId, const com::Variant& accountType,
                                   const com::Variant& donationType, const std::string& defaultValue) {
    return HandleAccount(fundId, accountType, donationType, defaultValue);
  }
  com::Variant HandleClass(const com::Variant& fundId, const std::string& defaultValue,
                           const com::Variant& context = com::Variant());
  com::Variant HandleClassMember(const com::Variant& fundId, const std::string& defaultValue) {
    return HandleClass(fundId, defaultValue);
  }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cFieldHandler"; }

 private:
  // What the handler keeps of one destination.
  struct Funds {
    std::string dsn;
    bool loaded = false;
    com::ComPtr<com::Collection> byName = com::MakeObject<com::Collection>();  // "FK=" + name -> cAttrib
  };

  com::Variant Command(const std::vector<std::string>& parts, const com::Variant& context, const com::Variant& source,
                       const std::string& sParam3, const std::string& defaultText, bool& final);
  void SecondStage(const std::vector<std::string>& parts, const com::Variant& source, const std::string& sParam3,
                   com::Variant& result);
  std::string ParseNamePart(const std::string& name, const std::string& style, const std::string& part);
  std::string ParseSpecification(const com::Variant& source, const std::string& spec);
  std::string GenderOf(const com::Variant& value) const;
  Funds& FundsOf(const com::Variant& context);
  com::Variant GetMembershipExpiry(const com::Variant& context, const com::Variant& levelId, const com::Variant& start);

  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives
  NameParser names_;
  Funds funds_;
};

}  // namespace bvhandler
