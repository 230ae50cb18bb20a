// The membership programs' data access (see memberships/ProgramManage.h).
#include "memberships/ProgramManage.h"

#include "Access.h"
#include "memberships/LevelManage.h"
#include "memberships/Levels.h"
#include "memberships/Membership.h"

namespace memberships {

using com::Variant;
using namespace detail;

namespace {

constexpr events::kit::ColumnField kColumns[] = {{"Id", "Id"},
                                                 {"Value", "Name"},
                                                 {"FKFund", "FKFund"},
                                                 {"FKCampaign", "FKCampaign"},
                                                 {"FKAppeal", "FKAppeal"},
                                                 {"Description", "Description"},
                                                 {"Order", "Order"},
                                                 {"Default", "Default"},
                                                 {"Visible", "Visible"}};

com::ComPtr<cPrograms> LoadSet(Variant recordset) {
  auto list = com::MakeObject<cPrograms>();
  for (const auto& r : events::kit::LoadRecordsOf(std::move(recordset), kColumns, [] {
         return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cProgram>().get());
       })) {
    Variant key(std::to_string(r->Int("Id")));
    list->Add(Variant(r.get()), key);
  }
  return list;
}

com::ComPtr<cPrograms> Load(const std::string& sql) { return LoadSet(DataSet(sql)); }

// The program's row and its levels (each given the program's id) in the caller's unit; false
// for a stored program without changes (nothing written).
bool Save(cProgram& p, Unit& unit) {
  cMembership::NamesChanged();
  const std::string name = Sql(p.Field("Name"), kText);
  if (p.IsNew()) {
    Execute("INSERT INTO donor_list_membership_programs  ([Value], [FKFund], [FKcampaign], [FKAppeal], [Description], "
            "[Order], [Default], [Visible]) VALUES (" +
            name + ", " + Sql(p.Field("FKFund"), kNumber) + ", " + Sql(p.Field("FKCampaign"), kNumber) + ", " +
            Sql(p.Field("FKAppeal"), kNumber) + ", " + Sql(p.Field("Description"), kText) + ", " +
            Sql(p.Field("Order"), kNumber) + ", " + Sql(Variant(false), kBool) + ", " + Sql(p.Field("Visible"), kBool) +
            ")");
    TakeNewKey(p, unit);
  } else if (p.IsDirty()) {
    Execute("UPDATE donor_list_membership_programs SET [Value] = " + name + ", [FKFund] = " +
            Sql(p.Field("FKFund"), kNumber) + ", [FKCampaign] = " + Sql(p.Field("FKCampaign"), kNumber) +
            ", [FKAppeal] = " + Sql(p.Field("FKAppeal"), kNumber) + ", [Description] = " +
            Sql(p.Field("Description"), kText) + ", [Order] = " + Sql(p.Field("Order"), kNumber) + ", [Visible] = " +
            Sql(p.Field("Visible"), kBool) + " WHERE Id = " + Num(p.Int("Id")));
  } else {
    return false;
  }
  auto& levels = As<cLevels>(p.Levels(), "ProgramManage");
  for (const Variant& v : levels.DeletedItems()->Items())
    if (auto& l = As<cLevel>(v, "ProgramManage"); !l.IsNew()) LevelManage::Remove(l.Int("Id"));
  for (const Variant& v : levels.View()) {
    auto& level = As<cLevel>(v, "ProgramManage");
    level.Put("FKProgram", Variant(p.Int("Id")));
    LevelManage::Save(level, unit);
  }
  // The program keeps its flags: a caller that saves it again reads it back first.
  return true;
}

// The program's row first, then its levels (hidden ones too) with their benefit assignments.
void Remove(std::int32_t id) {
  cMembership::NamesChanged();
  Execute("DELETE FROM donor_list_membership_programs WHERE Id = " + Num(id));
  Execute("DELETE FROM donor_list_membership_level_benefits WHERE FKLevel IN (SELECT Id FROM "
          "donor_list_membership_levels WHERE FKProgram = " +
          Num(id) + ")");
  Execute("DELETE FROM donor_list_membership_levels WHERE FKProgram = " + Num(id));
}

}  // namespace

com::ComPtr<cProgram> ProgramManage::Find(std::int32_t id) {
  if (id <= 0) return nullptr;
  auto list = Load("SELECT * FROM donor_list_membership_programs WHERE id = " + Num(id));
  if (list->Count() == 0) return nullptr;
  return com::ComPtr<cProgram>(Maybe<cProgram>(list->View().front()));
}

Variant ProgramManage::GetMembershipPrograms(const Variant& IncludeHidden, const Variant& HideProgramsWithNoLevels) {
  // Programs with a level: an EXISTS rather than a join, so each program comes once on both
  // engines without DISTINCT over the long description.
  std::string sql = "SELECT dlmp.* FROM donor_list_membership_programs dlmp";
  Where where(sql);
  if (!Given(HideProgramsWithNoLevels) || HideProgramsWithNoLevels.Deref().ToBool())
    where.Add("EXISTS (SELECT 1 FROM donor_list_membership_levels dlml WHERE dlml.FKProgram = dlmp.Id)");
  if (!Given(IncludeHidden) || !IncludeHidden.Deref().ToBool()) where.Add("dlmp.visible = " + Sql(Variant(true), kBool));
  return Variant(Load(sql + " ORDER BY [dlmp].[order] ASC, dlmp.Id").get());
}

Variant ProgramManage::GetMembershipProgram(const Variant& MembershipProgramId) {
  // The row is read as it stands: no record set answers Nothing, an id without a row fails as
  // a read past the end of the data.
  return ReadOne("SELECT * FROM donor_list_membership_programs WHERE id = " + Sql(MembershipProgramId, kNumber), LoadSet);
}

bool ProgramManage::UpdateMembershipProgram(const Variant& MembershipProgram) {
  cProgram* p = nullptr;
  try {
    p = &As<cProgram>(MembershipProgram, "ProgramManage");
    Unit unit;
    const bool saved = Save(*p, unit);
    unit.Commit();
    return saved;
  } catch (const com::ComError& e) {
    ReportItemSaveFailure(e, p ? p->Text("Name") : std::string());
    return false;
  }
}

void ProgramManage::UpdateMembershipPrograms(const Variant& MembershipPrograms) {
  auto& list = As<cPrograms>(MembershipPrograms, "ProgramManage");  // no program collection: the caller's error
  SaveCollection<cProgram>(*list.DeletedItems(), list.View(), "ProgramManage",
                           [](cProgram& p) { Remove(p.Int("Id")); }, [](cProgram& p, Unit& unit) { Save(p, unit); });
}

bool ProgramManage::DeleteMembershipProgram(const Variant& MembershipProgram) {
  const std::int32_t id = com::Get(MembershipProgram.Deref(), "Id").ToInt32();
  // The program is read again first: one whose row is gone fails that read, the error goes to
  // the caller and nothing is deleted; a failure after it is told under the program's name.
  const auto stored = Find(id);
  if (!stored) RaiseNoCurrentRecord();
  try {
    Unit unit;
    Remove(id);
    unit.Commit();
    return true;
  } catch (const com::ComError& e) {
    ReportItemDeleteFailure(e, stored->Text("Name"));
    return false;
  }
}

Variant ProgramManage::GetNewMembershipProgram() {
  auto p = com::MakeObject<cProgram>();
  p->SetIsNew(Variant(true));
  return Variant(p.get());
}

const com::DispatchTable& ProgramManage::Table() const {
  using M = ProgramManage;
  static const auto t = com::DispatchTable::Build<M>("ProgramManage")
                            .Method("GetMembershipPrograms", &M::GetMembershipPrograms)
                            .Method("GetMembershipProgram", &M::GetMembershipProgram)
                            .Method("UpdateMembershipPrograms", &M::UpdateMembershipPrograms)
                            .Method("UpdateMembershipProgram", &M::UpdateMembershipProgram)
                            .Method("DeleteMembershipProgram", &M::DeleteMembershipProgram)
                            .Method("GetNewMembershipProgram", &M::GetNewMembershipProgram)
                            .Done();
  return t;
}

}  // namespace memberships
