// The import pages' engine: the map written from the pages' choices (what it refuses, values
// kept in their attributes), and whole runs into a database made from the program's template:
// donors with their contact rows and gifts from an Access table, gifts found by e-mail, the
// preview that writes nothing, the import right, and the record log the page shows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "contacts/outlook.h"
#if BV_CORE_IMPORT_FIGURES
#include "AggregateStatements.h"
#include "donors/DonorManage.h"
#endif
#include "core/ImportCustomCheck.h"
#include "core/ImportDisplayName.h"
#include "core/ImportMap.h"
#include "core/ImportWizard.h"
#include "utilities/ImportManage.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DocumentProvider.h"
#include "fixtures.h"
#include "import_classes.h"
#include "nomivex/Parse.h"
#include "store_fixture.h"
#include "tarvex/Importer.h"
#include "testing/fake.h"
#include "testing/sqlite_query.h"
#include "win/private_files.h"
#include "win/system.h"
#include "xml/document.h"
#include "xml/node.h"

namespace benivo::testcore {
namespace {

namespace fs = std::filesystem;
namespace fx = imports::fixtures;
using testing_support::SqliteQuery;

ImportPlan DonorPlan(std::vector<std::pair<std::string, std::string>> columns) {
  ImportPlan plan;
  plan.sourceType = 3;
  plan.file = "/data/donors.mdb";
  plan.table = "Donors";
  plan.columns = std::move(columns);
  plan.destinationConnection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/org.bds";
  return plan;
}

std::string Refusal(const ImportPlan& plan) {
  try {
    ImportMapXml(plan);
    return "written";
  } catch (const com::ComError& e) {
    return e.description();
  }
}

TEST(ImportMapTest, RefusesWhatTheMapCannotHold) {
  auto gifts = [](std::vector<std::pair<std::string, std::string>> columns, DonorMatch match = DonorMatch::number) {
    ImportPlan plan = DonorPlan(std::move(columns));
    plan.target = ImportTarget::gifts;
    plan.match = match;
    return plan;
  };
  auto updates = DonorPlan({{"number", "ID"}});
  updates.target = ImportTarget::updates;
  auto bracketTable = DonorPlan({{"last", "Last"}});
  bracketTable.table = "Don]ors";
  // A plan over the destination's custom fields in use: a donor's drop-down list and a gift's text.
  auto customs = [](ImportPlan plan) {
    plan.customFields = {{100, false, 2, "Level"}, {3, true, 1, "Tribute"}};
    return plan;
  };
  struct Case {
    const char* what;
    ImportPlan plan;
    const char* message;
  } cases[] = {
      {"a field no page offers", DonorPlan({{"last", "Last"}, {"id", "ID"}}), "The field \"id\" cannot be imported."},
      {"a donor number for new donors", DonorPlan({{"last", "Last"}, {"number", "ID"}}),
       "The field \"Donor number\" is not imported here."},
      {"one field from two columns", DonorPlan({{"last", "Last"}, {"last", "Surname"}}),
       "The field \"Last name\" is filled from two columns; choose one."},
      {"a column cut by \"::\"", DonorPlan({{"last", "Last::Name"}}), "The column \"Last::Name\" cannot be imported"},
      {"a column with a bracket", DonorPlan({{"last", "Last]"}}), "The column \"Last]\" cannot be imported"},
      {"a column with a brace", DonorPlan({{"last", "Last{+x}"}}), "The column \"Last{+x}\" cannot be imported"},
      {"a table with a bracket", bracketTable, "The table \"Don]ors\" cannot be imported."},
      {"donors without a name", DonorPlan({{"email", "Mail"}}),
       "Choose the column that holds the donor's full name, last name, first name or organisation."},
      {"a full name beside a name's part", DonorPlan({{"fullname", "Name"}, {"first", "First"}}),
       "The full name and the first name cannot both be imported: choose the full name or the name's parts."},
      {"a column cut by \";;\"", DonorPlan({{"fullname", "Name;;PARSE"}}), "The column \"Name;;PARSE\" cannot be imported"},
      {"a column with a bar", DonorPlan({{"category", "Kind|STATIC|"}, {"last", "Last"}}),
       "The column \"Kind|STATIC|\" cannot be imported"},
      {"gifts without their donor", gifts({{"amount", "Amount"}, {"date", "Date"}}),
       "Choose the column that holds the donor number, so that each row finds its donor."},
      {"gifts by e-mail without it", gifts({{"number", "ID"}, {"amount", "Amount"}, {"date", "Date"}}, DonorMatch::email),
       "Choose the column that holds the donor's e-mail address, so that each row finds its donor."},
      {"gifts without a date", gifts({{"number", "ID"}, {"amount", "Amount"}}),
       "Choose the columns that hold the gift's amount and its date."},
      {"a name field for gifts", gifts({{"number", "ID"}, {"last", "Last"}}), "The field \"Last name\" is not imported here."},
      {"updates that bring nothing", updates, "Choose at least one column to bring into the donors found."},
      {"a custom field the database does not use", customs(DonorPlan({{"last", "Last"}, {"custom101", "Size"}})),
       "The field \"custom101\" cannot be imported."},
      {"a gift's custom field without the gift", customs(DonorPlan({{"last", "Last"}, {"giftcustom3", "Note"}})),
       "The field \"Tribute (gift's custom field)\" is a gift's: choose the column that holds the gift amount too."},
      {"a donor's custom field for gifts", customs(gifts({{"number", "ID"}, {"amount", "A"}, {"date", "D"}, {"custom100", "L"}})),
       "The field \"Level (donor's custom field)\" is not imported here."},
      {"a gift's custom field for updates", customs([&] {
         auto plan = updates;
         plan.columns.emplace_back("giftcustom3", "Note");
         return plan;
       }()), "The field \"Tribute (gift's custom field)\" is not imported here."},
      {"a custom field from two columns", customs(DonorPlan({{"last", "Last"}, {"custom100", "L"}, {"custom100", "K"}})),
       "The field \"Level (donor's custom field)\" is filled from two columns; choose one."},
      {"a custom field's column with a bar", customs(DonorPlan({{"last", "Last"}, {"custom100", "L|STATIC|"}})),
       "The column \"L|STATIC|\" cannot be imported"},
      {"a payment type without the gift", DonorPlan({{"last", "Last"}, {"paymenttype", "Paid"}}),
       "The field \"Payment type\" is a gift's: choose the column that holds the gift amount too."},
      {"a payment type for updates", [&] {
         auto plan = updates;
         plan.columns.emplace_back("paymenttype", "Paid");
         return plan;
       }(), "The field \"Payment type\" is not imported here."},
      {"a whole name for updates", [&] {
         auto plan = updates;
         plan.columns.emplace_back("fullname", "Name");
         return plan;
       }(), "The field \"Full name (one or two people)\" is not imported here."},
  };
  for (const auto& c : cases) EXPECT_NE(Refusal(c.plan).find(c.message), std::string::npos) << c.what << ": " << Refusal(c.plan);
  EXPECT_EQ(Refusal(DonorPlan({{"first", "First"}})), "written");
}

// Quotes, angle brackets and ampersands in a column, a table and a connection stay values of
// their attributes.
TEST(ImportMapTest, NamesAndConnectionsStayInTheirAttributes) {
  ImportPlan plan = DonorPlan({{"last", "Last \"name\" <&>"}, {"email", "Mail'box"}});
  plan.table = "Donors \"2024\" & <old>";
  plan.destinationConnection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/a&b/<org>.bds\"";
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(ImportMapXml(plan))) << ImportMapXml(plan);
  auto root = doc.documentElement();
  EXPECT_EQ(root->SelectSingleNode("sourcedata")->Attribute("name").value_or(""), "[Donors \"2024\" & <old>]");
  EXPECT_EQ(root->SelectSingleNode("destination")->Attribute("connstr").value_or(""), plan.destinationConnection);
  EXPECT_EQ(root->SelectSingleNode("//table[@key='donor']/field[@name='lName']")->Attribute("handler").value_or(""),
            "field::SRC::Last \"name\" <&>");
  EXPECT_EQ(root->SelectSingleNode("//custom")->Attribute("last").value_or(""), "Last \"name\" <&>");
  EXPECT_EQ(root->SelectSingleNode("//custom[@name='emailcheck']")->Attribute("column").value_or(""), "Mail'box");
}

TEST(ImportMapTest, TheMappingPagesLinesReadAsPairs) {
  EXPECT_EQ(ParseImportColumns("first=Given name\r\nlast=\n\nemail=a=b\n=x\n"),
            (std::vector<std::pair<std::string, std::string>>{{"first", "Given name"}, {"email", "a=b"}}));
}

// An imported donor is named by the rules and in the order a donor entered by hand is.
TEST(ImportDisplayNameTest, NamedAsADonorEnteredByHand) {
  struct Case {
    const char *first, *middle, *last, *company;
    std::int32_t order;
    const char* display;
  } cases[] = {{"Ann", "", "Lee", "Lee & Co", 2, "Lee, Ann"},  {"Ann", "", "Lee", "", 1, "Ann Lee"},
               {"josé", "", "núñez", "", 2, "Núñez, José"}, {"Ann", "Marie", "Lee", "", 2, "Lee, Ann Marie"},
               {" Ann ", "", "", "", 2, "Ann"},             {"", "", "Lee", "", 2, "Lee"},
               {"", "", " ", "Lee & Co", 2, "Lee & Co"},    {"", "", "", "", 2, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(ImportDisplayName::Compose(c.first, c.middle, c.last, c.company, c.order), c.display) << c.first;
}

// Runs through the wizard into a database made from the program's template, the document
// provider open on it as in the program.
class ImportRunTest : public testds::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    RegisterImportClasses();
    win::SetFolderOverride(win::CSIDL_LOCAL_APPDATA, (dir / "data").string());
    auto store = com::MakeObject<DataStoreJet>();
    store->CreateDatabase("Import Org", dir.string(), "Ada");
    db = (dir / "import-org.bds").string();
    store = nullptr;
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(db, "Ada");
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
    app->security->allowed.insert(kImportRight);
    fx::WriteMdb(dir / "donors.mdb", "Donors",
                 {{"ID", 4}, {"First", 10}, {"Last", 10}, {"Mail", 10}, {"Town", 10}, {"Gift", 7}, {"Given", 10}},
                 {{1.0, std::string("Ann"), std::string("Lee"), std::string("ann@example.org"), std::string("Leeds"), 25.0,
                   std::string("3/14/2026")},
                  {2.0, std::string("Bo"), std::string("O'Brien"), std::monostate{}, std::monostate{}, std::monostate{},
                   std::monostate{}},
                  {3.0, std::monostate{}, std::monostate{}, std::string("nobody@example.org"), std::string("York"), 5.0,
                   std::string("3/15/2026")}});
  }
  void TearDown() override {
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    win::SetFolderOverride(win::CSIDL_LOCAL_APPDATA, {});
    StoreTest::TearDown();
  }
  std::string Query(const std::string& sql) { return SqliteQuery(db, sql); }
  // The shipped template `file` run for real into the test's database, its source's connection
  // text `from` replaced by `to` and its destination filled in, as the import page fills them.
  void RunTemplate(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(std::string(BV_TARVEX_TEMPLATES) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string map = text.str();
    auto fill = [&](const std::string& was, const std::string& is) { map.replace(map.find(was), was.size(), is); };
    fill(from, to);
    fill("<destination type=\"ACCESS\" connstr=\"\"",
         "<destination type=\"ACCESS\" connstr=\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db + "\"");
    const std::string path = (dir / "template.xml").string();
    std::ofstream(path) << map;
    auto importer = com::CreateObject("TARVEX_1_1_59.Importer");
    com::Variant context = com::Call(importer, "CreateImportContext");
    com::Put(context, "ImportMode", std::int32_t{3});
    ASSERT_EQ(com::Call(context, "LoadMapFile", path).ToInt32(), 0) << com::Get(context, "ErrorLog").ToString();
    ASSERT_EQ(com::Call(importer, "Import", com::Ref(context)).ToInt32(), 0) << com::Get(context, "ErrorLog").ToString();
  }
  com::ComPtr<ImportOutcome> ImportDonors(std::int16_t mode) {
    wizard->WriteMap(3, (dir / "donors.mdb").string(), "Donors", true, "donors", "",
                     "first=First\nlast=Last\nemail=Mail\ncity=Town\namount=Gift\ndate=Given\n");
    return wizard->Run(mode, 0);
  }

  std::string db;
  com::ComPtr<DocumentProvider> doc;
  com::ComPtr<ImportWizard> wizard = com::MakeObject<ImportWizard>();
};

TEST_F(ImportRunTest, DonorsWithTheirContactRowsAndGiftsFromAnAccessTable) {
  const std::string before = Query("SELECT COUNT(*) FROM donor_donors");
  // A campaign marked as the default; the appeals have none marked, so their first is taken.
  Query("INSERT INTO donor_campaigns ([value], [order], [default], visible) VALUES ('Spring Drive', 5, -1, -1)");
  const std::string spring = Query("SELECT id FROM donor_campaigns WHERE [value] = 'Spring Drive'");
  const std::string firstAppeal = Query("SELECT id FROM donor_list_gifts_sources ORDER BY [order], id LIMIT 1");
  auto outcome = ImportDonors(3);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors"), std::to_string(std::stoi(before) + 2));
  EXPECT_EQ(Query("SELECT display || '|' || fName || '|' || lName || '|' || IFNULL(NULLIF(email, ''), '-') || '|' || deleted || "
                  "'|' || lastAction || ';' FROM donor_donors WHERE lastAction = 'IMPORTED' ORDER BY id"),
            "Lee, Ann|Ann|Lee|ann@example.org|0|IMPORTED;O'Brien, Bo|Bo|O'Brien|-|0|IMPORTED;");
  EXPECT_EQ(Query("SELECT d.display || ':' || e.[value] || ':' || a.city FROM donor_donors d "
                  "JOIN donor_contactInfo_emails e ON e.FKdonorId = d.id JOIN donor_contactInfo_addresses a ON "
                  "a.FKdonorId = d.id"),
            "Lee, Ann:ann@example.org:Leeds");
  // The donor's row points at its contact rows; Bo has no e-mail row to point at.
  EXPECT_EQ(Query("SELECT d.lName || ':' || IFNULL(e.[value], '-') || ':' || IFNULL(a.city, '-') || ';' FROM donor_donors d "
                  "LEFT JOIN donor_contactInfo_emails e ON e.id = d.FKEmail LEFT JOIN donor_contactInfo_addresses a ON "
                  "a.id = d.FKPrimary AND a.id = d.FKMailing WHERE d.lastAction = 'IMPORTED' ORDER BY d.id"),
            "Lee:ann@example.org:Leeds;O'Brien:-:-;");
  // Dates are stored as day numbers (2026-03-14 is day 46095).
  // The gift's own date is its `created`, as the gift save writes it; the import's day is its
  // `dateEntered`.
  EXPECT_EQ(Query("SELECT d.display || ':' || g.Amount || ':' || CAST(g.GiftDate AS INTEGER) || ':' || "
                  "CAST(g.created AS INTEGER) || ':' || (g.dateEntered > 46095) || ':' || g.deleted "
                  "FROM donor_gifts g JOIN donor_donors d ON d.id = g.DonorId"),
            "Lee, Ann:25:46095:46095:1:0");
  // Each gift has its payment, received in full on the gift's date.
  EXPECT_EQ(Query("SELECT p.actualAmount || ':' || CAST(p.actualDate AS INTEGER) || ':' || p.paymentType FROM "
                  "donor_gifts_payments p JOIN donor_gifts g ON g.Id = p.giftId"),
            "25:46095:1");
  // ... booked to the default fund with its ledger row, as a gift saved by hand: the fund's cash
  // accounts (debit 1, credit 4) and class, for the whole amount, by the user who imported.
  EXPECT_EQ(Query("SELECT g.FKfund || ':' || p.FKFund || ':' || t.FKFund || ':' || t.FKDebitAccount || ':' || "
                  "t.FKCreditAccount || ':' || t.FKClass || ':' || t.Amount || ':' || t.[Action] || ':' || t.[Active] || "
                  "':' || t.Posted FROM donor_gifts g JOIN donor_gifts_payments p ON p.giftId = g.Id "
                  "JOIN donor_gifts_payments_transactions t ON t.FKPayment = p.id"),
            "1:1:1:1:4:0:25:Gift:-1:0");
  // ... and to the default campaign and the first appeal, rows of their lists as by hand.
  EXPECT_EQ(Query("SELECT FKcampaign || ':' || FKsource FROM donor_gifts"), spring + ":" + firstAppeal);
  // The row without a name leaves no donor, and no address or e-mail of nobody.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_contactInfo_addresses WHERE FKdonorId NOT IN (SELECT id FROM donor_donors)") +
                Query("SELECT COUNT(*) FROM donor_contactInfo_emails WHERE FKdonorId NOT IN (SELECT id FROM donor_donors)"),
            "00");
  EXPECT_EQ(outcome->Records, 3);
  EXPECT_EQ(outcome->Problems, 1);
  EXPECT_EQ(outcome->Lines,
            "Row 1: Ann Lee ann@example.org 25\timported\t\nRow 2: Bo O'Brien\timported\t\n"
            "Row 3\tnot imported\tThe row has no last name, first name or organisation.\n");
  struct stat st {};
  ASSERT_EQ(::stat(ImportWizard::MapPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// New donors start as one entered by hand does: the donors module's new donor gives the status,
// receipting, lists, contact preferences and creator; a list the file fills keeps the file's.
TEST_F(ImportRunTest, NewDonorsStartWithWhatTheDonorsModulesNewDonorHas) {
  RegisterNewDonorModule(*app);

  auto outcome = ImportDonors(3);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(Query("SELECT FKstatus || ':' || assignedTo || ':' || receiptgifts || ':' || FKdefaultReceiptGroup || ':' || "
                  "FKsource || ':' || FKdonortype || ':' || FKcontacttype || ':' || bestTimeToContact || ':' || "
                  "bestWayToContact || ':' || maritalStatus || ':' || gender || ':' || createdBy || ':' || lastActionBy "
                  "|| ';' FROM donor_donors WHERE lastAction = 'IMPORTED' ORDER BY id"),
            "2:0:-1:1:1:1:1:No Preference:No Preference:Unknown:Unknown:7:7;"
            "2:0:-1:1:1:1:1:No Preference:No Preference:Unknown:Unknown:7:7;");
}

// New donors get the profile, salutations and addressees a donor entered by hand has: a person
// by title and names, an organisation by its name alone.
TEST_F(ImportRunTest, NewDonorsGetTheirSalutationsAndAddressees) {
  fx::WriteMdb(dir / "people.mdb", "People", {{"Title", 10}, {"First", 10}, {"Last", 10}, {"Org", 10}},
               {{std::string("Dr."), std::string("Ann"), std::string("Lee"), std::monostate{}},
                {std::monostate{}, std::monostate{}, std::monostate{}, std::string("Acme Trust")},
                {std::monostate{}, std::string("Bo"), std::string("O'Brien"), std::string("Acme Trust")}});
  wizard->WriteMap(3, (dir / "people.mdb").string(), "People", true, "donors", "",
                   "title=Title\nfirst=First\nlast=Last\ncompany=Org\n");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Problems, 0) << outcome->Lines;
  EXPECT_EQ(Query("SELECT group_concat(display || '|' || profile || '|' || salutationFormal || '|' || salutationInformal || "
                  "'|' || addresseeFormal || '|' || addresseeInformal, ';') FROM "
                  "(SELECT * FROM donor_donors WHERE lastAction = 'IMPORTED' ORDER BY id)"),
            "Lee, Ann|0|Dr. Lee|Ann|Dr. Ann Lee|Ann Lee;Acme Trust|1|Acme Trust|Acme Trust|Acme Trust|Acme Trust;"
            "O'Brien, Bo|0|Bo|Bo|Bo O'Brien|Bo O'Brien");
}

// The core's default values as the donor-information handler reads them (the layout of an
// organisation's addressees): a database that sets none.
class NoDefaults : public com::Object {
 public:
  com::Variant Self() { return com::Variant(static_cast<com::IDispatch*>(this)); }
  com::Variant Item(const std::string&, const std::string&) { return Self(); }
  std::string Value() const { return {}; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<NoDefaults>("DefaultValues")
                              .Get("DefaultValues", &NoDefaults::Self)
                              .Method("GetDefaultValues", &NoDefaults::Self)
                              .Method("ItemByKey", &NoDefaults::Item)
                              .Get("DefaultValue", &NoDefaults::Value)
                              .Done();
    return t;
  }
};

// What the import handlers read of a program splitting whole names: the core's default values
// (none set) and the name engine.
void WithTheNameEngine(auto& app) {
  app.modules->Register("Provider", com::MakeObject<NoDefaults>());
  nomivex::SetEngineLibraryPath(BV_NAME_ENGINE);
  com::ClassRegistry::Instance().RegisterClass<nomivex::Parse>("Nomivex.Parse",
                                                               com::MakeGuid("5E0B7C21-9A44-4D1E-B6F3-2C8D0A41E901"));
}

// The shipped template of an Access table, its connections filled in as the import page fills
// them, run with the import handlers: every row is a donor, named "Last, First", with the
// profile, salutations and addressees the donor-information handler gives.
TEST_F(ImportRunTest, TheAccessTemplateGivesNewDonorsTheirTexts) {
  app->modules->Register("Provider", com::MakeObject<NoDefaults>());
  fx::WriteMdb(dir / "table.mdb", "Donors",
               {{"DonorID", 4}, {"FirstName", 10}, {"LastName", 10}, {"Street", 10}, {"City", 10}, {"PostalCode", 10},
                {"Email", 10}},
               {{1.0, std::string("Ann"), std::string("Lee"), std::monostate{}, std::monostate{}, std::monostate{},
                 std::monostate{}},
                {2.0, std::monostate{}, std::string("O'Brien"), std::monostate{}, std::monostate{}, std::monostate{},
                 std::monostate{}}});
  ASSERT_NO_FATAL_FAILURE(RunTemplate("access-donors.xml", "Data Source=donors.mdb", "Data Source=" + (dir / "table.mdb").string()));
  EXPECT_EQ(Query("SELECT group_concat(display || '|' || profile || '|' || salutationFormal || '|' || salutationInformal || "
                  "'|' || addresseeFormal || '|' || addresseeInformal, ';') FROM (SELECT * FROM donor_donors WHERE "
                  "lName IN ('Lee', 'O''Brien') ORDER BY id)"),
            "Lee, Ann|0|Ann|Ann|Ann Lee|Ann Lee;O'Brien|0|O'Brien|O'Brien|O'Brien|O'Brien");
}

// The shipped template of a workbook's gifts, run with the import handlers: a row whose donor
// number is in the database is a gift with its payment, receipted in full, and its ledger row on
// the fund's cash accounts, as a gift saved by hand; a row of a donor not there is not imported.
TEST_F(ImportRunTest, TheWorkbookTemplateBooksEachGiftOfAKnownDonor) {
  SqliteQuery(db, "INSERT INTO donor_donors (display, lName, deleted) VALUES ('Lee, Ann', 'Lee', 0)");
  const std::string donor = Query("SELECT MAX(id) FROM donor_donors");
  fx::WriteXls(dir / "gifts.xls", {{"Sheet1", {{std::string("DonorNumber"), std::string("Amount"), std::string("Date")},
                                               {std::stod(donor), 40.0, fx::DateSerial{46100}},
                                               {99999.0, 5.0, fx::DateSerial{46101}}}}});
  ASSERT_NO_FATAL_FAILURE(RunTemplate("excel-gifts.xml", "Data Source=gifts.xls", "Data Source=" + (dir / "gifts.xls").string()));
  EXPECT_EQ(Query("SELECT group_concat(g.DonorId || ':' || g.Amount || ':' || CAST(g.GiftDate AS INTEGER) || ':' || "
                  "CAST(g.created AS INTEGER) || ':' || p.actualAmount || ':' || p.receiptedAmount || ':' || t.FKFund || ':' || t.FKDebitAccount || ':' || t.FKCreditAccount || ':' || "
                  "t.Amount || ':' || t.[Action], ';') FROM donor_gifts g JOIN donor_gifts_payments p ON p.giftId = g.Id "
                  "JOIN donor_gifts_payments_transactions t ON t.FKPayment = p.id"),
            donor + ":40:46100:46100:40:40:1:1:4:40:Gift");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts"), "1");
}

// A folder of contact cards, with its sub-folders: each card a donor, its e-mail and mailing
// address in their rows; a card with an organisation alone is listed by it.
TEST_F(ImportRunTest, DonorsFromAFolderOfContactCards) {
  fs::create_directories(dir / "cards" / "work");
  std::ofstream(dir / "cards" / "ann.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                                              "EMAIL;TYPE=INTERNET:ann@example.org\r\n"
                                              "ADR;TYPE=HOME:;;1 Main St;Leeds;;LS1 1AA;\r\nEND:VCARD\r\n";
  std::ofstream(dir / "cards" / "work" / "co.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lee & Co\r\nORG:Lee & Co\r\n"
                                                      "END:VCARD\r\n";
  wizard->WriteMap(kContactFolderSource, (dir / "cards").string() + "/", "", true, "donors", "", "");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(Query("SELECT display || ':' || IFNULL(NULLIF(lName, ''), '-') || ':' || IFNULL(NULLIF(CompanyName, ''), '-') || "
                  "';' FROM donor_donors WHERE lastAction = 'IMPORTED' ORDER BY display"),
            "Lee & Co:-:Lee & Co;Lee, Ann:Lee:-;");
  // Each with the profile, salutations and addressees its names give.
  EXPECT_EQ(Query("SELECT group_concat(display || '|' || profile || '|' || salutationFormal || '|' || salutationInformal || "
                  "'|' || addresseeFormal || '|' || addresseeInformal, ';') FROM (SELECT * FROM donor_donors WHERE "
                  "lastAction = 'IMPORTED' ORDER BY display)"),
            "Lee & Co|1|Lee & Co|Lee & Co|Lee & Co|Lee & Co;Lee, Ann|0|Ann|Ann|Ann Lee|Ann Lee");
  EXPECT_EQ(Query("SELECT e.[value] || ':' || a.city FROM donor_donors d JOIN donor_contactInfo_emails e ON e.id = d.FKEmail "
                  "JOIN donor_contactInfo_addresses a ON a.id = d.FKPrimary"),
            "ann@example.org:Leeds");
  EXPECT_EQ(outcome->Records, 2);
  // The contacts' pass hands over no record: each card's line is still its own.
  EXPECT_EQ(outcome->Lines, "Row 1: Ann Lee ann@example.org\timported\t\nRow 2: Lee & Co\timported\t\n");
  EXPECT_THROW(wizard->WriteMap(kContactFolderSource, (dir / "none").string(), "", true, "donors", "", ""), com::ComError);
}

TEST_F(ImportRunTest, APreviewConvertsEveryRowAndWritesNothing) {
  const std::string before = Query("SELECT COUNT(*) FROM donor_donors") + "/" + Query("SELECT COUNT(*) FROM donor_gifts");
  auto outcome = ImportDonors(2);
  EXPECT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Records, 3);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors") + "/" + Query("SELECT COUNT(*) FROM donor_gifts"), before);
  // Row by row it says what the import then does.
  EXPECT_EQ(outcome->Lines, ImportDonors(3)->Lines);
}

// A preview of a text file's first rows, as its page asks for it, says of each row what the
// import of the file then says: new donors with their e-mail and address rows (which the donor's
// row points at once written), and whole names that make a household with its members.
TEST_F(ImportRunTest, APreviewOfATextFileSaysWhatTheImportDoes) {
  WithTheNameEngine(*app);
  app->appDir = dir.string();
  struct Case {
    const char* text;
    const char* columns;
    const char* lines;
  } cases[] = {
      {"First,Last,Email,City\nZoe,Bronte,zoe@example.org,Quebec\nAmos,Fernandez,amos@example.org,Lyon\n",
       "first=First\nlast=Last\nemail=Email\ncity=City",
       "Row 1: Zoe Bronte zoe@example.org\timported\t\nRow 2: Amos Fernandez amos@example.org\timported\t\n"},
      {"Name,City,Phone\r\nDr. Ana & Luis García,Madrid,555-0101\r\n,Leeds,555-0102\r\n",
       "fullname=Name\ncity=City\nphone=Phone",
       "Row 1: Dr. Ana & Luis García\timported\t\n"
       "Row 2\tnot imported\tThe row has no last name, first name or organisation.\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "people.csv", std::ios::binary) << c.text;
    const std::string copy = wizard->PrepareTextSource((dir / "people.csv").string());
    wizard->WriteMap(6, copy, "", true, "donors", "number", c.columns);
    const std::string before = Query("SELECT COUNT(*) FROM donor_donors");
    auto preview = wizard->Run(2, 25);
    EXPECT_EQ(preview->Result, 0) << preview->Message;
    EXPECT_EQ(preview->Lines, c.lines) << c.columns;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors"), before) << "the preview wrote";
    auto outcome = wizard->Run(3, 0);
    ASSERT_EQ(outcome->Result, 0) << outcome->Message;
    EXPECT_EQ(outcome->Lines, c.lines) << c.columns;
  }
  // The rows the donors point at were written: two people's e-mail and city, a household's phone.
  EXPECT_EQ(Query("SELECT group_concat(d.display || '|' || IFNULL(e.[value], '-') || '|' || IFNULL(a.city, '-') || '|' || "
                  "IFNULL(p.[value], '-'), ';') FROM (SELECT * FROM donor_donors WHERE profile <> 0 OR FKEmail IS NOT NULL "
                  "ORDER BY id) d LEFT JOIN donor_contactInfo_emails e ON e.id = d.FKEmail LEFT JOIN "
                  "donor_contactInfo_addresses a ON a.id = d.FKPrimary LEFT JOIN donor_contactInfo_phones p ON p.id = d.FKPhone"),
            "Bronte, Zoe|zoe@example.org|Quebec|-;Fernandez, Amos|amos@example.org|Lyon|-;García, Ana and Luis|-|Madrid|555-0101");
}

// Without the data-management right nothing runs and nothing is written; the preview needs no
// right, since it writes nothing.
TEST_F(ImportRunTest, TheImportNeedsTheImportRight) {
  app->security->allowed.clear();
  const std::string before = Query("SELECT COUNT(*) FROM donor_donors");
  try {
    ImportDonors(3);
    ADD_FAILURE() << "the import ran without the right";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("You do not have permission to import records."), std::string::npos);
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors"), before);
  EXPECT_TRUE(app->security->asked.count(kImportRight));
  EXPECT_EQ(ImportDonors(2)->Result, 0);
}

// Gifts find their donor by e-mail among the donors not deleted; a row whose donor is not found
// is in the record log and writes no gift.
TEST_F(ImportRunTest, GiftsFindTheirDonorByEmail) {
  ASSERT_EQ(ImportDonors(3)->Result, 0);
  Query("UPDATE donor_donors SET email = 'bo@example.org', deleted = -1 WHERE lName = 'O''Brien'");
  fx::WriteMdb(dir / "bank.mdb", "Payments", {{"Payer", 10}, {"Paid", 7}, {"On", 10}},
               {{std::string("ann@example.org"), 40.0, std::string("4/1/2026")},
                {std::string("bo@example.org"), 10.0, std::string("4/2/2026")},
                {std::string("stranger@example.org"), 7.0, std::string("4/3/2026")}});
  wizard->WriteMap(3, (dir / "bank.mdb").string(), "Payments", true, "gifts", "email", "email=Payer\namount=Paid\ndate=On");
  // The preview finds Ann only, and writes nothing.
  auto preview = wizard->Run(2, 0);
  EXPECT_NE(preview->Lines.find("ann@example.org 40\timported\t"), std::string::npos) << preview->Lines;
  EXPECT_EQ(preview->Problems, 2) << preview->Lines;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts"), "1");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(Query("SELECT group_concat(g.Amount, ',') FROM donor_gifts g JOIN donor_donors d ON d.id = g.DonorId "
                  "WHERE d.display = 'Lee, Ann'"),
            "25,40");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts"), "2");
  EXPECT_EQ(outcome->Records, 3);
  EXPECT_EQ(outcome->Problems, 2);
  EXPECT_NE(outcome->Lines.find("Row 3\tnot imported\tNo donor was found for this row."), std::string::npos) << outcome->Lines;
}

// A row whose e-mail or name cell is empty or only blanks books no gift to a donor whose e-mail
// and display name are stored empty: it finds no donor and says so.
TEST_F(ImportRunTest, ARowWithAnEmptyMatchCellFindsNoDonor) {
  app->appDir = dir.string();
  Query(kEmptyMatchDonors);
  ImportEmptyMatchGifts(*wizard, dir);
  EXPECT_EQ(Query("SELECT group_concat(lName, ';') FROM (" + std::string(kEmptyMatchGifts) + ")"), "Ng;Ng");
}

// A row whose donor is not found leaves nothing of its own in the next row's result: the row
// after it, written whole, is "imported".
TEST_F(ImportRunTest, TheRowAfterARowWithoutADonorSaysOnlyWhatItWrote) {
  app->appDir = dir.string();
  Query(kAfterMissDonors);
  EXPECT_EQ(ImportGiftsAroundAMiss(*wizard, dir), kAfterMissLines);
  EXPECT_EQ(RowsText(*doc, kAfterMissGifts), kAfterMissGiftsExpected);
  EXPECT_EQ(Query("SELECT CAST(g.GiftDate AS INTEGER) FROM donor_gifts g JOIN donor_donors d ON d.id = g.DonorId "
                  "WHERE d.lName = 'Quill'"),
            "46035");  // 13 January 2026
}

// A row whose donor's row was written and whose later rows were not (a table after the donor
// that only updates found no row) says so on its own line, and the next row, written whole, is
// "imported". The map is the pages' own with such a table put in after the donor's: it finds
// the donor just written only when the donor's first name is Bo.
TEST_F(ImportRunTest, ARowCutShortAfterItsDonorSaysSoOnItsOwnLine) {
  wizard->WriteMap(3, (dir / "donors.mdb").string(), "Donors", true, "donors", "",
                   "first=First\nlast=Last\nemail=Mail\ncity=Town\namount=Gift\ndate=Given\n");
  std::ifstream in(ImportWizard::MapPath());
  std::stringstream text;
  text << in.rdbuf();
  std::string map = text.str();
  const auto donor = map.find("</table>", map.find("key=\"donor\"")) + std::string("</table>\n").size();
  map.insert(donor,
             "    <table name=\"donor_donors\" key=\"profile\" desc=\"Stored profile\" updateonly=\"true\">\n"
             "      <field name=\"id\" type=\"INTEGER\" handler=\"field::THIS::id\" action=\"PERSIST\"/>\n"
             "      <update><updatefield name=\"lName\" type=\"VARCHAR\" handler=\"field::SRC::Last\" operator=\"=\" "
             "logic=\"\"/><updatefield name=\"fName\" type=\"VARCHAR\" handler=\"command::static::Bo\" operator=\"=\" "
             "logic=\"AND\"/></update>\n      <trace linked=\"donor\"/>\n    </table>\n");
  win::WritePrivateFile(ImportWizard::MapPath(), map);
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Lines,
            "Row 1: Ann Lee ann@example.org 25\twarnings\tNo existing row of Stored profile was found to update, so the "
            "record's later rows were not written.\n"
            "Row 2: Bo O'Brien\timported\t\n"
            "Row 3\tnot imported\tThe row has no last name, first name or organisation.\n");
  // Ann's donor row stays; her e-mail, address and gift, which come after, were not written.
  EXPECT_EQ(Query("SELECT group_concat(lName, ';') FROM donor_donors WHERE lastAction = 'IMPORTED'"), "Lee;O'Brien");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts") + Query("SELECT COUNT(*) FROM donor_contactInfo_emails"), "00");
}

// An imported gift is receipted and acknowledged as a gift entered by hand for its donor: its
// payment takes the donor's receipt flag and receipt group (a new donor's defaults, a found
// donor's own), is receipted in full and joins the acknowledgement list when the gifts' default
// asks for it.
TEST_F(ImportRunTest, ImportedGiftsAreReceiptedAndAcknowledgedAsByHand) {
  RegisterNewDonorModule(*app);
  Query(ReceiptingDonors("-1"));
  Query(kAcknowledgementDefault);
  app->appDir = dir.string();
  const std::string copy = ImportReceiptingGifts(*wizard, dir);
  EXPECT_EQ(Query("SELECT group_concat(row, '') FROM (" + std::string(kReceiptingPayments) + ")"), kReceiptingExpected);
  EXPECT_EQ(ReceiptedAmounts(*doc), kReceiptedInFull);
  // A gift saved by hand names receipt group 1 on its own row.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts WHERE FKdefaultReceiptGroup = 1 AND acknowledgedMailingList <> 0"), "3");
  // Without the acknowledgement default, a gift joins no list.
  Query("UPDATE donor_list_defaultvalues SET defaultvalue = '0' WHERE [value] = 'acknowledgment'");
  wizard->WriteMap(6, copy, "", true, "gifts", "email", "email=Mail\namount=Amount\ndate=Date");
  ASSERT_EQ(wizard->Run(3, 0)->Result, 0);
  EXPECT_EQ(Query("SELECT COUNT(*) || ':' || SUM(acknowledgedMailingList <> 0) FROM donor_gifts_payments") +
                Query("SELECT COUNT(*) FROM donor_mailing_lists WHERE FKListId = 2"),
            "4:33");
}

// Gifts are booked to a fund with its accounts or not imported at all: a database whose fund
// has no cash accounts refuses the map before anything runs.
TEST_F(ImportRunTest, GiftsNeedAFundWithItsAccounts) {
  Query("DELETE FROM donor_funds_accounts WHERE DonationType = 1");
  try {
    ImportDonors(3);
    ADD_FAILURE() << "the map was written";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The fund \"General Fund\" has no debit and credit accounts for cash gifts, so the imported "
                               "gifts could not be posted to the accounts. Set the fund's accounts first.");
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors WHERE lastAction = 'IMPORTED'"), "0");
  // Donors without gifts need no fund.
  wizard->WriteMap(3, (dir / "donors.mdb").string(), "Donors", true, "donors", "", "first=First\nlast=Last\n");
  EXPECT_EQ(wizard->Run(3, 0)->Result, 0);
}

// A column of payment types: each value finds its payment type in other letter case and with
// accents, a value that names none is added once or left to the import's own type, as the
// mapping page chose.
TEST_F(ImportRunTest, ACsvColumnNamesEachGiftsPaymentType) {
  app->appDir = dir.string();
  Query(PaymentTypeSetup("-1"));
  ImportPaymentTypes(*wizard, *doc, dir);
}

// A payment type whose donation type has no accounts in the gifts' fund, and a new one longer
// than the list holds, are refused before anything is written.
TEST_F(ImportRunTest, APaymentTypeTheGiftsCannotTakeIsRefused) {
  app->appDir = dir.string();
  Query("DELETE FROM donor_funds_accounts WHERE DonationType = 2");
  const struct {
    const char* value;
    std::string message;
  } cases[] = {
      {"goods", "The fund \"General Fund\" has no debit and credit accounts for the payment type \"Goods\", so the "
                "imported gifts could not be posted to the accounts. Set the fund's accounts first."},
      {"Chèque de banque certifié, remis en main propre au trésorier lors de l'assemblée générale annuelle de 2026",
       "The payment type \"Chèque de banque certifié, remis en main propre au trésorier lors de l'assemblée générale "
       "annuelle de 2026\" is longer than the 100 characters the name of a payment type holds; shorten it in the file, "
       "or choose to give such gifts the import's own payment type."},
  };
  const std::string types = Query("SELECT COUNT(*) FROM donor_list_gifts_payment_subtype");
  for (const auto& c : cases) {
    std::ofstream(dir / "refused.csv", std::ios::binary) << "Last,Amount,Date,Payment\r\nAdam,10,2026-03-01,\"" << c.value
                                                         << "\"\r\n";
    const std::string copy = wizard->PrepareTextSource((dir / "refused.csv").string());
    wizard->WriteMap(6, copy, "", true, "donors", "", "last=Last\namount=Amount\ndate=Date\npaymenttype=Payment");
    try {
      wizard->Run(3, 0);
      ADD_FAILURE() << c.value << ": the import ran";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), c.message);
    }
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors WHERE lastAction = 'IMPORTED'"), "0");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_list_gifts_payment_subtype"), types);
}

// A text file is copied where the import service reads text (the working folder, written with
// either separator as the provider gives it) and imported from there.
TEST_F(ImportRunTest, GiftsFromATextFileCopiedWhereTheServiceReadsIt) {
  ASSERT_EQ(ImportDonors(3)->Result, 0);
  app->appDir = dir.string();
  std::ofstream(dir / "bank.csv", std::ios::binary) << "Payer,Paid,On\r\nann@example.org,12.5,4/1/2026\r\n";
  // The copy of a program that ended goes; this program's copy has a name of its own.
  std::filesystem::create_directories(dir / "Data");
  std::ofstream(dir / "Data" / "temp-import-999999999.txt") << "rows of an earlier import\n";
  const std::string copy = wizard->PrepareTextSource((dir / "bank.csv").string());
  EXPECT_EQ(copy, (dir / "Data" / benivo::ImportManage::TextSourceFileName()).string());
  EXPECT_FALSE(std::filesystem::exists(dir / "Data" / "temp-import-999999999.txt"));
  wizard->WriteMap(6, copy, "", true, "gifts", "email", "email=Payer\namount=Paid\ndate=On");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(Query("SELECT group_concat(g.Amount, ',') FROM donor_gifts g JOIN donor_donors d ON d.id = g.DonorId "
                  "WHERE d.display = 'Lee, Ann'"),
            "25,12.5");
  EXPECT_THROW(wizard->PrepareTextSource((dir / "gone.csv").string()), com::ComError);
}

TEST_F(ImportRunTest, DonorsAreNamedAsByHandWithTheirStateAndCountry) {
  app->appDir = dir.string();
  std::ofstream(dir / "people.csv", std::ios::binary) << kAddressesCsv;
  const std::string copy = wizard->PrepareTextSource((dir / "people.csv").string());
  wizard->WriteMap(6, copy, "", true, "donors", "", kAddressesColumns);
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(Query("SELECT group_concat(display, ';') || ';' FROM (SELECT display FROM donor_donors WHERE "
                  "lastAction = 'IMPORTED' ORDER BY display)"),
            kAddressesDisplays);
  EXPECT_EQ(Query("SELECT group_concat(d.display || '|' || a.city || '|' || IFNULL(s.[value], '-') || '|' || "
                  "IFNULL(c.[value], '-'), ';') FROM (SELECT * FROM donor_donors ORDER BY display) d "
                  "JOIN donor_contactInfo_addresses a ON a.id = d.FKPrimary "
                  "LEFT JOIN donor_list_states s ON s.id = a.FKstate LEFT JOIN donor_list_countries c ON c.id = a.FKcountry"),
            "Adam, Zoé|Portland|ME|Canada;Martin, André|Québec|Québec|France;Ng, Bo|Bath|-|-");
  // Found entries are the lists' own; only the state the list did not have was added, visible.
  EXPECT_EQ(Query("SELECT (SELECT COUNT(*) FROM donor_list_states WHERE [value] = 'ME') || '|' || "
                  "(SELECT COUNT(*) FROM donor_list_countries WHERE [value] IN ('Canada', 'France')) || '|' || "
                  "(SELECT visible <> 0 FROM donor_list_states WHERE [value] = 'Québec')"),
            "1|2|1");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_list_states WHERE [value] = ''"), "1");
}

// A file with one good row and two bad ones (an amount that is no number, a day the calendar
// does not have): the preview names each bad row and field, the import writes the good row whole
// (donor, gift, payment and ledger row) and leaves the bad rows out whole, donors included.
TEST_F(ImportRunTest, ABadRowIsLeftOutWholeAndNamed) {
  app->appDir = dir.string();
  std::ofstream(dir / "gifts.csv", std::ios::binary) << "First,Last,Amount,Date\r\nAnn,Lee,25,2026-03-14\r\n"
                                                         "Bo,Ng,\"12,5x\",2026-03-15\r\nCy,Ode,7,2027-02-30\r\n";
  const std::string copy = wizard->PrepareTextSource((dir / "gifts.csv").string());
  wizard->WriteMap(6, copy, "", true, "donors", "", "first=First\nlast=Last\namount=Amount\ndate=Date");
  const std::string lines =
      "Row 1: Ann Lee 25\timported\t\n"
      "Row 2: Bo Ng 12,5x\tnot imported\tThe gift amount \"12,5x\" is not a number.\n"
      "Row 3: Cy Ode 7\tnot imported\tThe gift date \"2027-02-30\" is not a valid date.\n";
  for (std::int16_t mode : {2, 3}) {
    auto outcome = wizard->Run(mode, 0);
    ASSERT_EQ(outcome->Result, 0) << outcome->Message;
    EXPECT_EQ(outcome->Records, 3) << mode;
    EXPECT_EQ(outcome->Problems, 2) << mode;
    EXPECT_EQ(outcome->NotImported, 2) << mode;
    EXPECT_EQ(outcome->Lines, lines) << mode;
  }
  EXPECT_EQ(Query("SELECT group_concat(lName, ',') FROM donor_donors WHERE lastAction = 'IMPORTED'"), "Lee");
  EXPECT_EQ(Query("SELECT d.lName || ':' || g.Amount || ':' || p.actualAmount || ':' || t.Amount || ':' || "
                  "t.FKDebitAccount || ':' || t.FKCreditAccount FROM donor_gifts g JOIN donor_donors d ON d.id = g.DonorId "
                  "JOIN donor_gifts_payments p ON p.giftId = g.Id JOIN donor_gifts_payments_transactions t ON "
                  "t.FKPayment = p.id"),
            "Lee:25:25:25:1:4");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_gifts") + Query("SELECT COUNT(*) FROM donor_gifts_payments") +
                Query("SELECT COUNT(*) FROM donor_gifts_payments_transactions"),
            "111");
}

// A row whose e-mail address the program's own e-mail dialog would refuse is left out whole,
// saying why, in the preview and in the import: no donor, no contact rows, no gift; a row
// without an address is imported. An update that brings such an address changes nothing of its
// donor.
TEST_F(ImportRunTest, ARowWhoseEmailAddressIsNotValidIsLeftOutWholeAndSaysWhy) {
  app->appDir = dir.string();
  std::ofstream(dir / "people.csv", std::ios::binary)
      << "First,Last,Email,City,Amount\r\nAnn,Lee,ann@example.org,Leeds,25\r\nRenee,Roux,renee@@bad,Lyon,10\r\n"
         "Bo,Ng,,Bath,5\r\n";
  wizard->WriteMap(6, wizard->PrepareTextSource((dir / "people.csv").string()), "", true, "donors", "",
                   "first=First\nlast=Last\nemail=Email\ncity=City\namount=Amount");
  const std::string refused =
      "The e-mail address \"renee@@bad\" is not valid; an e-mail address is written such as name@example.org.";
  for (std::int16_t mode : {2, 3}) {
    auto outcome = wizard->Run(mode, 0);
    ASSERT_EQ(outcome->Result, 0) << outcome->Message;
    EXPECT_EQ(outcome->NotImported, 1) << mode;
    EXPECT_EQ(outcome->Lines, "Row 1: Ann Lee ann@example.org 25\timported\t\nRow 2: Renee Roux renee@@bad 10\tnot imported\t" +
                                  refused + "\nRow 3: Bo Ng 5\timported\t\n")
        << mode;
  }
  EXPECT_EQ(Query("SELECT group_concat(lName || ':' || IFNULL(NULLIF(email, ''), '-'), ',') FROM donor_donors WHERE "
                  "lastAction = 'IMPORTED'"),
            "Lee:ann@example.org,Ng:-");
  EXPECT_EQ(Query("SELECT group_concat([value], ',') FROM donor_contactInfo_emails"), "ann@example.org");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_contactInfo_addresses WHERE city = 'Lyon'") +
                Query("SELECT COUNT(*) FROM donor_gifts WHERE Amount = 10"),
            "00");

  // An update by donor number: the address that is not valid leaves its donor as it was.
  const std::string lee = Query("SELECT id FROM donor_donors WHERE lName = 'Lee'"),
                    ng = Query("SELECT id FROM donor_donors WHERE lName = 'Ng'");
  std::ofstream(dir / "changes.csv", std::ios::binary)
      << "Number,Email,City\r\n" + lee + ",lee@@bad,York\r\n" + ng + ",bo@example.org,Bath\r\n";
  wizard->WriteMap(6, wizard->PrepareTextSource((dir / "changes.csv").string()), "", true, "updates", "number",
                   "number=Number\nemail=Email\ncity=City");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Lines, "Row 1: lee@@bad " + lee + "\tnot imported\tThe e-mail address \"lee@@bad\" is not valid; an "
                            "e-mail address is written such as name@example.org.\nRow 2: bo@example.org " + ng +
                            "\timported\t\n");
  EXPECT_EQ(Query("SELECT group_concat(lName || ':' || IFNULL(NULLIF(email, ''), '-') || ':' || IFNULL(citystate, '-'), ',') "
                  "FROM donor_donors WHERE id IN (" + lee + ", " + ng + ") ORDER BY id"),
            "Lee:ann@example.org:Leeds,Ng:bo@example.org:Bath");
}

// Custom fields filled through the import handlers: a list entry found in another case or
// added once, a check box, a leap day, accented texts on the donor and its gift; the row whose
// date the calendar does not have is left out whole and named, in the preview and the import.
TEST_F(ImportRunTest, CustomFieldsAreFilledAndARowTheyRefuseIsLeftOutWhole) {
  app->appDir = dir.string();
  ImportCustomFields(*doc, *wizard, dir);
  EXPECT_EQ(RowsText(*doc, kCustomFieldsStored), kCustomFieldsStoredExpected);
  EXPECT_EQ(RowsText(*doc, kCustomFieldsList), kCustomFieldsListExpected);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors WHERE lName = 'Ng'") + Query("SELECT COUNT(*) FROM donor_gifts"), "03");
  // The mapping page offers the fields in use by their captions, a gift's only where gifts are
  // imported.
  const std::string donors = wizard->Fields("donors"), updates = wizard->Fields("updates"), gifts = wizard->Fields("gifts");
  EXPECT_NE(donors.find("custom100|Level (donor's custom field)::custom2|Volunteer (donor's custom field)::custom50|"
                        "Joined (donor's custom field)::giftcustom3|Tribute (gift's custom field)::"),
            std::string::npos)
      << donors;
  EXPECT_NE(updates.find("custom100|Level"), std::string::npos);
  EXPECT_EQ(updates.find("giftcustom"), std::string::npos);
  EXPECT_EQ(gifts.find("|Level"), std::string::npos);
  EXPECT_NE(gifts.find("giftcustom3|Tribute"), std::string::npos);
}

// A list entry is checked against its own lookup table: a new database's takes 100 characters,
// one made with 50 (as the step to schema 24 makes lists 100 to 105) refuses the 51st, naming it.
TEST_F(ImportRunTest, AListEntryIsAsLongAsItsOwnTableHolds) {
  app->appDir = dir.string();
  for (const char* sql : kCustomFieldsInUse) doc->Execute(sql);
  const std::string fifty(50, 'f'), longest(100, 'h');
  auto import = [&](const std::string& level) {
    std::ofstream(dir / "levels.csv", std::ios::binary) << "First,Last,Level\r\nAl,Bo," + level + "\r\n";
    wizard->WriteMap(6, wizard->PrepareTextSource((dir / "levels.csv").string()), "", true, "donors", "",
                     "first=First\nlast=Last\ncustom100=Level");
    auto outcome = wizard->Run(3, 0);
    EXPECT_EQ(outcome->Result, 0) << outcome->Message;
    return outcome->Lines;
  };
  EXPECT_NE(import(longest).find("\timported\t"), std::string::npos);
  doc->Execute("DROP TABLE donor_list_custom100");
  doc->Execute("CREATE TABLE donor_list_custom100 (id IDENTITY(1,1), [value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\", "
               "[description] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [order] INT DEFAULT 0, [default] YESNO, "
               "[visible] YESNO, CONSTRAINT MultiConstraint PRIMARY KEY(Id) )");
  EXPECT_NE(import(fifty).find("\timported\t"), std::string::npos);
  const std::string refused = import(fifty + "f");
  EXPECT_NE(refused.find("\tnot imported\tThe value \"" + fifty + "f\" of the custom field \"Level\" is longer than the 50 "
                         "characters the field holds."),
            std::string::npos)
      << refused;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_list_custom100"), "1");
}

// Custom fields of donors found by their number and of their gifts: each run reads the lists
// again (an entry deleted in the settings since the last import is added anew, not pointed at),
// a refused value leaves the found donor as it was, and a gift's custom field is its own.
TEST_F(ImportRunTest, CustomFieldsOfChangedDonorsAndOfTheirGifts) {
  app->appDir = dir.string();
  ImportCustomFields(*doc, *wizard, dir);
  doc->Execute("DELETE FROM donor_list_custom100 WHERE [value] = 'Argent'");
  const std::string adam = Query("SELECT id FROM donor_donors WHERE lName = 'Adam'"),
                    martin = Query("SELECT id FROM donor_donors WHERE lName = 'Martin'");
  std::ofstream(dir / "changes.csv", std::ios::binary)
      << "Number,Level,Joined\r\n" + adam + ",argent,3/1/2026\r\n" + martin + ",GOLD,2/30/2026\r\n";
  wizard->WriteMap(6, wizard->PrepareTextSource((dir / "changes.csv").string()), "", true, "updates", "number",
                   "number=Number\ncustom100=Level\ncustom50=Joined");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Lines, "Row 1: " + adam + "\timported\t\nRow 2: " + martin +
                                "\tnot imported\tThe value \"2/30/2026\" of the custom field \"Joined\" is not a valid date.\n");
  EXPECT_EQ(Query("SELECT group_concat(d.lName || '|' || IFNULL(l.[value], '-') || '|' || IFNULL(CAST(d.custom50 AS INTEGER), '-'), "
                  "';') FROM (SELECT * FROM donor_donors WHERE lName IN ('Adam', 'Martin') ORDER BY lName) d "
                  "LEFT JOIN donor_list_custom100 l ON l.id = d.FKcustom100"),
            "Adam|argent|46082;Martin|-|-");
  EXPECT_EQ(Query("SELECT group_concat([value], ',') FROM donor_list_custom100 WHERE [value] <> ''"), "Gold,argent");

  std::ofstream(dir / "gifts.csv", std::ios::binary) << "Number,Amount,Date,Tribute\r\n" + adam + ",15,2026-05-01,Ünïcode ✓\r\n";
  wizard->WriteMap(6, wizard->PrepareTextSource((dir / "gifts.csv").string()), "", true, "gifts", "number",
                   "number=Number\namount=Amount\ndate=Date\ngiftcustom3=Tribute");
  outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->NotImported, 0) << outcome->Lines;
  EXPECT_EQ(Query("SELECT group_concat(g.Amount || '|' || IFNULL(g.custom3, '-'), ';') FROM (SELECT * FROM donor_gifts "
                  "ORDER BY Amount) g WHERE g.DonorId = " + adam),
            "10|En mémoire de Renée;15|Ünïcode ✓");
}

// What a custom field's check refuses, by the field's type, and the reason the record log gives.
TEST(ImportCustomCheckTest, RefusesOnlyWhatTheFieldCannotHold) {
  const std::string longEntry(101, 'e'), longText(256, 't');
  struct Case {
    std::int32_t type;
    com::Variant value;
    const char* refusal;  // nullptr: taken
    std::int32_t listWidth = 0;  // what the field's lookup table holds; 0: a new database's
  } cases[] = {
      {4, com::Variant("2028-02-29"), nullptr},       {4, com::Variant("2/29/2028"), nullptr},
      {4, com::Variant("2027-02-29"), "is not a valid date"}, {4, com::Variant("soon"), "is not a valid date"},
      {4, com::Variant(""), nullptr},                 {4, com::Variant::Null(), nullptr},
      {7, com::Variant("12.5"), nullptr},             {8, com::Variant("12,5x"), "is not a number"},
      {2, com::Variant("Gold"), nullptr},             {2, com::Variant(longEntry), "is longer than the 100 characters the field holds"},
      {3, com::Variant(std::string(100, 'e')), nullptr},
      {2, com::Variant(std::string(51, 'e')), "is longer than the 50 characters the field holds", 50},
      {3, com::Variant(std::string(50, 'e')), nullptr, 50},
      {1, com::Variant(longText), "is longer than the 255 characters the field holds"},
      {1, com::Variant(std::string(255, 't')), nullptr},
      {6, com::Variant("maybe"), nullptr},
  };
  for (const auto& c : cases) {
    const auto refusal = ImportCustomCheck::Refusal(c.type, c.value, c.listWidth);
    EXPECT_EQ(refusal.has_value(), c.refusal != nullptr) << c.type << " " << c.value.ToString();
    if (refusal && c.refusal) EXPECT_EQ(*refusal, c.refusal);
  }
  // A value the check takes is never one it refuses, so the map's value map cannot mistake one
  // for the other.
  for (const std::int32_t type : {1, 2, 3, 4, 7, 8})
    EXPECT_FALSE(ImportCustomCheck::Refusal(type, com::Variant(ImportCustomCheck::Accepted(type)))) << type;
  const std::vector<ImportCustomField> customs = {{50, false, 4, "Joined"}, {3, true, 1, "Tribute"}};
  EXPECT_EQ(RefusedValueText("donor_donors.custom50", "2027-02-29", customs),
            "The value \"2027-02-29\" of the custom field \"Joined\" is not a valid date.");
  EXPECT_EQ(RefusedValueText("donor_donors.giftcustom3", longText, customs),
            "The value \"" + longText + "\" of the custom field \"Tribute\" is longer than the 255 characters the field holds.");
}

// A text file of whole names through the import handlers: the name engine splits each name, a
// name of two people at one address becomes a household with its two members (each with their
// own title, salutations, addressees and address row), and a category the code list did not
// have is added to it once.
TEST_F(ImportRunTest, WholeNamesMakeHouseholdsAndFillTheCategoryList) {
  WithTheNameEngine(*app);
  app->appDir = dir.string();
  std::ofstream(dir / "people.csv", std::ios::binary)
      << "Name,Street,City,Kind\r\nDr. Ana & Luis García,1 Calle Mayor,Madrid,Alumni\r\n"
         "Ann Lee,2 High Street,Leeds,alumni\r\n";
  const std::string copy = wizard->PrepareTextSource((dir / "people.csv").string());
  wizard->WriteMap(6, copy, "", true, "donors", "", "fullname=Name\nstreet=Street\ncity=City\ncategory=Kind");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Problems, 0) << outcome->Lines;
  // profile | title | first names | last name | display | salutations | addressees | address | category
  EXPECT_EQ(Query("SELECT group_concat(d.profile || '|' || IFNULL(d.title, '') || '|' || d.fName || '|' || d.lName || '|' || "
                  "d.display || '|' || IFNULL(d.salutationFormal, '') || '|' || IFNULL(d.salutationInformal, '') || '|' || "
                  "IFNULL(d.addresseeFormal, '') || '|' || IFNULL(d.addresseeInformal, '') || '|' || IFNULL(a.city, '-') || "
                  "'|' || IFNULL(t.[value], '-'), ';') "
                  "FROM (SELECT * FROM donor_donors WHERE lastAction = 'IMPORTED' ORDER BY id) d "
                  "LEFT JOIN donor_contactInfo_addresses a ON a.id = d.FKPrimary AND a.FKdonorId = d.id "
                  "LEFT JOIN donor_list_donortypes t ON t.id = d.FKdonortype"),
            "3|Dr|Ana & Luis|García|García, Ana and Luis|Ana and Luis|Ana and Luis|Dr Ana and Luis García|"
            "Ana and Luis García|Madrid|Alumni;"
            "0|Dr|Ana|García|García, Ana|Dr García|Ana|Dr Ana García|Ana García|Madrid|-;"
            "0||Luis|García|García, Luis|Luis|Luis|Luis García|Luis García|Madrid|-;"
            "0||Ann|Lee|Lee, Ann|Ann|Ann Lee|Ann Lee|Ann Lee|Leeds|Alumni");
  // Each of the three has an address row of its own, the one its row points at.
  EXPECT_EQ(Query("SELECT COUNT(DISTINCT a.id) || '|' || COUNT(*) FROM donor_donors d JOIN donor_contactInfo_addresses a "
                  "ON a.FKdonorId = d.id AND a.id = d.FKPrimary AND a.id = d.FKMailing WHERE d.lName = 'García'"),
            "3|3");
  // Each member is related to the household both ways, with the roles a household made on the
  // donor pages has.
  EXPECT_EQ(Query("SELECT group_concat(f.display || ' > ' || t.display || ': ' || rf.[value] || '/' || rt.[value], ';') FROM "
                  "(SELECT * FROM donor_donor_relationships ORDER BY id) r JOIN donor_donors f ON f.id = r.FKDonorId "
                  "JOIN donor_donors t ON t.id = r.FKRelatedToId JOIN donor_list_roles rf ON rf.id = r.DonorRoleId "
                  "JOIN donor_list_roles rt ON rt.id = r.DonorRelatedToRoleId"),
            "García, Ana > García, Ana and Luis: Household Member/Household;"
            "García, Ana and Luis > García, Ana: Household/Household Member;"
            "García, Luis > García, Ana and Luis: Household Member/Household;"
            "García, Ana and Luis > García, Luis: Household/Household Member");
  // The category met first was added to its list, visible, and found again in another case.
  EXPECT_EQ(Query("SELECT COUNT(*) || '|' || MIN(visible <> 0) FROM donor_list_donortypes WHERE [value] = 'Alumni'"), "1|1");
}

// The smart import's edited payments: the file's rows go into a text copy with the edits in
// place (a value with a comma and quotes kept whole), the import reads the copy, and the file
// itself is left as it was; an edit naming a column or row the file lacks is refused.
TEST_F(ImportRunTest, EditedPaymentsAreImportedFromACopyOfTheFile) {
  ASSERT_EQ(ImportDonors(3)->Result, 0);
  app->appDir = dir.string();
  fx::WriteMdb(dir / "bank.mdb", "Payments", {{"Payer", 10}, {"Paid", 7}, {"On", 10}, {"Ref", 10}},
               {{std::string("ann@example.org"), 40.0, std::string("4/1/2026"), std::string("A1")},
                {std::string("stranger@example.org"), 7.0, std::string("4/3/2026"), std::monostate{}}});
  const std::string edits = "2\tPayer\tann@example.org\n2\tPaid\t7.25\n2\tRef\tbank, \"late\"\n";
  const std::string copy = wizard->WriteEditedSource(3, (dir / "bank.mdb").string(), "Payments", true, edits);
  EXPECT_EQ(copy, (dir / "Data" / ("temp-import-edited-" + std::to_string(::getpid()) + ".txt")).string());
  wizard->WriteMap(6, copy, "", true, "gifts", "email", "email=Payer\namount=Paid\ndate=On\ngiftnotes=Ref");
  auto outcome = wizard->Run(3, 0);
  ASSERT_EQ(outcome->Result, 0) << outcome->Message;
  EXPECT_EQ(outcome->Problems, 0) << outcome->Lines;
  EXPECT_EQ(Query("SELECT group_concat(g.Amount || ':' || COALESCE(g.notes, ''), '|') FROM donor_gifts g "
                  "JOIN donor_donors d ON d.id = g.DonorId WHERE d.display = 'Lee, Ann' AND g.Amount <> 25"),
            "40:A1|7.25:bank, \"late\"");
  auto rs = com::MakeObject<ImportManage>()->GetImportRS(3, (dir / "bank.mdb").string(), "Payments", true, std::string(),
                                                          std::int16_t{0}, false);
  rs->MoveLast();
  EXPECT_EQ(rs->GetFields()->Item(0)->Value().ToString(), "stranger@example.org");

  const struct {
    const char* edits;
    const char* refusal;
  } refused[] = {
      {"1\tPaid\n", "cannot be read"},
      {"x\tPaid\t3\n", "names no row"},
      {"1\tFee\t3\n", "The file has no column \"Fee\"."},
      {"3\tPaid\t3\n", "The file has no row 3."},
  };
  for (const auto& c : refused) {
    try {
      wizard->WriteEditedSource(3, (dir / "bank.mdb").string(), "Payments", true, c.edits);
      ADD_FAILURE() << c.edits;
    } catch (const com::ComError& e) {
      EXPECT_NE(e.description().find(c.refusal), std::string::npos) << e.description();
    }
  }
}

// Each row read is one line: its name (the identifier, else the values its trace fields read,
// else its number), its state and the importer's messages on one line; a row without a log, or
// whose main table was not written, is not imported, for the check's reason.
TEST(ImportRecordLogTest, RowsBecomeThePagesLines) {
  const RecordCheck check = RecordCheckFor(ImportTarget::gifts);
  auto record = [](const char* attributes, const char* identifier, const char* inside) {
    return std::string("<records><record id='1' description='Row' ") + attributes + "><identifier><![CDATA[" + identifier +
           "]]></identifier><sources><source id='0' description='Row'>" + inside + "</source></sources></record></records>";
  };
  const std::string gift = "<elements><action key='add'><![CDATA[SELECT [DonorId] FROM donor_gifts WHERE 1=0]]></action>";
  ImportOutcome outcome;
  ReadRecordLog({record("haswarnings='False' haserrors='False'", "Ann Lee", (gift + "</elements>").c_str()),
                 record("haswarnings='True' haserrors='False'", "",
                        (gift + "<field key='Payer'><![CDATA[bo@example.org]]></field><field key='Paid'><![CDATA[10]]></field>"
                                "</elements><warnings><![CDATA[Field too long:\r\nnotes]]></warnings>").c_str()),
                 record("haswarnings='False' haserrors='True'", "Cy\tDiaz",
                        "<errors><![CDATA[A required field has no value.]]></errors>"),
                 record("haswarnings='False' haserrors='False'", "Di",
                        "<elements><action key='update'><![CDATA[SELECT [id] FROM donor_donors WHERE id = 4]]></action>"
                        "</elements>"),
                 ""},
                outcome, check);
  EXPECT_EQ(outcome.Records, 5);
  EXPECT_EQ(outcome.Problems, 4);
  EXPECT_EQ(outcome.NotImported, 3);
  EXPECT_EQ(outcome.Lines,
            "Row 1: Ann Lee\timported\t\n"
            "Row 2: bo@example.org 10\twarnings\tField too long: notes\n"
            "Row 3: Cy Diaz\tnot imported\tA required field has no value.\n"
            "Row 4: Di\tnot imported\tThe row has no gift amount or date.\n"
            "Row 5\tnot imported\tNo donor was found for this row.\n");
}

// The importer's own texts become the program's: a refused value names its field as the
// mapping page does and says why; the codes, the advice to call support and the guess that the
// row went in partly are left out, since a row is written whole or not at all.
TEST(ImportRecordLogTest, TheImportersTextsBecomeTheProgramsWords) {
  const std::string support =
      "There was an error importing this record.  The record was not imported.  If you need assistance, please contact "
      "Tessaly support.  Provide them with the following information: ";
  struct Case {
    const char* what;
    std::string inside;
    const char* line;
  } cases[] = {
      {"a refused amount",
       "<elements><refused key='donor_gifts.Amount'><![CDATA[12,5x]]></refused></elements><warnings><![CDATA[WARNING: "
       "GetValue Error - " + support + "Type mismatch\r\nWARNING: The record was rolled back: none of its rows were "
       "written.\r\n]]></warnings>",
       "Row 1: Ann\tnot imported\tThe gift amount \"12,5x\" is not a number.\n"},
      {"a refused date of the payment", "<elements><refused key='donor_gifts_payments.actualDate'><![CDATA[2027-02-30]]>"
                                        "</refused></elements>",
       "Row 1: Ann\tnot imported\tThe gift date \"2027-02-30\" is not a valid date.\n"},
      {"a value the database did not take",
       "<errors><![CDATA[ERROR 0: Error while importing field:GiftDate value:x.  This contact may have been partially "
       "imported or failed to import.\r\n]]></errors>",
       "Row 1: Ann\tnot imported\tThe database did not take the value \"x\" of the column GiftDate.\n"},
      {"a row the database refused", "<errors><![CDATA[ERROR 0: Update Field Error - " + support + "Disk full\r\n]]></errors>",
       "Row 1: Ann\tnot imported\tThe row could not be written (Disk full).\n"},
  };
  for (const auto& c : cases) {
    ImportOutcome outcome;
    const bool errors = c.inside.find("<errors>") != std::string::npos;
    ReadRecordLog({std::string("<records><record id='1' description='Row' haswarnings='") +
                   (errors ? "False" : "True") + "' haserrors='" + (errors ? "True" : "False") +
                   "'><identifier><![CDATA[Ann]]></identifier><sources><source id='0' description='Row'>" + c.inside +
                   "</source></sources></record></records>"},
                  outcome);
    EXPECT_EQ(outcome.Lines, c.line) << c.what;
    EXPECT_EQ(outcome.NotImported, 1) << c.what;
  }
}

#if BV_CORE_IMPORT_FIGURES
// The figures a donor list, a smart list or a mailing reads of each donor (donor_ext_aggregates)
// after an import of new donors with gifts and one of gifts of a donor already there: what the
// full refresh writes, figure by figure, as a gift saved by hand leaves them.
TEST_F(ImportRunTest, ImportedGiftsLeaveEveryDonorsFiguresAsTheRefreshWritesThem) {
  auto module = com::MakeObject<testing_support::Fake>("DonorModule");
  module->Value("DonorManage", com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<donors::DonorManage>().get())));
  app->modules->Register("donor", com::ComPtr<com::IDispatch>(module.get()));
  app->appDir = dir.string();
  const std::string figures = "SELECT * FROM donor_ext_aggregates ORDER BY FKDonorId";
  ImportFigureRuns(*wizard, dir, [&] {
    const std::string stored = RowsText(*doc, figures);
    for (const auto& sql : donors::aggregates::JetRefresh()) doc->Execute(sql);
    EXPECT_EQ(stored, RowsText(*doc, figures));
  });
  EXPECT_EQ(RowsText(*doc, kLeesFigures), "2675.25 | 3 | 75.25 | \n");
}
#endif

}  // namespace
}  // namespace benivo::testcore
