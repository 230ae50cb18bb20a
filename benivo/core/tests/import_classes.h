// The classes an import through the wizard creates by ProgID, registered once a test run as the
// program folder's libraries register them: the importer, the core's display-name and e-mail handlers, the
// import handlers and the mail client's contact classes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "contacts/outlook.h"
#include "core/ImportDisplayName.h"
#include "core/ImportCustomCheck.h"
#include "core/ImportEmailCheck.h"
#include "core/ImportWizard.h"
#include "custom_fields_import.h"
#include "datastore/DocumentProvider.h"
#include "host/Application.h"
#include "importhandlers/Register.h"
#include "tarvex/Importer.h"
#include "testing/fake.h"

namespace benivo::testcore {

// New donors from a text file with accented and lower-case names, a state and a country: named
// and ordered as donors entered by hand ("Last, First"), an existing state and countries found in
// their lists, a new state added to its list, empty cells pointing at no entry.
inline constexpr const char* kAddressesCsv =
    "First,Last,City,State,Country\r\nZoé,Adam,Portland,ME,Canada\r\nAndré,Martin,Québec,Québec,France\r\n"
    "bo,ng,Bath,,\r\n";
inline constexpr const char* kAddressesColumns = "first=First\nlast=Last\ncity=City\nstate=State\ncountry=Country";
inline constexpr const char* kAddressesDisplays = "Adam, Zoé;Martin, André;Ng, Bo;";

// Gifts of three donors, receipted as gifts entered by hand for them: Lee, new (the new donor's
// defaults: receipts its gifts, group 1); Ng, found by e-mail, who does not receipt (group 2);
// Ode, found by name, who does (group 3). The gifts' acknowledgement default is on.
// `yes` is the engine's literal for true.
inline std::string ReceiptingDonors(const std::string& yes) {
  return "INSERT INTO donor_donors (display, fName, lName, email, receiptgifts, FKdefaultReceiptGroup, deleted) VALUES "
         "('Ng, Bo', 'Bo', 'Ng', 'bo@example.org', 0, 2, 0), ('Ode, Cy', 'Cy', 'Ode', NULL, " + yes + ", 3, 0)";
}
inline constexpr const char* kAcknowledgementDefault =
    "INSERT INTO donor_list_defaultvalues (contenttype, [value], visible, defaultvalue) VALUES (2, 'acknowledgment', -1, '1')";
// Each row finds its own donor only: Lee and Ode have no e-mail address, and only Ode's name is
// the one the donor list shows; Lee is added by a run of the first row alone.
inline constexpr const char* kReceiptingCsv =
    "Name,First,Last,Mail,Amount,Date\r\nAnn Lee,Ann,Lee,,25,2026-03-14\r\nBo Ng,Bo,Ng,bo@example.org,40,2026-04-01\r\n"
    "\"Ode, Cy\",Cy,Ode,,7,2026-04-02\r\n";
struct ReceiptingRun {
  const char *target, *match, *columns;
  std::int32_t max;
};
inline constexpr ReceiptingRun kReceiptingRuns[] = {
    {"gifts", "email", "email=Mail\namount=Amount\ndate=Date", 0},
    {"gifts", "name", "name=Name\namount=Amount\ndate=Date", 0},
    {"donors", "", "first=First\nlast=Last\namount=Amount\ndate=Date", 1}};
// The file written in `dir` and imported by each of the runs; answers the copy the runs read.
inline std::string ImportReceiptingGifts(ImportWizard& wizard, const std::filesystem::path& dir) {
  std::ofstream(dir / "receipts.csv", std::ios::binary) << kReceiptingCsv;
  const std::string copy = wizard.PrepareTextSource((dir / "receipts.csv").string());
  for (const auto& run : kReceiptingRuns) {
    wizard.WriteMap(6, copy, "", true, run.target, run.match, run.columns);
    auto outcome = wizard.Run(3, run.max);
    EXPECT_EQ(outcome->Result, 0) << run.target << " " << run.match << ": " << outcome->Message;
  }
  return copy;
}

// Each payment's donor, receipt flag (as 0 or 1), receipt group and list-2 memberships, by name.
inline constexpr const char* kReceiptingPayments =
    "SELECT d.lName || ':' || (CASE WHEN p.receipt <> 0 THEN 1 ELSE 0 END) || ':' || p.FKreceiptGroup || ':' || "
    "(SELECT COUNT(*) FROM donor_mailing_lists m WHERE m.FKListId = 2 AND m.FKContentId = p.id) || ';' AS row FROM "
    "donor_gifts_payments p "
    "INNER JOIN donor_gifts g ON g.Id = p.giftId INNER JOIN donor_donors d ON d.id = g.DonorId ORDER BY d.lName";
// What a gift saved by hand for each donor has: the donor's receipt flag and group, list 2.
inline constexpr const char* kReceiptingExpected = "Lee:1:1:1;Ng:0:2:1;Ode:1:3:1;";

// Each payment as a receipt states it, by donor: the amount received, the receipted (eligible)
// amount and what is not receipted, which the donation history gives as the amount less the
// receipted amount and a receipt letter prints as the advantage. Read through the document, so
// in the engine's own dialect.
inline std::string ReceiptedAmounts(DocumentProvider& doc) {
  com::Variant rs = com::Call(&doc, "GetDataSet",
                              "SELECT donorName, actualAmount, receiptedAmount, nonreceiptedAmount FROM "
                              "vw_donor_donation_history ORDER BY donorName");
  std::string out;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    for (std::int32_t i = 0; i < 4; ++i)
      out += com::Get(rs, "Collect", i).ToDisplayString() + (i < 3 ? ":" : ";");
  }
  return out;
}
// An imported gift is receipted in full, as the gift wizard receipts a gift whose receipted
// amount it does not ask for: nothing of it is stated as not eligible.
inline constexpr const char* kReceiptedInFull = "Lee, Ann:25:25:0;Ng, Bo:40:40:0;Ode, Cy:7:7:0;";

// Gifts found by the name the donor list shows, the middle row's donor unknown: its row is not
// imported and writes nothing, and the rows either side of it are imported whole (the last one
// dated day first, which the date conversion takes as 13 January), each row saying only what
// happened to itself.
inline constexpr const char* kAfterMissDonors =
    "INSERT INTO donor_donors (display, fName, lName, deleted) VALUES ('Núñez, Mateo', 'Mateo', 'Núñez', 0), "
    "('Quill, Ada', 'Ada', 'Quill', 0)";
inline constexpr const char* kAfterMissCsv =
    "Donor,Date,Amount\r\n\"Núñez, Mateo\",11/11/2026,20.00\r\n\"Nobody, Here\",11/12/2026,5.00\r\n"
    "\"Quill, Ada\",13/01/2026,7.00\r\n";
inline constexpr const char* kAfterMissLines =
    "Row 1: Núñez, Mateo 20.00\timported\t\nRow 2\tnot imported\tNo donor was found for this row.\n"
    "Row 3: Quill, Ada 7.00\timported\t\n";
// Each gift's donor, amount, payments and ledger rows, a line a gift.
inline constexpr const char* kAfterMissGifts =
    "SELECT d.lName, g.Amount, (SELECT COUNT(*) FROM donor_gifts_payments p WHERE p.giftId = g.Id), "
    "(SELECT COUNT(*) FROM donor_gifts_payments_transactions t INNER JOIN donor_gifts_payments p ON p.id = t.FKPayment "
    "WHERE p.giftId = g.Id AND t.Amount = g.Amount) FROM donor_gifts g INNER JOIN donor_donors d ON d.id = g.DonorId "
    "ORDER BY g.Amount";
inline constexpr const char* kAfterMissGiftsExpected = "Quill | 7 | 1 | 1 | \nNúñez | 20 | 1 | 1 | \n";
// The file written in `dir` and imported for real; answers the result page's lines.
inline std::string ImportGiftsAroundAMiss(ImportWizard& wizard, const std::filesystem::path& dir) {
  std::ofstream(dir / "around-miss.csv", std::ios::binary) << kAfterMissCsv;
  const std::string copy = wizard.PrepareTextSource((dir / "around-miss.csv").string());
  wizard.WriteMap(6, copy, "", true, "gifts", "name", "name=Donor\ndate=Date\namount=Amount");
  auto outcome = wizard.Run(3, 0);
  EXPECT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Records, 3);
  EXPECT_EQ(outcome->Problems, 1) << outcome->Lines;
  EXPECT_EQ(outcome->NotImported, 1) << outcome->Lines;
  return outcome->Lines;
}

// Gifts matched by e-mail and by name against a database holding a donor whose e-mail and
// display name are stored as empty texts: the row that names Ng finds Ng; the rows whose match
// cell is empty or only blanks find no donor, not the one stored empty.
inline constexpr const char* kEmptyMatchDonors =
    "INSERT INTO donor_donors (display, fName, lName, email, deleted) VALUES ('Ng, Bo', 'Bo', 'Ng', 'bo@example.org', 0), "
    "('', 'Al', 'Blank', '', 0)";
inline constexpr const char* kEmptyMatchCsv =
    "Name,Mail,Amount,Date\r\n\"Ng, Bo\",bo@example.org,40,2026-04-01\r\n,,7,2026-04-02\r\n  ,  ,9,2026-04-03\r\n";
struct EmptyMatchRun {
  const char *match, *columns;
};
inline constexpr EmptyMatchRun kEmptyMatchRuns[] = {{"email", "email=Mail\namount=Amount\ndate=Date"},
                                                    {"name", "name=Name\namount=Amount\ndate=Date"}};
// Each run's rows: the first imported, the two others not, for want of a donor.
inline void ImportEmptyMatchGifts(ImportWizard& wizard, const std::filesystem::path& dir) {
  std::ofstream(dir / "empty-match.csv", std::ios::binary) << kEmptyMatchCsv;
  const std::string copy = wizard.PrepareTextSource((dir / "empty-match.csv").string());
  for (const auto& run : kEmptyMatchRuns) {
    wizard.WriteMap(6, copy, "", true, "gifts", run.match, run.columns);
    for (std::int16_t mode : {2, 3}) {
      auto outcome = wizard.Run(mode, 0);
      ASSERT_EQ(outcome->Result, 0) << run.match << " " << mode << ": " << outcome->Message;
      EXPECT_EQ(outcome->Records, 3) << run.match << " " << mode;
      EXPECT_EQ(outcome->NotImported, 2) << run.match << " " << mode << ": " << outcome->Lines;
      std::istringstream lines(outcome->Lines);
      std::string line;
      for (int row = 1; std::getline(lines, line); ++row)
        EXPECT_TRUE(line.ends_with(row == 1 ? "\timported\t" : "\tnot imported\tNo donor was found for this row."))
            << run.match << " " << mode << ": " << line;
    }
  }
}
// Each gift's donor: Ng's two (one a run), none of the donor stored empty.
inline constexpr const char* kEmptyMatchGifts =
    "SELECT d.lName FROM donor_gifts g INNER JOIN donor_donors d ON d.id = g.DonorId ORDER BY g.Amount, d.lName";

// The donors module, whose `GetNewDonor` answers a new donor as the module makes one.
inline void RegisterNewDonorModule(hostdouble::Application& app) {
  auto donor = com::MakeObject<testing_support::Fake>("Donor");
  const std::pair<const char*, com::Variant> values[] = {
      {"FKstatus", com::Variant(std::int32_t{2})},        {"AssignedTo", com::Variant(std::int32_t{0})},
      {"ReceiptGifts", com::Variant(true)},               {"FKdefaultReceiptGroup", com::Variant(std::int32_t{1})},
      {"FKsource", com::Variant(std::int32_t{1})},        {"FKdonortype", com::Variant(std::int32_t{1})},
      {"FKcontactType", com::Variant(std::int32_t{1})},   {"BestTimeToContact", com::Variant("No Preference")},
      {"BestWayToContact", com::Variant("No Preference")}, {"MaritalStatus", com::Variant("Unknown")},
      {"Gender", com::Variant("Unknown")},                {"CreatedBy", com::Variant(std::int32_t{7})},
      {"LastActionBy", com::Variant(std::int32_t{7})}};
  for (const auto& [name, value] : values) donor->Value(name, value);
  auto manage = com::MakeObject<testing_support::Fake>("DonorManage");
  manage->Value("GetNewDonor", com::Variant(com::ComPtr<com::IDispatch>(donor.get())));
  auto module = com::MakeObject<testing_support::Fake>("DonorModule");
  module->Value("DonorManage", com::Variant(com::ComPtr<com::IDispatch>(manage.get())));
  app.modules->Register("donor", com::ComPtr<com::IDispatch>(module.get()));
}

// The donors' stored figures through two imports: new donors with their gifts (Lee 100, Ng 40),
// then gifts of a donor already there, found by the name the donor list shows (Lee 2,500, and
// 75.25 given before Lee's first gift). After each run `check` compares every donor's stored
// figures with what the full refresh writes.
inline constexpr const char* kFiguresNewDonorsCsv = "First,Last,Amount,Date\r\nAnn,Lee,100,2027-01-04\r\nBo,Ng,40,2026-03-01\r\n";
inline constexpr const char* kFiguresGiftsCsv = "Name,Amount,Date\r\n\"Lee, Ann\",2500,2027-01-02\r\n\"Lee, Ann\",75.25,2026-12-31\r\n";
// Lee's stored total, number of gifts and first gift's amount after both runs, ";" after each.
inline constexpr const char* kLeesFigures =
    "SELECT a.TotalDonations, a.NumberDonations, a.FirstDonationAmount FROM donor_ext_aggregates a INNER JOIN "
    "donor_donors d ON d.id = a.FKDonorId WHERE d.lName = 'Lee'";
// Every row the statement answers on the document, its values joined by " | ", a line a row.
inline std::string RowsText(DocumentProvider& doc, const std::string& sql) {
  com::Variant rs = com::Call(&doc, "GetDataSet", sql);
  const com::Variant fields = com::Get(rs, "Fields");
  const std::int32_t n = com::Get(fields, "Count").ToInt32();
  std::string out;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    for (std::int32_t i = 0; i < n; ++i)
      out += com::Get(com::Call(fields, "Item", i), "Value").ToDisplayString() + " | ";
    out += "\n";
  }
  com::Call(rs, "Close");
  return out;
}

// Gifts whose column names their payment type in other letter case, with accents and blanks:
// "credit card" is the list's "Credit Card" and " ESPÈCES" the "Espèces" the database was given;
// "Chèque" and "CHÈQUE" name none, and an empty cell names none either. Run once with each of the
// mapping page's options for such a value, the second run a file of its own.
// `yes` is the engine's literal for true.
inline std::string PaymentTypeSetup(const std::string& yes) {
  return "INSERT INTO donor_list_gifts_payment_subtype ([value], [description], [order], [default], visible, [type], "
         "[fields], instruct) VALUES ('Espèces', '', 20, 0, " + yes + ", 1, '', '')";
}
struct PaymentTypeRun {
  const char* option;  // what the mapping page chose: "skip", "add", or nothing
  const char* csv;
  const char* expected;  // each gift of the run: amount and payment type, by amount
};
inline constexpr PaymentTypeRun kPaymentTypeRuns[] = {
    {"skip",
     "Last,Amount,Date,Payment\r\nAdam,10,2026-03-01,credit card\r\nBrun,20,2026-03-02, ESPÈCES\r\n"
     "Caron,30,2026-03-03,Chèque\r\nDumas,40,2026-03-04,CHÈQUE\r\nEvans,50,2026-03-05,\r\n",
     "10 | Credit Card | \n20 | Espèces | \n30 | Cash | \n40 | Cash | \n50 | Cash | \n"},
    {"",
     "Last,Amount,Date,Payment\r\nFabre,60,2026-03-06,CHÈQUE\r\nGros,70,2026-03-07,chèque \r\n"
     "Hugo,80,2026-03-08,espèces\r\n",
     "60 | CHÈQUE | \n70 | CHÈQUE | \n80 | Espèces | \n"},
};
// Each gift of amount `from` or more with its payment type's name, read by hand.
inline std::string PaymentTypesOfGifts(const std::string& from) {
  return "SELECT g.Amount, s.[value] FROM donor_gifts g INNER JOIN donor_gifts_payments p ON p.giftId = g.Id "
         "INNER JOIN donor_list_gifts_payment_subtype s ON s.id = p.paymentType WHERE g.Amount >= " + from +
         " ORDER BY g.Amount";
}
// Both runs into `doc`, each previewed first and checked against the hand-written query; then
// the one payment type added, once for both spellings, after "Espèces" in the list's order,
// visible and of cash's donation type, and every gift's ledger row posted to the fund's accounts.
inline void ImportPaymentTypes(ImportWizard& wizard, DocumentProvider& doc, const std::filesystem::path& dir) {
  const std::string before = RowsText(doc, "SELECT COUNT(*) FROM donor_list_gifts_payment_subtype");
  const char* from[] = {"10", "60"};
  int n = 0;
  for (const auto& run : kPaymentTypeRuns) {
    const std::string file = (dir / ("payments" + std::to_string(n) + ".csv")).string();
    std::ofstream(file, std::ios::binary) << run.csv;
    const std::string copy = wizard.PrepareTextSource(file);
    wizard.WriteMap(6, copy, "", true, "donors", "", "last=Last\namount=Amount\ndate=Date\npaymenttype=Payment",
                    std::string("paymenttype=") + run.option);
    // The preview converts every row and adds no payment type.
    auto preview = wizard.Run(2, 0);
    EXPECT_EQ(preview->Result, 0) << preview->Message;
    EXPECT_EQ(preview->NotImported, 0) << preview->Lines;
    EXPECT_EQ(RowsText(doc, "SELECT COUNT(*) FROM donor_list_gifts_payment_subtype"), before);
    auto outcome = wizard.Run(3, 0);
    EXPECT_EQ(outcome->Result, 0) << outcome->Message;
    EXPECT_EQ(outcome->NotImported, 0) << outcome->Lines;
    EXPECT_EQ(RowsText(doc, PaymentTypesOfGifts(from[n])), run.expected) << run.option;
    if (n++ == 0) EXPECT_EQ(RowsText(doc, "SELECT COUNT(*) FROM donor_list_gifts_payment_subtype"), before);
  }
  EXPECT_EQ(RowsText(doc, "SELECT COUNT(*), MIN([type]) FROM donor_list_gifts_payment_subtype WHERE [order] > 20 AND "
                          "visible <> 0"),
            "1 | 1 | \n");
  EXPECT_EQ(RowsText(doc, "SELECT COUNT(*) FROM donor_gifts_payments_transactions WHERE FKDebitAccount > 0 AND "
                          "FKCreditAccount > 0"),
            "8 | \n");
}
inline void ImportFigureRuns(ImportWizard& wizard, const std::filesystem::path& dir,
                             const std::function<void()>& check) {
  struct Run {
    const char *name, *csv, *target, *match, *columns;
  };
  const Run runs[] = {
      {"new donors with gifts", kFiguresNewDonorsCsv, "donors", "", "first=First\nlast=Last\namount=Amount\ndate=Date"},
      {"gifts of a donor already there", kFiguresGiftsCsv, "gifts", "name", "name=Name\namount=Amount\ndate=Date"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    std::ofstream(dir / "figures.csv", std::ios::binary) << run.csv;
    const std::string copy = wizard.PrepareTextSource((dir / "figures.csv").string());
    wizard.WriteMap(6, copy, "", true, run.target, run.match, run.columns);
    auto outcome = wizard.Run(3, 0);
    ASSERT_EQ(outcome->Result, 0) << outcome->Message;
    ASSERT_EQ(outcome->NotImported, 0) << outcome->Lines;
    check();
  }
}

// Each imported donor's custom fields as stored, its list entry by the list's own text, and its
// gift's.
inline constexpr const char* kCustomFieldsStored =
    "SELECT d.lName, l.[value], d.custom2, d.custom50, g.custom3 FROM (donor_donors d LEFT JOIN donor_list_custom100 l ON "
    "l.id = d.FKcustom100) LEFT JOIN donor_gifts g ON g.DonorId = d.id WHERE d.lastAction = 'IMPORTED' ORDER BY d.lName";
inline constexpr const char* kCustomFieldsStoredExpected =
    "Adam | Gold | Yes | 2/29/2028 | En mémoire de Renée | \nMartin | Argent | No |  | Für Éloïse | \n"
    "Ode | Argent | No |  |  | \n";
// The list's entries once imported: the one added once, whatever its case.
inline constexpr const char* kCustomFieldsList = "SELECT [value] FROM donor_list_custom100 ORDER BY [order]";
inline constexpr const char* kCustomFieldsListExpected = "Gold | \nArgent | \n";
// The file written in `dir`, mapped as the mapping page sends it, previewed and imported; the
// record log of both runs is `kCustomFieldsLines`.
inline void ImportCustomFields(DocumentProvider& doc, ImportWizard& wizard, const std::filesystem::path& dir) {
  for (const char* sql : kCustomFieldsInUse) doc.Execute(sql);
  std::ofstream(dir / "custom.csv", std::ios::binary) << kCustomFieldsCsv;
  wizard.WriteMap(6, wizard.PrepareTextSource((dir / "custom.csv").string()), "", true, "donors", "", kCustomFieldsColumns);
  for (std::int16_t mode : {2, 3}) {
    auto outcome = wizard.Run(mode, 0);
    ASSERT_EQ(outcome->Result, 0) << outcome->Message;
    EXPECT_EQ(outcome->Lines, kCustomFieldsLines) << mode;
  }
}

inline void RegisterImportClasses() {
  static const bool registered = [] {
    auto& registry = com::ClassRegistry::Instance();
    registry.RegisterClass<tarvex::Importer>("TARVEX_1_1_59.Importer", com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C81"));
    registry.RegisterClass<ImportDisplayName>("Benivo.ImportDisplayName",
                                              com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D04"));
    registry.RegisterClass<ImportEmailCheck>("Benivo.ImportEmailCheck",
                                             com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D09"));
    registry.RegisterClass<ImportCustomCheck>("Benivo.ImportCustomCheck",
                                              com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D0A"));
    contacts::RegisterContactClasses(registry);
    bvhandler::RegisterHandlerClasses(registry);
    return true;
  }();
  (void)registered;
}

}  // namespace benivo::testcore
