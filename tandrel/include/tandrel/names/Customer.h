// `Customer`: one customer or job. Every setter passes the state guard: a New customer takes
// any value; a customer read from the package becomes Dirty when the session's version reaches
// the setter's minimum and refuses the change (0x800403EA) below it. A New customer is held
// under a pending key until the package has added it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tandrel/Address.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/names/CreditCard.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcListObjectRef.h"

namespace tandrel {

inline constexpr ListTraits kCustomerTraits{"Customer", 5, 14, true, true};

class Customer : public qcListObject {
 public:
  // The plain texts with a property, in one table (element, minimum version, check).
  enum Text : int {
    kCompanyName, kSalutation, kFirstName, kMiddleName, kLastName, kPhone, kAltPhone, kFax, kEmail,
    kContact, kAltContact, kAccountNumber, kNotes, kResaleNumber, kJobDescription, kTextCount
  };
  // The references with a property (element, list type, minimum version).
  enum Ref : int {
    kCustomerType, kTerms, kSalesRep, kSalesTaxCode, kSalesTaxItem, kJobType, kPaymentMethod, kPriceLevel,
    kTaxCode, kCurrency, kRefCount
  };

  Customer();
  const ListTraits& Traits() const override { return kCustomerTraits; }

  // The pending key while New, the full name afterwards.
  std::string CollectionKey() const override;
  // Dirty also when a Clean customer's address or card changed.
  std::int32_t ObjectState() const override;
  // New with both addresses (the card keeps its state).
  void MarkNew() override;

  template <int F>
  std::string GetText() const { return texts_[F]; }
  template <int F>
  void PutText(const std::string& value) { SetText(static_cast<Text>(F), value); }
  void SetText(Text field, const std::string& value);
  std::string TextOf(Text field) const { return texts_[field]; }

  template <int R>
  std::string GetRef() const { return refs_[R]->FullName(); }
  template <int R>
  void PutRef(const std::string& value) { SetRef(static_cast<Ref>(R), value); }
  // Stores the full name and drops the ListID the reference held: the name now says which.
  void SetRef(Ref ref, const std::string& fullName);
  com::ComPtr<qcListObjectRef> Reference(Ref ref) const { return refs_[ref]; }
  std::string CDNTaxCode() const;
  void SetCDNTaxCode(const std::string& value);

  bool IsActive() const { return isActive_; }
  void SetIsActive(bool value);
  bool IsUsingCustomerTaxCode() const { return isUsingCustomerTaxCode_; }
  void SetIsUsingCustomerTaxCode(bool value);
  com::Currency Balance() const { return balance_; }
  com::Currency TotalBalance() const { return totalBalance_; }
  com::Currency OpeningBalance() const { return openingBalance_; }
  void SetOpeningBalance(com::Currency value);
  com::Date OpeningBalanceDate() const { return openingBalanceDate_; }
  void SetOpeningBalanceDate(com::Date value);
  bool CreditLimitEnabled() const { return creditLimitEnabled_; }
  void SetCreditLimitEnabled(bool value);
  com::Currency CreditLimit() const { return creditLimit_; }
  void SetCreditLimit(com::Currency value);
  std::int32_t JobStatus() const { return jobStatus_; }
  void SetJobStatus(std::int32_t value);
  com::Date JobStartDate() const { return jobDates_[0]; }
  com::Date JobProjectedEndDate() const { return jobDates_[1]; }
  com::Date JobEndDate() const { return jobDates_[2]; }
  void SetJobStartDate(com::Date d) { SetJobDate(0, d); }
  void SetJobProjectedEndDate(com::Date d) { SetJobDate(1, d); }
  void SetJobEndDate(com::Date d) { SetJobDate(2, d); }
  com::ComPtr<Address> BillTo();
  com::ComPtr<Address> ShipTo();
  // The card, made on first use; from qbXML 3.0 (0x800403ED below it).
  com::ComPtr<tandrel::CreditCard> CreditCard();
  com::ComPtr<DataExtensions> CustomFields();
  com::ComPtr<DataExtensions> ApplicationFields();
  bool SaveDataExtensions(const std::string& ListOrTxnId);
  // Copies the source's data without any guard; the copy is a New customer with its own
  // pending key (it has no identity in the package to be modified under).
  void Copy(Customer& FromCustomer);
  com::ComPtr<Customer> Clone();

  // ---- library-internal ----
  // The name through the guard (version 1); the collections' add and rename use it.
  void SetGuardedName(const std::string& name);

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  void FromDom(const xml::Node& obj) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Customer"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  // The parent is looked for between the name and the other fields.
  bool ChecksParentInPlace() const override { return true; }

 private:
  // The guard: a customer that is not New becomes Dirty at `minimum` or above and refuses below.
  void CheckModify(std::int64_t minimum);
  void SetJobDate(int which, com::Date d);
  void WriteAddress(xmlBldr& b, const char* tag, Address& address) const;
  void WriteCard(xmlBldr& b) const;
  void CopyMember(com::Variant& from);
  com::ComPtr<Customer> CloneMember() { return Clone(); }
  bool SaveDataExtensionsMember(const std::string& id) { return SaveDataExtensions(id); }
  com::ComPtr<qcListObjectRefs> Jobs() const { return Children(); }

  std::string pendingKey_;
  std::array<std::string, kTextCount> texts_;
  std::string suffix_, printAs_, mobile_, pager_;  // kept from replies, written back
  std::array<com::ComPtr<qcListObjectRef>, kRefCount> refs_;
  // Whether the tax-code and currency references belong to this customer: only one made while
  // a non-US edition is connected has them; any other reads them from no reply.
  bool editionRefs_ = false;
  // Whether it has a tax-code reference: one made on a non-US edition, or one whose tax code was
  // set later on a non-US connection (a set value is then written, not dropped).
  bool hasTaxCode_ = false;
  bool isActive_ = true, isUsingCustomerTaxCode_ = false, creditLimitEnabled_ = false;
  bool statementWithParent_ = false;
  std::int32_t jobStatus_ = 0, deliveryMethod_ = 0;
  com::Currency balance_{}, totalBalance_{}, openingBalance_{}, creditLimit_{};
  com::Date openingBalanceDate_{};
  std::array<com::Date, 3> jobDates_{};
  com::ComPtr<Address> billTo_, shipTo_;
  com::ComPtr<tandrel::CreditCard> card_;  // made on first use
  tandrel::CreditCard& HeldCard();
  com::ComPtr<DataExtensions> customFields_, applicationFields_;
};

}  // namespace tandrel
