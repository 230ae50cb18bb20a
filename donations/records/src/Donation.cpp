// The gift record (see Donation.h): typed members from the member table, the split rules, the
// sub-objects made on first read and the card number's masking towards pages.
#include "records/Donation.h"

#include "Host.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"
#include "procedures/field_members.h"

namespace donations {

namespace {
struct Ids {
  std::size_t FKFund, DonationAmount, DateEntered, DateLastAction, CreatedBy, LastActionBy, PaymentId, Card;
};
const Ids& Id() {
  static const Ids ids{FieldId("FKFund"),    FieldId("DonationAmount"), FieldId("DateEntered"),
                       FieldId("DateLastAction"), FieldId("CreatedBy"), FieldId("LastActionBy"),
                       FieldId("PaymentId"), FieldId("CreditAccountNumber")};
  return ids;
}
constexpr std::int32_t kSplitFund = 1000;
}  // namespace

Donation::Donation() {
  auto fields = DonationFields();
  fields_.reserve(fields.size());
  for (const auto& f : fields) fields_.push_back(DefaultOf(f.type));
  cardIndex_ = Id().Card;
}

std::int32_t Donation::Long(std::string_view name) const { return fields_[FieldId(name)].ToInt32(); }
com::Currency Donation::Money(std::string_view name) const { return fields_[FieldId(name)].RawCurrency(); }
bool Donation::Flag(std::string_view name) const { return fields_[FieldId(name)].ToBool(); }

void Donation::SetInternal(std::size_t index, const com::Variant& value) {
  fields_[index] = value.Deref().ChangeType(VarTypeOf(DonationFields()[index].type));
  isDirty_ = true;
}

void Donation::SetField(std::size_t index, const com::Variant& value) {
  const Ids& ids = Id();
  com::Variant converted = value.Deref().ChangeType(VarTypeOf(DonationFields()[index].type));
  if (index == ids.Card && converted.RawString() == Masked(CardNumber()) && !CardNumber().empty())
    return;  // a page handing back the masked number it was shown keeps the stored one
  fields_[index] = std::move(converted);
  if (index == ids.DateEntered) givenDateEntered_ = true;
  if (index == ids.DateLastAction) givenDateLastAction_ = true;
  if (index == ids.CreatedBy) givenCreatedBy_ = true;
  if (index == ids.LastActionBy) givenLastActionBy_ = true;
  if (index == ids.FKFund) {
    RequireFunds()->RemoveAll();
  } else if (index == ids.DonationAmount) {
    if (fields_[ids.FKFund].ToInt32() == kSplitFund) SetField(ids.FKFund, com::Variant(std::int32_t{0}));
    RequireFunds()->RemoveAll();
  }
  isDirty_ = true;
}

com::Variant Donation::GetByName(std::string_view name) const { return fields_[FieldId(name)]; }
void Donation::SetByName(std::string_view name, const com::Variant& value) { SetField(FieldId(name), value); }

void Donation::SetIsDirty(bool v) {
  isDirty_ = v;
  if (!v) givenDateEntered_ = givenDateLastAction_ = givenCreatedBy_ = givenLastActionBy_ = false;
}

com::ComPtr<DonationFunds> Donation::Funds() {
  if (!funds_) {
    const std::int32_t paymentId = fields_[Id().PaymentId].ToInt32();
    if (paymentId == 0) {
      funds_ = com::MakeObject<DonationFunds>();  // a payment not yet stored has no ledger rows
    } else {
      com::Variant got = com::Call(com::Get(host::Module("Donation"), "Donations"), "GetDonationFunds", paymentId);
      if (auto* f = dynamic_cast<DonationFunds*>(got.IsObject() ? got.RawDispatch() : nullptr)) funds_ = f;
    }
  }
  return funds_;
}

com::ComPtr<DonationFunds> Donation::RequireFunds() {
  auto funds = Funds();
  if (!funds) com::Raise(91, "Donation", "Object variable or With block variable not set");
  return funds;
}

com::Variant Donation::GetDonationFunds() {
  auto funds = Funds();
  return funds ? com::Variant(static_cast<com::IDispatch*>(funds.get())) : com::Variant::Nothing();
}

void Donation::SetDonationFunds(const com::Variant& funds) {
  auto* f = dynamic_cast<DonationFunds*>(funds.IsObject() ? funds.RawDispatch() : nullptr);
  if (!f) com::RaiseTypeMismatch("Donation");
  funds_ = f;
}

com::ComPtr<DonationFund> Donation::FindSplit(const com::Variant& fund) {
  const std::int32_t id = fund.Deref().ChangeType(com::VT_I4).ToInt32();
  for (auto& split : RequireFunds()->Splits())
    if (split->FKFund() == id) return split;
  return nullptr;
}

void Donation::AddFund(const com::Variant& fund, const com::Variant& amount) {
  if (FindSplit(fund)) return;
  auto split = com::MakeObject<DonationFund>();
  split->SetId(fund);
  split->SetFKFund(fund);
  split->SetFundAmount(amount);
  split->SetIsNew(com::Variant(true));
  split->SetIsDirty(false);
  funds_->AddKeyed(com::Variant(static_cast<com::IDispatch*>(split.get())), split->FKFund());
  isDirty_ = true;
}

void Donation::RemoveFund(const com::Variant& fund) {
  auto split = FindSplit(fund);
  if (!split) return;
  funds_->RemoveByKey(com::Variant(split->FKFund()), com::Variant(true));
  isDirty_ = true;
}

void Donation::UpdateFund(const com::Variant& fund, const com::Variant& amount) {
  auto split = FindSplit(fund);
  if (!split) return;
  split->SetFundAmount(amount);
  isDirty_ = true;
}

void Donation::RemoveAllFunds() {
  auto funds = RequireFunds();
  for (auto& split : funds->Splits()) funds->RemoveByKey(com::Variant(split->FKFund()), com::Variant(true));
  isDirty_ = true;
}

com::Variant Donation::HistoryEntry() {
  if (historyEntry_.IsEmpty()) historyEntry_ = com::Call(host::History(), "GetNewHistoryEntry");
  return historyEntry_;
}

com::Variant Donation::PaymentCredits() {
  if (credits_.IsEmpty() || credits_.IsNothing()) {
    if (fields_[Id().PaymentId].ToInt32() == 0) {
      // A payment not yet stored has no credits (asking the manager with 0 would list them all).
      credits_ = com::Variant(com::CreateObject(kPaymentCreditsProgId));
      return credits_;
    }
    com::Variant got = com::Call(com::Get(host::Module("Donation"), "Donations"), "GetPaymentCredits",
                                 fields_[Id().PaymentId]);
    // A load that failed (reported, no result) gives the reader nothing; the record keeps no
    // collection, so the next read asks again.
    if (got.IsEmpty() || got.IsNothing()) return com::Variant::Nothing();
    if (!got.IsObject()) com::RaiseObjectRequired("Donation");
    credits_ = got;
  }
  return credits_;
}

com::Variant Donation::RequirePaymentCredits() {
  com::Variant credits = PaymentCredits();
  if (credits.IsNothing()) com::Raise(91, "Donation", "Object variable or With block variable not set");
  return credits;
}

std::string Donation::Masked(const std::string& number) {
  if (number.size() <= 4) return std::string(number.size(), '*');
  return std::string(number.size() - 4, '*') + number.substr(number.size() - 4);
}

std::string Donation::CardNumberForCaller() const {
  const std::string& number = CardNumber();
  if (number.empty()) return number;
  bool allowed = false;
  try {
    allowed = host::IsAllowed("donations/edit");
  } catch (const com::ComError&) {
    allowed = false;  // no rights check to ask: the number stays masked
  }
  return allowed ? number : Masked(number);
}

namespace {
// The record's members are numbered in the order of its interface: the fields up to `FKFund`, the
// fund splits and their four methods, the fields up to `FKRecurringProfileId`, the history entry's
// two members, then the last fields. A field's id is the first id plus its place in the field
// table plus the members of the class's own table that stand before it.
constexpr com::DISPID kFirstId = 1000;
constexpr com::DISPID kFundMembers = 5, kHistoryMembers = 2;
// The places in the field table where the class's own members stand between two fields.
std::size_t AfterFunds() {
  static const std::size_t at = *DonationFieldIndex("FKFund") + 1;
  return at;
}
std::size_t AfterHistory() {
  static const std::size_t at = *DonationFieldIndex("FKRecurringProfileId") + 1;
  return at;
}

com::DISPID FieldDispId(std::size_t index) {
  return kFirstId + static_cast<com::DISPID>(index) + (index >= AfterFunds() ? kFundMembers : 0) +
         (index >= AfterHistory() ? kHistoryMembers : 0);
}
// The field with that id; `count` (the size of the field table) for an id that names none.
std::size_t FieldOfDispId(com::DISPID id, std::size_t count) {
  const std::size_t runs[][2] = {{0, AfterFunds()}, {AfterFunds(), AfterHistory()}, {AfterHistory(), count}};
  for (const auto& run : runs) {
    const com::DISPID first = FieldDispId(run[0]);
    if (id >= first && id < first + static_cast<com::DISPID>(run[1] - run[0]))
      return run[0] + static_cast<std::size_t>(id - first);
  }
  return count;
}
}  // namespace

com::HRESULT Donation::ResolveName(std::string_view name, com::DISPID& id) {
  const auto index = DonationFieldIndex(name);
  if (!index) return com::DISP_E_UNKNOWNNAME;
  id = FieldDispId(*index);
  return com::S_OK;
}

com::HRESULT Donation::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                     com::Variant* result, com::ExcepInfo* excep) {
  const std::size_t index = FieldOfDispId(id, fields_.size());
  if (index >= fields_.size()) return com::DISP_E_MEMBERNOTFOUND;
  return benivo::InvokeField(
      this, static_cast<com::DISPID>(index), 0, fields_.size(), flags, args, result, excep,
      [](std::size_t i) { return DonationFields()[i].readOnly; },
      [this](std::size_t i, const com::Variant& v) { SetField(i, v); },
      [this](std::size_t i) { return i == cardIndex_ ? com::Variant(CardNumberForCaller()) : fields_[i]; });
}

const com::DispatchTable& Donation::Table() const {
  const com::DISPID funds = FieldDispId(AfterFunds() - 1) + 1, history = FieldDispId(AfterHistory() - 1) + 1;
  static const auto table = com::DispatchTable::Build<Donation>("Donation")
                                .Get("DonationFunds", &Donation::GetDonationFunds, funds)
                                .Put("DonationFunds", &Donation::SetDonationFunds, funds)
                                .PutRef("DonationFunds", &Donation::SetDonationFunds, funds)
                                .Method("AddFund", &Donation::AddFund, funds + 1)
                                .Method("RemoveFund", &Donation::RemoveFund, funds + 2)
                                .Method("UpdateFund", &Donation::UpdateFund, funds + 3)
                                .Method("RemoveAllFunds", &Donation::RemoveAllFunds, funds + 4)
                                .Property("HistoryRecord", &Donation::HistoryRecord, &Donation::SetHistoryRecord, history)
                                .Get("HistoryEntry", &Donation::HistoryEntry, history + 1)
                                .Done();
  return table;
}

}  // namespace donations
