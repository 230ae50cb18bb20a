// Banking against the private responder. The export's road through journal entries: entries
// added, validated and committed in one message, one refused by the package while the others
// are accepted and then deleted by their TxnIDs; queries with and without lines, and a void.
// Time tracking: added, read back with the package's durations, changed and sent as a modify.
#include <gtest/gtest.h>

#include <memory>

#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/banking/TimeTrackings.h"
#include "tandrel/names/Customers.h"
#include "testing/accounting_peer.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;

class BankingAgainstThePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
    entries = dynamic_cast<JournalEntries*>(company->Collection("JournalEntries").get());
    customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    ASSERT_TRUE(entries && customers);
    customers->Add("Ann Smith");
    customers->Add("Bo Jones");
    ASSERT_EQ(customers->Commit(), 0);
    peer->Control({"forget"});
  }
  void TearDown() override {
    entries = nullptr;
    customers = nullptr;
    company = nullptr;
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }
  std::size_t Messages() {
    const std::size_t n = peer->Control({"recorded"}).size();
    peer->Control({"forget"});
    return n;
  }
  // One entry as the export builds it: a gift from `donor` into the bank account.
  com::ComPtr<JournalEntry> Post(const std::string& ledgerId, const std::string& donor, double amount) {
    com::Date none{};
    auto entry = entries->Add(none);
    entry->SetTxnDate(com::Date{46357});  // 2026-12-01
    entry->SetUserData(com::Variant(ledgerId));
    entry->SetRefNumber(("G-" + ledgerId).substr(0, 11));
    const com::Currency money{static_cast<std::int64_t>(amount * 10000)};
    struct Side {
      const char* account;
      bool debit;
      const char* klass;
    };
    for (const Side side : {Side{"Checking", true, ""}, Side{"Contributions:Individual Gifts", false, "Unrestricted"}}) {
      auto line = entry->Lines()->Add();
      line->SetAccount(side.account);
      line->SetAmount(money);
      line->SetEntity(side.debit ? "" : donor);
      line->SetMemo("Gift " + ledgerId);
      line->SetClass(side.klass);
      line->SetIsDebit(side.debit);
    }
    return entry;
  }

  std::unique_ptr<AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
  JournalEntries* entries = nullptr;
  Customers* customers = nullptr;
};

TEST_F(BankingAgainstThePackage, ARefusedEntryLeavesTheAcceptedOnesToBeDeleted) {
  entries->Clear();
  Post("L1", "Ann Smith", 25);
  Post("L2", "Bo Jones", 40);
  Post("L3", "Ann Smith", 10.5);
  const std::size_t lookups = Messages();  // the names resolved while the lines were set
  EXPECT_LE(lookups, 6u);
  // Bo is gone from the package before the commit, so his entry is refused there.
  EXPECT_EQ(customers->Delete(customers->Item(com::Variant("Bo Jones"))->ListID(), false), 0);
  Messages();

  ASSERT_TRUE(entries->Validate());
  EXPECT_EQ(Messages(), 0u);  // the warm masters answer every check
  try {
    entries->Commit();
    ADD_FAILURE() << "the refusal was not raised";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x800403FFu);
  }
  EXPECT_EQ(Messages(), 1u);
  ASSERT_EQ(entries->Errors()->Count(), 1);
  EXPECT_EQ(entries->Errors()->Item(com::Variant(1))->Field(), entries->Item(com::Variant(2))->CollectionKey());
  auto refused = entries->Item(com::Variant(2));
  EXPECT_EQ(refused->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(refused->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(refused->Errors()->Item(com::Variant(1))->Number()), 0x800403E9u);
  EXPECT_NE(refused->Errors()->Item(com::Variant(1))->Description().find("Bo Jones"), std::string::npos);

  // The export walks the collection and deletes what the package accepted, by TxnID.
  std::vector<std::string> accepted;
  for (std::int32_t i = 1; i <= entries->Count(); ++i) {
    auto entry = entries->Item(com::Variant(i));
    if (entry->ObjectState() != qoObjectStateClean) continue;
    EXPECT_EQ(entry->UserData().ToString(), i == 1 ? "L1" : "L3");
    EXPECT_EQ(entry->TxnId().rfind("JournalEntry", 0), std::string::npos);  // the package's own id
    accepted.push_back(entry->TxnId());
  }
  ASSERT_EQ(accepted.size(), 2u);
  for (const auto& id : accepted) EXPECT_EQ(entries->Delete(id), 0);
  EXPECT_EQ(entries->Count(), 1);
  EXPECT_EQ(Messages(), 2u);
  auto own = com::MakeObject<JournalEntries>();
  EXPECT_EQ(own->GetAll(), 0);
}

TEST_F(BankingAgainstThePackage, QueriesReadEntriesWithOrWithoutTheirLines) {
  Post("L1", "Ann Smith", 25);
  Post("L2", "Bo Jones", 40);
  ASSERT_EQ(entries->Commit(), 0);
  const std::string second = entries->Item(com::Variant(2))->TxnId();
  Messages();

  // Another instance queries; lines not asked for are read once, when first wanted.
  auto own = com::MakeObject<JournalEntries>();
  ASSERT_EQ(own->GetAll(false), 2);
  auto first = own->Item(com::Variant(1));
  EXPECT_TRUE(first->LinesPending());
  ASSERT_EQ(first->Lines()->Count(), 2);
  EXPECT_EQ(first->Lines()->Count(), 2);
  EXPECT_EQ(first->Lines()->Item(com::Variant(2))->Entity(), "Ann Smith");
  EXPECT_EQ(first->Lines()->Item(com::Variant(2))->Class(), "Unrestricted");
  EXPECT_EQ(first->RemainingAmount(), com::Currency{0});
  EXPECT_EQ(Messages(), 2u);

  struct Case {
    const char* what;
    std::function<std::int32_t()> query;
    std::int32_t count;
  };
  const std::vector<Case> cases = {
      {"by number", [&] { return own->GetByRefNumberMatch("G-L", 1); }, 2},
      {"by range", [&] { return own->GetByRefNumber("G-L2", "G-L9"); }, 1},
      {"by donor", [&] { return own->GetByEntity({"Bo Jones"}); }, 1},
      {"by account tree", [&] { return own->GetByAccount({"Contributions"}, true); }, 2},
      {"by account alone", [&] { return own->GetBySingleAccount("Contributions"); }, 0},
      {"by both", [&] { return own->GetByAccountAndEntity("Checking", false, "Ann Smith", false); }, 1},
      {"by date", [&] { return own->GetByDateSpan(com::Date{46357}, com::Date{46357}); }, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.query(), c.count) << c.what;
    EXPECT_EQ(own->Errors()->Count(), 0) << c.what;
  }
  EXPECT_EQ(own->GetByRefNumberMatch("G-L2", 1), 1);
  EXPECT_FALSE(own->Item(com::Variant(1))->LinesPending());
  Messages();

  // By TxnID: held, nothing is sent; voided, the entry stays with its data.
  EXPECT_EQ(own->GetByTxnID(second)->RefNumber(), "G-L2");
  EXPECT_EQ(Messages(), 0u);
  EXPECT_EQ(own->Void(second, false), 0);
  EXPECT_EQ(own->Count(), 1);
  EXPECT_EQ(own->Delete(second), 0);
  EXPECT_EQ(own->Count(), 0);
  EXPECT_FALSE(own->GetByTxnID(second));
  EXPECT_EQ(own->Errors()->Count(), 0);  // nothing found is no failure
  try {
    own->Delete(second);
    ADD_FAILURE() << "a delete of nothing was accepted";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040402u);
  }
}

TEST_F(BankingAgainstThePackage, TimeRecordsGoInAreReadBackAndChangeAsModifies) {
  auto* records = dynamic_cast<TimeTrackings*>(company->Collection("TimeTrackings").get());
  ASSERT_TRUE(records);
  com::Date day{46357};
  records->Add(1, 30, "Ann Smith", day, "Bo Jones", "", {}, "Unrestricted", "", "Front desk", true);
  records->Add(0, 45, "Bo Jones", day);
  records->Add(2, 0, "Nobody", day);  // not found: no entity, so the record fails its check
  State().session.errorMode = false;
  Messages();
  EXPECT_EQ(records->Commit(), 1);
  EXPECT_EQ(records->Errors()->Item(com::Variant(1))->Field(), "3");
  EXPECT_EQ(Messages(), 1u);

  auto own = com::MakeObject<TimeTrackings>();
  ASSERT_EQ(own->GetAll(), 2);
  auto first = own->Item(com::Variant(1));
  EXPECT_EQ(first->Duration(), "PT1H30M");  // answered as PT1H30M0S
  EXPECT_EQ(first->Customer(), "Bo Jones");
  EXPECT_EQ(first->Class(), "Unrestricted");
  EXPECT_TRUE(first->IsBillable());
  EXPECT_EQ(own->GetByEntity({"Bo Jones"}), 1);
  EXPECT_EQ(own->GetBySingleEntity("Ann Smith"), 1);

  // The master's records were read back from their replies; a change goes as a modify.
  auto second = records->Item(com::Variant(2));
  EXPECT_EQ(second->ObjectState(), qoObjectStateClean);
  second->SetNotes("Late shift");
  second->SetMinutes(50);
  records->Remove(com::Variant(3));
  Messages();
  EXPECT_EQ(records->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(second->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(own->GetByTxnID(second->TxnId())->Notes(), "Late shift");
  EXPECT_EQ(own->GetByTxnID(second->TxnId())->Duration(), "PT0H50M");

  EXPECT_EQ(own->Delete(second->TxnId()), 0);
  EXPECT_EQ(own->GetAll(), 1);
}

}  // namespace
}  // namespace tandrel
