// Imports from contact folders: the shipped folder template over a tree of vCard files
// (sub-folders, a private card skipped, the mailing address parsed, e-mail rows related to
// their donor), the contact property table, folder paths and the failure codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include "ado/recordset.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "contacts/outlook.h"
#include "contacts/vcard.h"
#include "fixture.h"
#include "handlers.h"
#include "tarvex/ContactProperties.h"
#include "tarvex/ContactSources.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"

namespace tarvex {
namespace {

using tarvex_test::LogWatch;

class ContactPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    contacts::RegisterContactClasses(com::ClassRegistry::Instance());
    tarvex_test::RegisterTestHandlers();
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    for (const char* sql : {"CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, fname TEXT(255), lname TEXT(255), display TEXT(255), "
                            "profile LONG, salutationFormal TEXT(255), salutationInformal TEXT(255), "
                            "addresseeFormal TEXT(255), addresseeInformal TEXT(255))",
                            "CREATE TABLE donor_contactInfo_addresses (id COUNTER PRIMARY KEY, FKdonorId LONG, address1 TEXT(255), "
                            "address2 TEXT(255), city TEXT(255), zip TEXT(50))",
                            "CREATE TABLE donor_contactInfo_emails (id COUNTER PRIMARY KEY, FKdonorId LONG, [value] TEXT(255))"})
      cn->Execute(tarvex_test::OutputDdl(sql), affected, com::Variant(std::int32_t{-1}));
    cn->Close();
    std::filesystem::create_directories(dir / "cards" / "Contacts" / "Board");
    std::ofstream(dir / "cards" / "Contacts" / "donors.vcf")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\n"
           "ADR;TYPE=HOME:;;12 Elm St;Springfield;IL;62701;\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Secret;Sam\r\nFN:Sam Secret\r\nCLASS:PRIVATE\r\nEND:VCARD\r\n";
    std::ofstream(dir / "cards" / "Contacts" / "Board" / "board.vcf")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:O'Brien;Bo\r\nFN:Bo O'Brien\r\nEND:VCARD\r\n";
    contacts::SetCurrentStore(contacts::LoadVCardTree((dir / "cards").string()));
  }
  void TearDown() override { contacts::SetCurrentStore(nullptr); }

  std::string Template() {
    std::ifstream in(std::string(TARVEX_TEMPLATES) + "/vcard-folder.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string map = text.str();
    const std::string destination = "<destination type=\"ACCESS\" connstr=\"\"/>";
    map.replace(map.find(destination), destination.size(),
                "<destination type=\"" + std::string(tarvex_test::kOutputType) + "\" connstr=\"" + out + "\"/>");
    return map;
  }
  void Exec(const std::string& sql) {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    cn->Execute(sql, affected, com::Variant(std::int32_t{-1}));
    cn->Close();
  }
  std::vector<std::string> Rows(const std::string& sql) {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    auto rs = cn->Execute(sql, affected, com::Variant(std::int32_t{-1}));
    std::vector<std::string> rows;
    for (; !rs->EOF_(); rs->MoveNext()) {
      std::string line;
      for (std::size_t c = 0; c < rs->FieldCount(); ++c) line += (c ? "|" : "") + rs->Value(c).ToString();
      rows.push_back(line);
    }
    rs->Close();
    cn->Close();
    return rows;
  }

  testing_support::TempDir dir;
  std::string out = tarvex_test::NewOutput(dir, "out.bds");
};

TEST_F(ContactPassTest, TheFolderTemplateImportsEachNormalContact) {
  auto importer = com::MakeObject<Importer>();
  struct Case { std::int32_t mode; std::size_t donors; } cases[] = {{importBindSources, 0}, {importConvertData, 0},
                                                                    {importTransferData, 2}};
  for (const auto& c : cases) {
    auto context = importer->CreateImportContext();
    context->ImportMode = c.mode;
    ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", Template())), 0);
    LogWatch watch;
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    ASSERT_EQ(importer->Import(v), 0) << watch.Added();
    EXPECT_EQ(context->SourceCount, 3) << c.mode;  // the sub-folder's card too
    EXPECT_EQ(Rows("SELECT lname FROM donor_donors").size(), c.donors) << c.mode;
    if (c.mode == importTransferData) {
      EXPECT_NE(context->Trace().Log().find("Private record: 1. Sam Secret. skipped."), std::string::npos);
      EXPECT_EQ(Rows("SELECT fname, lname, display FROM donor_donors ORDER BY id"),
                (std::vector<std::string>{"Ann|Lee|Ann Lee", "Bo|O'Brien|Bo O'Brien"}));
      // The profile and the four texts come from the program's handler the template names.
      EXPECT_EQ(Rows("SELECT profile, salutationFormal, salutationInformal, addresseeFormal, addresseeInformal FROM "
                     "donor_donors WHERE id = 1"),
                (std::vector<std::string>{"0|SALUTATIONFORMAL|SALUTATIONINFORMAL|ADDRESSEEFORMAL|ADDRESSEEINFORMAL"}));
      EXPECT_EQ(Rows("SELECT d.lname, a.address1, a.city, a.zip FROM donor_contactInfo_addresses a "
                     "INNER JOIN donor_donors d ON d.id = a.FKdonorId"),
                (std::vector<std::string>{"Lee|12 Elm St|Springfield|62701"}));
      EXPECT_EQ(Rows("SELECT d.lname, e.[value] FROM donor_contactInfo_emails e INNER JOIN donor_donors d ON d.id = e.FKdonorId"),
                (std::vector<std::string>{"Lee|ann@example.org"}));
    }
  }
}

// The caller's event handler as the pass reports to it: each progress report's position and total.
class ProgressSeen : public com::Object {
 public:
  std::vector<std::pair<std::int32_t, std::int32_t>> reports;
  std::function<void()> onProgress;
  void SetProgress(std::int32_t& i, std::int32_t& total, std::string&) {
    reports.emplace_back(i, total);
    if (onProgress) onProgress();
  }
  std::int32_t handedOver = 0;
  std::int32_t ParseImporterOutputRow(const com::Variant&) {
    ++handedOver;
    return 2;  // would stop a database pass; a contact pass never asks
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ProgressSeen>("ProgressSeen")
                                  .Method("SetProgress", &ProgressSeen::SetProgress)
                                  .Method("ParseImporterOutputRow", &ProgressSeen::ParseImporterOutputRow)
                                  .Done();
    return table;
  }
};

// Closing the contact input after a run marks it closed, so running the same context again
// attaches to the contact store again and imports the same contacts once more.
TEST_F(ContactPassTest, ASecondRunOfTheSameContextAttachesAgain) {
  auto importer = com::MakeObject<Importer>();
  auto context = importer->CreateImportContext();
  ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", Template())), 0);
  com::Variant v(static_cast<com::IDispatch*>(context.get()));
  LogWatch watch;
  ASSERT_EQ(importer->Import(v), 0) << watch.Added();
  ASSERT_EQ(Rows("SELECT lname FROM donor_donors").size(), 2u);
  EXPECT_EQ(com::Call(v, "Execute").ToInt32(), 0) << watch.Added();
  EXPECT_EQ(Rows("SELECT lname FROM donor_donors").size(), 4u);
}

// Two folders, one pass each: the count of contacts runs on from the first folder into the
// second, and the positions start again at 1; a private contact is counted and reported too.
TEST_F(ContactPassTest, AFolderAfterAnotherCountsOnAndStartsItsPositionsAgain) {
  auto folder = [](const char* name, const char* path) {
    return std::string("<sourcedata name=\"") + name + "\" type=\"OUTLOOK_CONTACTS\" folder=\"" + path +
           "\"><table name=\"donor_donors\" desc=\"Donor\"><field name=\"lname\" type=\"VARCHAR\" size=\"255\" "
           "handler=\"outlook::CONTACTS::LastName\"/><trace key=\"Name\" description=\"Contact\"><tracefield "
           "name=\"Name\" handler=\"outlook::CONTACTS::LastName\"/></trace></table></sourcedata>";
  };
  const std::string map = "<import><source type=\"OUTLOOK\" connstr=\"\" recursive=\"true\"/><destination type=\"" +
                          std::string(tarvex_test::kOutputType) + "\" connstr=\"" + out + "\"/>" +
                          folder("All", "Contacts") + folder("Board", "Contacts/Board") + "</import>";
  auto importer = com::MakeObject<Importer>();
  auto context = importer->CreateImportContext();
  context->ImportMode = importTransferData;
  ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "two.xml", map)), 0);
  auto seen = com::MakeObject<ProgressSeen>();
  context->SetEventHandler(seen.get());
  LogWatch watch;
  com::Variant v(static_cast<com::IDispatch*>(context.get()));
  ASSERT_EQ(importer->Import(v), 0) << watch.Added();
  EXPECT_EQ(seen->reports, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}, {2, 3}, {3, 3}, {1, 4}}));
  EXPECT_EQ(context->SourceCount, 4);
  EXPECT_EQ(Rows("SELECT lname FROM donor_donors ORDER BY id"), (std::vector<std::string>{"Lee", "O'Brien", "O'Brien"}));
  // No contact is handed to the event handler, so its answer cannot stop the pass, and the
  // contacts' entries stay in the record tracer: one per traced name, Lee and O'Brien (met in
  // both folders).
  EXPECT_EQ(seen->handedOver, 0);
  EXPECT_EQ(context->Trace().RecordTracer().Count(), 2u);
}

// The destination values are cleared after each contact: the first contact starts from the value
// the map gave its field, every later one from the cleared value.
TEST_F(ContactPassTest, EachContactClearsTheValuesItLeavesForTheNext) {
  const std::string map = "<import><source type=\"OUTLOOK\" connstr=\"\" recursive=\"false\"/><destination type=\"" +
                          std::string(tarvex_test::kOutputType) + "\" connstr=\"" + out + "\"/>" +
                          "<sourcedata name=\"All\" type=\"OUTLOOK_CONTACTS\" folder=\"Contacts\">"
                          "<table name=\"donor_donors\" desc=\"Donor\"><field name=\"lname\" type=\"VARCHAR\" size=\"255\" "
                          "value=\"from the map\" handler=\"outlook::CONTACTS::LastName\"/></table></sourcedata></import>";
  auto importer = com::MakeObject<Importer>();
  auto context = importer->CreateImportContext();
  context->ImportMode = importTransferData;
  ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "values.xml", map)), 0);
  // The map's objects are made when the import starts.
  auto lname = [&]() -> xField& {
    auto& source = *static_cast<xSource*>(context->Sources().Item(1).ToDispatch().get());
    return source.DestTables.At(1).cFields.At(1);
  };
  auto seen = com::MakeObject<ProgressSeen>();
  std::vector<std::string> values;
  seen->onProgress = [&] { values.push_back(lname().Value.ToString()); };
  context->SetEventHandler(seen.get());
  LogWatch watch;
  com::Variant v(static_cast<com::IDispatch*>(context.get()));
  ASSERT_EQ(importer->Import(v), 0) << watch.Added();
  // Ann, then Sam (private, not imported); after the pass the values are cleared too.
  EXPECT_EQ(values, (std::vector<std::string>{"from the map", ""}));
  EXPECT_EQ(lname().Value.ToString(), "");
  EXPECT_EQ(Rows("SELECT lname FROM donor_donors"), std::vector<std::string>{"Lee"});
}

// A contact whose value the destination refuses is left out whole, with the error traced, and
// its later tables are not written; the next contact is imported as usual.
TEST_F(ContactPassTest, AContactWhoseFieldFailsIsLeftOutAndTheNextOneImported) {
  std::filesystem::create_directories(dir / "numbers" / "Contacts");
  std::ofstream(dir / "numbers" / "Contacts" / "two.vcf")
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:42;Zed\r\nFN:Zed 42\r\nEMAIL:zed@example.org\r\nEND:VCARD\r\n";
  contacts::SetCurrentStore(contacts::LoadVCardTree((dir / "numbers").string()));
  {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    cn->Execute(tarvex_test::OutputDdl("CREATE TABLE donor_numbers (id COUNTER PRIMARY KEY, n LONG)"), affected,
                com::Variant(std::int32_t{-1}));
    cn->Close();
  }
  // The map takes the last name as text; the destination's column holds numbers only.
  auto table = [](const char* name, const char* column, const char* handler) {
    return std::string("<table name=\"") + name + "\" desc=\"" + name + "\"><field name=\"" + column +
           "\" type=\"VARCHAR\" size=\"255\" handler=\"" + handler + "\"/></table>";
  };
  const std::string map = "<import><source type=\"OUTLOOK\" connstr=\"\" recursive=\"false\"/><destination type=\"" +
                          std::string(tarvex_test::kOutputType) + "\" connstr=\"" + out + "\"/>" +
                          "<sourcedata name=\"All\" type=\"OUTLOOK_CONTACTS\" folder=\"Contacts\">" +
                          table("donor_donors", "lname", "outlook::CONTACTS::LastName") +
                          table("donor_numbers", "n", "outlook::CONTACTS::LastName") +
                          table("donor_contactInfo_emails", "value", "outlook::CONTACTS::Email1Address") +
                          "</sourcedata></import>";
  auto importer = com::MakeObject<Importer>();
  auto context = importer->CreateImportContext();
  context->ImportMode = importTransferData;
  ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "numbers.xml", map)), 0);
  LogWatch watch;
  com::Variant v(static_cast<com::IDispatch*>(context.get()));
  ASSERT_EQ(importer->Import(v), 0) << watch.Added();
  EXPECT_NE(context->Trace().Log().find("Error while importing field:n value:Lee.  This contact may have been partially "
                                        "imported or failed to import."),
            std::string::npos)
      << context->Trace().Log();
  EXPECT_EQ(Rows("SELECT lname FROM donor_donors"), std::vector<std::string>{"42"});
  EXPECT_EQ(Rows("SELECT n FROM donor_numbers"), std::vector<std::string>{"42"});
  EXPECT_EQ(Rows("SELECT [value] FROM donor_contactInfo_emails"), std::vector<std::string>{"zed@example.org"});
}

// A pass that cannot go on ends with its code in the log: a folder that is not there, and a
// query on the source (a contact folder has no input connection, so its record set refuses to
// open) as a logged fault; nothing of the folder is written.
TEST_F(ContactPassTest, APassThatCannotGoOnEndsWithItsCode) {
  struct Case {
    const char* name;
    std::string from, to;
    std::int32_t result;
    std::string logStart, logEnd;
  } cases[] = {
      {"no folder", "folder=\"Contacts\"", "folder=\"Contacts/Nope\"", 1,
       "Could not open Outlook folder 'Contacts\\Nope'\r\nCould open Outlook contact folder\r\n", ""},
      {"source query", "</sourcedata>", "<query name=\"q\" type=\"SOURCE\" query=\"SELECT 1\"/></sourcedata>", 3709,
       "Execute_Outlook() exception: Execute... \r\n", " [SOFTWARE BUG, PLEASE REPORT]\r\n"},
  };
  for (const auto& c : cases) {
    auto map = Template();
    map.replace(map.find(c.from), c.from.size(), c.to);
    auto importer = com::MakeObject<Importer>();
    auto context = importer->CreateImportContext();
    ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", map)), 0) << c.name;
    LogWatch watch;
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    EXPECT_EQ(importer->Import(v), c.result) << c.name;
    EXPECT_TRUE(watch.Added().starts_with(c.logStart)) << c.name << ": " << watch.Added();
    EXPECT_TRUE(watch.Added().ends_with(c.logEnd)) << c.name << ": " << watch.Added();
    if (c.logEnd.empty()) EXPECT_EQ(watch.Added(), c.logStart) << c.name;
    EXPECT_TRUE(Rows("SELECT lname FROM donor_donors").empty()) << c.name;
  }
}

// An object of the mail client that answers its late-bound calls itself, so that what a member
// throws reaches the caller as it was thrown: each member a function of its arguments.
class Answering : public com::Object {
 public:
  using Fn = std::function<com::Variant(std::span<com::Variant>)>;
  Answering& On(const std::string& name, Fn fn) {
    members_.emplace_back(name, std::move(fn));
    return *this;
  }
  com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (com::EqualsNoCase(name, members_[i].first)) return id = static_cast<com::DISPID>(i + 1), com::S_OK;
    return com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT Invoke(com::DISPID id, com::WORD, std::span<com::Variant> args, com::Variant* result,
                      com::ExcepInfo*) override {
    if (id < 1 || static_cast<std::size_t>(id) > members_.size()) return com::DISP_E_MEMBERNOTFOUND;
    com::Variant out = members_[static_cast<std::size_t>(id - 1)].second(args);
    if (result) *result = std::move(out);
    return com::S_OK;
  }

 private:
  std::vector<std::pair<std::string, Fn>> members_;
};

com::Variant Object(com::ComPtr<Answering> o) { return com::Variant(static_cast<com::IDispatch*>(o.get())); }

// A folder of one sub-folder whose items fail to filter, and a namespace whose folder list fails.
struct FailingClient {
  std::function<void()> fail;
  com::Variant Namespace() {
    auto folders = com::MakeObject<Answering>();
    folders->On("Item", [this](std::span<com::Variant>) -> com::Variant { fail(); return {}; });
    auto ns = com::MakeObject<Answering>();
    ns->On("Folders", [folders](std::span<com::Variant>) { return Object(folders); });
    return Object(ns);
  }
  com::Variant Folder() {
    auto items = com::MakeObject<Answering>();
    items->On("Restrict", [this](std::span<com::Variant>) -> com::Variant { fail(); return {}; });
    auto sub = com::MakeObject<Answering>();
    sub->On("Items", [items](std::span<com::Variant>) { return Object(items); })
        .On("FolderPath", [](std::span<com::Variant>) { return com::Variant(std::string("\\\\Store\\A\\B")); });
    auto subs = com::MakeObject<Answering>();
    subs->On("Count", [](std::span<com::Variant>) { return com::Variant(std::int32_t{1}); })
        .On("Item", [sub](std::span<com::Variant>) { return Object(sub); });
    auto folder = com::MakeObject<Answering>();
    folder->On("Folders", [subs](std::span<com::Variant>) { return Object(subs); });
    return Object(folder);
  }
};

// The mail client may fail with something else than an automation error; each reading of the
// folders tells it as it tells an automation error: by its code and its line in the error log.
TEST(ContactSources, AFailureOfTheClientIsToldByItsCodeWhateverItThrows) {
  contacts::RegisterContactClasses(com::ClassRegistry::Instance());
  for (const auto& k : tarvex_test::FailureKinds("Outlook", "The folder list is damaged.")) {
    SCOPED_TRACE(k.name);
    FailingClient client{k.fail};
    std::string path = "Store\\A";
    EXPECT_TRUE(GetOutlookFolder(path, client.Namespace()).IsEmpty());
    xSource source;
    source.SubFolder = "Store\\A";
    LogWatch watch;
    EXPECT_EQ(GetContactSet(source, client.Namespace(), true), 1);
    EXPECT_EQ(watch.Added(), "Could not open Outlook folder 'Store\\A'\r\n");
    LogWatch scan;
    EXPECT_EQ(RecursiveScanOutlookFolder(source, client.Folder(), "[MessageClass] = 'IPM.Contact'"), 1);
    EXPECT_EQ(scan.Added(), "Failed filtering items in Outlook sub folder: '\\\\Store\\A\\B'\r\n");
  }
}

// The mail client's clean-up helper, failing as `CleanupFailure()` says.
std::function<void()>& CleanupFailure() {
  static std::function<void()> failure;
  return failure;
}
class FailingCleanup : public Answering {
 public:
  FailingCleanup() {
    On("Cleanup", [](std::span<com::Variant>) -> com::Variant {
      CleanupFailure()();
      return {};
    });
  }
};

// Closing the contact input never fails the run, whatever its clean-up throws: the rows are
// written, both sides closed, and the run answers 0.
TEST_F(ContactPassTest, AFailingCleanUpOfTheContactInputLeavesTheRunDone) {
  com::ClassRegistry::Instance().RegisterClass<FailingCleanup>("DIZAZ.BVMAPIUtils",
                                                               com::MakeGuid("0D3A9E51-77B2-4C1F-8E64-5A9C2B7D1E31"));
  auto importer = com::MakeObject<Importer>();
  for (const auto& k : tarvex_test::FailureKinds("DIZAZ.BVMAPIUtils", "The session is damaged.")) {
    SCOPED_TRACE(k.name);
    CleanupFailure() = k.fail;
    Exec("DELETE FROM donor_contactInfo_emails");
    Exec("DELETE FROM donor_contactInfo_addresses");
    Exec("DELETE FROM donor_donors");
    auto context = importer->CreateImportContext();
    ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", Template())), 0);
    LogWatch watch;
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    EXPECT_EQ(importer->Import(v), 0) << watch.Added();
    EXPECT_EQ(watch.Added(), "");
    EXPECT_EQ(Rows("SELECT lname FROM donor_donors ORDER BY id"), (std::vector<std::string>{"Lee", "O'Brien"}));
    const std::string log = context->Trace().Log();
    EXPECT_TRUE(log.ends_with("Close source database: successful \r\nClose destination database: successful \r\n"))
        << log.substr(log.size() - std::min<std::size_t>(log.size(), 200));
  }
  CleanupFailure() = nullptr;
  contacts::RegisterContactClasses(com::ClassRegistry::Instance());
}

TEST(ContactProperties, TheTableAndItsChangedEntries) {
  auto store = std::make_shared<contacts::Store>();
  auto folder = store->root.Add("Contacts");
  auto contact = std::make_shared<contacts::Contact>();
  contact->properties = {{"FILEAS", "Lee,\r\nAnn"}, {"MAILINGADDRESSSTREET", "1 Main\r\nApt 2"}, {"ACTIONS", "x"},
                         {"HOMEADDRESSCITY", "springfield"}, {"MAILINGADDRESSCITY", "Springfield"},
                         {"BUSINESSADDRESSCITY", "Springfield"}};
  folder->contacts.push_back(contact);
  auto item = com::Variant(static_cast<com::IDispatch*>(com::MakeObject<contacts::ContactItem>(contact, folder).get()));
  struct Case { std::int16_t n; std::string text; } cases[] = {
      {52, "Lee, Ann"}, {93, "1 Main  Apt 2"}, {2, ""}, {26, "40"}, {0, ""}, {145, ""}, {64, "springfield"}};
  for (const auto& c : cases) EXPECT_EQ(GetContactProperty(item, c.n), c.text) << c.n;
  EXPECT_EQ(GetContactPropertyIndex("HOMEADDRESSCITY"), 64);
  EXPECT_EQ(GetContactPropertyIndex("homeaddresscity"), 0);
  xSource source;
  source.CurContact = item;
  struct Address { const char* text; bool mailing; } addresses[] = {
      {"[Outlook].[Home Address]", false},  // the city differs in case
      {"[outlook].[business address]", true},
      {"anything else", false},             // the other address, which has no city
  };
  for (const auto& a : addresses) EXPECT_EQ(IsMailingAddress(source, a.text), a.mailing) << a.text;
}

TEST(ContactSources, FolderPathsAndTheOrderOfTheSets) {
  contacts::RegisterContactClasses(com::ClassRegistry::Instance());
  auto store = std::make_shared<contacts::Store>();
  // One contact in each folder of the tree, named after its folder.
  auto holding = [](std::shared_ptr<contacts::Folder> f) {
    auto contact = std::make_shared<contacts::Contact>();
    contact->properties = {{"FULLNAME", f->name}};
    f->contacts.push_back(contact);
    return f;
  };
  auto a = holding(store->root.Add("Store")->Add("A"));
  holding(holding(a->Add("B"))->Add("B1"));
  holding(a->Add("C"));
  store->root.Add("Public Folders")->Add("All Public Folders")->Add("Donors")->Add("2024");
  contacts::SetCurrentStore(store);
  auto ns = com::Call(com::Variant(com::ClassRegistry::Instance().CreateObject("Outlook.Application")), "GetNamespace",
                      std::string("MAPI"));
  struct Case { std::string path, normalised, found; } cases[] = {
      {"Public Folders\\All Public Folders\\Donors\\2024", "Public Folders\\All Public Folders\\Donors\\2024",
       "\\\\Public Folders\\All Public Folders\\Donors\\2024"},
      {"Public Folders/All Public Folders/Donors/2024", "Public Folders\\All Public Folders\\Donors\\2024",
       "\\\\Public Folders\\All Public Folders\\Donors\\2024"},
      {"public folders\\All Public Folders\\Donors", "public folders\\All Public Folders\\Donors",
       "\\\\Public Folders\\All Public Folders\\Donors"},  // a store of that name, not the public path
      {"\\\\Store\\A", "Store\\A", "\\\\Store\\A"},
      {"Store\\A\\", "Store\\A\\", ""},
  };
  for (auto c : cases) {
    auto folder = GetOutlookFolder(c.path, ns);
    EXPECT_EQ(c.path, c.normalised);
    EXPECT_EQ(folder.IsObject() ? com::Get(folder, "FolderPath").ToString() : std::string(), c.found) << c.path;
  }
  xSource source;
  source.SubFolder = "Store\\A";
  ASSERT_EQ(GetContactSet(source, ns, true), 0);
  // Each folder's set before those of its own sub-folders, depth first.
  std::vector<std::string> order;
  for (std::size_t i = 1; i <= source.ResItems->Count(); ++i)
    order.push_back(com::Get(com::Call(source.ResItems->Item(i), "Item", 1), "FULLNAME").ToString());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "B1", "C"}));
  // A second call empties the same collection and refills it; one that finds no folder leaves it.
  const com::Collection* held = source.ResItems.get();
  ASSERT_EQ(GetContactSet(source, ns, false), 0);
  EXPECT_EQ(source.ResItems.get(), held);
  EXPECT_EQ(source.ResItems->Count(), 1u);
  source.SubFolder = "Store\\Z";
  EXPECT_EQ(GetContactSet(source, ns, true), 1);
  EXPECT_EQ(source.ResItems.get(), held);
  EXPECT_EQ(source.ResItems->Count(), 1u);

  // Callers by name reach the same: the folder's set, then the scan adds its sub-folders'.
  auto named = com::MakeObject<xSource>();
  named->SubFolder = "Store/A";
  com::Variant n(static_cast<com::IDispatch*>(named.get()));
  ASSERT_EQ(com::Call(n, "GetContactSet", ns).ToInt32(), 0);
  EXPECT_EQ(named->SubFolder, "Store\\A");
  EXPECT_EQ(com::Get(com::Get(n, "ResItems"), "Count").ToInt32(), 1);
  std::string path = "Store\\A";
  ASSERT_EQ(com::Call(n, "RecursiveScanOutlookFolder", GetOutlookFolder(path, ns), std::string("[MessageClass] = 'IPM.Contact'"))
                .ToInt32(),
            0);
  EXPECT_EQ(named->ResItems->Count(), 4u);
  named->SubFolder = "Store\\Z";
  EXPECT_EQ(com::Call(n, "GetContactSet", ns, true).ToInt32(), 1);
  contacts::SetCurrentStore(nullptr);
}

}  // namespace
}  // namespace tarvex
