// The services object (see mshipsmodule/Services.h).
#include "mshipsmodule/Services.h"

#include "ado/row_reader.h"
#include "com/collection.h"
#include "com/late.h"
#include "kit/DataAccess.h"
#include "memberships/LevelManage.h"
#include "memberships/Levels.h"
#include "memberships/ListManage.h"
#include "memberships/MembershipsManage.h"
#include "memberships/ProgramManage.h"
#include "procedures/clock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace memberships {

namespace {
template <class T>
com::Variant Kept(com::Variant& slot) {
  if (slot.IsEmpty()) slot = com::Variant(com::MakeObject<T>().get());
  return slot;
}
}  // namespace

com::Variant Services::MembershipsManage() { return Kept<memberships::MembershipsManage>(memberships_); }
com::Variant Services::ProgramManage() { return Kept<memberships::ProgramManage>(programs_); }
com::Variant Services::LevelManage() { return Kept<memberships::LevelManage>(levels_); }
com::Variant Services::ListManage() { return Kept<memberships::ListManage>(lists_); }

com::Variant Services::GetExpireDate(const com::Variant& StartDate, const com::Variant& LevelId) {
  auto level = memberships::LevelManage::Find(LevelId.Deref().ToInt32());
  if (!level) return {};
  return ExpiryFor(StartDate.Deref().ToDate(), level->Int("Units"), level->Int("Duration"));
}

com::Variant Services::Today() { return com::Variant(com::Date{std::floor(benivo::clock::Now())}); }

com::Variant Services::DonorNames(const com::Variant& Ids) {
  auto names = com::MakeObject<com::Collection>();
  std::string list;
  const std::string text = Ids.Deref().IsEmpty() ? std::string() : Ids.Deref().ToDisplayString();
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(at, end - at);
    char* stop = nullptr;
    const long id = std::strtol(part.c_str(), &stop, 10);
    if (!part.empty() && stop && *stop == '\0' && id > 0 && id <= INT32_MAX) list += (list.empty() ? "" : ",") + std::to_string(id);
    at = end + 1;
  }
  if (list.empty()) return com::Variant(names.get());
  ado::RowReader rows(com::Call(events::kit::Document(), "GetDataSet",
                                "SELECT id, [display] FROM donor_donors WHERE id IN (" + list + ")"));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const com::Variant display = rows.Value(std::size_t{1});
    names->Add(com::Variant(display.IsNull() ? std::string() : display.ToDisplayString()),
               rows.Value(std::size_t{0}).ToDisplayString());
  }
  return com::Variant(names.get());
}

const com::DispatchTable& Services::Table() const {
  using S = Services;
  static const auto t = com::DispatchTable::Build<S>("Services")
                            .Get("MembershipsManage", &S::MembershipsManage)
                            .Get("ProgramManage", &S::ProgramManage)
                            .Get("LevelManage", &S::LevelManage)
                            .Get("ListManage", &S::ListManage)
                            .Method("GetExpireDate", &S::GetExpireDate)
                            .Method("Today", &S::Today)
                            .Method("DonorNames", &S::DonorNames)
                            .Done();
  return t;
}

}  // namespace memberships
