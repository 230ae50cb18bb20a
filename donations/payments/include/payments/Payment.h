// A payment of a gift or pledge (received, or scheduled and still expected) and the ordered
// list of a gift's payments. The payment's stored values live in one table of members (name,
// kind, column, field group) that the dispatch interface, the row synchronisation and the save
// share; the date members, the card number and the companions (ledger rows, soft credits,
// history entry) have members of their own.
//
// Saving a payment writes its row, its ledger rows (through AccountingManage), its soft credits
// (through the donation manager, App.Modules.Donation.Donations) and its history entry in one
// transaction, opened only when the caller holds none. A pledge's payment saved received for
// the first time takes the pledge's receipt settings (see TakeReceiptSettings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "ledger/Transaction.h"

namespace donations {

class Payments;

enum SynchTypes : std::int32_t { synchNew = 1, synchUpdate = 2, synchLoad = 3 };

class Payment : public com::Object {
 public:
  // The stored members, in the order of the load.
  enum Field : std::uint8_t {
    kTypeId, kId, kGiftId, kPledge, kExpectedAmount, kActualAmount, kReceiptedAmount, kDescription,
    kEquipmentManufacturer, kEquipmentModel, kEquipmentSerialNumber, kEquipmentCondition, kTransactionId,
    kCreditNameOnCard, kCreditBillingAddress, kCreditBillingCity, kCreditBillingState, kCreditBillingZip,
    kCreditExpiresMonth, kCreditExpiresYear, kCreditTypeId, kCheckNumber, kSecurityCompany, kSecurityShares,
    kAppraiserName, kAppraiserAddress, kAppraiserCity, kAppraiserState, kAppraiserZip, kAcknowledged,
    kHowAcknowledged, kAcknowledgedDate, kMailingList, kReceiptNumber, kReceiptDate, kReceipt, kFKreceiptGroup,
    kReceiptHistory, kFKreceiptAction, kFKmatch, kFKFund, kFKRecurringProfileId, kVaredIdadidContactId,
    kVaredIdadidEventId, kVaredIdadidSource, kVaredIdadidTeamId, kFundraiserId, kVaredIdadidFundraiserId,
    kWorkingAmount, kUpdatePaymentID, kFieldCount
  };

  Payment();

  const com::Variant& Get(Field f) const { return values_[f]; }
  // Converts to the member's kind first: a value it cannot take leaves the member as it was.
  void Set(Field f, const com::Variant& v);
  std::int32_t id() const { return values_[kId].ToInt32(); }

  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; }
  bool Deleted() const { return deleted_; }
  void SetDeleted(bool v) { deleted_ = v; }
  bool PermDeleted() const { return permDeleted_; }
  void SetPermDeleted(bool v) { permDeleted_ = v; }
  com::Variant Parent() const;
  void SetParent(const com::Variant& v);
  Payments* ParentList() const { return parent_.Lock().get(); }

  // Dates: Empty for day 0, the date part otherwise.
  com::Variant ExpectedDate() const { return DatePart(expectedDate_); }
  void SetExpectedDate(const com::Variant& v) { expectedDate_ = StrictDate(v); }
  com::Variant ActualDate() const { return DatePart(actualDate_); }
  void SetActualDate(const com::Variant& v) { actualDate_ = StrictDate(v); }
  com::Variant checkDate() const { return DatePart(checkDate_); }
  void SetCheckDate(const com::Variant& v);

  // The card number: pages get the masked form, and a masked text written back keeps the
  // number. CardNumber is the module's own access.
  std::string MaskedCardNumber() const;
  void SetCardNumberFromPage(const std::string& v);
  const std::string& CardNumber() const { return cardNumber_; }
  void SetCardNumber(const std::string& v) { cardNumber_ = v; }

  com::Variant HistoryRecord() const { return com::Variant(historyRecord_); }
  void SetHistoryRecord(const com::Variant& v) { historyRecord_ = v.ToBool(); }
  com::Variant HistoryEntry();
  com::Variant PaymentCredits();
  void SetPaymentCredits(const com::Variant& v);
  com::Variant TransactionsLoaded() const { return com::Variant(static_cast<bool>(transactions_)); }
  com::Variant TransactionsValue();
  com::ComPtr<Transactions> GetTransactions();
  com::Variant HtmlSummary() const { return com::Variant("This is the HTML summary"); }
  // A payment applies no rules of its own: always True.
  com::Variant Validate() const;
  std::string DisplayName() const;

  void SynchWithRS(com::Variant& rs, std::int32_t Synch);
  void Save(com::Variant& App, std::int32_t GiftId, bool PledgeIsNew);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Payment"; }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  static com::Variant DatePart(double days);
  static double StrictDate(const com::Variant& v);
  // The row's values, in the statement's form (the field-group columns cleared outside the
  // type's groups).
  struct RowField {
    std::string column;
    com::Variant value;
    std::int32_t literal;  // the SQL literal kind of the value
  };
  std::vector<RowField> RowFields();
  std::vector<std::pair<std::string, std::string>> RowValues(std::int32_t giftId);
  void WriteHistory(std::int32_t action, std::int32_t target, const std::string& description,
                    const std::vector<std::pair<std::int32_t, std::int32_t>>& entities, bool fromCaller);
  std::string BuiltText(bool added, const std::string& donor) const;
  // The receipt settings of the payment's gift when it is a pledge (its row's pledge flag,
  // receiptPayments and FKdefaultReceiptGroup).
  struct PledgeReceipts {
    bool pledge = false, receiptPayments = false;
    std::int32_t receiptGroup = 0;
  };
  void TakeReceiptSettings(const PledgeReceipts& pledge);

  std::vector<com::Variant> values_;
  double expectedDate_ = 0, actualDate_ = 0, checkDate_ = 0;
  std::string cardNumber_;
  bool isNew_ = false, deleted_ = false, permDeleted_ = false, historyRecord_ = false;
  com::WeakRef<Payments> parent_;
  com::Variant credits_, history_;
  com::ComPtr<Transactions> transactions_;
};

Payment* AsPayment(const com::Variant& v);

class Payments : public com::Object {
 public:
  Payments();
  std::int32_t GiftId() const { return giftId_; }
  void SetGiftId(std::int32_t v) { giftId_ = v; }
  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; }
  void OnInitialize() { giftId_ = -1; isNew_ = true; }
  com::ComPtr<Payment> AddPayment(const com::Variant& RecurringId);
  com::ComPtr<com::Collection> List() const { return list_; }
  void Clear() { list_->Clear(); }
  void ClearAllPaymentWorkingAmounts();
  com::Variant GetHtmlSummary(const com::Variant& id) const;
  void DeletePayment(const com::Variant& Index);
  void Save(const com::Variant& GiftId);
  void Load(std::int32_t id, const com::Variant& IsPaymentId);
  std::int32_t ValidateList() const;
  std::string GetTypeString(const com::Variant& PType) const;
  std::string GetTypeFields(const com::Variant& PType) const;
  std::string GetTypeInstructions(const com::Variant& PType) const;
  std::string GetCreditCardTypeString(const com::Variant& CCType) const;
  std::int32_t GetTypeCategory(const com::Variant& PType) const;
  com::Variant AreFieldsInPaymentType(const com::Variant& PType, const com::Variant& FType) const;
  com::Variant AreFieldsInFieldString(const com::Variant& FieldString, const com::Variant& FType) const;
  com::Currency TotalAmount() const;
  com::Date FirstPaymentDate() const;
  com::Variant NextPayment() const;
  com::ComPtr<Payment> LastPayment(const com::Variant& RemainingPayments, const com::Variant& CurrentPaymentId) const;

  std::vector<Payment*> payments() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donations.Payments"; }

 private:
  std::string Lookup(const char* table, const char* column, const com::Variant& id) const;

  std::int32_t giftId_ = -1;
  bool isNew_ = true;
  com::ComPtr<com::Collection> list_ = com::MakeObject<com::Collection>();
};

// Whether the fields string lists the field group (pieces separated by ";", blanks ignored).
bool FieldsStringHas(std::string_view fields, std::int32_t group);

}  // namespace donations
