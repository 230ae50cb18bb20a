/*
 * Keeps accounts in a list that can be searched by key or by account number, and adds or queries
 * them. Item and ItemExists both split the given text with SplitKey, try the key in the base list
 * first and fall back to a scan by number. Add fills a fresh account through its setters and hands
 * it to the list last, and AddMember supplies the defaults when an automation caller leaves
 * arguments out.
 */
#include "tandrel/accounts/Accounts.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Gates.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {

// The blank before the dot is not part of the separator, so "1010· Checking" is split as well.
constexpr std::string_view kNumberSeparator = "\xC2\xB7 ";  // the middle dot and a blank

// The key to look up and the account number a text carries: "1010 · Checking" is the key
// "Checking" with the number "1010"; any other text is both key and number.
struct AccountKey {
  // Stays a variant so that a key that is not text, such as an index, passes through unchanged.
  com::Variant key;
  // Empty only when the given key was not text; Item relies on this.
  std::optional<std::string> number;
};

AccountKey SplitKey(const com::Variant& given) {
  if (!given.IsString()) return {given, std::nullopt};
  const std::string text = given.ToString();
  // In "1010 · Checking" the dot is found at byte 5. The part before it is "1010 " and loses its
  // blank, and the key starts at 5 + 3 = 8, since the dot takes two bytes and the blank one.
  const std::size_t dot = text.find(kNumberSeparator);
  if (dot == std::string::npos) return {given, text};
  std::string number = text.substr(0, dot);
  if (!number.empty() && number.back() == ' ') number.pop_back();
  return {com::Variant(text.substr(dot + kNumberSeparator.size())), number};
}

}  // namespace

void Accounts::SetIncludeDataExtensions(bool value) {
  // The version gate comes before the assignment, so a refused call leaves the flag as it was.
  RequireVersion(20000);
  includeDataExtensions_ = value;
}

// Compares the numbers exactly, one account after another. With duplicates the first in list order
// wins; with no match the result is null.
com::ComPtr<Account> Accounts::ByNumber(const std::string& number) const {
  for (const auto& element : Elements()) {
    // The cast is unchecked, so this list must hold nothing but Account objects.
    auto* account = static_cast<Account*>(element.get());
    if (account->Number() == number) return com::ComPtr<Account>(account);
  }
  return nullptr;
}

com::ComPtr<Account> Accounts::Item(const com::Variant& vntIndexKey) const {
  const AccountKey split = SplitKey(vntIndexKey);
  // The held key goes first: given "1010", an account with that key is preferred to one with that
  // number.
  if (qcList::ItemExists(split.key)) return com::ComPtr<Account>(static_cast<Account*>(qcList::Item(split.key).get()));
  // A key that is not text ends here with an error, so the next line is reached only when there is
  // a number to read.
  if (!split.number) qcList::Item(split.key);  // raises the store's error
  // A text that matches neither key nor number gives null, not an error, so callers have to test
  // the result.
  return ByNumber(*split.number);
}

std::string Accounts::HeldKeyOf(const std::string& fullName) const {
  // "1010 · Checking" becomes "Checking"; a name without the separator comes back unchanged.
  return SplitKey(com::Variant(fullName)).key.ToString();
}

bool Accounts::ItemExists(const com::Variant& vntIndexKey) const {
  // Looks in the same order as Item, so the two agree on what can be found.
  const AccountKey split = SplitKey(vntIndexKey);
  if (qcList::ItemExists(split.key)) return true;
  return split.number && ByNumber(*split.number);
}

com::ComPtr<Account> Accounts::Add(std::int32_t AccountType, const std::string& Name, const std::string& Parent,
                                   const std::string& BankNumber, const std::string& Description, bool IsActive,
                                   const std::string& Number, com::Currency OpeningBalance,
                                   com::Date OpeningBalanceDate) {
  auto account = com::MakeObject<Account>();
  Errors()->Clear();
  // Comes before any field is set and before AddNew, so a failure here adds nothing to the list.
  RequireMaster();
  account->SetName(Name);
  account->SetAccountType(AccountType);
  account->SetBankNumber(BankNumber);
  account->SetDescription(Description);
  account->SetIsActive(IsActive);
  account->SetNumber(Number);
  account->SetOpeningBalance(OpeningBalance);
  account->SetOpeningBalanceDateValue(OpeningBalanceDate);
  if (!Parent.empty()) {
    account->SetParent(Parent);
    // The level is the number of colons in the parent path plus one: parent "Assets" gives 1,
    // "Assets:Bank" gives 2. A top-level account does not get here.
    account->SetSublevel(static_cast<std::int16_t>(std::count(Parent.begin(), Parent.end(), ':') + 1));
  }
  // Comes last so that the list receives the account with its name, parent and other fields
  // already set.
  AddNew(account);
  return account;
}

com::ComPtr<Account> Accounts::AddMember(const com::Variant& type, const com::Variant& name, const com::Variant& parent,
                                         const com::Variant& bank, const com::Variant& description,
                                         const com::Variant& active, const com::Variant& number,
                                         const com::Variant& balance, const com::Variant& date) {
  auto text = [](const com::Variant& v) { return v.IsMissing() ? std::string() : v.ToString(); };
  // A missing active flag means true. A missing balance is zero, which Account::XMLInsert leaves
  // out of the request, and a missing date is day zero, which the account replaces with today when
  // a body needs it.
  return Add(type.IsMissing() ? 0 : type.ToInt32(), text(name), text(parent), text(bank), text(description),
             active.IsMissing() ? true : active.ToBool(), text(number),
             balance.IsMissing() ? com::Currency{} : balance.ToCurrency(),
             date.IsMissing() ? com::Date{} : date.ToDate());
}

std::int32_t Accounts::GetByAccountType(std::int32_t AccountType, std::int32_t MaxReturned,
                                        const std::string& sMDBPath) {
  // Converted before the query starts, so a bad code sends nothing.
  const std::string type = EnumToXml(AccountType, qoeAccountType);  // raises for a code outside 1 to 16
  // The writer holds references to this call's arguments, so it can be used only while this method
  // is running.
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        b.CreateElement("AccountType", type);
      },
      sMDBPath);
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kAccountsOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "GetAll", "GetActive", "GetByFullName", "GetByListID", "GetByNameRange", "GetByNameMatch",
    "GetByAccountType", "GetByDateSpan", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& Accounts::Table() const {
  using A = Accounts;
  // The casts choose the overload that takes a variant. Add is bound to AddMember, since
  // late-bound callers may omit arguments.
  static const auto table = MembersInOrder(
      "Accounts",
      com::DispatchTable::Build<A>("Accounts")
          .Property("IncludeDataExtensions", &A::IncludeDataExtensions, &A::SetIncludeDataExtensions)
          .Get("ItemExists", static_cast<bool (A::*)(const com::Variant&) const>(&A::ItemExists))
          .Method("Item", static_cast<com::ComPtr<Account> (A::*)(const com::Variant&) const>(&A::Item),
          com::DISPID_VALUE)
          .Method("Add", &A::AddMember)
          .Method("GetByAccountType", &A::GetByAccountTypeMember)
          .Inherit(qcList::ListMembers())
          .Done(),
      kAccountsOrder);
  return table;
}

}  // namespace tandrel
