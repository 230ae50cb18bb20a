// Donation: the in-memory record of one gift — its row of donor_gifts, its one payment row and
// its fund splits. It converts every assignment to the member's stored type (the member table
// of DonationFields.h), tracks IsNew/IsDirty and which audit fields a caller supplied, keeps the
// splits in step with the gift's fund and amount, and makes its sub-objects (splits, payment
// credits, history entry) on first read. It has no persistence of its own: DonationManage
// loads and saves it through the module-internal members below, which are C++ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "records/DonationFunds.h"

namespace donations {

class Donation : public com::Object {
 public:
  Donation();

  // ---- typed members by table index ----
  const com::Variant& Field(std::size_t index) const { return fields_[index]; }
  // The public assignment: converts (nothing changes on failure), stores, then applies the
  // member's rule (given flags, emptying the splits) and marks the record dirty.
  void SetField(std::size_t index, const com::Variant& value);
  // A module-internal setter: converts, stores and marks the record dirty; no other rule.
  void SetInternal(std::size_t index, const com::Variant& value);
  com::Variant GetByName(std::string_view name) const;
  void SetByName(std::string_view name, const com::Variant& value);

  std::int32_t Long(std::string_view name) const;
  com::Currency Money(std::string_view name) const;
  bool Flag(std::string_view name) const;

  // ---- sub-objects ----
  // The splits, loaded through the manager on first read; null after a failed load.
  com::ComPtr<DonationFunds> Funds();
  com::Variant GetDonationFunds();
  void SetDonationFunds(const com::Variant& funds);
  void AddFund(const com::Variant& fund, const com::Variant& amount);
  void RemoveFund(const com::Variant& fund);
  void UpdateFund(const com::Variant& fund, const com::Variant& amount);
  void RemoveAllFunds();
  com::Variant HistoryEntry();
  // The soft credits of the payment, loaded through the manager on first read.
  // Nothing after a load that failed (the manager reported it); the next read asks again.
  com::Variant PaymentCredits();
  // The credits for code that goes on to use them: none to use is the object-not-set error.
  com::Variant RequirePaymentCredits();
  void SetPaymentCredits(const com::Variant& credits) { credits_ = credits; }
  // The credits as held, without loading them (Empty when never read).
  const com::Variant& HeldPaymentCredits() const { return credits_; }
  bool FundsLoaded() const { return funds_ != nullptr; }

  // ---- state ----
  bool HistoryRecord() const { return historyRecord_; }
  void SetHistoryRecord(bool v) { historyRecord_ = v; }
  bool IsNew() const { return isNew_; }
  void SetIsNew(bool v) { isNew_ = v; }
  bool IsDirty() const { return isDirty_; }
  void SetIsDirty(bool v);
  bool DateEnteredGiven() const { return givenDateEntered_; }
  bool DateLastActionGiven() const { return givenDateLastAction_; }
  bool CreatedByGiven() const { return givenCreatedBy_; }
  bool LastActionByGiven() const { return givenLastActionBy_; }
  void SetDateEnteredGiven(bool v) { givenDateEntered_ = v; }
  void SetDateLastActionGiven(bool v) { givenDateLastAction_ = v; }
  void SetCreatedByGiven(bool v) { givenCreatedBy_ = v; }
  void SetLastActionByGiven(bool v) { givenLastActionBy_ = v; }
  // The row's dateLastAction as this record last read or wrote it (OLE days), or unset for a
  // record that never met its row. An edit compares it with the stored value to find a change
  // made by someone else meanwhile.
  bool HasRowStamp() const { return hasStamp_; }
  double RowStamp() const { return stamp_; }
  void SetRowStamp(double days) { stamp_ = days; hasStamp_ = true; }

  // ---- the card number ----
  // The clear number, for the manager's save path only.
  const std::string& CardNumber() const { return Field(cardIndex_).RawString(); }
  // The number as pages read it: in full to a user who may edit gifts, else all but the last
  // four digits masked.
  std::string CardNumberForCaller() const;
  // "************1234": what a page that may not see the number is handed.
  static std::string Masked(const std::string& number);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Donation"; }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  // The split with that fund id (automation equality on the ids), or null.
  com::ComPtr<DonationFund> FindSplit(const com::Variant& fund);
  com::ComPtr<DonationFunds> RequireFunds();

  std::vector<com::Variant> fields_;
  std::size_t cardIndex_ = 0;
  com::ComPtr<DonationFunds> funds_;
  com::Variant credits_, historyEntry_;
  bool historyRecord_ = true, isNew_ = false, isDirty_ = false;
  bool givenDateEntered_ = false, givenDateLastAction_ = false, givenCreatedBy_ = false, givenLastActionBy_ = false;
  bool hasStamp_ = false;
  double stamp_ = 0;
};

}  // namespace donations
