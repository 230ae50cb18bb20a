// `BankingTxn`: what checks and credit-card charges and credits share — an account, a payee,
// a number, a memo, an amount that follows the item and expense lines, an address, the tax
// totals of non-US editions, the lines read again through the master when a reply brought
// none, and the line rules of their checks. A kind says which account it takes, how its
// request bodies look and what else it reads.
#pragma once

#include <cstdint>
#include <string>

#include "com/connection.h"
#include "com/variant.h"
#include "tandrel/Address.h"
#include "tandrel/base/txnExpenseLine.h"
#include "tandrel/base/txnItemLine.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnObject.h"

namespace tandrel {

class BankingTxn : public qcTxnObject {
 public:
  BankingTxn();
  ~BankingTxn() override;

  bool AmountIncludesVAT() const { return amountIncludesVAT_; }
  void SetAmountIncludesVAT(bool value);
  float ExchangeRate() const { return exchangeRate_; }
  // Non-US editions only (0x80040408).
  com::Currency Tax1TotalTotal() const;
  void SetTax1TotalTotal(com::Currency value);
  com::Currency Tax2TotalTotal() const;
  void SetTax2TotalTotal(com::Currency value);
  // The key as stored: empty stays empty.
  std::string CollectionKey() const override { return StoredKey(); }
  com::Date TimeCreated() const { return TimeCreatedValue(); }
  com::Date TimeModified() const { return TimeModifiedValue(); }
  // The lines; an element read without them reads itself again once through the master.
  com::ComPtr<txnItemLines> ItemLines();
  com::ComPtr<txnExpenseLines> ExpenseLines();
  std::string Account() const { return account_->FullName(); }
  virtual void SetAccount(const std::string& name) = 0;
  std::string PayeeEntity() const { return payee_->FullName(); }
  void SetPayeeEntity(const std::string& name);
  com::ComPtr<tandrel::Address> Address() const { return address_; }
  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& value);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency value);
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& value);
  bool Validate() override;
  // The event source of `Warning(Code, Message)`, both by reference. A check or card never
  // raises it: its lines' warnings stop at the element.
  com::ConnectionPoint& Events() { return events_; }

  // ---- library-internal ----
  bool LinesPending() const { return linesPending_; }
  // The lines as held, never read again.
  txnItemLines& HeldItemLines() const { return *itemLines_; }
  txnExpenseLines& HeldExpenseLines() const { return *expenseLines_; }
  // The item lines' total and every expense line's amount.
  void RecomputeAmount();

 protected:
  // The account rule of the kind's check, adding to `errors`.
  virtual void CheckAccount(qcErrors& errors) = 0;
  // The company's property naming the kind's master collection ("Checks").
  virtual const char* MasterName() const = 0;
  qcListObjectRef& AccountRef() const { return *account_; }
  void SetAccountRef(const com::ComPtr<qcListObjectRef>& ref) { account_ = ref; }
  // The tax-included flag as read, without the guard.
  void KeepAmountIncludesVAT(bool value) { amountIncludesVAT_ = value; }
  bool RefNumberGiven() const { return refNumberGiven_; }
  bool Tax1Given() const { return tax1Given_; }
  bool Tax2Given() const { return tax2Given_; }
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;
  // Reads the tax totals and the exchange rate, which only the card kinds keep.
  bool ReadCardFigures(const std::string& name, const xml::Node& field);
  // `AccountRef`, then `PayeeEntityRef`: each when it names something.
  void WriteAccountAndPayee(xmlBldr& b) const;
  void WriteLines(xmlBldr& b, bool isRet, bool isMod) const;
  // The tax totals of non-US editions, each when it was set.
  void WriteTaxTotals(xmlBldr& b) const;
  // The identity at the head of the answer form.
  void WriteRetHead(xmlBldr& b) const;
  void WriteUserData(xmlBldr& b) const;
  // `Tax1Total` and the others are read only by the card kinds.
  static const com::DispatchTable& Members();

 private:
  class AmountRelay;
  void LoadLinesOnce();

  std::string refNumber_, memo_;
  com::Currency amount_{}, tax1_{}, tax2_{};
  float exchangeRate_ = 0;
  bool refNumberGiven_ = false, tax1Given_ = false, tax2Given_ = false, amountIncludesVAT_ = false;
  bool linesPending_ = false;
  com::ComPtr<qcListObjectRef> account_, payee_;
  com::ComPtr<tandrel::Address> address_;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<AmountRelay> relay_;
  std::uint32_t cookie_ = 0;
  com::ComPtr<txnItemLines> itemLines_;
  com::ComPtr<txnExpenseLines> expenseLines_;
  com::ConnectionPoint events_;
};

}  // namespace tandrel
