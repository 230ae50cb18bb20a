// The import pages' engine into a database on a server (the test run's PostgreSQL server): a
// file with one good row and two bad ones writes the good row whole, with its gift's payment and
// ledger row, and leaves each bad row out whole, naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "ado/connection_values.h"
#include "com/late.h"
#include "core/ImportWizard.h"
#include "datastore/DocumentProvider.h"
#include "import_classes.h"
#include "sql_fixture.h"
#include "testing/stored_figures.h"
#include "win/system.h"

namespace benivo::testcore {
namespace {

class ImportServerTest : public testds::SqlStoreTest {
 protected:
  void SetUp() override {
    SqlStoreTest::SetUp();
    RegisterImportClasses();
    win::SetFolderOverride(win::CSIDL_LOCAL_APPDATA, (dir / "data").string());
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", com::Variant(host), com::Variant(kLogin), com::Variant(kPassword));
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
  }
  void TearDown() override {
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    win::SetFolderOverride(win::CSIDL_LOCAL_APPDATA, {});
    SqlStoreTest::TearDown();
  }
  // The first column of every row, ";" after each.
  std::string Rows(const std::string& sql) {
    com::Variant rs = com::Call(doc.get(), "GetDataSet", sql);
    std::string out;
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
      out += com::Get(rs, "Collect", std::int32_t{0}).ToDisplayString() + ";";
    return out;
  }

  com::ComPtr<DocumentProvider> doc;
  com::ComPtr<ImportWizard> wizard = com::MakeObject<ImportWizard>();
};

TEST_F(ImportServerTest, ABadRowIsLeftOutWholeAndTheGoodOneHasItsLedgerRow) {
  std::ofstream(dir / "gifts.csv", std::ios::binary) << "First,Last,Amount,Date\r\nAnn,Lee,25,2026-03-14\r\n"
                                                         "Bo,Ng,\"12,5x\",2026-03-15\r\nCy,Ode,7,2027-02-30\r\n";
  const std::string copy = wizard->PrepareTextSource((dir / "gifts.csv").string());
  wizard->WriteMap(6, copy, "", true, "donors", "", "first=First\nlast=Last\namount=Amount\ndate=Date");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->NotImported, 2);
  EXPECT_EQ(outcome->Lines,
            "Row 1: Ann Lee 25\timported\t\n"
            "Row 2: Bo Ng 12,5x\tnot imported\tThe gift amount \"12,5x\" is not a number.\n"
            "Row 3: Cy Ode 7\tnot imported\tThe gift date \"2027-02-30\" is not a valid date.\n");
  EXPECT_EQ(Rows("SELECT lName FROM donor_donors WHERE lastAction = 'IMPORTED'"), "Lee;");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM donor_gifts") + Rows("SELECT COUNT(*) FROM donor_gifts_payments") +
                Rows("SELECT COUNT(*) FROM donor_gifts_payments_transactions"),
            "1;1;1;");
  EXPECT_EQ(Rows("SELECT t.FKDebitAccount FROM donor_gifts_payments_transactions t INNER JOIN donor_gifts_payments p ON "
                 "p.id = t.FKPayment INNER JOIN donor_gifts g ON g.Id = p.giftId INNER JOIN donor_donors d ON d.id = "
                 "g.DonorId WHERE d.lName = 'Lee' AND t.FKCreditAccount = 4 AND t.FKFund = 1 AND t.Amount = 25 AND "
                 "t.lastActionBy = 1"),
            "1;");
  // The map file the run read keeps the server's password protected, never in the clear, and
  // it opens with the login's own.
  std::ifstream in(ImportWizard::MapPath());
  const std::string map((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::smatch found = [&] {
    std::smatch m;
    std::regex_search(map, m, std::regex("<destination type=\"MSSQL\" connstr=\"([^\"]*)\""));
    return m;
  }();
  ASSERT_FALSE(found.empty()) << map;
  EXPECT_EQ(map.find("s3cret"), std::string::npos);
  const std::string stored = std::regex_replace(found[1].str(), std::regex("&quot;"), "\"");
  EXPECT_EQ(ado::ConnectionStringValue(ado::WithOpenablePassword(stored), "Password"), std::optional<std::string>(kPassword));
}

TEST_F(ImportServerTest, DonorsAreNamedAsByHandWithTheirStateAndCountry) {
  std::ofstream(dir / "people.csv", std::ios::binary) << kAddressesCsv;
  const std::string copy = wizard->PrepareTextSource((dir / "people.csv").string());
  wizard->WriteMap(6, copy, "", true, "donors", "", kAddressesColumns);
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(Rows("SELECT display FROM donor_donors WHERE lastAction = 'IMPORTED' ORDER BY display"), kAddressesDisplays);
  const std::string addresses = " FROM donor_donors d INNER JOIN donor_contactInfo_addresses a ON a.id = d.FKPrimary ";
  EXPECT_EQ(Rows("SELECT s.[value]" + addresses + "LEFT JOIN donor_list_states s ON s.id = a.FKstate ORDER BY d.display"),
            "ME;Québec;;");
  EXPECT_EQ(Rows("SELECT c.[value]" + addresses + "LEFT JOIN donor_list_countries c ON c.id = a.FKcountry ORDER BY d.display"),
            "Canada;France;;");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM donor_list_states WHERE [value] = 'ME'"), "1;");
}

// The same custom fields on the server, through the same handlers: the stored values and the
// list's entries are those of the document file.
TEST_F(ImportServerTest, CustomFieldsAreFilledAndARowTheyRefuseIsLeftOutWhole) {
  app->appDir = dir.string();
  ImportCustomFields(*doc, *wizard, dir);
  EXPECT_EQ(RowsText(*doc, kCustomFieldsStored), kCustomFieldsStoredExpected);
  EXPECT_EQ(RowsText(*doc, kCustomFieldsList), kCustomFieldsListExpected);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM donor_donors WHERE lName = 'Ng'") + Rows("SELECT COUNT(*) FROM donor_gifts"), "0;3;");
}

// The same on the server: a row whose e-mail or name cell is empty or only blanks books no
// gift to the donor stored with both empty.
TEST_F(ImportServerTest, ARowWithAnEmptyMatchCellFindsNoDonor) {
  doc->Execute(kEmptyMatchDonors);
  ImportEmptyMatchGifts(*wizard, dir);
  EXPECT_EQ(Rows(kEmptyMatchGifts), "Ng;Ng;");
}

// The same on the server: the row after a row whose donor is not found is imported whole and
// says so, and the row without a donor writes nothing.
TEST_F(ImportServerTest, TheRowAfterARowWithoutADonorSaysOnlyWhatItWrote) {
  doc->Execute(kAfterMissDonors);
  EXPECT_EQ(ImportGiftsAroundAMiss(*wizard, dir), kAfterMissLines);
  EXPECT_EQ(RowsText(*doc, kAfterMissGifts), kAfterMissGiftsExpected);
  EXPECT_EQ(Rows("SELECT g.GiftDate FROM donor_gifts g INNER JOIN donor_donors d ON d.id = g.DonorId WHERE d.lName = 'Quill'"),
            "1/13/2026;");
}

// The same on the server: each payment receipted (in full) and acknowledged as a gift saved by
// hand for its donor.
TEST_F(ImportServerTest, ImportedGiftsAreReceiptedAndAcknowledgedAsByHand) {
  RegisterNewDonorModule(*app);
  doc->Execute(ReceiptingDonors("1"));
  doc->Execute(kAcknowledgementDefault);
  ImportReceiptingGifts(*wizard, dir);
  const std::string payments = " FROM donor_gifts_payments p INNER JOIN donor_gifts g ON g.Id = p.giftId INNER JOIN "
                               "donor_donors d ON d.id = g.DonorId ORDER BY d.lName";
  EXPECT_EQ(Rows("SELECT d.lName" + payments), "Lee;Ng;Ode;");
  EXPECT_EQ(Rows("SELECT CASE WHEN p.receipt = 1 THEN 1 ELSE 0 END" + payments), "1;0;1;");
  EXPECT_EQ(Rows("SELECT p.FKreceiptGroup" + payments), "1;2;3;");
  EXPECT_EQ(ReceiptedAmounts(*doc), kReceiptedInFull);
  EXPECT_EQ(Rows("SELECT (SELECT COUNT(*) FROM donor_mailing_lists m WHERE m.FKListId = 2 AND m.FKContentId = p.id)" +
                 payments),
            "1;1;1;");
}

// The same on the server: the payment types named in other letter case and with accents.
TEST_F(ImportServerTest, ACsvColumnNamesEachGiftsPaymentType) {
  app->appDir = dir.string();
  doc->Execute(PaymentTypeSetup("1"));
  ImportPaymentTypes(*wizard, *doc, dir);
}

// The same two imports on the server, whose own triggers follow the imported rows: at each
// run's commit every donor's stored figures are what the server's full refresh writes.
TEST_F(ImportServerTest, ImportedGiftsLeaveEveryDonorsFiguresAsTheRefreshWritesThem) {
  app->appDir = dir.string();
  ImportFigureRuns(*wizard, dir, [&] {
    const auto figures = testing_support::StoredFiguresAndRefreshed(database);
    EXPECT_EQ(figures.stored, figures.refreshed);
  });
  EXPECT_EQ(RowsText(*doc, kLeesFigures), "2675.25 | 3 | 75.25 | \n");
}

}  // namespace
}  // namespace benivo::testcore
