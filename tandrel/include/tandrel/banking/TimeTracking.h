// `TimeTracking`: time recorded for a name on a date — hours and minutes, optionally for a
// customer or job, a service item, a class and a payroll wage item, with notes and whether it
// is billable. Every field stays writable once the package holds the record: a change makes it
// Dirty and it goes back as a modify request.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnObject.h"

namespace tandrel {

inline constexpr TxnTraits kTimeTrackingTraits{.kind = "TimeTracking",
                                               .guardSource = "TimeTracking",
                                               .objectType = 35,
                                               .voidType = nullptr,
                                               .keyed = false,
                                               .lineQueries = false,
                                               .cutStatusMessage = false,
                                               .notMemberField = "TimeTracking",
                                               .positionsAsKeys = true,
                                               .entityFilter = "TimeTrackingEntityFilter",
                                               .masterCheckFirst = true};

class TimeTracking : public qcTxnObject {
 public:
  TimeTracking();
  ~TimeTracking() override;

  const TxnTraits& Traits() const override { return kTimeTrackingTraits; }
  // Exactly what was stored: a commit stores the record's position.
  std::string CollectionKey() const override { return StoredKey(); }
  // The references' full names. A name nothing answers to changes nothing (a payroll wage item
  // raises 0x800407DE); one of another kind raises a type mismatch.
  std::string Entity() const { return entity_->FullName(); }
  void SetEntity(const std::string& name);
  std::string Customer() const { return customer_->FullName(); }
  void SetCustomer(const std::string& name);
  std::string Class() const { return class_->FullName(); }
  void SetClass(const std::string& name);
  std::string ItemService() const { return itemService_->FullName(); }
  void SetItemService(const std::string& name);
  std::string PayrollItemWage() const { return payrollItemWage_->FullName(); }
  void SetPayrollItemWage(const std::string& name);
  std::int16_t Hours() const { return hours_; }
  void SetHours(std::int16_t v);
  std::int16_t Minutes() const { return minutes_; }
  void SetMinutes(std::int16_t v);
  com::Currency Rate() const { return rate_; }
  void SetRate(com::Currency v);
  std::string Notes() const { return notes_; }
  void SetNotes(const std::string& v);
  bool IsBillable() const { return isBillable_; }
  void SetIsBillable(bool v);
  bool IsBilled() const { return isBilled_; }
  void SetIsBilled(bool v);  // qbXML 6.0
  // "PT2H5M"; set from any qbXML duration (seconds ignored) without changing the state.
  std::string Duration() const { return DurationText(); }
  void SetDuration(const std::string& text) { ParseDuration(text); }
  // A record needs an entity the package knows.
  bool Validate() override;
  com::Date TimeCreated() const { return TimeCreatedValue(); }
  com::Date TimeModified() const { return TimeModifiedValue(); }

  // ---- library-internal ----
  qcListObjectRef& EntityRef() const { return *entity_; }
  // The duration as qbXML text, and read back from one (also from a reply).
  std::string DurationText() const;
  void ParseDuration(const std::string& text);
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TimeTracking"; }

 protected:
  bool DateIsNewOnly() const override { return false; }
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  // Resolves the name in the reference's list; null when nothing answers to it.
  com::ComPtr<qcListObject> Find(const qcListObjectRef& ref, const std::string& name) const;
  void Store(qcListObjectRef& ref, const std::string& name);
  // The add fields, also the tail of the modify aggregate.
  void WriteAddBody(xmlBldr& b) const;

  com::ComPtr<qcListObjectRef> entity_, customer_, itemService_, class_, payrollItemWage_;
  com::Currency rate_{};
  std::int16_t hours_ = 0, minutes_ = 0;
  // The reply's number as decimal text; empty until a reply brought one.
  std::string txnNumberText_;
  std::string notes_;
  bool isBillable_ = false, isBilled_ = false;
};

}  // namespace tandrel
