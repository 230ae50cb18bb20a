// The gift tests' fixture: the application doubles installed as the host, a signed-in user
// who may do everything, a ledger with two funds, one donor, and a new database made from the
// data store's schema description (a Jet file here; PostgreSQL in gifts_pg_test.cpp), behind a
// document that can be told to fail its Nth statement.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ado/recordset.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "doubles.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"
#include "testing/contenders.h"
#include "testing/test_folder.h"

namespace donations::testing {

class GiftFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = giftdoubles::InstallApp();
    manage = app->donation->manage;
    auto& acc = *app->donation->accounting;
    acc.subTypeType = {{1, 1}, {2, 2}};
    acc.fundClass = {{7, 70}, {9, 90}, {12, 120}};
    acc.pairs = {{{7, 1}, {11, 22}}, {{9, 1}, {33, 44}}, {{7, 2}, {55, 66}}, {{9, 2}, {33, 44}}};
    benivo::clock::SetNowForTesting(45000.5);
    dir = testing_support::TestFolder("bv-gifts");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    doc = nullptr;
    faulty = nullptr;
    app->document = nullptr;
    benivo::clock::SetNowForTesting(std::nullopt);
    benivo::modQuorvane::SetApplication(nullptr);
    std::filesystem::remove_all(dir);
  }

  void OpenJet() {
    const std::string path = (dir / "gifts.bds").string();
    benivo::JetTemplate::Write(path);
    doc = com::MakeObject<benivo::DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    Attach();
  }
  // The document behind App.Document: the forwarder, so a test can make a statement fail.
  void Attach() {
    faulty = com::MakeObject<giftdoubles::FaultyDocument>();
    faulty->inner = doc;
    app->document = faulty;
    // The actions module's tables come with the schema.
    donor = InsertDonor("Lee, Ann");
    other = InsertDonor("Ode, Bo");
  }

  void Sql(const std::string& s) { doc->Execute(s); }
  com::Variant Scalar(const std::string& q) {
    com::Variant rs(doc->Execute(q));
    auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
    com::Variant v = r->EOF_() ? com::Variant() : r->Value(0);
    r->Close();
    return v;
  }
  std::int32_t Count(const std::string& table, const std::string& where = "1 = 1") {
    return Scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).ToInt32();
  }
  std::int32_t InsertDonor(const std::string& display) {
    Sql("INSERT INTO donor_donors (display, receiptgifts, FKdefaultReceiptGroup) VALUES ('" + display + "', 0, 1)");
    return Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
  }

  // A new gift of `donor` on payment type 1, dated 1 March 2023.
  com::ComPtr<Donation> NewGift(std::initializer_list<std::pair<std::int32_t, double>> splits, double amount = 0) {
    auto g = com::MakeObject<Donation>();
    g->SetIsNew(true);
    g->SetByName("DonorId", com::Variant(donor));
    g->SetByName("PaymentType", com::Variant(1));
    g->SetByName("DonationDate", com::Variant(com::Date{44986}));
    g->SetByName("FKFund", com::Variant(7));
    if (amount != 0) g->SetByName("DonationAmount", com::Variant(amount));
    for (auto [fund, a] : splits) g->AddFund(com::Variant(fund), com::Variant(a));
    g->SetIsDirty(false);
    return g;
  }
  bool Save(Donation& g) {
    return manage->UpdateDonation(com::Variant(static_cast<com::IDispatch*>(&g)), com::Variant(false)).ToBool();
  }
  com::ComPtr<Donation> Load(std::int32_t giftId) { return manage->LoadDonation(giftId); }

  // Sum of the active ledger rows of a fund on a gift, in ten-thousandths.
  std::int64_t Active(std::int32_t giftId, std::int32_t fund) {
    com::Variant v = Scalar("SELECT SUM(Amount) FROM donor_gifts_payments_transactions T INNER JOIN donor_gifts_payments P ON "
                            "T.FKPayment = P.Id WHERE NOT T.[Active] = 0 AND P.GiftId = " + std::to_string(giftId) +
                            " AND T.FKFund = " + std::to_string(fund) + " AND T.[Action] = 'Gift'");
    return v.IsNull() || v.IsEmpty() ? 0 : v.ToCurrency().scaled;
  }
  // Two processes read gift `giftId` through documents of their own (`open`); once both have
  // read it, the first changes its notes and saves, then the second does. Their answers ("1"
  // saved, "0" refused), in order.
  std::vector<std::string> TwoEditsOneAfterTheOther(std::int32_t giftId,
                                                    const std::function<com::ComPtr<benivo::DocumentProvider>()>& open) {
    const std::filesystem::path gate = dir / ("race-" + std::to_string(giftId));
    std::filesystem::create_directories(gate);
    auto waitFor = [&](std::size_t marks) {
      for (int waited = 0; std::distance(std::filesystem::directory_iterator(gate), {}) < static_cast<long>(marks) &&
                           waited < 2000;
           ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    return testing_support::RunContenders(2, [&](int index) {
      // The inherited document's descriptors are closed in the child: it is kept, never closed,
      // so it cannot close descriptors that are this process's own by then.
      new com::ComPtr<benivo::DocumentProvider>(doc);
      doc = open();
      faulty->inner = doc;
      auto gift = Load(giftId);
      std::ofstream(gate / ("read-" + std::to_string(index))).put('r');
      waitFor(index == 0 ? 2 : 3);
      gift->SetByName("Notes", com::Variant("Writer " + std::to_string(index)));
      const bool saved = Save(*gift);
      std::ofstream(gate / "saved").put('s');
      return std::string(saved ? "1" : "0");
    });
  }
  std::string LastError() const { return app->shell->errors.empty() ? "" : app->shell->errors.back().message; }

  com::ComPtr<giftdoubles::App> app;
  com::ComPtr<DonationManage> manage;
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<giftdoubles::FaultyDocument> faulty;
  std::int32_t donor = 0, other = 0;
  std::filesystem::path dir;
};

}  // namespace donations::testing
