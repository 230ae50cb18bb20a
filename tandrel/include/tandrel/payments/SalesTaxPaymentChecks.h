// `SalesTaxPaymentCheck`, `salesTaxCheckLine`, `salesTaxCheckLines` and `SalesTaxPaymentChecks`:
// checks that paid sales tax, read from the package (never written), with their lines, the
// lines read again once through the company's collection when a reply brought none, and the
// amount in words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tandrel/Address.h"
#include "tandrel/banking/BankingTxns.h"
#include "tandrel/qcListObjectRef.h"

namespace tandrel {

inline constexpr TxnTraits kSalesTaxPaymentCheckTraits{.kind = "SalesTaxPaymentCheck",
                                                       .guardSource = "SalesTaxPaymentCheck",
                                                       .objectType = 51,
                                                       .voidType = nullptr,
                                                       .keyed = false,
                                                       .lineQueries = true,
                                                       .notMemberField = "SalesTaxPaymentCheck"};

class salesTaxCheckLine : public com::Object {
 public:
  com::ComPtr<qcErrors> Errors();
  std::string TxnLineId() const { return txnLineId_; }
  std::string SalesTaxItem() const { return item_ ? item_->FullName() : std::string(); }
  com::Currency Amount() const { return amount_; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  void FromDom(const xml::Node& node);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "salesTaxCheckLine"; }

 private:
  com::Variant FromDomMember(com::Variant& obj);
  com::Variant userData_;
  std::string txnLineId_;
  com::ComPtr<qcListObjectRef> item_;
  com::Currency amount_{};
  com::ComPtr<qcErrors> errors_;
};

class salesTaxCheckLines : public com::Object {
 public:
  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<salesTaxCheckLine> Item(const com::Variant& vntIndexKey) const;
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  com::ComPtr<qcErrors> Errors();
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  void Clear() { lines_.clear(); }
  // Lines read from the package are the package's: 0x800403EA.
  void Remove(const com::Variant& vntIndexKey);
  void AddFromDom(const xml::Node& node);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "salesTaxCheckLines"; }

 private:
  std::vector<com::ComPtr<salesTaxCheckLine>> lines_;
  com::ComPtr<qcErrors> errors_;
  std::int32_t state_ = qoObjectStateNew;
};

class SalesTaxPaymentCheck : public qcTxnObject {
 public:
  SalesTaxPaymentCheck();
  const TxnTraits& Traits() const override { return kSalesTaxPaymentCheckTraits; }
  std::string CollectionKey() const override { return StoredKey(); }
  com::Date TimeCreated() const { return TimeCreatedValue(); }
  com::Date TimeModified() const { return TimeModifiedValue(); }
  // Read once more, with its lines, through the company's collection when a reply had none.
  com::ComPtr<salesTaxCheckLines> Lines();
  bool IsToBePrinted() const { return isToBePrinted_; }
  void SetIsToBePrinted(bool v);
  std::string Account() const { return account_->FullName(); }
  void SetAccount(const std::string& name);
  std::string PayeeEntity() const { return payee_->FullName(); }
  void SetPayeeEntity(const std::string& name);
  com::ComPtr<tandrel::Address> Address() const { return address_; }
  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& v);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency v);
  std::string AmountAsString() const { return AmountInWords(amount_); }
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& v);
  // A check is never sent, so it never passes as ready to send; its errors stay as they are.
  bool Validate() override { return false; }

  std::int32_t XMLInsert(xmlBldr&) override { return 0; }
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  bool CanWriteModify() const override { return false; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SalesTaxPaymentCheck"; }

 protected:
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  std::string refNumber_, memo_;
  com::Currency amount_{};
  bool isToBePrinted_ = false, linesPending_ = false;
  com::ComPtr<qcListObjectRef> account_, payee_;
  com::ComPtr<tandrel::Address> address_;
  com::ComPtr<salesTaxCheckLines> lines_;
};

class SalesTaxPaymentChecks : public BankingTxns<SalesTaxPaymentCheck> {
 public:
  // The single-name queries answer 0; `Count` tells how many they read.
  bool SingleNameQueriesAnswerZero() const override { return true; }
  SalesTaxPaymentChecks() : BankingTxns<SalesTaxPaymentCheck>(kSalesTaxPaymentCheckTraits) {}
  // The check read again by its TxnID with its lines; a reply without it raises 0x80040407.
  void ReloadCheck(SalesTaxPaymentCheck& check);
  const com::DispatchTable& Table() const override;
};

}  // namespace tandrel
