// The lookup lists' manager: new entries, projects and the two manager lists (see
// volunteers/ListManage.h); skills and categories are in ListSkills.cpp.
#include "volunteers/ListManage.h"

#include "Access.h"
#include "ListEntries.h"
#include "com/strings.h"
#include "volunteers/Collections.h"
#include "volunteers/Lookups.h"

namespace volunteers {

using com::Variant;
using namespace detail;

namespace {

constexpr events::kit::ColumnField kProjectColumns[] = {
    {"Id", "Id"}, {"Name", "Name"}, {"Description", "Description"}, {"Visible", "Visible"}, {"Order", "Order"}};
// A manager's key is the donor's id; its description is read too, so that a save keeps it.
constexpr events::kit::ColumnField kManagerColumns[] = {{"DonorId", "FKDonorId"},
                                                        {"Display", "Display"},
                                                        {"Description", "Description"},
                                                        {"Visible", "Visible"},
                                                        {"Order", "Order"}};

com::ComPtr<events::kit::FieldRecord> NewProject() { return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cProject>().get()); }

std::vector<com::ComPtr<events::kit::FieldRecord>> LoadManagers(const std::string& sql, const std::string& list) {
  return events::kit::LoadRecords(sql, kManagerColumns, [&] {
    auto m = com::MakeObject<cManager>();
    m->Store("ObjectType", Variant(list));
    return com::ComPtr<events::kit::FieldRecord>(m.get());
  });
}

std::string Visibility(bool includeHidden, const char* join = " WHERE ") {
  return includeHidden ? std::string() : join + std::string("visible = ") + Sql(Variant(true), kBool);
}

// What `DeleteManager` and `UpdateManager` say of a list name that is neither manager list.
constexpr const char* kNoSuchList = "The manager list must be jobmanager or volunteermanager";

}  // namespace

// ---- statements ----

std::string ListManage::ProjectsSql(bool includeHidden) {
  return "SELECT * FROM volunteer_list_projects" + Visibility(includeHidden) + " ORDER BY [order] ASC";
}

std::string ListManage::ManagersSql(const std::string& objectType, bool includeHidden) {
  return "SELECT vl.*, dd.Id as DonorId, dd.Display FROM volunteer_list_" + objectType +
         "s vl INNER JOIN donor_donors dd ON vl.FKDonorId = dd.Id " + Visibility(includeHidden) + " ORDER BY [order] ASC";
}

std::string ListManage::ManagerSql(const std::string& objectType, const Variant& donorId) {
  return "SELECT vl.*, dd.Id as DonorId, dd.Display FROM volunteer_list_" + objectType +
         "s vl INNER JOIN donor_donors dd ON vl.FKDonorId = dd.Id  WHERE FKDonorId = " + Sql(donorId, kKey);
}

std::string ListManage::ManagerList(const Variant& objectType) {
  const std::string list = com::ToLower(objectType.Deref().ToDisplayString());
  return list == "jobmanager" || list == "volunteermanager" ? list : std::string();
}

// ---- new entries and getters ----

Variant ListManage::GetNewItem(const Variant& Key) {
  const std::string key = com::ToLower(Key.Deref().ToDisplayString());
  com::ComPtr<events::kit::FieldRecord> entry;
  if (key == "project") {
    entry = com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cProject>().get());
  } else if (key == "jobmanager" || key == "volunteermanager") {
    auto m = com::MakeObject<cManager>();
    m->Store("ObjectType", Variant(key));
    entry = com::ComPtr<events::kit::FieldRecord>(m.get());
  } else if (key == "skillcategory") {
    entry = com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cSkillCategory>().get());
  } else if (key == "skill") {
    entry = com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cSkill>().get());
  } else {
    ReportUnexpected(
        "A valid item key must be provided.  Valid keys are: project,jobmanager,volunteermanager,skillcategory,skill");
    return Variant::Nothing();
  }
  entry->SetIsNew(Variant(true));
  entry->SetIsDirty(Variant(false));
  return Variant(entry.get());
}

Variant ListManage::GetProject(const Variant& Id) {
  auto rows = events::kit::LoadRecords("SELECT * FROM volunteer_list_projects WHERE Id = " + Sql(Id, kNumber),
                                       kProjectColumns, NewProject);
  return rows.empty() ? Variant::Nothing() : Variant(rows.front().get());
}

Variant ListManage::GetJobManager(const Variant& Id) {
  auto rows = LoadManagers(ManagerSql("jobmanager", Id), "jobmanager");
  return rows.empty() ? Variant::Nothing() : Variant(rows.front().get());
}

Variant ListManage::GetVolunteerManager(const Variant& Id) {
  auto rows = LoadManagers(ManagerSql("volunteermanager", Id), "volunteermanager");
  return rows.empty() ? Variant::Nothing() : Variant(rows.front().get());
}

Variant ListManage::GetProjects(const Variant& IncludeHidden) {
  auto projects = com::MakeObject<cProjects>();
  for (const auto& p : events::kit::LoadRecords(ProjectsSql(Given(IncludeHidden) && IncludeHidden.Deref().ToBool()),
                                                kProjectColumns, NewProject))
    projects->AddKeyed(Variant(p.get()), p->Int("Id"));
  return Variant(projects.get());
}

namespace {
Variant ManagersOf(const std::string& list, const Variant& includeHidden) {
  auto managers = com::MakeObject<cManagers>();
  for (const auto& m :
       LoadManagers(ListManage::ManagersSql(list, Given(includeHidden) && includeHidden.Deref().ToBool()), list))
    managers->AddKeyed(Variant(m.get()), m->Int("FKDonorId"));
  return Variant(managers.get());
}
}  // namespace

Variant ListManage::GetJobManagers(const Variant& IncludeHidden) { return ManagersOf("jobmanager", IncludeHidden); }

Variant ListManage::GetVolunteerManagers(const Variant& IncludeHidden) {
  return ManagersOf("volunteermanager", IncludeHidden);
}

// ---- projects ----

bool ListManage::UpdateProject(const Variant& Project) {
  auto& p = As<cProject>(Project, "ListManage");
  return SaveOne("Project could not be added/updated (Project=" + p.Text("Name") + ", err=",
                 [&](Unit& unit) { return SaveProject(p, unit); });
}

bool ListManage::DeleteProject(const Variant& Project) {
  auto& p = As<cProject>(Project, "ListManage");
  return RemoveOne(p, "Project could not be deleted (Project=" + p.Text("Name") + ", err=", [&](Unit&) { RemoveProject(p); });
}

void ListManage::UpdateProjects(const Variant& Projects) {
  auto& list = As<cProjects>(Projects, "ListManage");
  SaveList(list, [](events::kit::FieldRecord& r, Unit&) {
    auto& p = static_cast<cProject&>(r);
    if (!p.IsNew()) RemoveProject(p);
  }, [](events::kit::FieldRecord& r, Unit& unit) { SaveProject(static_cast<cProject&>(r), unit); },
           [](events::kit::FieldRecord& r, bool deleting) {
             return std::string(deleting ? "Project could not be deleted (Project=" : "Project could not be added/updated (Project=") +
                    r.Text("Name") + ", err=";
           });
}

// ---- managers ----

void ListManage::RemoveManager(const std::string& list, std::int32_t donorId, Unit&) {
  // Jobs lose their job manager, or volunteers their volunteer manager.
  const std::string table = list == "jobmanager" ? "volunteer_jobs" : "volunteer_volunteer_info";
  Execute("DELETE FROM volunteer_list_" + list + "s  WHERE FKDonorId = " + Sql(Variant(donorId), kNumber));
  Execute("UPDATE " + table + " SET FKManagerId = 0 WHERE FKManagerId = " + Sql(Variant(donorId), kNumber));
}

bool ListManage::UpdateManager(const Variant& Manager) {
  auto& m = As<cManager>(Manager, "ListManage");
  const std::string failure = "Manager could not be added/updated (Manager=" + m.Text("Display") + ", err=";
  const std::string list = ManagerList(m.Field("ObjectType"));
  if (m.IsNew()) {
    // Not trapped: a failing lock, donor or insert (a list name that is neither list refused
    // where the insert would be built) reaches the caller, with nothing written. The donor's
    // lock is held while the entry is written; when another user holds it the document has
    // told the user so, and the entry is written all the same.
    const Variant lock = events::kit::GetLock("donor", m.Int("FKDonorId"));
    const Variant donor =
        com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetDonor", m.Int("FKDonorId"));
    if (!IsObject(donor)) return false;
    if (list.empty()) com::Raise(1717, "ListManage", kNoSuchList);
    Unit unit;
    SaveManager(m, list, unit);
    unit.Commit();
    return true;
  }
  if (!m.IsDirty()) return false;  // nothing to write, whatever the list's name
  if (list.empty()) {
    ReportUnexpected(failure + kNoSuchList + ")", 1717);
    return false;
  }
  return SaveOne(failure, [&](Unit& unit) { return SaveManager(m, list, unit); });
}

bool ListManage::DeleteManager(const Variant& Manager) {
  auto& m = As<cManager>(Manager, "ListManage");
  const std::string failure = "Manager could not be deleted (Manager=" + m.Text("Display") + ", err=";
  const std::string list = ManagerList(m.Field("ObjectType"));
  if (m.IsNew()) return false;  // no row, whatever the list's name
  if (list.empty()) {
    ReportUnexpected(failure + kNoSuchList + ")", 1717);
    return false;
  }
  return RemoveOne(m, failure, [&](Unit& unit) { RemoveManager(list, m.Int("FKDonorId"), unit); });
}

namespace {
// A new manager entry's failure inside a list save: carried past the list's report to the
// caller of UpdateManagers, as UpdateManager passes it on for one entry.
struct PassedOn {
  com::ComError error;
};
}  // namespace

void ListManage::UpdateManagers(const Variant& Managers) {
  auto& list = As<cManagers>(Managers, "ListManage");
  try {
    SaveList(list,
             [](events::kit::FieldRecord& r, Unit& unit) {
               if (r.IsNew()) return;  // never stored: nothing to delete
               const std::string name = ManagerList(r.Field("ObjectType"));
               if (name.empty()) com::Raise(1717, "ListManage", kNoSuchList);
               RemoveManager(name, r.Int("FKDonorId"), unit);
             },
             [](events::kit::FieldRecord& r, Unit& unit) {
               auto& m = static_cast<cManager&>(r);
               const std::string name = ManagerList(m.Field("ObjectType"));
               if (!m.IsNew()) {
                 if (!m.IsDirty()) return;  // unchanged: nothing to write
                 if (name.empty()) com::Raise(1717, "ListManage", kNoSuchList);
                 SaveManager(m, name, unit);
                 return;
               }
               // Not trapped: a failing lock, donor or insert of a new entry (a list name that is
               // neither list among them) ends the list's save without a report and reaches the caller.
               try {
                 // Held until the list is saved; a lock another user holds was reported, not refused.
                 unit.Keep(events::kit::GetLock("donor", m.Int("FKDonorId")));
                 const Variant donor = com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetDonor",
                                                 m.Int("FKDonorId"));
                 if (!IsObject(donor)) return;  // the donor is gone: nothing to list
                 if (name.empty()) com::Raise(1717, "ListManage", kNoSuchList);
                 SaveManager(m, name, unit);
               } catch (const com::ComError& e) {
                 throw PassedOn{e};
               }
             },
             [](events::kit::FieldRecord& r, bool deleting) {
               return std::string(deleting ? "Manager could not be deleted (Manager=" : "Manager could not be added/updated (Manager=") +
                      r.Text("Display") + ", err=";
             });
  } catch (const PassedOn& failed) {
    throw failed.error;  // the list's unit has rolled back by now
  }
}

// ---- the interface ----

const com::DispatchTable& ListManage::Table() const {
  using L = ListManage;
  static const auto t = com::DispatchTable::Build<L>("ListManage")
                            .Method("GetNewItem", &L::GetNewItem)
                            .Method("GetProject", &L::GetProject)
                            .Method("GetJobManager", &L::GetJobManager)
                            .Method("GetVolunteerManager", &L::GetVolunteerManager)
                            .Method("GetProjects", &L::GetProjects)
                            .Method("GetJobManagers", &L::GetJobManagers)
                            .Method("GetVolunteerManagers", &L::GetVolunteerManagers)
                            .Method("GetSkillCategories", &L::GetSkillCategories)
                            .Method("GetSkillCategory", &L::GetSkillCategory)
                            .Method("GetSkill", &L::GetSkill)
                            .Method("GetSkills", &L::GetSkills)
                            .Method("UpdateProject", &L::UpdateProject)
                            .Method("DeleteProject", &L::DeleteProject)
                            .Method("UpdateProjects", &L::UpdateProjects)
                            .Method("UpdateManager", &L::UpdateManager)
                            .Method("DeleteManager", &L::DeleteManager)
                            .Method("UpdateManagers", &L::UpdateManagers)
                            .Method("UpdateSkill", &L::UpdateSkill)
                            .Method("DeleteSkill", &L::DeleteSkill)
                            .Method("UpdateSkills", &L::UpdateSkills)
                            .Method("UpdateSkillCategory", &L::UpdateSkillCategory)
                            .Method("DeleteSkillCategory", &L::DeleteSkillCategory)
                            .Method("UpdateSkillCategories", &L::UpdateSkillCategories)
                            .Method("IsSkillInUse", &L::IsSkillInUse)
                            .Method("IsCategoryInUse", &L::IsCategoryInUse)
                            .Done();
  return t;
}

}  // namespace volunteers
