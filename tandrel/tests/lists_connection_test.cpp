// The export's road through the chart of accounts and the class list against the private
// responder: clearing the masters, finding by ListID and by name, adding, a name in use, and
// deleting, with the messages each step costs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/EnumerationConstants.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/names/Customers.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Entities.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/simplelists/Classes.h"
#include "testing/accounting_peer.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;

class ListsAgainstThePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
    accounts = dynamic_cast<Accounts*>(company->Collection("Accounts").get());
    classes = dynamic_cast<Classes*>(company->Collection("Classes").get());
    ASSERT_TRUE(accounts && classes);
    peer->Control({"forget"});
  }
  void TearDown() override {
    company = nullptr;
    connection = nullptr;
    peer.reset();
    ResetLibraryState();
  }
  // The messages the responder answered since the last call.
  std::size_t Messages() {
    const std::size_t n = peer->Control({"recorded"}).size();
    peer->Control({"forget"});
    return n;
  }

  std::unique_ptr<AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
  Accounts* accounts = nullptr;
  Classes* classes = nullptr;
};

TEST_F(ListsAgainstThePackage, AccountsAreFoundByListIDThenByNameAndListedWhole) {
  ASSERT_GT(accounts->GetAll(), 10);
  EXPECT_EQ(Messages(), 1u);
  auto gifts = accounts->Item(com::Variant("Contributions:Individual Gifts"));
  ASSERT_TRUE(gifts);
  EXPECT_EQ(gifts->Number(), "4010");
  EXPECT_EQ(gifts->AccountType(), 9);
  EXPECT_EQ(gifts->Sublevel(), 1);
  EXPECT_EQ(accounts->Item(com::Variant("Contributions"))->Children()->Count(), 3);
  const std::string id = gifts->ListID();

  // Cleared, the master asks again, once per account; a held one costs nothing.
  accounts->Clear();
  auto again = accounts->GetByListID(id);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->FullName(), "Contributions:Individual Gifts");
  EXPECT_EQ(accounts->GetByFullName("Contributions:Individual Gifts").get(), again.get());
  EXPECT_EQ(Messages(), 1u);
  EXPECT_FALSE(accounts->GetByFullName("No Such Account"));
  EXPECT_FALSE(accounts->GetByListID("80009999-1"));
  EXPECT_EQ(Messages(), 2u);
  EXPECT_EQ(accounts->Errors()->Count(), 0);
}

TEST_F(ListsAgainstThePackage, AddedAccountsCommitInOneMessageAndANameInUseStaysNew) {
  State().session.errorMode = false;
  auto program = accounts->Add(9, "Program Fees", "", "", "Fees for programs", true, "4200");
  auto dup = accounts->Add(3, "Checking");  // the seed's bank account
  EXPECT_EQ(accounts->Commit(), 1);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(program->ObjectState(), qoObjectStateClean);
  EXPECT_FALSE(program->ListID().empty());
  EXPECT_EQ(dup->ObjectState(), qoObjectStateNew);
  ASSERT_EQ(dup->Errors()->Count(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(dup->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);

  // Deleted, it is gone from the package and the store.
  accounts->Remove(com::Variant("Checking"));
  EXPECT_EQ(accounts->Delete(program->ListID()), 0);
  EXPECT_FALSE(accounts->ItemExists(com::Variant("Program Fees")));
  accounts->Clear();
  EXPECT_FALSE(accounts->GetByFullName("Program Fees"));
  try {
    accounts->Delete("80009999-1");
    ADD_FAILURE() << "a delete of nothing was accepted";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040402u);
  }
}

TEST_F(ListsAgainstThePackage, ClassesAreFoundByListIDAndAdded) {
  ASSERT_EQ(classes->GetAll(), 3);
  const std::string id = classes->Item(com::Variant("Unrestricted"))->ListID();
  classes->Clear();
  Messages();
  auto found = classes->GetByListID(id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->FullName(), "Unrestricted");
  EXPECT_EQ(classes->GetByListID(id).get(), found.get());
  EXPECT_EQ(Messages(), 1u);

  auto youth = classes->Add("Youth", true, "Unrestricted");
  EXPECT_EQ(classes->Commit(), 0);
  EXPECT_EQ(youth->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(youth->Sublevel(), 1);
  EXPECT_EQ(youth->FullName(), "Unrestricted:Youth");
}

// The export's donor step: find each donor's customer by ListID, then by name; rename one;
// update the found ones and add the new ones in one message, one of them a name in use.
TEST_F(ListsAgainstThePackage, TheDonorStepFindsRenamesUpdatesAndAddsInOneMessage) {
  State().session.errorMode = false;
  auto customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
  ASSERT_TRUE(customers);
  customers->Add("Ann Smith")->SetText(Customer::kEmail, "ann@example.org");
  customers->Add("Bo Jones");
  ASSERT_EQ(customers->Commit(), 0);
  const std::string annID = customers->Item(com::Variant("Ann Smith"))->ListID();
  ASSERT_FALSE(annID.empty());
  customers->Clear();
  Messages();

  auto ann = static_cast<Customer*>(customers->GetByListID(annID).get());
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->TextOf(Customer::kEmail), "ann@example.org");
  EXPECT_FALSE(customers->GetByListID("80009999-1"));
  auto bo = static_cast<Customer*>(customers->GetByFullName("Bo Jones").get());
  ASSERT_TRUE(bo);
  EXPECT_EQ(Messages(), 3u);

  // Renaming Bo to a name the package holds for Ann is refused; to a free name it holds.
  EXPECT_FALSE(customers->Rename(*bo, "Ann Smith"));
  EXPECT_TRUE(customers->Rename(*bo, "Robert Jones"));
  EXPECT_EQ(Messages(), 2u);

  ann->SetText(Customer::kNotes, "Donor since 2019");
  ann->BillTo()->SetCity("Leeds");
  auto cy = customers->Add("Cy Park");
  auto taken = customers->Add("Ann Smith");  // a name the package holds
  EXPECT_EQ(customers->Commit(), 1);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(ann->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(bo->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(cy->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(customers->Item(com::Variant("Robert Jones")).get(), bo);
  EXPECT_EQ(customers->Item(com::Variant("Cy Park")).get(), cy.get());
  EXPECT_EQ(taken->ObjectState(), qoObjectStateNew);
  EXPECT_EQ(static_cast<std::uint32_t>(taken->Errors()->Item(com::Variant(1))->Number()), 0x800403F9u);

  customers->Clear();
  auto again = static_cast<Customer*>(customers->GetByListID(annID).get());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->TextOf(Customer::kNotes), "Donor since 2019");
  EXPECT_EQ(again->BillTo()->City(), "Leeds");
}

// Every name list in one query; a user without every right gets the customers and other names
// with the status that says so.
TEST_F(ListsAgainstThePackage, EntitiesReadEveryNameListAndTakeAPartAnswer) {
  State().session.errorMode = false;
  auto customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
  auto entities = dynamic_cast<Entities*>(company->Collection("Entities").get());
  ASSERT_TRUE(customers && entities);
  customers->Add("Ann Smith");
  ASSERT_EQ(customers->Commit(), 0);
  const std::string annID = customers->Item(com::Variant("Ann Smith"))->ListID();

  ASSERT_GE(entities->GetAll(), 1);
  EXPECT_EQ(entities->Errors()->Count(), 0);
  auto ann = dynamic_cast<Customer*>(entities->Item(com::Variant("Ann Smith")).get());
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->ListID(), annID);
  entities->Clear();
  ASSERT_TRUE(entities->GetByListID(annID));
  EXPECT_EQ(entities->LastEntityType(), 1);

  peer->Control({"rights", "none"});
  EXPECT_GE(entities->GetAll(), 1);
  ASSERT_EQ(entities->Errors()->Count(), 1);
  EXPECT_EQ(entities->Errors()->Item(com::Variant(1))->Number(), 3260);
  EXPECT_TRUE(entities->ItemExists(com::Variant("Ann Smith")));
}

// Many lookups in one message: the ids and names not held yet, one query each; what the
// package does not know is no error, a customer named by both keys is held once, and a second
// lookup of what is held sends nothing.
TEST_F(ListsAgainstThePackage, ManyLookupsGoInOneMessageAndEachQueryStandsOnItsOwn) {
  State().session.errorMode = false;
  auto customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
  auto entities = dynamic_cast<Entities*>(company->Collection("Entities").get());
  ASSERT_TRUE(customers && entities);
  for (const char* name : {"Ann Smith", "Bo Jones", "Cy Park", "Di Lee"}) customers->Add(name);
  ASSERT_EQ(customers->Commit(), 0);
  const std::string annID = customers->Item(com::Variant("Ann Smith"))->ListID();
  customers->Clear();
  Messages();

  EXPECT_EQ(customers->GetByKeys({annID, "80009999-1", annID}, {"bo jones", "Ann Smith", "Cy Park", "Nobody", ""}), 3);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(customers->Count(), 3);
  EXPECT_EQ(customers->Errors()->Count(), 0);
  EXPECT_EQ(customers->GetByListID(annID)->FullName(), "Ann Smith");
  EXPECT_TRUE(customers->ItemExists(com::Variant("Bo Jones")));
  EXPECT_EQ(customers->GetByKeys({annID}, {"Cy Park"}), 0);
  EXPECT_EQ(Messages(), 0u);

  // A refused query is recorded; the other query of the message still loads.
  customers->Clear();
  peer->Control({"status", "CustomerQueryRq", "3120", "Refused for the test."});
  EXPECT_EQ(customers->GetByKeys({annID}, {"Di Lee"}), 1);
  ASSERT_EQ(customers->Errors()->Count(), 1);
  EXPECT_EQ(customers->Errors()->Item(com::Variant(1))->Number(), 3120);
  EXPECT_TRUE(customers->ItemExists(com::Variant("Di Lee")));

  // The entity list takes the same lookups: a journal line's customer is then held.
  EXPECT_EQ(entities->GetByKeys({}, {"Ann Smith", "Di Lee"}), 2);
  EXPECT_EQ(Messages(), 2u);
  EXPECT_TRUE(dynamic_cast<Customer*>(entities->Item(com::Variant("Di Lee")).get()));
}

// Customers and names asked for by several ids or names in one query, a reply handed back as
// text, and customers filtered by the balance the package answers them with.
// Names with characters of Windows-1252's upper half (’ “ ” – €) go out as the numbers of their
// bytes and come back from the package as they were written: a customer and an account added,
// then read again by ListID and by full name into lists that never held them, keep their names.
TEST_F(ListsAgainstThePackage, NamesWithTheCodePagesUpperHalfComeBackUnchanged) {
  const std::string name = "Dons \xC3\xA0 l\xE2\x80\x99\xC3\xA9" "cole \xE2\x80\x9C" "A\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC";
  auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
  ASSERT_TRUE(customers);
  auto customer = customers->Add(name);
  auto account = accounts->Add(qbIncome, name);
  ASSERT_EQ(customers->Commit(), 0);
  ASSERT_EQ(accounts->Commit(), 0);
  EXPECT_EQ(customer->FullName(), name);
  EXPECT_EQ(account->FullName(), name);
  const struct {
    const char* list;
    std::function<com::ComPtr<qcList>()> make;
    std::string listId;
  } cases[] = {{"customers", [] { return com::ComPtr<qcList>(com::MakeObject<Customers>()); }, customer->ListID()},
               {"accounts", [] { return com::ComPtr<qcList>(com::MakeObject<Accounts>()); }, account->ListID()}};
  for (const auto& c : cases) {
    ASSERT_FALSE(c.listId.empty()) << c.list;
    auto byId = c.make()->GetByListID(c.listId);
    ASSERT_TRUE(byId) << c.list;
    EXPECT_EQ(byId->FullName(), name) << c.list;
    EXPECT_EQ(byId->Name(), name) << c.list;
    auto byName = c.make()->GetByFullName(name);
    ASSERT_TRUE(byName) << c.list;
    EXPECT_EQ(byName->ListID(), c.listId) << c.list;
  }
}

TEST_F(ListsAgainstThePackage, CustomersAndNamesByIdsAndNamesAndByBalance) {
  State().session.errorMode = false;
  auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
  auto* entities = dynamic_cast<Entities*>(company->Collection("Entities").get());
  auto* vendors = dynamic_cast<Vendors*>(company->Collection("Vendors").get());
  auto* items = dynamic_cast<Items*>(company->Collection("Items").get());
  auto* invoices = dynamic_cast<Invoices*>(company->Collection("Invoices").get());
  ASSERT_TRUE(customers && entities && vendors && items && invoices);
  for (const char* name : {"Ann Smith", "Bo Jones", "Cy Park"}) customers->Add(name);
  ASSERT_EQ(customers->Commit(), 0);
  vendors->Add("Print Shop");
  ASSERT_EQ(vendors->Commit(), 0);
  const std::string ann = customers->Item(com::Variant("Ann Smith"))->ListID();
  const std::string bo = customers->Item(com::Variant("Bo Jones"))->ListID();
  Messages();

  auto reader = com::MakeObject<Customers>();
  EXPECT_EQ(reader->GetByListIDs({ann, bo}), 0);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_EQ(reader->Count(), 2);
  EXPECT_TRUE(reader->ItemExists(com::Variant("Bo Jones")));
  reader->GetByFullNames({"cy park"});
  EXPECT_EQ(reader->Count(), 1);

  entities->Clear();
  EXPECT_EQ(entities->GetByFullNames({"Ann Smith", "Print Shop"}), 0);
  ASSERT_EQ(entities->Count(), 2);
  EXPECT_TRUE(dynamic_cast<Customer*>(entities->Item(com::Variant("Ann Smith")).get()));
  EXPECT_TRUE(dynamic_cast<Vendor*>(entities->Item(com::Variant("Print Shop")).get()));
  std::string text;
  entities->GetByFullNames({"Print Shop"}, "", &text);
  EXPECT_NE(text.find("<VendorRet>"), std::string::npos);
  EXPECT_EQ(entities->Count(), 2);  // the reply went to the caller, not into the list
  entities->GetByListIDs({bo});
  EXPECT_EQ(entities->Count(), 1);

  // Ann owes for an invoice; the others owe nothing.
  items->AddServiceWithSalesOrPurchase("Dues", "", "Yearly dues", 25, "Membership Dues");
  ASSERT_EQ(items->Commit(), 0);
  accounts->GetAll();
  invoices->Add({.Customer = "Ann Smith"})->ItemLines()->Add("Dues", 2);
  ASSERT_EQ(invoices->Commit(), 0);
  reader->Clear();
  reader->GetAll();
  const com::Currency owed = reader->Item(com::Variant("Ann Smith"))->Balance();
  ASSERT_NE(owed.scaled, 0);
  struct Case {
    std::int32_t op;
    com::Currency amount;
    std::int32_t count;
  };
  for (const Case c : {Case{3, owed, 1}, Case{3, com::Currency{}, 2}, Case{0, owed, 3}}) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(reader->GetAll(0, c.op, c.amount), c.count);
    EXPECT_EQ(reader->Errors()->Count(), 0);
  }
}

}  // namespace
}  // namespace tandrel
