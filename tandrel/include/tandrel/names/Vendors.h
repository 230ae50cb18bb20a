// Vendors. Every setter passes the vendor's guard: a New vendor takes any value; a vendor read
// from the package becomes Dirty when the session's version reaches the setter's minimum and
// refuses the change (0x800403EA) below it. A New vendor is held under a pending key until the
// package has added it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/CustomFieldNames.h"
#include "tandrel/base/txnLinkedTransaction.h"
#include "tandrel/names/BalanceQueries.h"
#include "tandrel/names/NameElement.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnObject.h"

namespace tandrel {

inline constexpr ListTraits kVendorTraits{"Vendor", 3, 20, false, true};

class Vendor : public NameElement {
 public:
  // The texts with a property, in their order of checking.
  enum Text : int {
    kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName, kPhone, kAltPhone, kFax, kEmail, kContact,
    kAltContact, kNameOnCheck, kAccountNumber, kTaxId, kNotes, kTextCount
  };

  Vendor();
  const ListTraits& Traits() const override { return kVendorTraits; }
  // The pending key while New, the name afterwards.
  std::string CollectionKey() const override;

  std::string TextOf(Text field) const { return texts_[field]; }
  void SetText(Text field, const std::string& value);
  template <int F>
  std::string GetText() const { return texts_[F]; }
  template <int F>
  void PutText(const std::string& value) { SetText(static_cast<Text>(F), value); }
  std::string AppendNotes() const { return appendNotes_; }
  // Never refused, but a vendor read from the package becomes Dirty as for any other setter.
  void SetAppendNotes(const std::string& value);
  bool IsActive() const { return isActive_; }
  void SetIsActive(bool value);
  bool EligibleFor1099() const { return eligibleFor1099_; }
  void SetEligibleFor1099(bool value);
  // The vendor type's and the terms' full names; setting one drops the ListID it held.
  std::string VendorType() const { return vendorType_->FullName(); }
  void SetVendorType(const std::string& fullName);
  std::string Terms() const { return terms_->FullName(); }
  void SetTerms(const std::string& fullName);
  com::Currency CreditLimit() const { return creditLimit_; }
  void SetCreditLimit(com::Currency value);
  // Add-only: refused once the package holds the vendor.
  com::Currency Balance() const { return balance_; }
  void SetBalance(com::Currency value);
  com::Currency OpeningBalance() const { return openingBalance_; }
  void SetOpeningBalance(com::Currency value);
  com::Date OpeningBalanceDate() const { return openingBalanceDate_; }
  void SetOpeningBalanceDate(com::Date value);
  // Copies the source's data without any guard, its identity, state and collection key
  // included.
  void Copy(const Vendor& From);
  com::ComPtr<Vendor> Clone() const;

  // The bills open for this vendor and the credits it may apply, in one query (qbXML 2.0);
  // both lists are replaced only once the reply is in. An empty `APAccount` asks for every
  // payables account.
  std::int32_t GetBillsAndCredits(const std::string& APAccount = {});
  bool HaveOpenBillsAndCredits() const { return openCredits_ != nullptr; }
  // 0x800406AC before the first `GetBillsAndCredits`.
  com::ComPtr<txnLinkedTransactions> OpenBills() const { return OpenList(openBills_); }
  com::ComPtr<txnLinkedTransactions> OpenCredits() const { return OpenList(openCredits_); }
  // One bill payment to this vendor, made by the company's bill payments on the first read and
  // paying this vendor (its name must be one of the company's entities, 0x800407DA); held until
  // `AddPaymentForPosting` hands it to the company's bill payments for their commit.
  com::ComPtr<qcTxnObject> Payment();
  std::int32_t AddPaymentForPosting();

  // ---- library-internal ----
  // The name through the guard (version 1.0); the collection's add and rename use it.
  void SetGuardedName(const std::string& name);

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Vendor"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  void CheckModify(std::int64_t minimum);
  void WriteRef(xmlBldr& b, qcListObjectRef& ref, const char* tag) const;
  void WriteText(xmlBldr& b, Text field, bool always) const;
  void CopyMember(com::Variant& from);
  com::ComPtr<Vendor> CloneMember() const { return Clone(); }
  com::ComPtr<txnLinkedTransactions> OpenList(const com::ComPtr<txnLinkedTransactions>& list) const;
  std::int32_t GetBillsAndCreditsMember(std::optional<std::string> account) {
    return GetBillsAndCredits(account.value_or(""));
  }

  std::string pendingKey_;
  std::array<std::string, kTextCount> texts_;
  std::string appendNotes_, suffix_, mobile_, pager_;
  bool isActive_ = true, eligibleFor1099_ = false;
  com::Currency creditLimit_{}, balance_{}, openingBalance_{};
  com::Date openingBalanceDate_{};
  com::ComPtr<qcListObjectRef> vendorType_, terms_;
  com::ComPtr<xmlBldr> builder_;  // made by the first GetBillsAndCredits
  com::ComPtr<txnLinkedTransactions> openBills_, openCredits_;
  com::ComPtr<qcTxnObject> payment_;
};

class Vendors : public BalanceQueries<NameList<Vendor>> {
 public:
  Vendors() : BalanceQueries<NameList<Vendor>>(kVendorTraits) {}
  // Vendors by their full names, or by their ListIDs, in one query whose answer replaces what
  // the list holds (or goes to the database at `sMDBPath`); nothing is sent for none.
  void GetMultiple(const std::vector<std::string>& FullNames, const std::string& sMDBPath = {});
  using qcList::GetByListIDs;
  // A vendor the package has just added moves to the end of the list under its name.
  bool MovesRekeyedToEnd() const override { return true; }

 protected:
  // Every query is opened without a requestID and ends with the owner IDs.
  bool FullQueriesFramedAsFilters() const override { return true; }
  bool LookupsCarryRequestID() const override { return false; }
  bool FiltersAskDataExtensions() const override { return true; }
  bool ShortRequestIds() const override { return true; }
  // A vendor written in the answer form is no request to send.
  bool AnswerFormCounts() const override { return false; }
  // A commit whose message cannot be sent raises the connection's error as it is.
  // One builder for queries and commits: with the error mode on, a commit with nothing to send
  // raises the status the last query left there.
  CommitOptions CommitSettings() const override {
    return {.cutAtMessageMarker = true, .transportRaises = true, .recordedStatusRaises = true};
  }
  bool CommitsOnQueryBuilder() const override { return true; }
  // A lookup of several vendors that some of them miss (500) is a refusal like any other:
  // recorded, and nothing loaded.
  bool LookupsOfManyTakePartAnswers() const override { return false; }

 public:
  // The names of the company's custom fields of vendors, in seven places; read once.
  std::vector<std::string> CustomFieldNames() { return customFieldNames_.Names(); }
  // A new vendor under its pending key; master only (errors cleared first).
  com::ComPtr<Vendor> Add(const std::string& Name = {});
  // Sends nothing; a vendor held in the list whose new name another element holds raises the
  // list's duplicate-key error (457) and keeps its name.
  bool Rename(Vendor& o, const std::string& NewName);

  const com::DispatchTable& Table() const override;

 private:
  // Every argument of the automation form is optional.
  com::ComPtr<Vendor> AddMember(const com::Variant& aName, const com::Variant& aCompanyName, const com::Variant& aVendorType,
                                const com::Variant& aNameOnCheck, const com::Variant& aTerms, const com::Variant& aCreditLimit,
                                const com::Variant& aTaxId, const com::Variant& aOpeningBalance,
                                const com::Variant& aOpeningBalanceDate, const com::Variant& aAccountNumber,
                                const com::Variant& aAltContact, const com::Variant& aAltPhone, const com::Variant& aContact,
                                const com::Variant& aEmail, const com::Variant& aFax, const com::Variant& aFirstName,
                                const com::Variant& aMiddleName, const com::Variant& aLastName, const com::Variant& aPhone,
                                const com::Variant& aSalutation, const com::Variant& aLine1, const com::Variant& aLine2,
                                const com::Variant& aLine3, const com::Variant& aCity, const com::Variant& aState,
                                const com::Variant& aPostalCode, const com::Variant& aCountry,
                                const com::Variant& aEligibleFor1099, const com::Variant& aIsActive);
  // A new vendor of that name, not yet in the list; master only (errors cleared first).
  com::ComPtr<Vendor> Started(const std::string& Name);
  bool RenameMember(com::Variant& o, const std::string& name);
  com::Variant GetMultipleMember(const com::Variant& names, std::optional<std::string> path);
  com::Variant CustomFieldNamesMember() { return customFieldNames_.AsArray(); }

  CustomFieldNameList customFieldNames_{20, 7};  // the object type of vendors
};

}  // namespace tandrel
