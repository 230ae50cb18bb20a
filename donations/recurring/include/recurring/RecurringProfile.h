// A recurring gift profile (RecurringProfile): the stored fields of one row of
// donor_recurring_donation_profiles, whether it is new or changed, the display texts of its
// frequency and status, the amount expected in its current period, and the figures of its
// giving history (counted payments, totals, first and last dates), read from the database
// once, on first use, by one statement. The gift manager (donations/records) loads, stores
// and refreshes profiles; it alone calls SetIsNew, SetIsDirty and SetId, through
// RecurringProfileState, and they are not on the dispatch interface. Pages reach every other
// member by name. RecurringProfiles is the keyed list the manager fills, RecurringCriteria
// the manager's search class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "records/DonationFunds.h"
#include "records/RecurringProfileState.h"

namespace donations {

class RecurringProfile : public com::Object, public RecurringProfileState {
 public:
  enum class Kind : std::uint8_t { Int, Money, Date, Text };
  struct Field {
    const char* name;
    Kind kind;
    bool dirty;  // a write marks the profile changed
  };
  // The stored fields in the order of the interface.
  static const std::vector<Field>& Fields();

  RecurringProfile();

  bool IsNew() const { return isNew_; }
  bool IsDirty() const { return isDirty_; }
  std::int32_t Id() const { return id_; }
  void SetIsNew(const com::Variant& value) override;
  void SetIsDirty(const com::Variant& value) override;
  void SetId(const com::Variant& value) override;

  // A stored field by name; the write converts to the field's type (a value it cannot take,
  // Null included, raises the conversion error and leaves the field as it was).
  const com::Variant& Get(std::string_view field) const;
  void Set(std::string_view field, const com::Variant& value);

  std::string FrequencyText() const;
  std::string StatusText() const;
  // Amount when today lies in the current period (whole days, both ends included), else 0.
  com::Currency CurrentPeriodExpected();

  // The history figures: loaded together on the first read.
  bool HasDonations();
  com::Currency CurrentPeriodReceived();
  com::Currency CurrentPeriodOutstanding();
  com::Date FirstPaymentDate();
  com::Date LastPaymentDate();
  com::Currency TotalReceived();
  com::Variant DonationRecordSet();

  // The statement of the history load for a profile id, in the open document's dialect.
  static std::string HistoryStatement(std::int32_t id);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "RecurringProfile"; }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  std::size_t IndexOf(std::string_view field) const;
  double Day(std::string_view field) const;
  void LoadHistory();

  std::vector<com::Variant> values_;
  bool isNew_ = false, isDirty_ = false;
  std::int32_t id_ = 0;
  com::Currency expected_{};  // the last expected amount computed

  bool loaded_ = false;
  bool hasDonations_ = false;
  com::Currency received_{}, outstanding_{}, total_{};
  double firstPayment_ = 0, lastPayment_ = 0;
  com::Variant recordSet_ = com::Variant::Nothing();
};

// The profiles of one search, keyed by the text of their ids.
class RecurringProfiles : public TemplateList {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "RecurringProfiles"; }
};

// The search class of the profiles: every member a variant, Empty until set.
class RecurringCriteria : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "RecurringCriteria"; }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  com::Variant values_[8];
};

}  // namespace donations
