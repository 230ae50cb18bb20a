// Checks and credit-card charges and credits against the private responder: written with
// expense lines in one message, their amounts the sums of their lines, posted to the accounts,
// read back with and without lines and by paid status, a check's added line sent as a
// modify, and a card transaction deleted and one voided by TxnID.
#include <gtest/gtest.h>

#include <memory>

#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/BankingTxns.h"
#include "tandrel/names/Customers.h"
#include "testing/accounting_peer.h"

namespace tandrel {
namespace {

using testing_support::AccountingPeer;

class ChecksAgainstThePackage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    peer = std::make_unique<AccountingPeer>(BV_APP_DIR);
    connection->Connect("Benivo", "Benivo", qbOpenModeDontCare, "");
    company = connection->GetCompany();
    checks = dynamic_cast<Checks*>(company->Collection("Checks").get());
    charges = dynamic_cast<CreditCardCharges*>(company->Collection("CreditCardCharges").get());
    credits = dynamic_cast<CreditCardCredits*>(company->Collection("CreditCardCredits").get());
    accounts = dynamic_cast<Accounts*>(company->Collection("Accounts").get());
    auto* customers = dynamic_cast<Customers*>(company->Collection("Customers").get());
    ASSERT_TRUE(checks && charges && credits && accounts && customers);
    customers->Add("Ann Smith");
    ASSERT_EQ(customers->Commit(), 0);
    accounts->Add(5, "Visa");  // a credit-card account
    ASSERT_EQ(accounts->Commit(), 0);
    accounts->GetAll();  // warm: names resolve without asking
    peer->Control({"forget"});
  }
  void TearDown() override {
    checks = nullptr;
    charges = nullptr;
    credits = nullptr;
    accounts = nullptr;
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
  static com::Currency Money(double amount) { return com::Currency{static_cast<std::int64_t>(amount * 10000 + 0.5)}; }
  // The balance the package reports for an account.
  double Balance(const std::string& name) {
    accounts->GetAll();
    auto found = accounts->GetByFullName(name);
    auto* account = dynamic_cast<Account*>(found.get());
    return account ? static_cast<double>(account->Balance().scaled) / 10000 : -1e9;
  }

  std::unique_ptr<AccountingPeer> peer;
  com::ComPtr<QBConnection> connection = com::MakeObject<QBConnection>();
  com::ComPtr<Company> company;
  Checks* checks = nullptr;
  CreditCardCharges* charges = nullptr;
  CreditCardCredits* credits = nullptr;
  Accounts* accounts = nullptr;
};

TEST_F(ChecksAgainstThePackage, ChecksAndCardsTotalTheirLinesAndPostThem) {
  auto check = checks->Add("Checking", "Ann Smith", com::Date{46357}, {}, false, "Supplies");
  check->ExpenseLines()->Add("Program Expenses", Money(40));
  check->ExpenseLines()->Add("Fundraising Expenses", Money(10.5));
  EXPECT_EQ(check->Amount(), Money(50.5));
  auto charge = charges->Add("Visa", {}, com::Date{46357}, "C-1");
  charge->ExpenseLines()->Add("Program Expenses", Money(20));
  auto credit = credits->Add("Visa", {}, com::Date{46358});
  credit->ExpenseLines()->Add("Program Expenses", Money(5));
  EXPECT_EQ(checks->Commit(), 0);
  EXPECT_EQ(charges->Commit(), 0);
  EXPECT_EQ(credits->Commit(), 0);
  EXPECT_EQ(Messages(), 3u);
  EXPECT_FALSE(check->TxnId().empty());
  EXPECT_EQ(check->ObjectState(), qoObjectStateClean);
  EXPECT_EQ(check->Amount(), Money(50.5));

  EXPECT_DOUBLE_EQ(Balance("Checking"), -50.5);
  EXPECT_DOUBLE_EQ(Balance("Visa"), 15);  // owed on the card
  EXPECT_DOUBLE_EQ(Balance("Program Expenses"), 55);

  // Read back: with their lines, or without; a paid status is not asked of checks.
  Checks reader;
  EXPECT_EQ(reader.GetByEntity({"Ann Smith"}), 1);
  EXPECT_EQ(reader.Item(com::Variant(1))->HeldExpenseLines().Count(), 2);
  EXPECT_EQ(reader.GetAll(false), 1);
  EXPECT_EQ(reader.Item(com::Variant(1))->HeldExpenseLines().Count(), 0);
  EXPECT_EQ(reader.GetAll(true, 0, 3), 1);
  EXPECT_EQ(reader.GetByAccount({"Fundraising Expenses"}), 1);
  CreditCardCharges cards;
  EXPECT_EQ(cards.GetByRefNumber("C-1", "C-1"), 1);
  EXPECT_EQ(cards.Item(com::Variant(1))->Amount(), Money(20));
  peer->Control({"forget"});

  // A line added to a saved check goes back as a modify; the package answers the new total.
  const std::string sequence = check->EditSequence();
  check->ExpenseLines()->Add("Program Expenses", Money(9.5));
  EXPECT_EQ(checks->Commit(), 0);
  EXPECT_EQ(Messages(), 1u);
  EXPECT_NE(check->EditSequence(), sequence);
  EXPECT_EQ(check->Amount(), Money(60));
  EXPECT_EQ(check->HeldExpenseLines().Count(), 3);
  EXPECT_DOUBLE_EQ(Balance("Checking"), -60);

  // The credit deleted and the charge voided: neither counts any more.
  EXPECT_EQ(credits->Delete(credit->TxnId()), 0);
  EXPECT_EQ(charges->Void(charge->TxnId()), 0);
  EXPECT_DOUBLE_EQ(Balance("Visa"), 0);
  EXPECT_EQ(cards.GetByRefNumber("C-1", "C-1"), 1);
  EXPECT_EQ(cards.Item(com::Variant(1))->Amount().scaled, 0);
}

TEST_F(ChecksAgainstThePackage, TheWrongAccountKindIsRefused) {
  // A card on a bank account fails its check and is not sent.
  auto charge = charges->Add("Checking");
  charge->ExpenseLines()->Add("Program Expenses", Money(1));
  EXPECT_FALSE(charge->Validate());
  EXPECT_EQ(static_cast<std::uint32_t>(charge->Errors()->Item(com::Variant(1))->Number()), 0x800407DBu);
  State().session.errorMode = false;
  EXPECT_EQ(charges->Commit(), 1);
  EXPECT_EQ(Messages(), 0u);
}

}  // namespace
}  // namespace tandrel
