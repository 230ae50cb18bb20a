// The membership levels' data access (see memberships/LevelManage.h).
#include "memberships/LevelManage.h"

#include "Access.h"
#include "memberships/Levels.h"
#include "memberships/ListManage.h"
#include "memberships/Membership.h"

namespace memberships {

using com::Variant;
using namespace detail;

namespace {

constexpr events::kit::ColumnField kColumns[] = {
    {"Id", "Id"},       {"Value", "Name"},     {"FKProgram", "FKProgram"},     {"Dues", "Dues"},
    {"Units", "Units"}, {"Duration", "Duration"}, {"Start", "Start"},         {"Description", "Description"},
    {"Order", "Order"}, {"Default", "Default"}, {"Visible", "Visible"}};

bool IncludeHidden(const Variant& v) { return Given(v) && v.Deref().ToBool(); }

// The level's benefit links replaced by the benefits it holds: the old links deleted, then one
// link added for each benefit in the collection's order. The benefits are taken before the
// delete: a level whose benefits were not read yet reads them from those links, which the
// delete would leave empty (saving a program read back rewrites its levels).
void WriteBenefits(cLevel& level) {
  const std::vector<std::int32_t> benefits = level.BenefitIds();
  const Variant id(level.Int("Id"));
  Execute("DELETE FROM donor_list_membership_level_benefits WHERE FKLevel = " + Sql(id, kNumber));
  if (benefits.empty()) return;
  auto links = com::MakeObject<ListManage>();
  for (std::int32_t b : benefits) links->AddMembershipLevelBenefit(id, Variant(b));
}

}  // namespace

com::ComPtr<cLevels> LevelManage::Load(const std::string& sql) { return LoadSet(DataSet(sql)); }

com::ComPtr<cLevels> LevelManage::LoadSet(Variant recordset) {
  auto list = com::MakeObject<cLevels>();
  for (const auto& r : events::kit::LoadRecordsOf(std::move(recordset), kColumns, [] {
         return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cLevel>().get());
       })) {
    Variant key(std::to_string(r->Int("Id")));
    list->Add(Variant(r.get()), key);
  }
  return list;
}

com::ComPtr<cLevel> LevelManage::Find(std::int32_t id) {
  if (id <= 0) return nullptr;
  auto list = Load("SELECT * FROM donor_list_membership_levels WHERE Id = " + Num(id));
  if (list->Count() == 0) return nullptr;
  return com::ComPtr<cLevel>(Maybe<cLevel>(list->View().front()));
}

Variant LevelManage::GetMembershipLevel(const Variant& LevelId) {
  // The row is read as it stands: no record set answers Nothing, an id without a row fails as
  // a read past the end of the data.
  return ReadOne("SELECT * FROM donor_list_membership_levels WHERE Id = " + Sql(LevelId, kNumber), LoadSet);
}

Variant LevelManage::GetMembershipLevels(const Variant& IncludeHidden_) {
  std::string sql = "SELECT * FROM donor_list_membership_levels";
  if (!IncludeHidden(IncludeHidden_)) sql += " WHERE visible = " + Sql(Variant(true), kBool);
  return Variant(Load(sql + " ORDER BY [order] ASC").get());
}

Variant LevelManage::GetMembershipProgramLevels(const Variant& ProgramId, const Variant& IncludeHidden_) {
  std::string sql = "SELECT * FROM donor_list_membership_levels WHERE FKProgram = " + Sql(ProgramId, kNumber);
  if (!IncludeHidden(IncludeHidden_)) sql += " AND visible = " + Sql(Variant(true), kBool);
  return Variant(Load(sql + " ORDER BY [order] ASC").get());
}

bool LevelManage::Save(cLevel& level, Unit& unit) {
  cMembership::NamesChanged();
  // The start code is kept as text and stored as its number.
  const std::string startText = benivo::TrimBlanks(level.Text("Start"));
  const std::string start = Sql(Variant(startText.empty() ? std::int32_t{0} : Variant(startText).ToInt32()), kNumber);
  const std::string values = Sql(level.Field("FKProgram"), kNumber) + ", " + Sql(level.Field("Dues"), kNumber) + ", " +
                             Sql(level.Field("Units"), kNumber) + ", " + Sql(level.Field("Duration"), kNumber) + ", " +
                             start;
  if (level.IsNew()) {
    Execute("INSERT INTO donor_list_membership_levels  ([Value], [FKPRogram], [Dues], [Units], [Duration], [Start], "
            "[Description],  [Order], [Default], [Visible]) VALUES (" +
            Sql(level.Field("Name"), kText) + ", " + values + ", " + Sql(level.Field("Description"), kText) + ", " +
            Sql(level.Field("Order"), kNumber) + ", " + Sql(Variant(false), kBool) + ", " +
            Sql(level.Field("Visible"), kBool) + ")");
    TakeNewKey(level, unit);
  } else if (level.IsDirty()) {
    Execute("UPDATE donor_list_membership_levels SET [Value] = " + Sql(level.Field("Name"), kText) +
            ", [FKProgram] = " + Sql(level.Field("FKProgram"), kNumber) + ", [Dues] = " + Sql(level.Field("Dues"), kNumber) +
            ", [Units] = " + Sql(level.Field("Units"), kNumber) + ", [Duration] = " + Sql(level.Field("Duration"), kNumber) +
            ", [Start] = " + start + ", [Description] = " +
            Sql(level.Field("Description"), kText) + ", [Order] = " + Sql(level.Field("Order"), kNumber) +
            ", [Visible] = " + Sql(level.Field("Visible"), kBool) + " WHERE Id = " + Num(level.Int("Id")));
  } else {
    return false;
  }
  WriteBenefits(level);
  // The level keeps its flags: a caller that saves it again reads it back first.
  return true;
}

void LevelManage::Remove(std::int32_t id) {
  cMembership::NamesChanged();
  Execute("DELETE FROM donor_list_membership_levels  WHERE Id = " + Num(id));
  Execute("DELETE FROM donor_list_membership_level_benefits  WHERE FKLevel = " + Num(id));
}

bool LevelManage::UpdateMembershipLevel(const Variant& MembershipLevel) {
  auto& level = As<cLevel>(MembershipLevel, "LevelManage");  // no level: the caller's error
  try {
    Unit unit;
    const bool saved = Save(level, unit);
    unit.Commit();
    return saved;
  } catch (const com::ComError& e) {
    ReportItemSaveFailure(e, level.Text("Name"));
    return false;
  }
}

void LevelManage::UpdateMembershipLevels(const Variant& MembershipLevels) {
  auto& levels = As<cLevels>(MembershipLevels, "LevelManage");  // no level collection: the caller's error
  SaveCollection<cLevel>(*levels.DeletedItems(), levels.View(), "LevelManage",
                         [](cLevel& l) { Remove(l.Int("Id")); }, [](cLevel& l, Unit& unit) { Save(l, unit); });
}

bool LevelManage::DeleteMembershipLevel(const Variant& MembershipLevel) {
  auto& level = As<cLevel>(MembershipLevel, "LevelManage");  // no level: the caller's error
  if (level.IsNew()) return false;                            // never stored: nothing to delete
  try {
    Unit unit;
    Remove(level.Int("Id"));
    unit.Commit();
    return true;
  } catch (const com::ComError& e) {
    ReportItemDeleteFailure(e, level.Text("Name"));
    return false;
  }
}

Variant LevelManage::GetNewMembershipLevel() {
  auto level = com::MakeObject<cLevel>();
  level->SetIsNew(Variant(true));
  return Variant(level.get());
}

const com::DispatchTable& LevelManage::Table() const {
  using M = LevelManage;
  static const auto t = com::DispatchTable::Build<M>("LevelManage")
                            .Method("GetMembershipLevel", &M::GetMembershipLevel)
                            .Method("GetMembershipLevels", &M::GetMembershipLevels)
                            .Method("GetMembershipProgramLevels", &M::GetMembershipProgramLevels)
                            .Method("UpdateMembershipLevels", &M::UpdateMembershipLevels)
                            .Method("UpdateMembershipLevel", &M::UpdateMembershipLevel)
                            .Method("DeleteMembershipLevel", &M::DeleteMembershipLevel)
                            .Method("GetNewMembershipLevel", &M::GetNewMembershipLevel)
                            .Done();
  return t;
}

}  // namespace memberships
