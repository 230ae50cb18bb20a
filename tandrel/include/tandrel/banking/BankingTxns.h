// `Checks`, `CreditCardCharges` and `CreditCardCredits`: the banking transaction collections.
// Their queries take a paid status besides the usual filters; added and loaded elements are
// held by position only; a commit numbers every element by its position. A check read from
// the package whose lines changed goes back as a modify; a card element never does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"
#include "tandrel/Conversions.h"
#include "tandrel/banking/Check.h"
#include "tandrel/banking/CreditCardTxn.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

// `qbEnumPaidStatus`: 1 all (nothing sent), 2 paid only, 3 not paid only.
template <class E>
class BankingTxns : public TxnCollection<E> {
 public:
  explicit BankingTxns(const TxnTraits& traits) : TxnCollection<E>(traits) {}

  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              std::int32_t PaidStatus = 1, const std::string& sMDBPath = {}) {
    Scope paid(*this, PaidStatus);
    return qcTxnList::GetByDateMacro(DateMacro, IncludeLineItems, MaxReturned, sMDBPath);
  }
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate = false,
                             bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                             const std::string& sMDBPath = {}) {
    Scope paid(*this, PaidStatus);
    return qcTxnList::GetByDateSpan(FromDate, ToDate, UseModifiedDate, IncludeLineItems, MaxReturned, sMDBPath);
  }
  // `MaxReturned` is taken and not sent.
  std::int32_t GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren = false,
                           bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                           const std::string& sMDBPath = {}) {
    (void)MaxReturned;
    Scope paid(*this, PaidStatus);
    return qcTxnList::GetByEntity(EntityList, WithChildren, IncludeLineItems, sMDBPath);
  }
  std::int32_t GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren = false,
                            bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                            const std::string& sMDBPath = {}) {
    (void)MaxReturned;
    Scope paid(*this, PaidStatus);
    return qcTxnList::GetByAccount(AccountList, WithChildren, IncludeLineItems, sMDBPath);
  }
  std::int32_t GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                              bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                              const std::string& sMDBPath = {}) {
    Scope paid(*this, PaidStatus);
    return qcTxnList::GetByRefNumber(FromRefNumber, ToRefNumber, IncludeLineItems, MaxReturned, sMDBPath);
  }
  std::int32_t GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType,
                                   bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                                   std::int32_t PaidStatus = 1, const std::string& sMDBPath = {}) {
    Scope paid(*this, PaidStatus);
    return qcTxnList::GetByRefNumberMatch(MatchString, MatchType, IncludeLineItems, MaxReturned, sMDBPath);
  }
  std::int32_t GetAll(bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                      const std::string& sMDBPath = {}) {
    Scope paid(*this, PaidStatus);
    return qcTxnList::GetAll(IncludeLineItems, MaxReturned, sMDBPath);
  }

 protected:
  using Scope = typename qcTxnList::PaidStatusScope;
  // A message that cannot be sent ends the commit with the exchange's own error, whatever the
  // error mode; nothing is recorded for its requests.
  bool CommitTransportRaises() const override { return true; }
  bool ForeignMemberRefusedAfterItsValidate() const override { return true; }
  // An element of `Add`: on the master only, appended by position.
  void Append(const com::ComPtr<E>& element) { this->AddLoaded(element); }
  // The dispatch forms of the queries that take a paid status.
  std::int32_t GetByDateMacroMember(std::int32_t macro, std::optional<bool> lines, std::optional<std::int32_t> max,
                                    std::optional<std::int32_t> paid, std::optional<std::string> path) {
    return GetByDateMacro(macro, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
  }
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                   std::optional<bool> lines, std::optional<std::int32_t> max,
                                   std::optional<std::int32_t> paid, std::optional<std::string> path) {
    return GetByDateSpan(from, to, modified.value_or(false), lines.value_or(true), max.value_or(0), paid.value_or(1),
                         path.value_or(""));
  }
  std::int32_t GetByEntityMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                 std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                 std::optional<std::string> path) {
    return GetByEntity(ArrayTexts(list), children.value_or(false), lines.value_or(true), max.value_or(0),
                       paid.value_or(1), path.value_or(""));
  }
  std::int32_t GetByAccountMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                  std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                  std::optional<std::string> path) {
    return GetByAccount(ArrayTexts(list), children.value_or(false), lines.value_or(true), max.value_or(0),
                        paid.value_or(1), path.value_or(""));
  }
  std::int32_t GetByRefNumberMember(const std::string& from, const std::string& to, std::optional<bool> lines,
                                    std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                    std::optional<std::string> path) {
    return GetByRefNumber(from, to, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
  }
  std::int32_t GetByRefNumberMatchMember(const std::string& match, std::int32_t type, std::optional<bool> lines,
                                         std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                         std::optional<std::string> path) {
    return GetByRefNumberMatch(match, type, lines.value_or(true), max.value_or(0), paid.value_or(1),
                               path.value_or(""));
  }
  std::int32_t GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max,
                            std::optional<std::int32_t> paid, std::optional<std::string> path) {
    return GetAll(lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
  }
  // The members the three collections answer alike, ahead of the shared ones.
  template <class T>
  static auto& AddQueries(T& builder) {
    return builder.Method("GetByDateMacro", &BankingTxns::GetByDateMacroMember)
        .Method("GetByDateSpan", &BankingTxns::GetByDateSpanMember)
        .Method("GetByEntity", &BankingTxns::GetByEntityMember)
        .Method("GetByAccount", &BankingTxns::GetByAccountMember)
        .Method("GetByRefNumber", &BankingTxns::GetByRefNumberMember)
        .Method("GetByRefNumberMatch", &BankingTxns::GetByRefNumberMatchMember)
        .Method("GetAll", &BankingTxns::GetAllMember);
  }
};

class Checks : public BankingTxns<Check> {
 public:
  Checks() : BankingTxns<Check>(kCheckTraits) {}

  // A check on the master: a zero date becomes now, the account is set only when named (and
  // must be a bank account), the number only when given, the address from the seven texts.
  com::ComPtr<Check> Add(const std::string& Account = {}, const std::string& PayeeEntity = {}, com::Date TxnDate = {},
                         const std::string& RefNumber = {}, bool IsToBePrinted = true, const std::string& Memo = {},
                         const std::string& AddressLine1 = {}, const std::string& AddressLine2 = {},
                         const std::string& AddressLine3 = {}, const std::string& AddressCity = {},
                         const std::string& AddressState = {}, const std::string& AddressPostalCode = {},
                         const std::string& AddressCountry = {});

  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<Check> AddMember(std::optional<std::string> account, std::optional<std::string> payee,
                               std::optional<com::Date> date, std::optional<std::string> ref,
                               std::optional<bool> print, std::optional<std::string> memo,
                               std::optional<std::string> line1, std::optional<std::string> line2,
                               std::optional<std::string> line3, std::optional<std::string> city,
                               std::optional<std::string> state, std::optional<std::string> postal,
                               std::optional<std::string> country);
};

// The two card collections differ only in their element.
template <class E>
class CardTxns : public BankingTxns<E> {
 public:
  explicit CardTxns(const TxnTraits& traits) : BankingTxns<E>(traits) {}

  // An element on the master: a zero date becomes now; the account is taken as named.
  com::ComPtr<E> Add(const std::string& Account = {}, const std::string& PayeeEntity = {}, com::Date TxnDate = {},
                     const std::string& RefNumber = {}, const std::string& Memo = {});

  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<E> AddMember(std::optional<std::string> account, std::optional<std::string> payee,
                           std::optional<com::Date> date, std::optional<std::string> ref,
                           std::optional<std::string> memo) {
    return Add(account.value_or(""), payee.value_or(""), date.value_or(com::Date{}), ref.value_or(""),
               memo.value_or(""));
  }
};

class CreditCardCharges : public CardTxns<CreditCardCharge> {
 public:
  CreditCardCharges() : CardTxns<CreditCardCharge>(kCreditCardChargeTraits) {}
};

class CreditCardCredits : public CardTxns<CreditCardCredit> {
 public:
  CreditCardCredits() : CardTxns<CreditCardCredit>(kCreditCardCreditTraits) {}
};

}  // namespace tandrel
