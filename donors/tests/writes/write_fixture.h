// The fixture of the donor write tests: the donor test host with the donors module's own
// services (App.Modules.donor) and the neighbours the writes call, as small doubles that keep
// their rows in the open database, so a rolled-back save, delete or merge can be seen to leave
// nothing behind. Any double member can be made to fail (`Faults().failAt`), which injects a
// fault at that step. The neighbours' tables the schema does not hold yet are made here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../fixture.h"
#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "testing/lock_holder_process.h"

namespace donors::writetest {

struct FaultLog {
  std::string failAt;              // "InsertPhone", "Execute:DELETE FROM donor_grants" …
  std::vector<std::string> calls;  // members called, in order
  std::vector<std::string> events; // host events fired
  std::vector<std::string> validationErrors;  // added by the delete listener
  std::vector<std::string> confirmations;     // added by the delete listener too
  int forceUpdates = 0;
  bool captureSql = false;
  std::vector<std::string> sql;  // statements run through the document while captureSql is set
};
FaultLog& Faults();
// Raises when `member` is the one set to fail.
void Step(const std::string& member);

// An object of named values, each read and written by name (an entry that was never written
// reads as Empty): the contact items, relationships, groups and event data of the doubles.
class Bag : public com::Object {
 public:
  com::Variant& operator[](const std::string& name);
  com::Variant Value(const std::string& name) const;
  const com::DispatchTable& Table() const override;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
  // After a caller set the member through the dispatch interface.
  virtual void Put(const std::string&) {}

 private:
  std::vector<std::pair<std::string, com::Variant>> values_;
};

// A phone, e-mail address or address of a donor: id, IsNew, IsDirty, ReadOnly, DonorId,
// DisplayName, Number or Address, and an address's Phone and fax.
class ContactItem : public Bag {
 public:
  std::string kind;  // "phone", "email", "address"
  std::int32_t id() const { return Value("id").ToInt32(); }

 protected:
  // As the address record does, setting its phone or fax link marks it changed.
  void Put(const std::string& name) override {
    if (kind == "address" && (com::EqualsNoCase(name, "Phone") || com::EqualsNoCase(name, "fax")))
      (*this)["IsDirty"] = com::Variant(true);
  }
};

com::ComPtr<ContactItem> NewItem(const std::string& kind, const std::string& name, const std::string& value);

// The application double extended with the donors module and the writes' neighbours.
class WriteFixture : public testing::HostFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  void OpenJetDatabase();
  // After the caller opened a SQL Server document as `doc`: the same doubles and tables.
  void UseDocument();

  // The new donor of the donor manager, named.
  com::ComPtr<Donor> NewDonor(const std::string& first, const std::string& last);
  // A saved donor, as loaded afresh.
  com::ComPtr<Donor> SavedDonor(const std::string& first, const std::string& last);
  com::ComPtr<Donor> Load(std::int32_t id) { return DonorManage::LoadDonor(id, false); }
  // Adds a contact item to the donor's collection under a fresh temporary key.
  com::ComPtr<ContactItem> AddItem(Donor& donor, const std::string& kind, const std::string& name,
                                   const std::string& value);
  std::int64_t Count(const std::string& tableAndWhere);
  // Every row of the tables a save, delete or merge may write, as text: equal before and after
  // a rolled-back operation.
  std::string Dump();
  com::Variant Save(Donor& donor) {
    return manage->UpdateDonor(com::Variant(static_cast<com::IDispatch*>(&donor)), com::Missing(), com::Missing(),
                               com::Missing());
  }
  // A save expected to fail: the description of the error it let reach its caller, or "" when it
  // answered False (having reported its failure, or refused).
  std::string FailedSave(Donor& donor) {
    try {
      EXPECT_FALSE(Save(donor).ToBool());
      return "";
    } catch (const com::ComError& e) {
      return e.description();
    }
  }
  // Roads that must hold on both engines, each the whole of a test (engine_roads.cpp).
  // Delete, restore and permanent delete in a database without the grants', actions' and
  // memberships' tables (their modules are not installed).
  void DeleteWithoutNeighbourModules();
  // A merge likewise: the grants', actions' and memberships' steps are skipped.
  void MergeWithoutNeighbourModules();
  // A donor deleted by another user while open for editing is not saved over.
  void SaveOfADonorDeletedMeanwhile();
  // Texts longer than their columns hold are refused before anything is written.
  void OverlongTextsAreRefused();
  // A SmartEntry design's layout document and a saved entry's data come back exactly as written,
  // blanks at either end included, through an insert and an update.
  void SmartEntryDocumentsKeptWhole();
  // The saved entries a user sees (their own and every shared one, newest first), read in one
  // statement, each as it reads alone; one whose design is gone is blank under its id.
  void SavedEntriesAreListedInOneStatement();
  // A save without the last-action columns keeps them, yet moves the row's stamp on, so a
  // record read before it is refused.
  void SaveWithoutLastActionMovesTheStamp();

  // Another process of this computer, with a document of its own on the file, holding donor
  // `id`'s record lock until the holder goes.
  std::unique_ptr<testing_support::LockHolderProcess> HoldDonorElsewhere(std::int32_t id);

  // Two processes read donor `id` through documents of their own (`open`), wait for each other,
  // change its first name and save at once; their answers ("1" saved, "0" refused) in order.
  std::vector<std::string> RaceTwoEdits(std::int32_t id,
                                        const std::function<com::ComPtr<benivo::DocumentProvider>()>& open);
  com::Variant Delete(Donor& donor, std::int32_t type, bool validate = false) {
    return manage->DeleteDonorDone(com::Variant(static_cast<com::IDispatch*>(&donor)), com::Variant(type),
                                   com::Variant(false), com::Variant(validate));
  }
};

}  // namespace donors::writetest
