// `Accounts`: the chart of accounts. Besides its full name, an account is found by the text
// `Account.NameWithNumber` makes ("1010 · Checking") or by its number alone. The lookups by
// full name (`GetByFullName`, references) take the first form too, never the number alone: a
// number is no full name, and an account of another name must not answer for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/variant.h"
#include "tandrel/accounts/Account.h"
#include "tandrel/qcList.h"

namespace tandrel {

class Accounts : public ListCollection<Account> {
 public:
  Accounts() : ListCollection<Account>(kAccountTraits) {}

  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  // From qbXML 2.0.
  void SetIncludeDataExtensions(bool value);
  // The key, or the number the key carries; null when neither finds an account. A position out
  // of range raises.
  com::ComPtr<Account> Item(const com::Variant& vntIndexKey) const;
  bool ItemExists(const com::Variant& vntIndexKey) const;
  // A new account, master only; nothing is sent until `Commit`.
  com::ComPtr<Account> Add(std::int32_t AccountType, const std::string& Name, const std::string& Parent = {},
                           const std::string& BankNumber = {}, const std::string& Description = {},
                           bool IsActive = true, const std::string& Number = {}, com::Currency OpeningBalance = {},
                           com::Date OpeningBalanceDate = {});
  std::int32_t GetByAccountType(std::int32_t AccountType, std::int32_t MaxReturned = 0,
                                const std::string& sMDBPath = {});

  const com::DispatchTable& Table() const override;

 protected:
  bool IncludesDataExtensions() const override { return includeDataExtensions_; }
  // A refused full query, or one whose answer goes to a database, keeps the accounts held.
  bool EmptiedByFullQueries() const override { return false; }
  // Only the lookup by ListID is framed with a requestID.
  bool LookupCarriesRequestID(const std::string& identifier) const override { return identifier == "ListID"; }
  // An answer that names an account twice keeps the first of that name.
  bool DropsRepeatedKeys() const override { return true; }
  // A lookup answered with the full name of an account held under another ListID (a list read
  // before a rename) hands back the package's account and keeps the one held.
  bool LookupsSkipHeldKeys() const override { return true; }
  // "1010 · Checking" finds the held account Checking; a text without the separator is the key.
  std::string HeldKeyOf(const std::string& fullName) const override;
  CommitOptions CommitSettings() const override { return {.packageField = "QuickBooks response: "}; }

 private:
  com::ComPtr<Account> AddMember(const com::Variant& type, const com::Variant& name, const com::Variant& parent,
                                 const com::Variant& bank, const com::Variant& description,
                                 const com::Variant& active, const com::Variant& number, const com::Variant& balance,
                                 const com::Variant& date);
  std::int32_t GetByAccountTypeMember(std::int32_t type, std::optional<std::int32_t> max,
                                      std::optional<std::string> path) {
    return GetByAccountType(type, max.value_or(0), path.value_or(""));
  }
  // The first account whose number is `number` exactly, or null.
  com::ComPtr<Account> ByNumber(const std::string& number) const;

  bool includeDataExtensions_ = false;
};

}  // namespace tandrel
