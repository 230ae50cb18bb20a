// The memberships data's tests' host (see memberships_fixture.h).
#include "memberships_fixture.h"

#include <functional>

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "memberships/Membership.h"
#include "memberships/MembershipsManage.h"

namespace memberships::testing {

using com::Variant;

MembershipsDb::MembershipsDb() { installOnSetUp = false; }

void MembershipsDb::SetUp() {
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
    databaseName =
        ("Msh " + std::string(test->test_suite_name()).substr(0, 8) + " " + nameSuffix + " " + test->name()).substr(0, 55);
  EventsDb::SetUp();
  auto donors = app->Child("Modules")->Child("Donor")->Child("DonorManage");
  donors->On("GetSmallDonor", [this](std::span<Variant> a) {
    const std::string id = std::to_string(a[0].Deref().ToInt32());
    const std::string name = Text("SELECT [display] FROM donor_donors WHERE id = " + id);
    if (Text("SELECT COUNT(*) FROM donor_donors WHERE id = " + id) == "0") return Variant::Nothing();
    auto donor = com::MakeObject<Fake>("Donor");
    donor->Set("Display", Variant(name));
    return Variant(donor.get());
  });
  // The whole donor (Nothing for an id without a row): whether it has a member-since date (the
  // zero date when not) and its memberships as the search lists them; its save writes the date
  // back.
  donors->On("GetDonor", [this](std::span<Variant> a) {
    const std::string id = std::to_string(a[0].Deref().ToInt32());
    if (Count("donor_donors", "id = " + id) == "0") return Variant::Nothing();
    auto donor = com::MakeObject<Fake>("Donor");
    donor->Set("Id", Variant(a[0].Deref().ToInt32()));
    const bool since = Count("donor_donors", "id = " + id + " AND memberSince IS NOT NULL") == "1";
    donor->Set("MemberSince", Variant(com::Date{since ? 1.0 : 0.0}));
    cMembershipsCriteria criteria;
    criteria.Field("FKDonorId") = Variant(a[0].Deref().ToInt32());
    donor->Set("Memberships", Variant(MembershipsManage::Search(criteria).get()));
    return Variant(donor.get());
  });
  donors->On("UpdateDonor", [this](std::span<Variant> a) {
    auto* donor = dynamic_cast<Fake*>(a[0].Deref().RawDispatch());
    donorSaves.push_back(a[1].Deref().ToDisplayString() + "," + a[2].Deref().ToDisplayString());
    Sql("UPDATE donor_donors SET memberSince = " + Date(donor->Stored("MemberSince").ToDate().days) +
        " WHERE id = " + std::to_string(donor->Stored("Id").ToInt32()));
    return Variant(true);
  });
  // The core's code lists' tables, as the lists' registry names them.
  app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetListAttributes", [this](std::span<Variant> a) {
    const std::string key = a[0].Deref().ToString();
    const std::string table =
        Text("SELECT tableName FROM donor_lists WHERE [key] = " + benivo::modCommon::ExactTextLiteral(key));
    if (table.empty()) com::Raise(9, "GetList", "List key '" + key + "' was not found.");
    auto list = com::MakeObject<Fake>("List");
    list->Set("Table", Variant(table));
    return Variant(list.get());
  });
  // The core's code list of the statuses: every stored status, hidden ones too when asked.
  app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [this](std::span<Variant> a) {
    auto list = com::MakeObject<com::Collection>();
    if (a[0].Deref().ToString() != "membershipstatus") com::Raise(9, "GetList", "List key was not found.");
    const bool hidden = a.size() > 1 && a[1].Deref().ToBool();
    for (const auto& row : Rows(std::string("SELECT Id FROM donor_list_membership_statuses") + (hidden ? "" : " WHERE [Visible] <> 0"))) {
      auto item = com::MakeObject<Fake>("Code");
      item->Set("Id", Variant(std::stoi(row[0])));
      list->Add(Variant(item.get()));
    }
    return Variant(list.get());
  });
  auto historyManage = app->Child("Modules")->Child("Provider")->Child("History");
  historyManage->On("GetNewHistoryEntry", [](std::span<Variant>) {
    auto entry = com::MakeObject<Fake>("Entry", nullptr, false);
    entry->On("AddEntity", [e = entry.get()](std::span<Variant> a) {
      const std::string was = e->Stored("entities").IsEmpty() ? "" : e->Stored("entities").ToString() + " ";
      e->Set("entities", Variant(was + a[0].Deref().ToDisplayString() + ":" + a[1].Deref().ToDisplayString()));
      return Variant();
    });
    return Variant(entry.get());
  });
  historyManage->On("InsertHistoryEntry", [this](std::span<Variant> a) {
    auto* e = dynamic_cast<Fake*>(a[0].Deref().RawDispatch());
    Sql("INSERT INTO history (UserId, [Source], [Group], [Action], Target, Description) VALUES (7, " +
        std::to_string(e->Stored("Source").ToInt32()) + ", " + std::to_string(e->Stored("Group").ToInt32()) + ", " +
        std::to_string(e->Stored("Action").ToInt32()) + ", " + std::to_string(e->Stored("Target").ToInt32()) + ", " +
        benivo::modCommon::ExactTextLiteral(e->Stored("Description").ToDisplayString()) + ")");
    const std::string id = Text("SELECT MAX(Id) FROM history");
    const std::string list = e->Stored("entities").IsEmpty() ? "" : e->Stored("entities").ToString();
    for (std::size_t at = 0; at < list.size();) {
      std::size_t end = list.find(' ', at);
      if (end == std::string::npos) end = list.size();
      const std::string entity = list.substr(at, end - at);
      const std::size_t colon = entity.find(':');
      Sql("INSERT INTO history_entities (HistoryId, EntityCategory, EntityId) VALUES (" + id + ", " +
          entity.substr(colon + 1) + ", " + entity.substr(0, colon) + ")");
      at = end + 1;
    }
    return Variant(true);
  });
  app->Child("Modules")->Child("Donation")->Child("Donations")->On("Delete", [this](std::span<Variant> a) {
    const std::int32_t id = a[0].Deref().ToInt32();
    // As the donations module does: without its delete right, or for a gift it keeps, no delete.
    if (refused.count("donations/delete") || refusedGifts.count(id)) return Variant(false);
    Sql("UPDATE donor_gifts SET deleted = " + True() + " WHERE Id = " + std::to_string(id));
    deletedGifts.push_back(id);
    return Variant(true);
  });
  benivo::clock::SetNowForTesting(45000.5);  // 15 March 2023, noon
}

void MembershipsDb::TearDown() {
  benivo::clock::SetNowForTesting(std::nullopt);
  EventsDb::TearDown();
}

std::vector<Entry> MembershipsDb::Entries() {
  std::vector<Entry> out;
  for (const auto& r : Rows("SELECT Id, [Source], [Group], [Action], Target, Description FROM history ORDER BY Id")) {
    Entry e{std::stoi(r[1]), std::stoi(r[2]), std::stoi(r[3]), std::stoi(r[4]), r[5], {}};
    for (const auto& en : Rows("SELECT EntityId, EntityCategory FROM history_entities WHERE HistoryId = " + r[0] +
                               " ORDER BY Id"))
      e.entities.push_back(en[0] + ":" + en[1]);
    out.push_back(e);
  }
  return out;
}

std::string MembershipsDb::Date(double day) const {
  return benivo::modCommon::VToSQL(Variant(com::Date{day}), benivo::icDATE);
}

std::string MembershipsDb::Count(const std::string& table, const std::string& where) {
  return Text("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
}

std::int32_t MembershipsDb::Program(const std::string& name) {
  Sql("INSERT INTO donor_list_membership_programs ([Value], Description, [Order], [Default], [Visible]) VALUES ('" + name +
      "', '', 1, 0, " + True() + ")");
  return std::stoi(Text("SELECT MAX(Id) FROM donor_list_membership_programs"));
}

std::int32_t MembershipsDb::Level(std::int32_t program, const std::string& name, std::int32_t units,
                                  std::int32_t duration, double dues) {
  Sql("INSERT INTO donor_list_membership_levels ([Value], FKProgram, Dues, Units, Duration, Start, Description, [Order], "
      "[Default], [Visible]) VALUES ('" +
      name + "', " + std::to_string(program) + ", " + std::to_string(dues) + ", " + std::to_string(units) + ", " +
      std::to_string(duration) + ", 0, '', 1, 0, " + True() + ")");
  return std::stoi(Text("SELECT MAX(Id) FROM donor_list_membership_levels"));
}

std::int32_t MembershipsDb::Gift(std::int32_t donor, std::int32_t membership, double amount, double actual,
                                 double expected, bool pledge, bool deleted) {
  Sql("INSERT INTO donor_gifts (DonorId, FKMembershipId, Amount, created, pledge, deleted) VALUES (" +
      std::to_string(donor) + ", " + std::to_string(membership) + ", " + std::to_string(amount) + ", " + Date(45000) +
      ", " + (pledge ? True() : "0") + ", " + (deleted ? True() : "0") + ")");
  const std::string gift = Text("SELECT MAX(Id) FROM donor_gifts");
  Sql("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate, expectedAmount, expectedDate) VALUES (" + gift +
      ", " + std::to_string(actual ? amount : 0) + ", " + (actual ? Date(actual) : "NULL") + ", " +
      std::to_string(amount) + ", " + (expected ? Date(expected) : "NULL") + ")");
  return std::stoi(gift);
}

com::ComPtr<cMembership> MembershipsDb::Add(std::int32_t donor, std::int32_t program, std::int32_t level, double start,
                                            double expire, std::int32_t status) {
  Variant v = manage->GetNewMembership(Variant(donor));
  auto* m = dynamic_cast<cMembership*>(v.RawDispatch());
  m->Put("FKMembershipProgram", Variant(program));
  m->Put("FKMembershipLevel", Variant(level));
  m->Put("StartDate", Variant(com::Date{start}));
  if (expire) m->Put("ExpireDate", Variant(com::Date{expire}));
  m->SetFKMembershipStatus(Variant(status));
  if (m->StatusType() == 3) m->Put("InactiveDate", Variant(com::Date{start + 1}));
  EXPECT_TRUE(manage->UpdateMembership(v, Variant(true), Variant(true))) << ::testing::PrintToString(userErrors)
                                                                         << ::testing::PrintToString(unexpected);
  return com::ComPtr<cMembership>(m);
}

std::unique_ptr<testing_support::LockHolderProcess> MembershipsDb::HeldElsewhere(std::int32_t membership) {
  return std::make_unique<testing_support::LockHolderProcess>([this, membership](const std::function<void(bool)>& hold) {
    auto mine = Connect();
    com::Variant message;
    const com::Variant lock = com::Call(com::Variant(mine.get()), "GetLock", std::string("membership"), membership,
                                        com::Variant::ByRef(message), false);
    hold(com::Get(lock, "Locked").ToBool());
  });
}

}  // namespace memberships::testing
