// The gift wizard tests' fixture: the host fakes of wizard_fakes.h installed as the host, a
// signed-in user with every right, one donor, a new Jet database from the data store's schema
// as the document (the donor lock and the open-pledge search run on it), and pledge schedule
// routines that record their calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "fixture.h"  // the ledger tests' HostDocument
#include "procedures/accessors.h"
#include "wizard/DonationWizard.h"
#include "wizard_fakes.h"
#include "testing/test_folder.h"

namespace donations::testing {

class WizardFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app->security->allowAll = true;
    app->security->signedIn = true;
    app->security->hasSession = true;
    user->userId = 7;
    user->name = "Ada";
    app->security->currentUser = user;
    app->modules->Register("Donor", donor);
    app->modules->Register("Donation", donation);
    donation->donations->application = app;
    context->dialog = dialog();
    dir = testing_support::TestFolder("bv-wizard");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "wizard.bds").string();
    benivo::JetTemplate::Write(path);
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
    doc = com::MakeObject<benivo::DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    hostDocument = com::MakeObject<HostDocument>(doc);
    app->document = hostDocument;
    donorId = AddDonor("Doe, Jane", 0);
    wizard->SetSchedule({[this](const com::Variant&) { return finalPayment; },
                         [this](const com::Variant&) { return exceedsFinal; },
                         [this](const com::Variant& clip) {
                           ++saves;
                           savedDontSave = com::Get(clip, "Value", std::string("dont-save"));
                         }});
  }
  void TearDown() override {
    dialog()->handler.reset();
    donation->donations->application = nullptr;
    donation->donations->lists.clear();
    dialog()->clipboard->values.clear();
    wizard = nullptr;
    hostDocument = nullptr;
    doc = nullptr;
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
    std::filesystem::remove_all(dir);
  }

  wizard_test::Dialog* dialog() { return app->shell->dialog.get(); }
  com::Variant Clip(const std::string& key) { return dialog()->clipboard->Value(key); }
  void SetClip(const std::string& key, const com::Variant& v) { dialog()->clipboard->values[key] = v; }
  void Sql(const std::string& s) { doc->Execute(s); }
  com::Variant Scalar(const std::string& q) {
    com::Variant rs = doc->Execute(q);
    com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
    com::Call(rs, "Close");
    return v;
  }
  std::int32_t Count(const std::string& table) { return Scalar("SELECT COUNT(*) FROM " + table).ToInt32(); }
  std::int32_t AddDonor(const std::string& display, std::int32_t entityType) {
    Sql("INSERT INTO donor_donors (display, receiptgifts, FKdefaultReceiptGroup) VALUES ('" + display + "', 0, 1)");
    const std::int32_t id = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
    auto d = com::MakeObject<wizard_test::Donor>();
    d->id = id;
    d->display = display;
    d->entityType = entityType;
    donor->manage->donors[id] = d;
    return id;
  }
  // A pledge of `donor` with one expected payment (received when `paid`).
  // One payment of 100 expected, in cash; `received` of it came in (100 when paid, unless told).
  std::int32_t AddPledge(std::int32_t of, std::int32_t grant = 0, bool paid = false, bool closed = false,
                         int received = -1) {
    if (received < 0) received = paid ? 100 : 0;
    const bool server = app->handler->documentType == 1;
    const std::string yes = server ? "1" : "-1", day = server ? "'3/1/2024'" : "#3/1/2024#";
    Sql("INSERT INTO donor_gifts (DonorId, pledge, closed, FKGrantId, FKFund) VALUES (" + std::to_string(of) + ", " + yes +
        ", " + (closed ? yes : "0") + ", " + std::to_string(grant) + ", 1)");
    const std::int32_t gift = Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedDate, actualDate, expectedAmount, actualAmount, paymentType) "
        "VALUES (" + std::to_string(gift) + ", " + day + ", " + (paid ? day : "NULL") + ", 100, " +
        std::to_string(received) + ", 1)");
    return gift;
  }
  // The donor's lock taken by another signed-in user, Bob (id 99), as that user's program would
  // hold it; the returned object keeps it.
  com::Variant DonorLockedByBob() {
    auto bob = com::MakeObject<hostdouble::User>();
    bob->userId = 99;
    bob->name = "Bob";
    app->security->users->users = {user, bob};
    user->userId = 99;
    user->name = "Bob";
    com::Variant held = com::Call(app->document, "GetLock", std::string("donor"), donorId, com::Variant(std::string("x")));
    EXPECT_TRUE(com::Get(held, "Locked").ToBool());
    user->userId = 7;
    user->name = "Ada";
    return held;
  }
  // Whether the donor's record lock is held (a row of the lock table).
  bool DonorLocked() { return Count("INTERNAL_locks") > 0; }

  com::ComPtr<wizard_test::App> app = com::MakeObject<wizard_test::App>();
  com::ComPtr<hostdouble::User> user = com::MakeObject<hostdouble::User>();
  com::ComPtr<wizard_test::Context> context = com::MakeObject<wizard_test::Context>();
  com::ComPtr<wizard_test::DonorModule> donor = com::MakeObject<wizard_test::DonorModule>();
  com::ComPtr<wizard_test::DonationModule> donation = com::MakeObject<wizard_test::DonationModule>();
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<HostDocument> hostDocument;
  com::ComPtr<DonationWizard> wizard = com::MakeObject<DonationWizard>();
  std::filesystem::path dir;
  std::int32_t donorId = 0;
  bool finalPayment = false, exceedsFinal = false;
  int saves = 0;
  com::Variant savedDontSave;
};

}  // namespace donations::testing
