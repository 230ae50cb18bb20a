// The services object (see mshipsmodule/Services.h).
#include "mshipsmodule/Services.h"

#include "ado/row_reader.h"
#include "com/collection.h"
#include "com/late.h"
#include "kit/DataAccess.h"
#include "kit/DetailsPage.h"
#include "kit/FieldRecord.h"
#include "memberships/LevelManage.h"
#include "memberships/Levels.h"
#include "memberships/ListManage.h"
#include "memberships/MembershipsManage.h"
#include "memberships/ProgramManage.h"
#include "mshipsmodule/Dialogs.h"
#include "mshipsmodule/Workflow.h"
#include "procedures/clock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace memberships {

namespace {
template <class T>
com::Variant Kept(com::Variant& slot) {
  if (slot.IsEmpty()) slot = com::Variant(com::MakeObject<T>().get());
  return slot;
}
}  // namespace

com::Variant Services::Workflow() { return Kept<memberships::Workflow>(workflow_); }
com::Variant Services::Dialogs() { return Kept<memberships::Dialogs>(dialogs_); }
com::Variant Services::MembershipDetailsPage() { return Kept<events::kit::DetailsPage>(detailsPage_); }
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

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;
constexpr FieldDef kFigureFields[] = {{"Id", FieldType::Int32, false},       {"Name", FieldType::Text, false},
                                      {"Active", FieldType::Int32, false},   {"Pending", FieldType::Int32, false},
                                      {"Dues", FieldType::Currency, false},  {"DuesPaid", FieldType::Currency, false},
                                      {"Received", FieldType::Currency, false}};

class ProgramFigure : public events::kit::FieldRecord {
 public:
  ProgramFigure() : FieldRecord("ProgramFigure", kFigureFields) {}
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ProgramFigure>("ProgramFigure").Done();
    return t;
  }
};

com::Variant Rows(const std::string& sql) { return com::Call(events::kit::Document(), "GetDataSet", sql); }

}  // namespace

com::Variant Services::ProgramFigures() {
  const std::string live = "(ls.StatusType = 1 OR ls.StatusType = 2)";
  std::map<std::int32_t, com::ComPtr<ProgramFigure>> byId;
  auto list = com::MakeObject<com::Collection>();
  for (ado::RowReader rows(Rows("SELECT Id, [Value] FROM donor_list_membership_programs ORDER BY [Order], Id")); !rows.AtEnd();
       rows.MoveNext()) {
    auto f = com::MakeObject<ProgramFigure>();
    f->Store("Id", rows.Value(std::size_t{0}));
    f->Store("Name", rows.Value(std::size_t{1}));
    byId[f->Int("Id")] = f;
    list->Add(com::Variant(f.get()));
  }
  // One row per program and status type: the counts go to their type, the sums to the program.
  for (ado::RowReader rows(Rows("SELECT m.FKMembershipProgram, ls.StatusType, COUNT(*), SUM(m.Dues), SUM(m.DuesPaid) FROM "
                                "donor_memberships m INNER JOIN donor_list_membership_statuses ls ON m.FKMembershipStatus = "
                                "ls.Id WHERE " + live + " GROUP BY m.FKMembershipProgram, ls.StatusType"));
       !rows.AtEnd(); rows.MoveNext()) {
    auto it = byId.find(rows.Value(std::size_t{0}).ToInt32());
    if (it == byId.end()) continue;
    ProgramFigure& f = *it->second;
    f.Store(rows.Value(std::size_t{1}).ToInt32() == 1 ? "Active" : "Pending", rows.Value(std::size_t{2}));
    const auto add = [&](const char* field, const com::Variant& v) {
      if (!v.IsNull()) f.Store(field, com::Variant(com::Currency{f.Money(field).scaled + v.ToCurrency().scaled}));
    };
    add("Dues", rows.Value(std::size_t{3}));
    add("DuesPaid", rows.Value(std::size_t{4}));
  }
  for (ado::RowReader rows(Rows("SELECT m.FKMembershipProgram, SUM(p.actualAmount) FROM ((donor_memberships m INNER JOIN "
                                "donor_list_membership_statuses ls ON m.FKMembershipStatus = ls.Id) INNER JOIN donor_gifts g "
                                "ON g.FKMembershipId = m.Id) INNER JOIN donor_gifts_payments p ON p.giftId = g.Id WHERE " +
                                live + " AND g.Deleted = 0 AND p.actualDate IS NOT NULL GROUP BY m.FKMembershipProgram"));
       !rows.AtEnd(); rows.MoveNext()) {
    auto it = byId.find(rows.Value(std::size_t{0}).ToInt32());
    if (it != byId.end() && !rows.Value(std::size_t{1}).IsNull()) it->second->Store("Received", rows.Value(std::size_t{1}));
  }
  return com::Variant(list.get());
}

const com::DispatchTable& Services::Table() const {
  using S = Services;
  static const auto t = com::DispatchTable::Build<S>("Services")
                            .Get("Workflow", &S::Workflow)
                            .Get("MembershipsManage", &S::MembershipsManage)
                            .Get("ProgramManage", &S::ProgramManage)
                            .Get("LevelManage", &S::LevelManage)
                            .Get("ListManage", &S::ListManage)
                            .Get("Dialogs", &S::Dialogs)
                            .Get("MembershipDetailsPage", &S::MembershipDetailsPage)
                            .Method("GetExpireDate", &S::GetExpireDate)
                            .Method("Today", &S::Today)
                            .Method("DonorNames", &S::DonorNames)
                            .Method("ProgramFigures", &S::ProgramFigures)
                            .Done();
  return t;
}

}  // namespace memberships
