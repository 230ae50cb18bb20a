// The payroll part of an employee: its earnings lines (a wage item with a rate or a
// percentage) and its sick and vacation hours. A line's wage item is fixed once the package
// holds it; an accrued-time record read from the package is never sent back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTimeInterval.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

class empEarningsType : public com::Object {
 public:
  empEarningsType();
  std::int32_t ObjectState() const { return state_; }
  std::string WageItem() const { return wageItem_->FullName(); }
  // A payroll wage item the company holds (0x80040B0E otherwise); only while New.
  void SetWageItem(const std::string& name);
  com::Currency Rate() const { return rate_; }
  void SetRate(com::Currency value);
  bool RateIsPercent() const { return ratePercent_; }
  void SetRateIsPercent(bool value);

  // ---- library-internal ----
  void LoadFromDom(const xml::Node& earnings);
  void XMLInsert(xmlBldr& b) const;
  // Before a change: refused unless New where `onlyWhileNew`, else a line not New turns Dirty.
  void CheckModify(bool onlyWhileNew);

  const com::DispatchTable& Table() const override;

 private:
  std::int32_t state_ = 1;
  com::ComPtr<qcListObjectRef> wageItem_;
  com::Currency rate_{};
  bool ratePercent_ = false;
};

class empEarningsTypes : public com::Object {
 public:
  // Dirty once a line of a Clean list has changed.
  std::int32_t ObjectState() const;
  com::ComPtr<empEarningsType> Add(const std::string& WageItem, com::Currency Rate = {}, bool RateIsPercent = false);
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<empEarningsType> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Clear();
  // Only while the list is New.
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void AddFromDom(const xml::Node& earnings);
  void XMLInsert(xmlBldr& b) const;
  void SetObjectState(std::int32_t state) { state_ = state; }
  // Before a change: refused unless New where `onlyWhileNew`, else a list not New turns Dirty.
  void CheckModify(bool onlyWhileNew);

  const com::DispatchTable& Table() const override;

 private:
  void Hold(const com::ComPtr<empEarningsType>& line);
  std::size_t Locate(const com::Variant& key) const;
  com::ComPtr<empEarningsType> AddMember(std::optional<std::string> item, std::optional<com::Currency> rate,
                                         std::optional<bool> percent) {
    return Add(item.value_or(""), rate.value_or(com::Currency{}), percent.value_or(false));
  }
  mutable std::int32_t state_ = 1;
  std::vector<com::ComPtr<empEarningsType>> lines_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byName_;
};

class empAccruedTime : public com::Object {
 public:
  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcTimeInterval> TimeAvailable();
  com::ComPtr<qcTimeInterval> TimeAccrued();
  com::ComPtr<qcTimeInterval> MaximumTime();
  std::int32_t AccrualPeriod() const { return accrualPeriod_; }
  // Once, while New: the record is Dirty afterwards.
  void SetAccrualPeriod(std::int32_t value);
  bool ResetEachYear() const { return resetEachYear_; }
  void SetResetEachYear(bool value) { resetEachYear_ = value; }

  // ---- library-internal ----
  void LoadFromDom(const xml::Node& hours);
  // Only a Dirty record is written, under `tag` ("SickHours", "VacationHours").
  void XMLInsert(xmlBldr& b, const std::string& tag);
  // Before the accrual period is set: refused unless New; the record is Dirty afterwards.
  void CheckModify();

  const com::DispatchTable& Table() const override;

 private:
  static com::ComPtr<qcTimeInterval>& Made(com::ComPtr<qcTimeInterval>& interval);
  std::int32_t state_ = 1, accrualPeriod_ = 0;
  bool resetEachYear_ = false;
  com::ComPtr<qcTimeInterval> available_, accrued_, maximum_;
};

}  // namespace tandrel
