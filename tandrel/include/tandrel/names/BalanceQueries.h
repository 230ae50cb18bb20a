// The list queries of customers and vendors, which also take a balance filter: `BalanceFilter`
// is a `qbEnumOperator` (0 for none) compared with `Balance`. The vendors' date span writes the
// filter only for an operator above 0; the other queries raise 0x800403EF for one outside 1 to 5.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"
#include "tandrel/qcList.h"

namespace tandrel {

template <class Base>
class BalanceQueries : public Base {
 public:
  using Base::Base;
  // The forms without a balance filter stay as the list has them.
  using Base::GetAll;
  using Base::GetActive;
  using Base::GetByNameRange;
  using Base::GetByNameMatch;
  using Base::GetByDateSpan;

  std::int32_t GetAll(std::int32_t MaxReturned, std::int32_t BalanceFilter, com::Currency Balance = {},
                      const std::string& sMDBPath = {}) {
    typename Base::BalanceFilterScope scope(*this, BalanceFilter, Balance);
    return Base::GetAll(MaxReturned, sMDBPath);
  }
  std::int32_t GetActive(std::int32_t MaxReturned, std::int32_t BalanceFilter, com::Currency Balance = {},
                         const std::string& sMDBPath = {}) {
    typename Base::BalanceFilterScope scope(*this, BalanceFilter, Balance);
    return Base::GetActive(MaxReturned, sMDBPath);
  }
  std::int32_t GetByNameRange(const std::string& FromName, const std::string& ToName, std::int32_t MaxReturned,
                              std::int32_t BalanceFilter, com::Currency Balance = {},
                              const std::string& sMDBPath = {}) {
    typename Base::BalanceFilterScope scope(*this, BalanceFilter, Balance);
    return Base::GetByNameRange(FromName, ToName, MaxReturned, sMDBPath);
  }
  std::int32_t GetByNameMatch(const std::string& MatchString, std::int32_t MatchType, std::int32_t MaxReturned,
                              std::int32_t BalanceFilter, com::Currency Balance = {},
                              const std::string& sMDBPath = {}) {
    typename Base::BalanceFilterScope scope(*this, BalanceFilter, Balance);
    return Base::GetByNameMatch(MatchString, MatchType, MaxReturned, sMDBPath);
  }
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, std::int32_t MaxReturned,
                             std::int32_t BalanceFilter, com::Currency Balance = {},
                             const std::string& sMDBPath = {}) {
    typename Base::BalanceFilterScope scope(*this, BalanceFilter, Balance);
    return Base::GetByDateSpan(FromDate, ToDate, MaxReturned, sMDBPath);
  }

  // `qcList::ListMembers` with the automation forms of the five in place of theirs, for the
  // list's table to inherit (one table, so the members' numbers do not collide).
  static const com::DispatchTable& BalanceMembers() {
    using C = BalanceQueries<Base>;
    static const auto table = com::DispatchTable::Build<C>("BalanceQueries")
                                  .Method("GetAll", &C::GetAllMember)
                                  .Method("GetActive", &C::GetActiveMember)
                                  .Method("GetByNameRange", &C::GetByNameRangeMember)
                                  .Method("GetByNameMatch", &C::GetByNameMatchMember)
                                  .Method("GetByDateSpan", &C::GetByDateSpanMember)
                                  .Inherit(qcList::ListMembers())
                                  .Done();
    return table;
  }

 private:
  using Int = std::optional<std::int32_t>;
  using Money = std::optional<com::Currency>;
  using Text = std::optional<std::string>;
  std::int32_t GetAllMember(Int max, Int filter, Money balance, Text path) {
    return GetAll(max.value_or(0), filter.value_or(0), balance.value_or(com::Currency{}), path.value_or(""));
  }
  std::int32_t GetActiveMember(Int max, Int filter, Money balance, Text path) {
    return GetActive(max.value_or(0), filter.value_or(0), balance.value_or(com::Currency{}), path.value_or(""));
  }
  std::int32_t GetByNameRangeMember(const std::string& from, const std::string& to, Int max, Int filter, Money balance,
                                    Text path) {
    return GetByNameRange(from, to, max.value_or(0), filter.value_or(0), balance.value_or(com::Currency{}),
                          path.value_or(""));
  }
  std::int32_t GetByNameMatchMember(const std::string& match, std::int32_t type, Int max, Int filter, Money balance,
                                    Text path) {
    return GetByNameMatch(match, type, max.value_or(0), filter.value_or(0), balance.value_or(com::Currency{}),
                          path.value_or(""));
  }
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, Int max, Int filter, Money balance, Text path) {
    return GetByDateSpan(from, to, max.value_or(0), filter.value_or(0), balance.value_or(com::Currency{}),
                         path.value_or(""));
  }
};

}  // namespace tandrel
