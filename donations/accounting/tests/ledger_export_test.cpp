// The ledger export: the rows a list names, read again as stored, written as a comma-separated
// file in the user's documents folder; names that would leave that folder refused, cells that
// a spreadsheet would run as formulas kept as text, the right asked, an older file replaced
// only by a complete one.
#include <fstream>
#include <sstream>

#include "export_fixture.h"

#include "ledger/AccountingManage.h"
#include "win/system.h"

namespace donations::accounting::testing {
namespace {

TEST(LedgerExportFileName, APlainNameInTheDocumentsFolderOrNothing) {
  struct Case {
    std::string typed, written;
  } cases[] = {
      {"ledger", "ledger.csv"},
      {"  Gifts 2028.CSV ", "Gifts 2028.CSV"},
      {"gifts.csv.txt", "gifts.csv.txt.csv"},
      {"../ledger.csv", ""},
      {"/tmp/ledger.csv", ""},
      {"books\\ledger", ""},
      {".profile", ""},
      {"..", ""},
      {"", ""},
      {"a|b", ""},
      {"line\nbreak", ""},
      {std::string(201, 'x'), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LedgerExportFileName(c.typed), c.written) << c.typed;
}

class LedgerExport : public ExportFixture {
 protected:
  void SetUp() override {
    ExportFixture::SetUp();
    documents = dir / "Documents";
    std::filesystem::create_directories(documents);
    win::SetFolderOverride(win::CSIDL_PERSONAL, documents.string());
  }
  void TearDown() override {
    win::SetFolderOverride(win::CSIDL_PERSONAL, "");
    ExportFixture::TearDown();
  }

  // A ledger row of a new payment: bank debit, income credit.
  std::int32_t Row(double amount, const std::string& check) {
    const std::int32_t payment = GiftWithPayment(amount);
    Sql("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKClass, FKCreditAccount, FKDebitAccount, "
        "[Amount], transactionDate, [Action], Active) VALUES (" +
        std::to_string(payment) + ", 1, 0, 4, 1, " + std::to_string(amount) + ", #3/3/2028#, 'Gift', -1)");
    Sql("UPDATE donor_gifts_payments SET checkNumber = '" + check + "' WHERE Id = " + std::to_string(payment));
    return Scalar("SELECT MAX(id) FROM donor_gifts_payments_transactions").ToInt32();
  }
  com::Variant ListOf(const std::vector<std::int32_t>& ids) {
    auto list = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id : ids) Add(*list, Item(id, "", "row"));
    return com::Variant(static_cast<com::IDispatch*>(list.get()));
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Name(const char* table, std::int32_t id) {
    return Scalar(std::string("SELECT [value] FROM ") + table + " WHERE id = " + std::to_string(id)).ToString();
  }

  std::filesystem::path documents;
};

TEST_F(LedgerExport, TheListedRowsAreWrittenAsStoredInTheListsOrder) {
  // A hostile fund name: a formula, a comma and quotes.
  Sql("UPDATE donor_funds SET [value] = '=HYPERLINK(\"x\"), \"General\"' WHERE Id = 1");
  const std::int32_t first = Row(25, "1001"), second = Row(40.5, "+44");
  const std::int32_t gone = second + 1000;  // deleted since the page read it
  const com::Variant written = manage->ExportLedger(ListOf({second, gone, first}), com::Variant("march"));
  ASSERT_TRUE(shell->errors.empty()) << shell->errors[0];
  EXPECT_EQ(written.ToString(), (documents / "march.csv").string());
  const std::string debit = Name("donor_list_accounts", 1), credit = Name("donor_list_accounts", 4);
  const std::string fund = "\"'=HYPERLINK(\"\"x\"\"), \"\"General\"\"\"";
  const std::string payment = std::to_string(Scalar("SELECT FKPayment FROM donor_gifts_payments_transactions WHERE id = " +
                                                    std::to_string(second)).ToInt32());
  const std::string type = Scalar("SELECT [value] FROM donor_list_gifts_payment_subtype WHERE id = 3").ToString();
  const std::string expected =
      "Date,Gift Date,Payment,Fund,Class,Debit Account,Credit Account,Amount,Action,Payment Type,Check Number,Active,"
      "Posted,Posted Date\r\n"
      "2028-03-03,2021-01-02," + payment + "," + fund + ",," + debit + "," + credit + ",40.50,Gift," + type +
      ",'+44,yes,no,\r\n";
  const std::string text = Read(documents / "march.csv");
  ASSERT_GT(text.size(), expected.size());
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_NE(text.find(",25.00,Gift," + type + ",1001,yes,no,\r\n"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents), std::filesystem::directory_iterator()), 1);
}

TEST_F(LedgerExport, NothingIsWrittenWithoutTheRightOrOutsideTheFolder) {
  const std::int32_t row = Row(10, "");
  std::ofstream(documents / "kept.csv") << "older";
  Rights({"donations/view"});
  EXPECT_EQ(manage->ExportLedger(ListOf({row}), com::Variant("kept.csv")).ToString(), "");
  ASSERT_EQ(shell->boxes.size(), 1u);
  EXPECT_EQ(shell->boxes[0].title, "Not Authorized To Export The Ledger");
  EXPECT_EQ(Read(documents / "kept.csv"), "older");

  Rights({"settings/accounting"});
  EXPECT_EQ(manage->ExportLedger(ListOf({row}), com::Variant("../escaped.csv")).ToString(), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped.csv"));
  EXPECT_EQ(shell->boxes.back().text,
            "Please enter a plain file name (no folder) for the ledger file, such as ledger.csv.");

  // With the right, the older file is replaced by the complete new one.
  EXPECT_EQ(manage->ExportLedger(ListOf({row}), com::Variant("kept.csv")).ToString(), (documents / "kept.csv").string());
  EXPECT_EQ(Read(documents / "kept.csv").rfind("Date,Gift Date,", 0), 0u);
  EXPECT_TRUE(shell->errors.empty());
}

}  // namespace
}  // namespace donations::accounting::testing
