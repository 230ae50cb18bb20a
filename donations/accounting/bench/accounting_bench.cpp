// A detailed post of 2,000 donors and 10,000 ledger rows against the accounting package's
// stand-in, from the rows' gathering to the marking, against a baseline of the same run: the
// library alone committing the same 10,000 journal entries (built ready, one message) over the
// same connection. The round trips of the post are counted from the responder's recorder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "../tests/export_fixture.h"
#include "ledger/AccountingManage.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/Company.h"
#include "testing/bench_scratch.h"

namespace {

using namespace donations::accounting;
using namespace donations::accounting::testing;

// Both benchmarks size their work from these two counts, 2,000 × 5 = 10,000, so changing either
// one keeps the post and its baseline comparable.
constexpr int kDonors = 2000, kRowsPerDonor = 5;

// The shared set-up for both benchmarks: the host, a generated document, the responder and the
// item lists the post takes as arguments. Members are destroyed in reverse order, so `scratch`,
// declared first, outlives the document and everything else that works in its folder.
struct World {
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch{"bv-accounting-bench"};
  // A reference into `scratch`, so it must stay declared after it.
  const std::filesystem::path& dir = scratch.path();
  com::ComPtr<donormodules::App> app;
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<donations::testing::HostDocument> hostDocument;
  std::unique_ptr<testing_support::AccountingPeer> peer;
  com::ComPtr<ExportApp> exportApp;
  com::ComPtr<DonorServicesDouble> donors = com::MakeObject<DonorServicesDouble>();
  // `classItems` stays empty because the generated rows carry class 0; the constructor fills the
  // other three.
  com::ComPtr<benivo::ListItems> accountItems = com::MakeObject<benivo::ListItems>(),
                                 classItems = com::MakeObject<benivo::ListItems>(),
                                 donorItems = com::MakeObject<benivo::ListItems>(),
                                 rowItems = com::MakeObject<benivo::ListItems>();

  // Files an item under its id as the key. `entity` matters only for row items, where it ties the
  // row to its donor; accounts and donors leave it 0.
  static void Add(benivo::ListItems& list, std::int32_t id, const std::string& display, const std::string& friendly,
                  const std::string& description = {}, std::int32_t entity = 0) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetId(id);
    item->SetDisplay(display);
    item->SetFriendlyDisplay(friendly);
    item->SetDescription(description);
    item->SetFKEntityId(entity);
    com::Variant key(id), sort = com::Variant::Missing();
    list.Add(com::Variant(static_cast<com::IDispatch*>(item.get())), key, sort);
  }
  com::Variant Scalar(const std::string& q) { return donormodules::Scalar(*doc, q); }

  World() {
    // Starts from an empty folder: the `copy_file` below is given no overwrite option and fails if
    // the definition is already there.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Cache" / "Lists");
    app = donormodules::StartTestHost();
    doc = donormodules::OpenJetDocument((dir / "bench.bds").string());
    hostDocument = com::MakeObject<donations::testing::HostDocument>(doc);
    app->document = hostDocument;
    tandrel::ResetLibraryState();
    peer = std::make_unique<testing_support::AccountingPeer>(BV_APP_DIR);
    exportApp = com::MakeObject<ExportApp>(com::ComPtr<com::IDispatch>(app.get()));
    std::filesystem::copy_file(std::string(BV_ACCOUNTING_LISTS) + "/quickbooks-definition.xml",
                               dir / "Cache" / "Lists" / "quickbooks-definition.xml");
    exportApp->cacheDir = (dir / "Cache").string();
    app->modules->Register("Donor", com::ComPtr<com::IDispatch>(donors.get()));
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(exportApp.get()));

    // Selects the company and maps the accounts before any data exists, so this work stays outside
    // both timings. The account items below read `accountingid`, so they are built after the
    // mapping.
    auto manage = com::MakeObject<QBManage>();
    com::Variant message{""}, none1 = com::Variant::Missing(), none2 = none1, none3 = none1;
    manage->SetQBCompanyPath(message, com::Variant::Missing());
    manage->CloseQBConnection(com::Variant(false));
    manage->MapAccountsToQB(com::Variant::Missing(), com::Variant::Missing(), none1, none2, none3);
    // Only accounts 1 and 4 are listed, the debit and the credit account of every generated
    // transaction row.
    for (std::int32_t id : {1, 4})
      Add(*accountItems, id, Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = " + std::to_string(id)).ToString(),
          Scalar("SELECT [value] FROM donor_list_accounts WHERE id = " + std::to_string(id)).ToString());

    // One transaction spans all 24,000 inserts (2,000 donors, 2,000 gifts, 10,000 payments and
    // 10,000 ledger rows), which avoids a commit per statement.
    doc->BeginTrans();
    for (int d = 1; d <= kDonors; ++d) {
      const std::string n = std::to_string(d);
      doc->Execute("INSERT INTO donor_donors (display) VALUES ('Donor " + n + "')");
      // The highest id is the row just inserted, since nothing else writes to the document
      // meanwhile. The gift, payment and ledger ids below are found the same way, so each lookup
      // must directly follow its insert.
      const std::int32_t donor = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
      auto record = com::MakeObject<DonorRecord>();
      record->fields = {{"FName", "Donor"}, {"LName", n}, {"City", "Leeds"}, {"Address1", n + " High Street"}};
      donors->manage->donors[donor] = record;
      // The donor's two name forms: donor 7 gets "Donor 7" as first-last and "7, Donor" as
      // last-first. The post below asks for "FirstLast".
      Add(*donorItems, donor, "", "Donor " + n, n + ", Donor");
      doc->Execute("INSERT INTO donor_gifts (DonorId, pledge, FKFund, created) VALUES (" + std::to_string(donor) +
                   ", 0, 1, #3/3/2028#)");
      const std::string gift = Scalar("SELECT MAX(Id) FROM donor_gifts").ToString();
      for (int r = 0; r < kRowsPerDonor; ++r) {
        doc->Execute("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, "
                     "actualAmount, checkNumber) VALUES (" + gift + ", 3, #3/3/2028#, #3/3/2028#, 10, 10, '" +
                     std::to_string(1000 + r) + "')");
        const std::string payment = Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToString();
        doc->Execute("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKClass, FKCreditAccount, "
                     "FKDebitAccount, [Amount], transactionDate, [Action]) VALUES (" + payment +
                     ", 1, 0, 4, 1, 10.25, #3/3/2028#, 'Gift')");
        const std::int32_t row = Scalar("SELECT MAX(id) FROM donor_gifts_payments_transactions").ToInt32();
        // The donor's id goes in as the entity, which is how a row's entry finds its customer.
        Add(*rowItems, row, "", "Gift " + std::to_string(row), "", donor);
      }
    }
    doc->CommitTrans();
  }
  // The responder stops first, then the library's state is reset, and the host ends last because
  // the others work under it.
  ~World() {
    peer.reset();
    tandrel::ResetLibraryState();
    donormodules::EndTestHost(dir);
  }
};

// What each message of the post asked: its requests' kinds and how many ("CustomerAddRq×2000").
std::string MessageKinds(const std::vector<std::string>& recorded) {
  std::string out;
  // Starts at 1 because the first element of the recorder's answer is not a message; the
  // round-trip count subtracts it too.
  for (std::size_t i = 1; i < recorded.size(); ++i) {
    const std::string& m = recorded[i];
    std::map<std::string, int> kinds;
    for (std::size_t at = m.find("Rq"); at != std::string::npos; at = m.find("Rq", at + 2)) {
      const std::size_t open = m.rfind('<', at);
      // Keeps opening tags whose name ends in "Rq": closing tags are passed over, and so are
      // longer names that merely contain it. If "Rq" ends the text, `m[at + 2]` reads the string's
      // terminating null and the match is skipped.
      if (open == std::string::npos || m[open + 1] == '/' || (m[at + 2] != ' ' && m[at + 2] != '>')) continue;
      // For "<CustomerAddRq " `open` is 0 and `at` is 12, so 13 characters are taken:
      // "CustomerAddRq".
      const std::string tag = m.substr(open + 1, at + 2 - open - 1);
      // The envelope's own tag starts with "QBXML" and is not a request, so it is not counted.
      if (tag.rfind("QBXML", 0) != 0) ++kinds[tag];
    }
    out += i == 1 ? "" : "; ";
    bool first = true;
    // Kinds come out in alphabetical order, not in the order sent, and a count is shown only above
    // 1.
    for (const auto& [tag, n] : kinds) {
      out += (first ? "" : "+") + tag + (n > 1 ? "x" + std::to_string(n) : "");
      first = false;
    }
  }
  return out;
}

// Built on first use and deleted by `main`; it stays null when a filter selects no benchmark.
World* world = nullptr;
World& TheWorld() {
  if (!world) world = new World;
  return *world;
}

void BM_DetailedPost(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    auto manage = com::MakeObject<QBManage>();
    auto accounting = com::MakeObject<donations::AccountingManage>();
    // Automation dates count days: 46813 is 1 March 2028 and 46843 is 31 March, so the range takes
    // in every row, all dated 3 March. The batch is made before the clock starts.
    const com::Variant batch = accounting->CreateTransactionBatch(com::Variant(com::Date{46813}), com::Variant(com::Date{46843}),
                                                                  com::Variant(kDonors * kRowsPerDonor), com::Variant(80),
                                                                  com::Variant(100), com::Variant(0));
    // Clears the recorder after the set-up and the batch, so that what it holds afterwards belongs
    // to the post alone.
    w.peer->Control({"forget"});
    auto v = [](auto& list) { return com::Variant(static_cast<com::IDispatch*>(list.get())); };
    const auto start = std::chrono::steady_clock::now();
    manage->InteractivePostTransactionsInfo(batch, com::Variant(false), v(w.accountItems), v(w.classItems), v(w.donorItems),
                                            v(w.rowItems), com::Variant(80), com::Variant(100), com::Variant(0),
                                            com::Variant("FirstLast"), com::Variant(false));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    const auto recorded = w.peer->Control({"recorded"});
    state.counters["round_trips"] = static_cast<double>(recorded.size() - 1);
    state.SetLabel(MessageKinds(recorded));
    // The post's outcome is read from its dialog's values, where only the text "False" counts as
    // success; anything else marks the run as failed, so its time is not taken for a valid result.
    const std::string error = w.exportApp->shell->dialog->clip->values["error"].ToString();
    if (error != "False") state.SkipWithError(("the post failed: " + w.exportApp->shell->dialog->clip->values["message"].ToString()).c_str());
  }
}
// Manual time reports only what `SetIterationTime` was given, leaving out the batch and the
// recorder's exchanges.
BENCHMARK(BM_DetailedPost)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: the same 10,000 entries, built ready, committed by the library in one message.
void BM_LibraryCommitAlone(benchmark::State& state) {
  // Makes sure the responder and the host are up even when a filter runs this benchmark alone.
  World& w = TheWorld();
  for (auto _ : state) {
    auto connection = com::MakeObject<tandrel::QBConnection>();
    connection->Connect("Bench", "Bench", tandrel::qbOpenModeDontCare, "");
    auto* entries = dynamic_cast<tandrel::JournalEntries*>(connection->GetCompany()->Collection("JournalEntries").get());
    entries->Clear();
    for (int i = 1; i <= kDonors * kRowsPerDonor; ++i) {
      auto e = entries->Add();
      // 46815 is 3 March 2028, the date of the generated rows.
      e->SetTxnDate(com::Date{46815});
      e->SetRefNumber("1000");
      // Side 0 is the debit and side 1 the credit, both of the same amount, so each entry
      // balances.
      for (int side = 0; side < 2; ++side) {
        auto line = e->Lines()->Add();
        line->SetAccount(side ? "Contributions" : "Undeposited Funds");
        // Currency is held in ten-thousandths: 102500 is 10.25, the amount of each ledger row.
        line->SetAmount(com::Currency{102500});
        line->SetIsDebit(side == 0);
        // Five consecutive entries share a donor: 1 to 5 give "Donor 1", 6 gives "Donor 2" and
        // 10,000 gives "Donor 2000".
        line->SetEntity("Donor " + std::to_string((i - 1) / kRowsPerDonor + 1));
      }
    }
    // Only the commit is timed; connecting, building the entries and closing stay outside.
    const auto start = std::chrono::steady_clock::now();
    entries->Commit();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    connection->CloseConnection();
  }
}
BENCHMARK(BM_LibraryCommitAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The world ends before the program does, so the responder stops and the objects go while the
// host they need is still there.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete world;
  return 0;
}
