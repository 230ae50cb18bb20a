// The grants data access's tests' host: the events records' test host (a real document of this
// build's back end, Jet on SQLite or SQL Server on PostgreSQL) with the core's schema only, and
// the neighbours the grants reach: the core's code lists (read from the grant lists' own tables,
// fund, campaign and appeal from `codes`), the history service (entries written to the history
// table, so a rolled-back change takes its entry with it), the donors module's donor look-ups, the
// actions module (assignments, the action delete), the donations module's gift delete and the
// file store. Refusals and failures are set per test.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "fixture.h"
#include "grantsdata/GrantsManage.h"
#include "grantsdata/ListManage.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "testing/lock_holder_process.h"

namespace grants::testing {

using events::testing::Fake;

// 5 March 2008 as an OLE day number.
constexpr double kMarch5 = 39512;

class GrantsDb : public events::testing::EventsDb {
 protected:
  using Variant = com::Variant;

  void SetUp() override {
    installOnSetUp = false;  // the grants' tables are the core schema's
    EventsDb::SetUp();
    app->Child("Shell")->Child("Dialog")->Set("IsOpen", Variant(false));
    auto modules = app->Child("Modules");
    modules->Child("Grants")->Set("GrantsManage", Variant(manage.get()));
    modules->Child("Grants")->Set("ListManage", Variant(lists.get()));
    auto codes = modules->Child("Provider")->Child("Codes");
    codes->On("GetListAttributes", [this](std::span<Variant> a) {
      const std::string table = Text("SELECT tableName FROM donor_lists WHERE [key] = " +
                                     benivo::modCommon::ExactTextLiteral(a[0].Deref().ToString()));
      if (table.empty()) return Variant::Nothing();
      auto list = com::MakeObject<Fake>("List");
      list->Set("Table", Variant(table));
      return Variant(list.get());
    });
    codes->On("GetList", [this](std::span<Variant> a) {
      const std::string key = a[0].Deref().ToString();
      auto list = com::MakeObject<com::Collection>();
      std::vector<std::int32_t> ids = coreCodes[key];
      const std::string table =
          Text("SELECT tableName FROM donor_lists WHERE [key] = " + benivo::modCommon::ExactTextLiteral(key));
      if (!table.empty())
        for (const auto& row : Rows("SELECT Id FROM " + table)) ids.push_back(std::stoi(row[0]));
      for (std::int32_t id : ids) {
        auto item = com::MakeObject<Fake>("Code");
        item->Set("Id", Variant(id));
        list->Add(Variant(item.get()));
      }
      return Variant(list.get());
    });
    auto history = modules->Child("Provider")->Child("History");
    history->On("GetNewHistoryEntry", [](std::span<Variant>) {
      auto entry = com::MakeObject<Fake>("HistoryEntry");
      for (const char* f : {"Source", "Group", "Action", "Target", "Description", "Entities"}) entry->Set(f, Variant(""));
      Fake* e = entry.get();
      entry->On("AddEntity", [e](std::span<Variant> a) {
        const std::string so = e->Stored("Entities").ToString();
        e->Set("Entities", Variant(so + std::to_string(a[0].Deref().ToInt32()) + ":" +
                                   std::to_string(a[1].Deref().ToInt32()) + " "));
        return Variant();
      });
      return Variant(entry.get());
    });
    history->On("InsertHistoryEntry", [this](std::span<Variant> a) {
      const Variant e = a[0].Deref();
      if (failHistory) com::Raise(1717, "History", "The history store is full.");
      const auto num = [&](const char* f) { return std::to_string(com::Get(e, f).ToInt32()); };
      Sql("INSERT INTO history ([Source], [Group], [Action], Target, Description) VALUES (" + num("Source") + ", " +
          num("Group") + ", " + num("Action") + ", " + num("Target") + ", " +
          benivo::modCommon::ExactTextLiteral(com::Get(e, "Description").ToString() + " | " +
                                              com::Get(e, "Entities").ToString()) +
          ")");
      return Variant();
    });
    // A funder with its default rating, grant manager and writer.
    modules->Child("donor")->Child("DonorManage")->On("GetDonor", [this](std::span<Variant> a) {
      const auto row = Rows("SELECT FKGrantRating, FKGrantManager, FKGrantWriter FROM donor_donors WHERE id = " +
                            std::to_string(a[0].Deref().ToInt32()));
      if (row.empty()) return Variant::Nothing();
      auto donor = com::MakeObject<Fake>("Donor");
      const char* names[] = {"FKGrantRating", "FKGrantManager", "FKGrantWriter"};
      for (int i = 0; i < 3; ++i) donor->Set(names[i], row[0][i] == "NULL" ? Variant() : Variant(std::stoi(row[0][i])));
      return Variant(donor.get());
    });
    modules->Child("donor")->Child("DonorManage")->On("GetSmallDonor", [this](std::span<Variant> a) {
      const std::string id = std::to_string(a[0].Deref().ToInt32());
      if (Text("SELECT COUNT(*) FROM donor_donors WHERE id = " + id) == "0") return Variant::Nothing();
      return Variant(com::MakeObject<Fake>("Donor").get());
    });
    auto actions = modules->Child("Actions");
    actions->On("NewActionCriteria", [](std::span<Variant>) { return Variant(com::MakeObject<Fake>("Criteria").get()); });
    actions->On("GetAssignments", [this](std::span<Variant>) { return Assignments(); });
    actions->On("GetEntityAssignmentsByEntity", [this](std::span<Variant>) { return Assignments(); });
    actions->On("DeleteAction", [this](std::span<Variant> a) {
      const std::int32_t id = a[0].Deref().ToInt32();
      if (refusedActions.count(id)) com::Raise(1717, "Actions", "The action is in use.");
      Sql("DELETE FROM actions_actions WHERE actionId = " + std::to_string(id));
      return Variant();
    });
    modules->Child("Donation")->Child("Donations")->On("Delete", [this](std::span<Variant> a) {
      const std::int32_t id = a[0].Deref().ToInt32();
      // The donations module checks its own right to delete, as it does for every caller.
      if (refusedGifts.count(id) || refused.count("donations/delete")) return Variant(false);
      Sql("DELETE FROM donor_gifts WHERE Id = " + std::to_string(id));
      return Variant(true);
    });
    app->Child("Provider")->On("FileStorageDeleteFile", [this](std::span<Variant> a) {
      deletedFiles.push_back(a[0].Deref().ToString());
      return Variant();
    });
    benivo::clock::SetNowForTesting(kMarch5 + 0.5);
  }
  void TearDown() override {
    benivo::clock::SetNowForTesting(std::nullopt);
    EventsDb::TearDown();
  }

  // The actions module's assignments: each with its title, due date and alert flag.
  struct Assignment {
    std::string title;
    double due;
    bool alert;
  };
  Variant Assignments() {
    auto list = com::MakeObject<com::Collection>();
    for (const Assignment& s : assignments) {
      auto a = com::MakeObject<Fake>("Assignment");
      a->Set("Title", Variant(s.title));
      a->Set("PrimaryDateTime", Variant(com::Date{s.due}));
      a->Set("IsAlert", Variant(s.alert));
      list->Add(Variant(a.get()));
    }
    return Variant(list.get());
  }

  std::string Date(double day) const {
    const Variant v(com::Date{day});
    return benivo::modCommon::VToSQL(v, benivo::icDATE);
  }
  std::string Count(const std::string& table, const std::string& where = "") {
    return Text("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
  }
  // A grant row of funder `donor` (status 1 unless given), as another user's save left it.
  // Another program holding the lock (`key`, `id`) on a document of its own, until the answer
  // goes; its Holding() tells whether it got the lock.
  std::unique_ptr<testing_support::LockHolderProcess> HeldElsewhere(const std::string& key, std::int32_t id) {
    return std::make_unique<testing_support::LockHolderProcess>([this, key, id](const std::function<void(bool)>& hold) {
      auto mine = Connect();
      Variant message;
      const Variant lock = com::Call(Variant(mine.get()), "GetLock", key, id, Variant::ByRef(message), false);
      hold(com::Get(lock, "Locked").ToBool());
    });
  }
  std::int32_t InsertGrant(std::int32_t donor, const std::string& name, std::int32_t status = 1, double awarded = 0) {
    Sql("INSERT INTO donor_grants (FKDonorId, [name], FKGrantType, FKGrantStatus, requestedAmount, awardedAmount) VALUES (" +
        std::to_string(donor) + ", " + benivo::modCommon::ExactTextLiteral(name) + ", 2, " + std::to_string(status) +
        ", 500, " + std::to_string(awarded) + ")");
    return std::stoi(Text("SELECT MAX(Id) FROM donor_grants"));
  }
  // A gift of the grant with one payment (received on `paidDay` when above 0, else due on `dueDay`).
  std::int32_t InsertGift(std::int32_t grant, std::int32_t donor, bool pledge, double amount, double paidDay, double dueDay,
                          bool deleted = false) {
    Sql("INSERT INTO donor_gifts (DonorId, FKGrantId, pledge, deleted, created) VALUES (" + std::to_string(donor) + ", " +
        std::to_string(grant) + ", " + (pledge ? True() : "0") + ", " + (deleted ? True() : "0") + ", " + Date(kMarch5) + ")");
    const std::string gift = Text("SELECT MAX(Id) FROM donor_gifts");
    AddPayment(std::stoi(gift), amount, paidDay, dueDay);
    return std::stoi(gift);
  }
  // A payment as the donation pages write it: one still to come has no actual date and an
  // actual amount of 0.
  std::int32_t AddPayment(std::int32_t gift, double amount, double paidDay, double dueDay) {
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, expectedDate, actualAmount, actualDate) VALUES (" +
        std::to_string(gift) + ", " + std::to_string(amount) + ", " + (dueDay > 0 ? Date(dueDay) : "NULL") + ", " +
        (paidDay > 0 ? std::to_string(amount) : "0") + ", " + (paidDay > 0 ? Date(paidDay) : "NULL") + ")");
    return std::stoi(Text("SELECT MAX(id) FROM donor_gifts_payments"));
  }
  std::int32_t InsertAction(std::int32_t grant, const std::string& group, const std::string& reference = "") {
    Sql("INSERT INTO actions_actions (actionGroup, actionReference, actionFKGrantId) VALUES (" +
        benivo::modCommon::ExactTextLiteral(group) + ", " + benivo::modCommon::ExactTextLiteral(reference) + ", " +
        std::to_string(grant) + ")");
    return std::stoi(Text("SELECT MAX(actionId) FROM actions_actions"));
  }
  cGrant& G(const Variant& v) { return *dynamic_cast<cGrant*>(v.Deref().RawDispatch()); }

  com::ComPtr<GrantsManage> manage = com::MakeObject<GrantsManage>();
  com::ComPtr<ListManage> lists = com::MakeObject<ListManage>();
  std::map<std::string, std::vector<std::int32_t>> coreCodes{{"fund", {1}}, {"campaign", {1}}, {"giftsource", {1}}};
  std::vector<Assignment> assignments;
  std::set<std::int32_t> refusedGifts, refusedActions;
  std::vector<std::string> deletedFiles;
  bool failHistory = false;
};

}  // namespace grants::testing
