// A post against the accounting package's stand-in: the mapping of the module's accounts, then
// donors as customers and ledger rows as journal entries, from the options through the
// progress page to the confirmation page, with the company checked afterwards; a refused entry,
// a compensating delete that fails, a failure between the commit and the marking, refused
// names with hostile markup, an empty batch, and a summary post's entries against a query of the
// ledger.
#include "export_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <tuple>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/safearray.h"
#include "ledger/AccountingManage.h"
#include "tandrel/Company.h"
#include "tandrel/EnumerationConstants.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/names/Customers.h"
#include "tandrel/simplelists/Classes.h"

namespace donations::accounting::testing {
namespace {

struct Donor {
  std::string first, last;
  double amount;
};

class ExportPost : public ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    company = TieToOpenCompany();
    com::Variant none1 = com::Variant::Missing(), none2 = com::Variant::Missing(), none3 = com::Variant::Missing();
    ASSERT_TRUE(manage->MapAccountsToQB(com::Variant::Missing(), com::Variant::Missing(), none1, none2, none3));
    ASSERT_TRUE(shell->errors.empty()) << shell->errors[0];
  }

  // One donor, gift, payment and ledger row (bank debit, income credit) per donor given.
  void Batch(const std::vector<Donor>& donors) {
    auto accounting = com::MakeObject<AccountingManage>();
    batch = accounting->CreateTransactionBatch(com::Variant(com::Date{46813}), com::Variant(com::Date{46843}),
                                               com::Variant(std::int32_t(donors.size())), com::Variant(80),
                                               com::Variant(100), com::Variant(0))
                .ToInt32();
    accountItems = com::MakeObject<benivo::ListItems>();
    classItems = com::MakeObject<benivo::ListItems>();
    donorItems = com::MakeObject<benivo::ListItems>();
    rowItems = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id : {1, 4})
      Add(*accountItems, Item(id, Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = " + std::to_string(id)).ToString(),
                              Scalar("SELECT [value] FROM donor_list_accounts WHERE id = " + std::to_string(id)).ToString()));
    for (const auto& d : donors) {
      const std::int32_t payment = GiftWithPayment(d.amount);
      const std::int32_t donor = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
      Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKClass, FKCreditAccount, FKDebitAccount, "
          "[Amount], transactionDate, [Action]) VALUES (" +
          std::to_string(payment) + ", 1, 0, 4, 1, " + std::to_string(d.amount) + ", #3/3/2028#, 'Gift')");
      const std::int32_t row = Scalar("SELECT MAX(id) FROM donor_gifts_payments_transactions").ToInt32();
      auto record = com::MakeObject<DonorRecord>();
      record->fields = {{"FName", d.first}, {"LName", d.last}, {"City", "Leeds"}};
      donorServices->manage->donors[donor] = record;
      Add(*donorItems, Item(donor, "", d.first + " " + d.last, d.last + ", " + d.first));
      Add(*rowItems, Item(row, "", "Gift from " + d.first + " " + d.last, "", donor));
      rows.push_back(row);
    }
  }

  void Post(bool repost = false, std::int32_t summary = 100, bool includeName = false,
            const char* nameFormat = "FirstLast") {
    auto v = [](auto& list) { return com::Variant(static_cast<com::IDispatch*>(list.get())); };
    manage->InteractivePostTransactionsInfo(com::Variant(batch), com::Variant(repost), v(accountItems), v(classItems),
                                            v(donorItems), v(rowItems), com::Variant(80), com::Variant(summary),
                                            com::Variant(0), com::Variant(nameFormat), com::Variant(includeName));
  }

  std::string Clip(const std::string& name) { return shell->dialog->clip->values[name].ToString(); }
  std::int32_t Posted() { return Count("donor_gifts_payments_transactions WHERE Posted <> 0"); }

  // A customer the company holds before the post, linked to no donor.
  void AddCustomer(const std::string& name) {
    auto connection = com::MakeObject<tandrel::QBConnection>();
    connection->Connect("Setup", "Setup", tandrel::qbOpenModeDontCare, "");
    auto* customers = dynamic_cast<tandrel::Customers*>(connection->GetCompany()->Collection("Customers").get());
    customers->Add(name);
    ASSERT_EQ(customers->Commit(), 0);
    connection->CloseConnection();
  }

  // Hands the company's customer list, empty, to `use`, as another program reads it afterwards.
  template <class Use>
  void WithCustomers(Use&& use) {
    auto connection = com::MakeObject<tandrel::QBConnection>();
    connection->Connect("Check", "Check", tandrel::qbOpenModeDontCare, "");
    auto* customers = dynamic_cast<tandrel::Customers*>(connection->GetCompany()->Collection("Customers").get());
    customers->Clear();
    use(*customers);
    connection->CloseConnection();
  }

  // The company as another program reads it afterwards.
  struct CompanyView {
    std::int32_t entries = 0;
    std::vector<std::string> refs;  // the entries' reference numbers
    std::vector<std::string> customers;
  };
  CompanyView ReadCompany() {
    CompanyView view;
    auto connection = com::MakeObject<tandrel::QBConnection>();
    connection->Connect("Check", "Check", tandrel::qbOpenModeDontCare, "");
    auto own = com::MakeObject<tandrel::JournalEntries>();
    view.entries = own->GetAll(false);
    for (const auto& e : own->Elements())
      if (auto* entry = dynamic_cast<tandrel::JournalEntry*>(e.get())) view.refs.push_back(entry->RefNumber());
    auto customers = dynamic_cast<tandrel::Customers*>(connection->GetCompany()->Collection("Customers").get());
    customers->Clear();
    customers->GetAll();
    for (const auto& c : customers->Elements()) view.customers.push_back(c->FullName());
    connection->CloseConnection();
    return view;
  }

  std::string company;
  std::int32_t batch = 0;
  std::vector<std::int32_t> rows;
  com::ComPtr<benivo::ListItems> accountItems, classItems, donorItems, rowItems;
};

// Linking gives an account the package's name: one linked by the package's list id takes that
// account's full name (a sub-account's parent and colon included), one found by a name that
// differs only in letter case takes the package's spelling; an account whose link is gone and
// whose name the package does not know keeps its own name and is left unlinked.
TEST_F(ExportPost, ALinkGivesTheAccountThePackagesNameAndAnUnlinkedOneKeepsItsOwn) {
  std::string individual;
  const com::Variant income = manage->GetQBAccounts(com::Variant("Income"), com::Variant::Missing());
  for (std::int32_t i = 1; i <= com::Get(income, "Count").ToInt32(); ++i) {
    const com::Variant a = com::Call(income, "Item", i);
    if (com::Get(a, "Name").ToString() == "Contributions:Individual Gifts") individual = com::Get(a, "AccountingId").ToString();
  }
  ASSERT_FALSE(individual.empty());
  Sql("UPDATE donor_list_accounts SET accountingid = '" + individual + "' WHERE id = 3");
  Sql("UPDATE donor_list_accounts SET [value] = 'CONTRIBUTIONS', accountingid = '' WHERE id = 4");
  Sql("UPDATE donor_list_accounts SET [value] = 'Petty Cash', accountingid = '8000000A-1798723719' WHERE id = 1");
  com::Variant none1 = com::Variant::Missing(), none2 = com::Variant::Missing(), none3 = com::Variant::Missing();
  ASSERT_TRUE(manage->MapAccountsToQB(com::Variant::Missing(), com::Variant::Missing(), none1, none2, none3));
  struct Case {
    std::int32_t id;
    const char* name;
    bool linked;
  } cases[] = {{3, "Contributions:Individual Gifts", true}, {4, "Contributions", true}, {1, "Petty Cash", false}};
  for (const auto& c : cases) {
    const std::string where = " FROM donor_list_accounts WHERE id = " + std::to_string(c.id);
    EXPECT_EQ(Scalar("SELECT [value]" + where).ToString(), c.name) << c.id;
    EXPECT_EQ(!Scalar("SELECT accountingid" + where).ToString().empty(), c.linked) << c.id;
  }
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 3").ToString(), individual);
}

// The checks before a post report every account and class that would reach the package wrong,
// not only the first: a missing link, a name that differs only in letter case, a class whose
// package counterpart is gone; a linked account that still matches passes. The links are looked
// up in one message; when its answer is lost, each link is asked for on its own, so that the
// check still judges every account by the package's own record.
TEST_F(ExportPost, TheChecksReportEveryUnlinkedOrChangedAccountAndClass) {
  const auto link = [&](std::int32_t id) {
    return Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = " + std::to_string(id)).ToString();
  };
  ASSERT_FALSE(link(1).empty());
  ASSERT_FALSE(link(4).empty());
  std::string upper = Scalar("SELECT [value] FROM donor_list_accounts WHERE id = 1").ToString();
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_NE(upper, Scalar("SELECT [value] FROM donor_list_accounts WHERE id = 1").ToString());
  for (const bool lostAnswer : {false, true}) {
    SCOPED_TRACE(lostAnswer ? "the lookup's answer lost" : "the lookup answered");
    shell->dialog->script->shown.clear();
    Batch({{"Ann", "Smith", 25}});
    accountItems = com::MakeObject<benivo::ListItems>();
    Add(*accountItems, Item(2, "", "First"));
    Add(*accountItems, Item(4, link(4), "Second"));
    Add(*accountItems, Item(1, link(1), "Third"));
    Add(*accountItems, Item(3, "80000099-1234567890", "Fourth"));  // its package account is gone
    Sql("UPDATE donor_list_accounts SET [value] = '" + upper + "' WHERE id = 1");
    Sql("INSERT INTO donor_list_classes ([value], accountingid) VALUES ('Gone', '80000099-1234567890')");
    const std::int32_t gone = Scalar("SELECT MAX(id) FROM donor_list_classes").ToInt32();
    classItems = com::MakeObject<benivo::ListItems>();
    Add(*classItems, Item(gone, "80000099-1234567890", "Gone"));
    if (lostAnswer) peer->Control({"canned", "AccountQueryRq", "<AccountQueryRs"});
    Post();
    const std::string message = Clip("message");
    EXPECT_NE(message.find("First - Account is not linked to a QuickBooks account.<br>"
                           "Third - Account no longer matches the linked QuickBooks account.<br>"
                           "Fourth - Account is not linked to a QuickBooks account.<br>"
                           "Gone - Class is not linked to a QuickBooks class.<br>"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("Second -"), std::string::npos);
    EXPECT_EQ(Clip("accountsvalidated"), "False");
    // The donor and journal steps do not run; the connection is still closed and the new post's
    // batch row goes.
    const std::string tail = "<br>Donors were NOT successfully updated or added to QuickBooks.<br>"
                             "Transactions were NOT successfully posted to Quickbooks.<br>";
    ASSERT_GE(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    const auto& shown = shell->dialog->script->shown;
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& s) { return s.second == "Posting Transaction Donors to QuickBooks..."; }), 0);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& s) { return s.second == "Closing connection to QuickBooks..."; }), 1);
    EXPECT_EQ(Count("donor_transaction_batch"), 0);
    EXPECT_EQ(ReadCompany().entries, 0);
  }
}

// The checks on their own: an empty list answers true and leaves the progress where it was;
// an account whose number is empty here and in the package, its name and type agreeing, passes.
TEST_F(ExportPost, AnEmptyCheckPassesAndAnAccountWithoutANumberMatches) {
  const auto check = [&](const std::vector<std::int32_t>& ids, QBManage::PostContext& post) {
    auto list = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id : ids)
      Add(*list, Item(id, Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = " + std::to_string(id)).ToString(),
                      "Account " + std::to_string(id)));
    return manage->ValidatePostAccounts(com::Variant(static_cast<com::IDispatch*>(list.get())), post, true);
  };
  QBManage::PostContext empty;
  empty.progress = StartPostProgress(0, 0, 1, 1, 100, 0);
  empty.progress.percent = 7;
  EXPECT_TRUE(check({}, empty));
  EXPECT_FALSE(empty.status.failed);
  EXPECT_EQ(empty.status.message, "");
  EXPECT_EQ(empty.progress.doneCount, 0);
  EXPECT_EQ(empty.progress.percent, 7);

  // An income account the package keeps without a number, linked to one of ours without one.
  std::string listId;
  {
    auto connection = com::MakeObject<tandrel::QBConnection>();
    connection->Connect("Setup", "Setup", tandrel::qbOpenModeDontCare, "");
    auto* accounts = dynamic_cast<tandrel::Accounts*>(connection->GetCompany()->Collection("Accounts").get());
    auto added = accounts->Add(tandrel::qbIncome, "Unnumbered Gifts");
    ASSERT_EQ(accounts->Commit(), 0);
    listId = added->ListID();
    connection->CloseConnection();
  }
  ASSERT_FALSE(listId.empty());
  Sql("INSERT INTO donor_list_accounts ([value], description, [order], [default], visible, accounttype, accountid, "
      "accountingid) VALUES ('Unnumbered Gifts', '', 0, 0, 1, 'Income', '', '" + listId + "')");
  const std::int32_t unnumbered = Scalar("SELECT MAX(id) FROM donor_list_accounts").ToInt32();
  QBManage::PostContext one;
  one.progress = StartPostProgress(1, 0, 1, 1, 100, 0);
  EXPECT_TRUE(check({unnumbered}, one)) << one.status.message;
  EXPECT_EQ(one.status.message, "");
  EXPECT_EQ(one.progress.doneCount, 1);
}

// Names are compared as the package spells them back: accents, markup characters, letters
// outside the ANSI code page and the code page's upper half (’ “ ” – €, sent as the numbers of
// their bytes) come back unchanged and pass,
// while the same name with one accented letter in the other case no longer matches.
TEST_F(ExportPost, AccentedAndMarkupNamesMatchTheirPackageRecordsToTheLetter) {
  const struct {
    const char *qbName, *ourName;
    bool matches;
  } cases[] = {{"Dons à Noël", "Dons à Noël", true},
               {"Fonds & Cie <Nord>", "Fonds & Cie <Nord>", true},
               {"Łódź Gifts", "Łódź Gifts", true},
               {"Café Fund", "CafÉ Fund", false},
               {"Dons à l’école “Été” – €", "Dons à l’école “Été” – €", true}};
  struct Linked {
    std::string account, klass;
  };
  std::vector<Linked> links;
  {
    auto connection = com::MakeObject<tandrel::QBConnection>();
    connection->Connect("Setup", "Setup", tandrel::qbOpenModeDontCare, "");
    auto* accounts = dynamic_cast<tandrel::Accounts*>(connection->GetCompany()->Collection("Accounts").get());
    auto* classes = dynamic_cast<tandrel::Classes*>(connection->GetCompany()->Collection("Classes").get());
    std::vector<std::pair<com::ComPtr<tandrel::Account>, com::ComPtr<tandrel::Class>>> added;
    for (const auto& c : cases) added.emplace_back(accounts->Add(tandrel::qbIncome, c.qbName), classes->Add(c.qbName));
    ASSERT_EQ(accounts->Commit(), 0);
    ASSERT_EQ(classes->Commit(), 0);
    for (const auto& [account, klass] : added) links.push_back({account->ListID(), klass->ListID()});
    connection->CloseConnection();
  }
  auto accountItems = com::MakeObject<benivo::ListItems>();
  auto classItems = com::MakeObject<benivo::ListItems>();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_FALSE(links[i].account.empty() || links[i].klass.empty()) << cases[i].qbName;
    Sql(std::string("INSERT INTO donor_list_accounts ([value], description, [order], [default], visible, accounttype, "
                    "accountid, accountingid) VALUES ('") +
        cases[i].ourName + "', '', 0, 0, 1, 'Income', '', '" + links[i].account + "')");
    Add(*accountItems, Item(Scalar("SELECT MAX(id) FROM donor_list_accounts").ToInt32(), links[i].account,
                            "Account " + std::to_string(i + 1)));
    Sql(std::string("INSERT INTO donor_list_classes ([value], accountingid) VALUES ('") + cases[i].ourName + "', '" +
        links[i].klass + "')");
    Add(*classItems, Item(Scalar("SELECT MAX(id) FROM donor_list_classes").ToInt32(), links[i].klass,
                          "Class " + std::to_string(i + 1)));
  }
  QBManage::PostContext post;
  post.progress = StartPostProgress(10, 0, 1, 1, 100, 0);
  const auto v = [](auto& list) { return com::Variant(static_cast<com::IDispatch*>(list.get())); };
  EXPECT_FALSE(manage->ValidatePostAccounts(v(accountItems), post, true));
  EXPECT_FALSE(manage->ValidatePostClasses(v(classItems), post, true));
  EXPECT_EQ(post.status.message,
            "Account 4 - Account no longer matches the linked QuickBooks account.<br>"
            "Class 4 - Class no longer matches the linked QuickBooks class.<br>");
  EXPECT_EQ(post.progress.doneCount, 10);
}

// The checks reach the package's lists through the library's session: with none begun they end
// on the library's own refusal, reported under the check's name, and nothing is judged.
TEST_F(ExportPost, ChecksWithoutASessionReportTheLibrarysRefusal) {
  using Check = bool (QBManage::*)(const com::Variant&, QBManage::PostContext&, bool);
  const struct {
    Check check;
    const char* routine;
  } cases[] = {{&QBManage::ValidatePostAccounts, "ValidatePostAccounts"},
               {&QBManage::ValidatePostClasses, "ValidatePostClasses"}};
  for (const auto& c : cases) {
    auto list = com::MakeObject<benivo::ListItems>();
    Add(*list, Item(4, "", "Unlinked"));
    QBManage::PostContext post;
    post.progress = StartPostProgress(1, 0, 1, 1, 100, 0);
    EXPECT_FALSE(((*manage).*c.check)(com::Variant(static_cast<com::IDispatch*>(list.get())), post, false)) << c.routine;
    EXPECT_TRUE(post.status.failed) << c.routine;
    EXPECT_EQ(post.status.message,
              std::string("QBManage:") + c.routine + ":QBConnect has not been called, or it failed<br>");
    EXPECT_EQ(post.progress.doneCount, 0) << c.routine;
  }
}

TEST_F(ExportPost, TheMappingLinksByNameRetypesWhatIsFreeAndListsTheRestForImport) {
  struct Case {
    std::int32_t id;
    bool mapped;
    const char *type, *number;
  } cases[] = {{1, true, "Asset", "1500"},                // Undeposited Funds: an other current asset, found by name
               {2, false, "Accounts Receivable", ""},     // an other current asset there, but the fund's pledge pair uses it
               {3, false, "Income", ""},                  // In-Kind Contributions: not in the company
               {4, true, "Income", "4000"}};              // Contributions
  for (const auto& c : cases) {
    const std::string where = " FROM donor_list_accounts WHERE id = " + std::to_string(c.id);
    EXPECT_EQ(!Scalar("SELECT accountingid" + where).ToString().empty(), c.mapped) << c.id;
    EXPECT_EQ(Scalar("SELECT accounttype" + where).ToString(), c.type) << c.id;
    if (c.mapped) EXPECT_EQ(Scalar("SELECT accountid" + where).ToString(), c.number) << c.id;
  }
  const com::Variant import = manage->GetQBAccountsToImport(com::Variant(false), com::Variant::Missing());
  ASSERT_TRUE(import.IsObject() && !import.IsNothing());
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= com::Get(import, "Count").ToInt32(); ++i)
    names.push_back(com::Get(com::Call(import, "Item", i), "Name").ToString());
  EXPECT_NE(std::find(names.begin(), names.end(), "Contributions:Individual Gifts"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Checking"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Contributions"), names.end());  // carried already
  EXPECT_EQ(std::find(names.begin(), names.end(), "Net Assets"), names.end());     // equity: not importable
  // A candidate for import comes clean; a plain listing keeps what setting its fields made of it.
  EXPECT_FALSE(com::Get(com::Call(import, "Item", 1), "IsDirty").ToBool());
  const com::Variant listed = manage->GetQBAccounts(com::Variant("Asset"), com::Variant::Missing());
  ASSERT_GE(com::Get(listed, "Count").ToInt32(), 1);
  EXPECT_TRUE(com::Get(com::Call(listed, "Item", 1), "IsDirty").ToBool());
  EXPECT_FALSE(com::Get(com::Call(listed, "Item", 1), "IsNew").ToBool());

  const com::Variant assets = manage->GetQBAccountTypes(com::Variant("Asset"));
  ASSERT_TRUE(assets.IsArray());
  const auto& items = assets.RawArray()->items();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0].IsEmpty());
  EXPECT_EQ(items[1].ToString(), "3~~Asset");
  EXPECT_TRUE(shell->errors.empty());
}

// A definition file without rows translates no type: each listing reports every translation as
// the translating member's failure and lists nothing (an empty list, not none); the mapping over
// it stops at its first translation and saves nothing, so no link is lost to the file.
TEST_F(ExportPost, ADefinitionFileWithoutRowsListsNoAccountAndUnlinksNone) {
  {
    std::ofstream out(dir / "Cache" / "Lists" / "quickbooks-definition.xml", std::ios::trunc);
    out << "<?xml version=\"1.0\"?>\n<quickbooks>\n  <account_type_mapping></account_type_mapping>\n</quickbooks>\n";
  }
  const std::string linked = Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 4").ToString();
  ASSERT_FALSE(linked.empty());
  const char* const kTranslation = "QBManage:GetAccountTypeFromQBType:";
  for (const bool toImport : {false, true}) {
    shell->errors.clear();
    const com::Variant listed = toImport ? manage->GetQBAccountsToImport(com::Variant(false), com::Variant::Missing())
                                         : manage->GetQBAccounts(com::Variant::Missing(), com::Variant::Missing());
    ASSERT_TRUE(listed.IsObject() && !listed.IsNothing()) << toImport << ::testing::PrintToString(shell->errors);
    EXPECT_EQ(com::Get(listed, "Count").ToInt32(), 0) << toImport;
    ASSERT_GE(shell->errors.size(), 2u) << toImport;  // one per account of the company
    for (const auto& e : shell->errors) EXPECT_EQ(e.rfind(kTranslation, 0), 0u) << e;
  }
  shell->errors.clear();
  com::Variant none1 = com::Variant::Missing(), none2 = com::Variant::Missing(), none3 = com::Variant::Missing();
  EXPECT_FALSE(manage->MapAccountsToQB(com::Variant::Missing(), com::Variant::Missing(), none1, none2, none3));
  ASSERT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->errors[0].rfind("QBManage:MapAccountsToQB:", 0), 0u) << shell->errors[0];
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 4").ToString(), linked);
}

TEST_F(ExportPost, ADetailedPostReachesTheCompanyAndMarksEveryRowPostedWithoutALink) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40.5}});
  Post();
  EXPECT_EQ(shell->dialog->pages, (std::vector<std::string>{"dialog-export-progress.htm", "dialog-post-transactions-confirmation.htm"}));
  EXPECT_EQ(Clip("error"), "False") << Clip("message");
  EXPECT_EQ(Clip("message"),
            "2 donors were updated or added to QuickBooks successfully.<br>2 transactions were posted to Quickbooks successfully.<br>");
  EXPECT_EQ(Clip("posttransactions"), "True");
  EXPECT_EQ(Posted(), 2);
  // Posted rows keep no accounting id: the pending link is done with once they are marked.
  EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE Posted <> 0 AND accountingid = '' AND postBatchId = " +
                  std::to_string(batch)),
            2);
  EXPECT_EQ(Scalar("SELECT QuickBooksPath FROM donor_transaction_batch WHERE id = " + std::to_string(batch)).ToString(), company);
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 2);
  const auto& shown = shell->dialog->script->shown;
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().first, -1);
  EXPECT_EQ(shown.back(), (std::pair<std::int32_t, std::string>{100, "Post to QuickBooks has completed..."}));
  const auto view = ReadCompany();
  EXPECT_EQ(view.entries, 2);
  EXPECT_NE(std::find(view.customers.begin(), view.customers.end(), "Ann Smith"), view.customers.end());
  EXPECT_NE(std::find(view.customers.begin(), view.customers.end(), "Bo Jones"), view.customers.end());
  // The history task's actions, in order; the start and the end carry the time as the user's
  // settings write a date and time.
  const auto& actions = shell->history->task->actions->added;
  ASSERT_EQ(actions.size(), 16u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"quickbooks-post-start", actions[0].second},
      {"quickbooks-post-repost", "False"},
      {"quickbooks-post-batch-id", std::to_string(batch)},
      {"quickbooks-post-summary-option", "Accrual"},
      {"quickbooks-post-summary-option", "Detailed"},
      {"quickbooks-post-summary-period", "Using Transaction Date"},
      {"quickbooks-post-name-format", "FirstLast"},
      {"quickbooks-post-include-name-in-address", "False"},
      {"quickbooks-post-accounts", "2"},
      {"quickbooks-post-classes", "0"},
      {"quickbooks-post-donors", "2"},
      {"quickbooks-post-transactions", "2"},
      {"quickbooks-company-path", company},
      {"quickbooks-post-error", "False"},
      {"quickbooks-post-results-message", Clip("message")},
      {"quickbooks-post-end", actions[15].second},
  };
  EXPECT_EQ(actions, expected);
  for (const std::size_t at : {0u, 15u}) {
    EXPECT_EQ(actions[at].second, com::Variant(com::Variant(actions[at].second).ToDate()).ToString());
    EXPECT_NEAR(com::Variant(actions[at].second).ToDate().days, com::Now(), 2.0 / 1440) << actions[at].second;
  }
}

// A progress page that never reports initialized ends the post after 1500 waiting passes: the
// message box names the driver, the new post's batch row goes, the dialog closes, and nothing
// reaches the company or the confirmation page.
TEST_F(ExportPost, AProgressPageThatNeverLoadsEndsThePostAfterItsWait) {
  Batch({{"Ann", "Smith", 25}});
  shell->dialog->initialized = false;
  shell->passes = 0;
  Post();
  ASSERT_EQ(shell->boxes.size(), 1u);
  EXPECT_EQ(shell->boxes[0].text,
            "QBManage:InteractivePostTransactionsInfo:The QuickBooks \r\ntransactions post dialog was not initialized "
            "successfully.  Try again.");
  EXPECT_GE(shell->passes, 1500);  // the wait's passes, and the few around it
  EXPECT_LT(shell->passes, 1510);
  EXPECT_EQ(shell->dialog->pages, std::vector<std::string>{"dialog-export-progress.htm"});
  EXPECT_EQ(shell->dialog->closes, 1);
  EXPECT_TRUE(shell->dialog->clip->values.empty());
  EXPECT_EQ(Count("donor_transaction_batch"), 0);
  EXPECT_EQ(Posted(), 0);
  const auto& actions = shell->history->task->actions->added;
  ASSERT_EQ(actions.size(), 14u);
  EXPECT_EQ(actions[12].first, "quickbooks-post-fatal-error");
  EXPECT_EQ(actions[13].first, "quickbooks-post-end");
  EXPECT_EQ(ReadCompany().entries, 0);
}

// A progress page whose script fails ends the post as any other error of it: the message box
// names the driver and the page's error, the new post's batch row goes, the dialog closes and
// nothing reaches the company.
TEST_F(ExportPost, AProgressPageThatFailsEndsThePost) {
  Batch({{"Ann", "Smith", 25}});
  shell->dialog->script->refuses = true;
  Post();
  ASSERT_EQ(shell->boxes.size(), 1u);
  EXPECT_EQ(shell->boxes[0].text, "QBManage:InteractivePostTransactionsInfo:Object required");
  EXPECT_EQ(shell->dialog->closes, 1);
  EXPECT_TRUE(shell->dialog->clip->values.empty());
  EXPECT_EQ(Count("donor_transaction_batch"), 0);
  EXPECT_EQ(Posted(), 0);
  EXPECT_EQ(ReadCompany().entries, 0);
}

// The package refuses the first entry and takes the two after it: whether the commit raises
// (the library's error mode) or answers its error count, those later responses are read into
// their entries, which are then deleted again by their ids.
TEST_F(ExportPost, ARefusedEntryTakesTheAcceptedOnesBackOut) {
  for (const bool errorMode : {true, false}) {
    SCOPED_TRACE(errorMode);
    shell->dialog->pages.clear();
    const std::string family = errorMode ? "Smith" : "Jones";  // new customers for each post
    Batch({{"Ann", family, 25}, {"Bo", family, 40}, {"Cy", family, 10}});
    tandrel::State().session.errorMode = errorMode;
    peer->Control({"status", "JournalEntryAddRq", "3180", "Refused for the test."});
    Post();
    EXPECT_TRUE(tandrel::State().session.errorMode == errorMode);
    EXPECT_EQ(Clip("error"), "True");
    const std::string message = Clip("message");
    EXPECT_NE(message.find("Journal entry for "), std::string::npos) << message;
    EXPECT_NE(message.find("Refused for the test."), std::string::npos) << message;
    EXPECT_EQ(message.find("WARNING"), std::string::npos) << message;
    EXPECT_NE(message.find("Transactions were NOT successfully posted to Quickbooks.<br>"), std::string::npos);
    EXPECT_EQ(Posted(), 0);
    EXPECT_EQ(Count("donor_transaction_batch"), 0);  // a failed new post removes its batch
    EXPECT_EQ(ReadCompany().entries, 0);
    EXPECT_EQ(manage->CountPendingEntryLinks(), 0);
  }
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 6);  // the customers stay linked
}

TEST_F(ExportPost, EntriesThatCannotBeTakenBackStayNamedAndBlockTheNextPost) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}, {"Cy", "Park", 10}});
  peer->Control({"status", "JournalEntryAddRq", "3180", "Refused for the test."});
  peer->Control({"status", "TxnDelRq", "3120", "Cannot delete for the test."});
  Post();
  const std::string message = Clip("message");
  EXPECT_NE(message.find("<br>WARNING: Some of the transactions were updated to QuickBooks but not marked as posted in "
                         "Benivo!!  Error occurred removing committed journal entries: "),
            std::string::npos)
      << message;
  EXPECT_EQ(Posted(), 0);
  EXPECT_EQ(manage->CountPendingEntryLinks(), 2);
  EXPECT_EQ(ReadCompany().entries, 2);

  // The next post of those rows is refused before anything is sent.
  shell->dialog->pages.clear();
  Post();
  EXPECT_EQ(Clip("error"), "True");
  EXPECT_NE(Clip("message").find("An earlier post sent this transaction to QuickBooks"), std::string::npos);
  EXPECT_EQ(ReadCompany().entries, 2);
  EXPECT_TRUE(manage->ClearPendingEntryLinks());
  EXPECT_EQ(manage->CountPendingEntryLinks(), 0);
}

TEST_F(ExportPost, AFailureBetweenTheCommitAndTheMarkingUndoesBoth) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
  // The second row was posted by someone else meanwhile: marking it is refused.
  Sql("UPDATE donor_gifts_payments_transactions SET Posted = -1 WHERE id = " + std::to_string(rows[1]));
  Post();
  EXPECT_EQ(Clip("error"), "True");
  // The marking reports its own failure; the failure path has no error of its own to add.
  const std::string message = Clip("message");
  EXPECT_EQ(message.rfind("QBManage:UpdatePostedJournalEntries:", 0), 0u) << message;
  EXPECT_EQ(message.find("CommitTransactions"), std::string::npos) << message;
  EXPECT_EQ(Posted(), 1);  // only the row marked before; the first row's marking was rolled back
  EXPECT_EQ(Count("donor_gifts_payments_transactions WHERE accountingid <> ''"), 0);
  EXPECT_EQ(ReadCompany().entries, 0);
}

// A row deleted since its batch was made is reported by its text, and no entry of the batch is sent.
TEST_F(ExportPost, ARowDeletedSinceTheBatchWasMadeSendsNothing) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
  Sql("DELETE FROM donor_gifts_payments_transactions WHERE id = " + std::to_string(rows[1]));
  Post();
  EXPECT_EQ(Clip("error"), "True");
  const std::string message = Clip("message");
  EXPECT_NE(message.find("Gift from Bo Jones - Unable to retrieve transaction information from Benivo.  Transaction(s) may "
                         "have been deleted.<br>"),
            std::string::npos)
      << message;
  EXPECT_EQ(ReadCompany().entries, 0);
  EXPECT_EQ(Posted(), 0);
}

// Rows that net to zero send no entry and are still recorded; a long check number is cut to the
// package's 11 characters; a repost sends the entries again and leaves the rows as they are.
TEST_F(ExportPost, ZeroEntriesAreSkippedReferencesCutAndRepostsRecordNothing) {
  const std::string kNone =
      "No journal entries were created from the transaction records. The net result of the transactions did not "
      "require any journal entries to be created.<br>";
  struct Case {
    const char* name;
    int reversed;  // how many of the two payments get a reversing row
    std::int32_t entries;
    bool noneLine;
  } cases[] = {{"every entry nets to zero", 2, 0, true}, {"one of two nets to zero", 1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rows.clear();
    shell->dialog->pages.clear();
    const std::int32_t postedBefore = Posted(), entriesBefore = ReadCompany().entries;
    Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
    for (int i = 0; i < c.reversed; ++i) {
      const std::string row = std::to_string(rows[static_cast<std::size_t>(i)]);
      Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKClass, FKCreditAccount, FKDebitAccount, "
          "[Amount], transactionDate, [Action]) SELECT FKPayment, FKFund, FKClass, FKDebitAccount, FKCreditAccount, "
          "[Amount], transactionDate, 'Refund' FROM donor_gifts_payments_transactions WHERE id = " + row);
      const std::int32_t reversal = Scalar("SELECT MAX(id) FROM donor_gifts_payments_transactions").ToInt32();
      const std::int32_t donor =
          Scalar("SELECT G.DonorId FROM (donor_gifts G INNER JOIN donor_gifts_payments P ON P.giftId = G.Id) INNER JOIN "
                 "donor_gifts_payments_transactions T ON T.FKPayment = P.Id WHERE T.id = " + row)
              .ToInt32();
      Add(*rowItems, Item(reversal, "", "Refund", "", donor));
    }
    Post();
    const std::string message = Clip("message");
    EXPECT_EQ(Clip("error"), "False") << message;
    EXPECT_EQ(message.find(kNone) != std::string::npos, c.noneLine) << message;
    EXPECT_EQ(Posted() - postedBefore, 2 + c.reversed);
    EXPECT_EQ(ReadCompany().entries - entriesBefore, c.entries);
  }

  rows.clear();
  shell->dialog->pages.clear();
  const std::int32_t entriesBefore = ReadCompany().entries;
  Batch({{"Cy", "Park", 25}});
  Sql("UPDATE donor_gifts_payments SET checkNumber = '123456789012345'");
  Post();
  ASSERT_EQ(Clip("error"), "False") << Clip("message");
  const auto view = ReadCompany();
  ASSERT_EQ(view.entries, entriesBefore + 1);
  EXPECT_NE(std::find(view.refs.begin(), view.refs.end(), "12345678901"), view.refs.end());

  const std::string where = " FROM donor_gifts_payments_transactions WHERE id = " + std::to_string(rows[0]);
  const std::string linked = Scalar("SELECT accountingid" + where).ToString();
  const std::int32_t posted = Posted();
  shell->dialog->pages.clear();
  Post(true);
  EXPECT_EQ(Clip("error"), "False") << Clip("message");
  EXPECT_EQ(ReadCompany().entries, entriesBefore + 2);
  EXPECT_EQ(Posted(), posted);
  EXPECT_EQ(Scalar("SELECT accountingid" + where).ToString(), linked);
}

// A donor matched by name whose customer the package refuses to update is not linked to it, and
// nothing further is posted; an added customer the package takes is linked all the same.
TEST_F(ExportPost, ARefusedUpdateOfAMatchedCustomerLinksNoDonorOfThatCommit) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
  const std::string bo = std::to_string(Scalar("SELECT MAX(id) FROM donor_donors").ToInt32());  // added last
  AddCustomer("Ann Smith");
  peer->Control({"status", "CustomerModRq", "3170", "Refused for the test."});
  Post();
  EXPECT_EQ(Clip("error"), "True");
  EXPECT_NE(Clip("message").find("Ann Smith - "), std::string::npos) << Clip("message");
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> '' AND id <> " + bo), 0);
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> '' AND id = " + bo), 1);
  EXPECT_EQ(Posted(), 0);
  EXPECT_EQ(ReadCompany().entries, 0);
}

// A customer takes the donor's fields cut to the lengths the package keeps, a blank field as one
// blank; with the name in the address the billing lines are the name and the two address lines.
TEST_F(ExportPost, TheCustomerTakesTheDonorsFieldsCutAndTheNameInTheAddressWhenAsked) {
  const std::string last(30, 'k');
  const struct {
    const char* first;
    bool includeName;
    std::string line1, line2, line3;
  } cases[] = {{"Al", true, "Al " + last, "1 High St", "Flat 2"}, {"Bo", false, "1 High St", "Flat 2", " "}};
  for (const auto& c : cases) {
    Batch({{c.first, last, 25}});
    const std::int32_t id = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
    donorServices->manage->donors[id]->fields["Address1"] = "1 High St";
    donorServices->manage->donors[id]->fields["Address2"] = "Flat 2";
    Post(false, 100, c.includeName);
    ASSERT_EQ(Clip("error"), "False") << Clip("message");
    WithCustomers([&](tandrel::Customers& customers) {
      auto* customer = dynamic_cast<tandrel::Customer*>(customers.GetByFullName(std::string(c.first) + " " + last).get());
      ASSERT_NE(customer, nullptr) << c.first;
      EXPECT_EQ(customer->TextOf(tandrel::Customer::kLastName), last.substr(0, 25));
      EXPECT_EQ(customer->TextOf(tandrel::Customer::kSalutation), " ");
      auto bill = customer->BillTo();
      EXPECT_EQ(bill->Line1(), c.line1) << c.first;
      EXPECT_EQ(bill->Line2(), c.line2) << c.first;
      EXPECT_EQ(bill->Line3(), c.line3) << c.first;
      EXPECT_EQ(bill->City(), "Leeds");
    });
  }
}

// A customer found by name that another donor is linked to refuses the post before anything is
// sent, with the rename advice when both of the two donors' names differ and the change-the-donor
// advice when either is the same.
TEST_F(ExportPost, ACustomerLinkedToAnotherDonorRefusesThePostWithItsAdvice) {
  AddCustomer("Ann Smith");
  std::string listId;
  WithCustomers([&](tandrel::Customers& customers) { listId = customers.GetByFullName("Ann Smith")->ListID(); });
  ASSERT_FALSE(listId.empty());
  const struct {
    std::string otherLastFirst, otherFirstLast, lines;
  } cases[] = {
      {"Jones, Bo", "Bo Jones",
       "Smith, Ann - Another Benivo donor (Jones, Bo) has already been linked to the QuickBooks customer (Ann Smith).<br>"
       "Rename the customer in QuickBooks to match the linked Benivo donor name.<br>"},
      {"Smith, Ann", "Ann Smith",
       "Ann Smith - Another Benivo donor (Ann Smith) has already been linked to the QuickBooks customer (Ann Smith).<br>"
       "The donor name being posted must be changed in Benivo.<br>"},
      // the names compare without regard to case, but a blank counts
      {"SMITH, ANN", "ANN SMITH",
       "Smith, Ann - Another Benivo donor (SMITH, ANN) has already been linked to the QuickBooks customer (Ann Smith).<br>"
       "The donor name being posted must be changed in Benivo.<br>"},
      {"Smith, Ann ", "Ann Smith ",
       "Smith, Ann - Another Benivo donor (Smith, Ann ) has already been linked to the QuickBooks customer (Ann Smith).<br>"
       "Rename the customer in QuickBooks to match the linked Benivo donor name.<br>"},
  };
  for (const auto& c : cases) {
    Sql("UPDATE donor_donors SET accountingId = ''");
    Batch({{"Ann", "Smith", 25}, {"Cy", "Park", 10}});
    donorServices->manage->linkedNames[listId] = {c.otherLastFirst, c.otherFirstLast};
    Post();
    EXPECT_EQ(Clip("error"), "True");
    EXPECT_NE(Clip("message").find(c.lines), std::string::npos) << Clip("message");
    EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 0);
    const auto view = ReadCompany();
    EXPECT_EQ(std::find(view.customers.begin(), view.customers.end(), "Cy Park"), view.customers.end());
    EXPECT_EQ(view.entries, 0);
  }
}

// A donor deleted since the list was built is reported and its customer left as it was.
TEST_F(ExportPost, ADeletedDonorIsReportedAndItsCustomerLeftAsItWas) {
  AddCustomer("Ann Smith");
  Batch({{"Ann", "Smith", 25}});
  donorServices->manage->donors.erase(Scalar("SELECT MAX(id) FROM donor_donors").ToInt32());
  Post();
  EXPECT_NE(Clip("message").find("Ann Smith - Unable to retrieve the donor information from Benivo.  The donor may have been "
                                 "deleted.<br>"),
            std::string::npos)
      << Clip("message");
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 0);
  WithCustomers([&](tandrel::Customers& customers) {
    auto* customer = dynamic_cast<tandrel::Customer*>(customers.GetByFullName("Ann Smith").get());
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->BillTo()->City(), "");
  });
}

// A summary post sends one customer, the list's item with key 1, without the duplicate check and
// without linking any donor.
TEST_F(ExportPost, ASummaryPostSendsOneCustomerAndLinksNoDonor) {
  Batch({{"Ann", "Smith", 25}, {"ann", "SMITH", 40}});
  donorItems = com::MakeObject<benivo::ListItems>();
  Add(*donorItems, Item(1, "", "Donation Summary", "Summary, Donation"));
  Post(false, 101);
  EXPECT_EQ(Clip("message").find("Duplicate name in post"), std::string::npos) << Clip("message");
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 0);
  const auto view = ReadCompany();
  EXPECT_NE(std::find(view.customers.begin(), view.customers.end(), "Donation Summary"), view.customers.end());
  EXPECT_EQ(std::find(view.customers.begin(), view.customers.end(), "Ann Smith"), view.customers.end());
}

// With the last-first format a customer found under the first-last name is renamed to the
// last-first one and linked; one whose last-first name another customer holds is reported and
// left as it was.
TEST_F(ExportPost, TheLastFirstFormatRenamesACustomerFoundUnderTheOtherForm) {
  AddCustomer("Ann Smith");
  AddCustomer("Bo Jones");
  AddCustomer("Jones, Bo");
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
  Post(false, 100, false, "LastFirst");
  EXPECT_NE(Clip("message").find("Jones, Bo - QuickBooks customer (Bo Jones) cannot be renamed to the Benivo donor name "
                                 "(Jones, Bo) because that name already exists as a customer in QuickBooks.  Rename the "
                                 "donor in Benivo.<br>"),
            std::string::npos)
      << Clip("message");
  const auto view = ReadCompany();
  auto has = [&](const char* name) { return std::count(view.customers.begin(), view.customers.end(), name); };
  EXPECT_EQ(has("Smith, Ann"), 1);
  EXPECT_EQ(has("Ann Smith"), 0);
  EXPECT_EQ(has("Bo Jones"), 1);
  EXPECT_EQ(has("Jones, Bo"), 1);
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 1);
}

// Each new customer is sent on its own: one whose name is longer than the package takes is
// reported and left out, and the one after it is still added and linked.
TEST_F(ExportPost, ANewCustomerThatFailsValidationKeepsNoOtherNewOneOut) {
  const std::string longLast(40, 'q');
  Batch({{"Lee", longLast, 25}, {"Bo", "Jones", 40}});
  const std::string lee = std::to_string(Scalar("SELECT MIN(id) FROM donor_donors").ToInt32());
  Post();
  EXPECT_EQ(Clip("error"), "True");
  EXPECT_NE(Clip("message").find("Lee " + longLast + " - "), std::string::npos) << Clip("message");
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> '' AND id = " + lee), 0);
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> '' AND id <> " + lee), 1);
  const auto view = ReadCompany();
  EXPECT_NE(std::find(view.customers.begin(), view.customers.end(), "Bo Jones"), view.customers.end());
  EXPECT_EQ(std::find(view.customers.begin(), view.customers.end(), "Lee " + longLast), view.customers.end());
}

// Each new customer's lines stand with its donor: the package's refusal of the first comes
// before the second donor's own line, and the second, whose donor is gone, is still added with
// its name only and linked to nobody.
TEST_F(ExportPost, EachNewCustomersLinesFollowItsOwnCommit) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
  donorServices->manage->donors.erase(Scalar("SELECT MAX(id) FROM donor_donors").ToInt32());  // Bo, added last
  peer->Control({"status", "CustomerAddRq", "3170", "Refused for the test."});  // the next add only
  Post();
  EXPECT_EQ(Clip("error"), "True");
  const std::string message = Clip("message");
  const auto ann = message.find("Ann Smith - QuickBooks customer (Ann Smith) cannot be updated");
  const auto bo = message.find("Bo Jones - Unable to retrieve the donor information from Benivo.");
  ASSERT_NE(ann, std::string::npos) << message;
  ASSERT_NE(bo, std::string::npos) << message;
  EXPECT_LT(ann, bo) << message;
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 0);
  const auto view = ReadCompany();
  EXPECT_NE(std::find(view.customers.begin(), view.customers.end(), "Bo Jones"), view.customers.end());
  EXPECT_EQ(std::find(view.customers.begin(), view.customers.end(), "Ann Smith"), view.customers.end());
}

// A post killed after the package took its entries and before the rows were marked: the rows
// are left pending with the link written before the entries went, so the next post sends none
// of them again (before, every entry was sent a second time).
TEST_F(ExportPost, APostKilledAfterThePackageTookItsEntriesIsNotSentAgain) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
  peer->Control({"forget"});
  // Every reply waits, so the program can be stopped while it waits for the entries' answer,
  // which the package has committed by then.
  peer->Control({"delay", "1000"});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Post();
    ::_exit(0);
  }
  bool sent = false;
  for (int i = 0; i < 600 && !sent; ++i) {
    for (const std::string& m : peer->Control({"recorded"}))
      if (m.find("<JournalEntryAddRq") != std::string::npos) sent = true;
    if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(sent) << "the entries never reached the package";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the post ended before it was stopped";
  peer->Control({"delay", "0"});
  com::Call(com::ComPtr<com::IDispatch>(doc.get()), "Disconnect");
  com::Call(com::ComPtr<com::IDispatch>(doc.get()), "Connect");

  EXPECT_EQ(ReadCompany().entries, 2);
  EXPECT_EQ(Posted(), 0);
  EXPECT_EQ(manage->CountPendingEntryLinks(), 2);
  Post();
  EXPECT_EQ(Clip("error"), "True");
  EXPECT_NE(Clip("message").find("An earlier post sent this transaction to QuickBooks"), std::string::npos) << Clip("message");
  EXPECT_EQ(ReadCompany().entries, 2);
}

TEST_F(ExportPost, RefusedNamesAreReportedEscapedAndNothingIsSent) {
  Batch({{"<b>Ann</b>", "Smith", 25}, {"<B>ANN</B>", "SMITH", 40}});
  Post();
  const std::string message = Clip("message");
  EXPECT_NE(message.find("&lt;B&gt;ANN&lt;/B&gt; SMITH - Duplicate name in post. One of the donor names must be changed in Benivo.<br>"),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("<b>"), std::string::npos);
  EXPECT_EQ(message.find("<B>"), std::string::npos);
  EXPECT_NE(message.find("class=\"link-action\">reference guide</a>"), std::string::npos);
  const auto view = ReadCompany();
  EXPECT_EQ(view.entries, 0);
  EXPECT_EQ(std::find(view.customers.begin(), view.customers.end(), "<b>Ann</b> Smith"), view.customers.end());
}

// The post dialog's entry: a period's unposted rows with their donors and accounts, read from the
// database, in a new batch.
TEST_F(ExportPost, ThePostDialogsEntryPostsThePeriodsUnpostedRowsInANewBatch) {
  Batch({{"Ann", "Smith", 25}, {"Bo", "Jones", 40}});
  Sql("DELETE FROM donor_transaction_batch");
  for (const auto& [id, record] : donorServices->manage->donors)
    Sql("UPDATE donor_donors SET fName = '" + record->fields["FName"] + "', lName = '" + record->fields["LName"] +
        "', profile = 0 WHERE id = " + std::to_string(id));
  manage->PostLedgerNow(com::Variant(com::Date{46813}), com::Variant(com::Date{46843}), com::Variant(0), com::Variant(81),
                        com::Variant(100), com::Variant(0), com::Variant("FirstLast"), com::Variant(false));
  EXPECT_EQ(Clip("error"), "False") << Clip("message");
  EXPECT_EQ(Clip("message"),
            "2 donors were updated or added to QuickBooks successfully.<br>2 transactions were posted to Quickbooks successfully.<br>");
  EXPECT_EQ(Posted(), 2);
  EXPECT_EQ(Count("donor_transaction_batch"), 1);
  EXPECT_EQ(Scalar("SELECT QuickBooksPath FROM donor_transaction_batch").ToString(), company);
  const auto view = ReadCompany();
  EXPECT_NE(std::find(view.customers.begin(), view.customers.end(), "Ann Smith"), view.customers.end());
  // Nothing is left to post in that period.
  manage->PostLedgerNow(com::Variant(com::Date{46813}), com::Variant(com::Date{46843}), com::Variant(0), com::Variant(81),
                        com::Variant(100), com::Variant(0), com::Variant("FirstLast"), com::Variant(false));
  EXPECT_EQ(Clip("error"), "True");
  EXPECT_EQ(Count("donor_transaction_batch"), 1);
}

// A post of many donors reads the company's customers once: a donor the company knows by name is
// linked to that customer, and each of the others is added in a message of its own.
TEST_F(ExportPost, ALargePostFindsKnownCustomersAndAddsEachOfTheRestOnItsOwn) {
  std::vector<Donor> donors;
  for (int i = 1; i <= 60; ++i) donors.push_back({"Donor", std::to_string(i), 10});
  Batch(donors);
  AddCustomer("Donor 7");
  peer->Control({"forget"});
  Post();
  EXPECT_EQ(Clip("error"), "False") << Clip("message");
  EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), 60);
  const auto recorded = peer->Control({"recorded"});
  EXPECT_EQ(std::count_if(recorded.begin() + 1, recorded.end(),
                          [](const std::string& m) { return m.find("<CustomerAddRq") != std::string::npos; }),
            59);
  EXPECT_EQ(std::count_if(recorded.begin() + 1, recorded.end(),
                          [](const std::string& m) {
                            const auto first = m.find("<CustomerAddRq");
                            return first != std::string::npos && m.find("<CustomerAddRq", first + 1) != std::string::npos;
                          }),
            0);
  const auto view = ReadCompany();
  EXPECT_EQ(std::count_if(view.customers.begin(), view.customers.end(),
                          [](const std::string& n) { return n.rfind("Donor ", 0) == 0; }),
            60);
  EXPECT_EQ(view.entries, 60);
}

// Whatever the number of donors, the customers are looked up in one message (the donors' ids
// and names below 50 donors, the whole list from 50 on), the entries' customers in one more,
// and the linked accounts in one: beside the one message per added customer, the post's
// messages do not grow with its donors or accounts.
TEST_F(ExportPost, LookUpsAreOneMessageEachWhateverTheNumberOfDonors) {
  struct Case {
    int donors;
    int known;  // the donor whose customer the company holds before the post
  } cases[] = {{3, 2}, {60, 7}};
  std::vector<std::size_t> messages;
  int from = 0;
  for (const auto& c : cases) {
    std::vector<Donor> donors;
    for (int i = 1; i <= c.donors; ++i) donors.push_back({"Donor", std::to_string(from + i), 10});
    Batch(donors);
    {
      auto connection = com::MakeObject<tandrel::QBConnection>();
      connection->Connect("Setup", "Setup", tandrel::qbOpenModeDontCare, "");
      auto* customers = dynamic_cast<tandrel::Customers*>(connection->GetCompany()->Collection("Customers").get());
      customers->Clear();
      customers->Add("Donor " + std::to_string(from + c.known));
      ASSERT_EQ(customers->Commit(), 0);
      connection->CloseConnection();
    }
    peer->Control({"forget"});
    Post();
    EXPECT_EQ(Clip("error"), "False") << c.donors << Clip("message");
    const auto recorded = peer->Control({"recorded"});
    auto carrying = [&](const char* request) {
      return std::count_if(recorded.begin() + 1, recorded.end(),
                           [&](const std::string& m) { return m.find(request) != std::string::npos; });
    };
    EXPECT_EQ(carrying("<CustomerQueryRq"), 1) << c.donors;
    EXPECT_EQ(carrying("<EntityQueryRq"), 1) << c.donors;
    EXPECT_EQ(carrying("<AccountQueryRq"), 1) << c.donors;  // two accounts
    const auto added = carrying("<CustomerAddRq");
    EXPECT_EQ(added, c.donors - 1) << c.donors;
    messages.push_back(recorded.size() - 1 - static_cast<std::size_t>(added));
    const auto view = ReadCompany();
    for (int i = 1; i <= c.donors; ++i)
      EXPECT_EQ(std::count(view.customers.begin(), view.customers.end(), "Donor " + std::to_string(from + i)), 1) << i;
    EXPECT_EQ(Count("donor_donors WHERE accountingId <> ''"), from + c.donors);
    from += c.donors;
  }
  EXPECT_EQ(messages[0], messages[1]);
}

// A summary post by gift month against a query of our own over the ledger: every month's entry,
// dated its first day, holds for each account (an income account once per fund) the month's
// credits less its debits. The rows are made the way the post dialog's entry finds them, all in
// one period of transaction dates, while their gift dates (the payment's, else the gift's own)
// fall on a leap day, in February and in March; a refund, a payment not yet received and a fund
// with an accented name are among them.
TEST_F(ExportPost, ASummaryPostByGiftMonthHoldsTheLedgersNetPerMonthAccountAndFund) {
  Sql("INSERT INTO donor_funds ([value], [description], FKClass, [order], [default], [visible]) VALUES "
      "('Zoë''s Café Fund', '', 0, 2, 0, -1)");
  const std::int32_t cafe = Scalar("SELECT MAX(Id) FROM donor_funds").ToInt32();
  const struct {
    const char* giftDay;
    double amount;
    std::int32_t fund;
    bool refund, received;
  } rows[] = {{"2/29/2028", 25, 1, false, true},     {"2/3/2028", 40.5, cafe, false, true},
              {"3/1/2028", 10, 1, false, true},      {"2/29/2028", 5.25, 1, true, true},
              {"3/31/2028", 12.34, cafe, false, false}, {"2/29/2028", 7.5, cafe, false, false}};
  for (const auto& r : rows) {
    const std::string payment = std::to_string(GiftWithPayment(r.amount, false, r.fund));
    if (r.received) {
      Sql("UPDATE donor_gifts_payments SET actualDate = #" + std::string(r.giftDay) + "# WHERE Id = " + payment);
    } else {
      Sql("UPDATE donor_gifts_payments SET actualDate = NULL WHERE Id = " + payment);
      Sql("UPDATE donor_gifts SET created = #" + std::string(r.giftDay) +
          "# WHERE Id IN (SELECT giftId FROM donor_gifts_payments WHERE Id = " + payment + ")");
    }
    Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKClass, FKCreditAccount, FKDebitAccount, "
        "[Amount], transactionDate, [Action]) VALUES (" + payment + ", " + std::to_string(r.fund) + ", 0, " +
        (r.refund ? "1, 4, " : "4, 1, ") + std::to_string(r.amount) + ", #3/15/2028#, '" +
        (r.refund ? "Refund" : "Gift") + "')");
  }
  manage->PostLedgerNow(com::Variant(com::Date{46813}), com::Variant(com::Date{46843}), com::Variant(0), com::Variant(81),
                        com::Variant(101), com::Variant(4), com::Variant("FirstLast"), com::Variant(false));
  ASSERT_EQ(Clip("error"), "False") << Clip("message");
  ASSERT_EQ(Posted(), 6);

  // (month's first day, account, the fund of an income line) -> credits less debits, in cents.
  using Key = std::tuple<double, std::string, std::string>;
  std::map<Key, std::int64_t> expected, found;
  const std::string giftDate = "IIf(P.actualDate IS NULL, G.created, P.actualDate)";
  const std::string month = "DateSerial(Year(" + giftDate + "), Month(" + giftDate + "), 1)";
  for (const auto& [side, sign] : {std::pair{"FKCreditAccount", 1}, {"FKDebitAccount", -1}}) {
    ado::RowReader sums(host::Query(
        "SELECT " + month + " AS firstDay, A.[value] AS account, A.accounttype AS kind, F.[value] AS fund, "
        "SUM(T.[Amount]) AS total FROM (((donor_gifts_payments_transactions T INNER JOIN donor_gifts_payments P ON "
        "T.FKPayment = P.Id) INNER JOIN donor_gifts G ON P.giftId = G.Id) INNER JOIN donor_list_accounts A ON T." +
        side + " = A.Id) INNER JOIN donor_funds F ON T.FKFund = F.Id WHERE T.Posted <> 0 GROUP BY " + month +
        ", A.[value], A.accounttype, F.[value]"));
    for (; !sums.AtEnd(); sums.MoveNext()) {
      const std::string kind = sums.Value("kind").ToString();
      const bool income = kind == "Income" || kind == "Liability";
      expected[{sums.Value("firstDay").ToDate().days, sums.Value("account").ToString(),
                income ? sums.Value("fund").ToString() : ""}] += sign * sums.Value("total").ToCurrency().scaled / 100;
    }
    sums.Close();
  }
  std::erase_if(expected, [](const auto& e) { return e.second == 0; });

  auto connection = com::MakeObject<tandrel::QBConnection>();
  connection->Connect("Check", "Check", tandrel::qbOpenModeDontCare, "");
  auto entries = com::MakeObject<tandrel::JournalEntries>();
  entries->GetAll(false);
  for (const auto& e : entries->Elements()) {
    auto* entry = dynamic_cast<tandrel::JournalEntry*>(e.get());
    ASSERT_TRUE(entry);
    for (const auto& line : entry->Lines()->Lines())
      found[{entry->TxnDate().days, line->Account(), line->Memo()}] +=
          (line->IsDebit() ? -1 : 1) * line->Amount().scaled / 100;
  }
  connection->CloseConnection();
  EXPECT_EQ(found, expected);
  // February (the leap day's refund netted in) and March, each once.
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_EQ((expected[{46784, "Contributions", "General Fund"}]), 2500 - 525);
  EXPECT_EQ((expected[{46784, "Undeposited Funds", ""}]), -(2500 - 525 + 4050 + 750));
}

TEST_F(ExportPost, AnEmptyBatchOpensNoConnectionAndRemovesItsBatch) {
  Batch({});
  Post();
  EXPECT_EQ(shell->dialog->pages, std::vector<std::string>{"dialog-post-transactions-confirmation.htm"});
  EXPECT_EQ(Clip("message"),
            "There are no transaction records to post to QuickBooks. <br><br>Donors were NOT successfully updated or added "
            "to QuickBooks.<br>Transactions were NOT successfully posted to Quickbooks.<br>");
  EXPECT_EQ(Clip("accountsvalidated"), "False");
  EXPECT_EQ(Count("donor_transaction_batch"), 0);
}

// A repost is the user's choice made on the post dialog: it runs without a further question, and
// a failed one keeps its batch row.
TEST_F(ExportPost, AnEmptyRepostSaysTheRowsAreGoneAndKeepsItsBatch) {
  Batch({});
  Post(true);
  EXPECT_TRUE(shell->prompts.empty());
  EXPECT_EQ(shell->dialog->pages, std::vector<std::string>{"dialog-post-transactions-confirmation.htm"});
  EXPECT_EQ(Clip("message"),
            "There are no transaction records to post to QuickBooks. The transactions for the post batch no longer "
            "exist.<br><br>Donors were NOT successfully updated or added to QuickBooks.<br>Transactions were NOT "
            "successfully posted to Quickbooks.<br>");
  EXPECT_EQ(Clip("error"), "True");
  EXPECT_EQ(Clip("posttransactions"), "False");
  EXPECT_EQ(Count("donor_transaction_batch"), 1);
}

}  // namespace
}  // namespace donations::accounting::testing
