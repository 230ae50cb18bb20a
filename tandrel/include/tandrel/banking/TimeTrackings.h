// `TimeTrackings`: the time-tracking records. The master adds and commits (a changed record
// goes back as a modify request); any instance queries and deletes. Records are held by
// position: neither an added nor a loaded record has a key.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"
#include "tandrel/banking/TimeTracking.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

class TimeTrackings : public TxnCollection<TimeTracking> {
 public:
  TimeTrackings() : TxnCollection<TimeTracking>(kTimeTrackingTraits) {}

  // A new record on the master, filled in through its setters; a zero date becomes now and is
  // handed back. A setter that raises leaves nothing added.
  com::ComPtr<TimeTracking> Add(std::int16_t DurationHours, std::int16_t DurationMinutes, const std::string& Entity,
                                com::Date& TxnDate, const std::string& Customer = {},
                                const std::string& ServiceItem = {}, com::Currency Rate = {},
                                const std::string& Class = {}, const std::string& PayrollItemWage = {},
                                const std::string& Notes = {}, bool IsBillable = false);
  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool UseModifiedDate = false, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  std::int32_t GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren = false,
                           const std::string& sMDBPath = {}) {
    return qcTxnList::GetByEntity(EntityList, WithChildren, false, sMDBPath);
  }
  // The whole table in one request of its own (numbered 1); the maximum is not sent.
  std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});

  const com::DispatchTable& Table() const override;

 protected:
  // A message that cannot be sent ends the commit with the exchange's own error, whatever the
  // error mode; nothing is recorded for its requests.
  bool CommitTransportRaises() const override { return true; }
  bool ForeignMemberRefusedAfterItsValidate() const override { return true; }

 private:
  com::ComPtr<TimeTracking> AddMember(std::optional<std::int16_t> hours, std::optional<std::int16_t> minutes,
                                      std::optional<std::string> entity, com::Variant& date,
                                      std::optional<std::string> customer, std::optional<std::string> item,
                                      std::optional<com::Currency> rate, std::optional<std::string> klass,
                                      std::optional<std::string> wage, std::optional<std::string> notes,
                                      std::optional<bool> billable);
  std::int32_t GetByDateMacroMember(std::int32_t macro, std::optional<bool> modified, std::optional<std::int32_t> max,
                                    std::optional<std::string> path) {
    return GetByDateMacro(macro, modified.value_or(false), max.value_or(0), path.value_or(""));
  }
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                   std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetByDateSpan(from, to, modified.value_or(false), false, max.value_or(0), path.value_or(""));
  }
  std::int32_t GetByEntityMember(const com::Variant& list, std::optional<bool> children,
                                 std::optional<std::string> path);
  std::int32_t GetAllMember(std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetAll(max.value_or(0), path.value_or(""));
  }
};

}  // namespace tandrel
