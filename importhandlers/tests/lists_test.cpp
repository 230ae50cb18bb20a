// The group and attribute handlers against a destination document (or, in the server build, a
// database of the test server): names found and created, fixed and Boolean names, trimming and
// case, empty values, the list kinds, the modes that touch nothing, two destinations on one
// thread, and whole imports whose handler rows go into the run's one transaction.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "handler_fixture.h"
#include "importhandlers/AttribHandler.h"
#include "importhandlers/GroupHandler.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Register.h"
#include "tarvex/ImportContext.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"

namespace bvhandler {
namespace {

using com::Variant;

constexpr const char* kListColumns = "(id COUNTER PRIMARY KEY, [value] TEXT(50), description TEXT(255), [default] BIT, "
                                     "visible BIT, [order] LONG";

class CodeListHandlerTest : public HandlerTest {
 protected:
  void SetUp() override {
    Exec(in, {"CREATE TABLE Donors (ID LONG, [Last] TEXT(50), Grp TEXT(50), Vip TEXT(10), Receipt TEXT(50))",
              "INSERT INTO Donors VALUES (1, 'Lee', 'Board', 'yes', ' Annual ')",
              "INSERT INTO Donors VALUES (2, 'Ng', '  board ', 'no', 'annual')",
              "INSERT INTO Donors VALUES (3, 'Ott', NULL, NULL, 'Monthly')"});
    const std::string list = kListColumns;
    Exec(out, {("CREATE TABLE donor_list_group " + list + ")").c_str(),
               ("CREATE TABLE donor_list_receiptgroup " + list + ")").c_str(),
               ("CREATE TABLE donor_list_honorarium " + list + ", [title] TEXT(50))").c_str(),
               "CREATE TABLE donor_lists (id COUNTER PRIMARY KEY, [key] TEXT(50), tableName TEXT(50))",
               "INSERT INTO donor_lists ([key], tableName) VALUES ('RECEIPTGROUP', 'donor_list_receiptgroup')",
               "INSERT INTO donor_lists ([key], tableName) VALUES ('HONORARIUM', 'donor_list_honorarium')",
               "INSERT INTO donor_list_group ([value], description, [default], visible, [order]) "
               "VALUES ('Board', 'the board', 0, 1, 4)",
               "CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, lname TEXT(50), FKgroup LONG, FKvip LONG, "
               "FKreceipt LONG)"});
    com::MakeObject<cGroupHandler>()->Reset();
  }
  // A group handler of a transfer run, the only mode that writes.
  static com::ComPtr<cGroupHandler> TransferringGroupHandler() {
    auto handler = com::MakeObject<cGroupHandler>();
    Variant node;
    handler->Init(node, 3);
    return handler;
  }
  // An attribute handler of a transfer run.
  static com::ComPtr<cAttribHandler> TransferringAttribHandler() {
    auto handler = com::MakeObject<cAttribHandler>();
    Variant node;
    handler->Init(node, 3);
    return handler;
  }
};

TEST_F(CodeListHandlerTest, GroupsAreFoundTrimmedAndInAnyCaseAndCreatedOnce) {
  auto handler = TransferringGroupHandler();
  const Variant ctx = Context(out);
  struct Case {
    std::int32_t row;
    const char* p3;
    const char* type;
    std::int32_t id;  // 0: Empty
  } cases[] = {
      {1, "GRP", "text", 1},          // stored
      {2, "GRP", "TEXT", 1},          // surrounding blanks, other case
      {3, "GRP", "TEXT", 0},          // Null
      {1, "VIP", "BOOLEAN", 2},       // "yes": the group named like the column, created
      {2, "VIP", "BOOLEAN", 0},       // "no"
      {1, "|static|Donors", "TEXT", 3},  // a fixed name, in capitals
      {2, "|STATIC|DONORS", "TEXT", 3},
      {1, "?IGNORE?", "TEXT", 0},
      {1, "RECEIPT", "TEXT", 4},      // " Annual ": a new name, stored trimmed
      {2, "RECEIPT", "TEXT", 4},      // "annual": found again
  };
  for (const auto& c : cases) {
    Variant v = Value(*handler, ctx, SourceOn(c.row), std::string("custom::groups::DONORS::x::") + c.type, c.p3);
    if (c.id) EXPECT_EQ(v.ToInt32(), c.id) << c.p3 << " row " << c.row;
    else EXPECT_TRUE(v.IsEmpty()) << c.p3 << " row " << c.row;
  }
  // The Boolean group is named as the server spells the column (the test server folds it to lower case).
  EXPECT_EQ(Lower(Rows(out, "SELECT id, [value], description, [default], visible, [order] FROM donor_list_group ORDER BY id")),
            (std::vector<std::string>{"1|board|the board|0|1|4", "2|vip||0|1|5", "3|donors||0|1|6", "4|annual||0|1|7"}));
  // Item answers Nothing for a name or a position the cache does not hold.
  auto idOf = [&](const Variant& key) {
    const Variant item = handler->Item(key);
    return item.ToDispatch() ? com::Get(item, "GroupId").ToInt32() : -1;
  };
  EXPECT_EQ(idOf(Variant("board")), 1);
  EXPECT_EQ(idOf(Variant(std::int32_t{2})), 2);
  EXPECT_EQ(idOf(Variant("nobody")), -1);
  EXPECT_EQ(idOf(Variant(std::int32_t{4})), 4);
  EXPECT_EQ(idOf(Variant("ANNUAL")), 4) << "cached under its trimmed name";
  EXPECT_EQ(idOf(Variant(std::int32_t{5})), -1);
  EXPECT_EQ(idOf(Variant(std::int32_t{0})), -1);
}

// A group the cache holds unsaved is created under its own name and description, found in any case.
TEST_F(CodeListHandlerTest, AnUnsavedCachedGroupIsCreatedAsTheCacheNamesIt) {
  auto handler = TransferringGroupHandler();
  const Variant ctx = Context(out);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::groups::DONORS::x::TEXT", "GRP").ToInt32(), 1);
  handler->Add("Annual", "yearly givers", 0);
  const std::int32_t id = Value(*handler, ctx, SourceOn(2), "custom::groups::DONORS::x::TEXT", "RECEIPT").ToInt32();
  EXPECT_EQ(id, 2);
  EXPECT_EQ(Rows(out, "SELECT [value], description FROM donor_list_group WHERE id = 2"),
            (std::vector<std::string>{"Annual|yearly givers"}));
  EXPECT_EQ(com::Get(handler->Item(Variant("ANNUAL")), "GroupId").ToInt32(), 2) << "saved now";
}

// Groups a caller adds before the first transfer value stay in the cache when the list is read:
// a stored one takes its row's id, an unsaved one is created with the caller's description.
TEST_F(CodeListHandlerTest, GroupsAddedBeforeTheFirstReadStayInTheCache) {
  auto handler = TransferringGroupHandler();
  handler->Add("board", "added first", 0);
  handler->Add("Annual", "yearly givers", 0);
  const Variant ctx = Context(out);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::groups::DONORS::x::TEXT", "GRP").ToInt32(), 1);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(2), "custom::groups::DONORS::x::TEXT", "RECEIPT").ToInt32(), 2);
  EXPECT_EQ(Rows(out, "SELECT [value], description FROM donor_list_group WHERE id = 2"),
            (std::vector<std::string>{"Annual|yearly givers"}));
  EXPECT_EQ(handler->Count(), 2);
  EXPECT_EQ(com::Get(handler->Item(Variant("Board")), "GroupDescription").ToString(), "the board") << "read from its row";
}

// Stored names that differ only in case share one cache entry, the id of the row read last;
// a group stored after the list was read is found only once Reset has the list read again.
TEST_F(CodeListHandlerTest, CaseTwinsShareOneEntryAndResetReadsTheListAgain) {
  Exec(out, {"INSERT INTO donor_list_group ([value], description, [default], visible, [order]) "
             "VALUES ('BOARD', 'the board again', 0, 1, 5)"});
  auto handler = TransferringGroupHandler();
  const Variant ctx = Context(out);
  const char* text = "custom::groups::DONORS::x::TEXT";
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), text, "GRP").ToInt32(), 2);
  EXPECT_EQ(handler->Count(), 1);
  Exec(out, {"INSERT INTO donor_list_group ([value], description, [default], visible, [order]) "
             "VALUES ('GALA', '', 0, 1, 6)"});
  handler->Reset();
  EXPECT_FALSE(handler->GroupsLoaded());
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), text, "|STATIC|gala").ToInt32(), 3);
  EXPECT_TRUE(handler->GroupsLoaded());
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_group"), std::vector<std::string>{"3"}) << "nothing created";
}

TEST_F(CodeListHandlerTest, GroupHandlersOutsideTransferTouchNothingAndAShortTextFails) {
  auto handler = com::MakeObject<cGroupHandler>();
  Variant node;
  handler->Init(node, 2);
  EXPECT_TRUE(Value(*handler, Context("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nonexistent/x.bds"), SourceOn(1),
                    "custom::groups::DONORS::x::TEXT", "GRP")
                  .IsEmpty());
  handler->Init(node, 3);
  EXPECT_THROW(Value(*handler, Context(out), SourceOn(1), "custom::groups::DONORS::x", "GRP"), com::ComError);
}

// A group that cannot be created answers 0, as the importer writes for no value, and is not
// cached; a stored group still answers its id.
TEST_F(CodeListHandlerTest, AFailedCreationAnswersZeroAndCachesNothing) {
  auto handler = TransferringGroupHandler();
  const Variant ctx = Context(out);
  const char* text = "custom::groups::DONORS::x::TEXT";
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), text, "GRP").ToInt32(), 1);
  Exec(out, {"DROP TABLE donor_list_group"});
  const Variant failed = Value(*handler, ctx, SourceOn(3), text, "RECEIPT");
  EXPECT_FALSE(failed.IsEmpty());
  EXPECT_EQ(failed.ToInt32(), 0);
  EXPECT_EQ(handler->Item(Variant("Monthly")).ToDispatch(), nullptr) << "nothing cached";
  EXPECT_EQ(Value(*handler, ctx, SourceOn(2), text, "GRP").ToInt32(), 1);
}

TEST_F(CodeListHandlerTest, TheOutlookGroupIsTheContactsFolderAndBothClassesShareTheCache) {
  // A contact whose folder is named "Friends" (then "family").
  class Folder : public com::Object {
   public:
    std::string name = "Friends";
    std::string Name() const { return name; }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Folder>("Folder").Get("Name", &Folder::Name).Done();
      return t;
    }
  };
  class Contact : public com::Object {
   public:
    com::ComPtr<Folder> folder = com::MakeObject<Folder>();
    Variant Parent() const { return Variant(static_cast<com::IDispatch*>(folder.get())); }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Contact>("Contact").Get("Parent", &Contact::Parent).Done();
      return t;
    }
  };
  auto outlook = com::MakeObject<cGroupHandlerOutlook>();
  auto plain = com::MakeObject<cGroupHandler>();
  Variant node;
  outlook->Init(node, 3);
  plain->Init(node, 3);
  const Variant ctx = Context(out, 4);
  auto contactSource = com::MakeObject<tarvex::xSource>();
  auto contact = com::MakeObject<Contact>();
  contactSource->CurContact = Variant(static_cast<com::IDispatch*>(contact.get()));
  const std::int32_t id =
      Value(*outlook, ctx, Variant(static_cast<com::IDispatch*>(contactSource.get())), "custom::g::X::Y::TEXT", "")
          .ToInt32();
  EXPECT_EQ(id, 2);
  EXPECT_EQ(Value(*plain, ctx, SourceOn(1), "custom::groups::DONORS::x::TEXT", "|STATIC|friends").ToInt32(), id);
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_group"), std::vector<std::string>{"2"});
  // The other way round: a group the column handler creates is the folder's of the same name.
  const std::int32_t family = Value(*plain, ctx, SourceOn(1), "custom::groups::DONORS::x::TEXT", "|STATIC|Family").ToInt32();
  EXPECT_EQ(family, 3);
  contact->folder->name = "family";
  EXPECT_EQ(Value(*outlook, ctx, Variant(static_cast<com::IDispatch*>(contactSource.get())), "custom::g::X::Y::TEXT", "")
                .ToInt32(),
            family);
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_group"), std::vector<std::string>{"3"});
}

TEST_F(CodeListHandlerTest, AttributesTakeTheirListFromDonorLists) {
  auto handler = TransferringAttribHandler();
  const Variant ctx = Context(out);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::a::DONORS::x::RECEIPTGROUP", "RECEIPT").ToInt32(), 1);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(2), "custom::a::DONORS::x::receiptgroup", "RECEIPT").ToInt32(), 1);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(3), "custom::a::DONORS::x::RECEIPTGROUP", "RECEIPT").ToInt32(), 2);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::a::DONORS::x::HONORARIUM", "|STATIC|In memory").ToInt32(), 1);
  EXPECT_EQ(Rows(out, "SELECT [value], [default], visible, [order] FROM donor_list_receiptgroup ORDER BY id"),
            (std::vector<std::string>{"Annual|0|1|1", "Monthly|0|1|2"}));
  EXPECT_EQ(Rows(out, "SELECT [value], [title] FROM donor_list_honorarium"), std::vector<std::string>{"IN MEMORY|IN MEMORY"});
  // An unknown kind fails; outside transfer mode and for "?IGNORE?" the default comes back.
  EXPECT_THROW(Value(*handler, ctx, SourceOn(1), "custom::a::DONORS::x::NOSUCHLIST", "RECEIPT"), com::ComError);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::a::DONORS::x::RECEIPTGROUP", "?ignore?", "9").ToString(), "9");
  // A blank text names no item: the default comes back and nothing is added.
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::a::DONORS::x::RECEIPTGROUP", "|STATIC|  ", "9").ToString(), "9");
  EXPECT_EQ(Value(*handler, ctx, SourceOn(2), "custom::a::DONORS::x::RECEIPTGROUP", "|STATIC|", "9").ToString(), "9");
  EXPECT_EQ(Rows(out, "SELECT [value] FROM donor_list_receiptgroup ORDER BY id"),
            (std::vector<std::string>{"Annual", "Monthly"}));
  Variant node;
  handler->Init(node, 2);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::a::DONORS::x::RECEIPTGROUP", "RECEIPT", "9").ToString(), "9");
}

// An item whose row cannot be added fails the value rather than answering 0 as its id; the texts
// the list holds still answer.
TEST_F(CodeListHandlerTest, AFailedAttributeInsertRaisesRatherThanAnsweringAnId) {
  auto handler = TransferringAttribHandler();
  const Variant ctx = Context(out);
  const char* text = "custom::a::DONORS::x::RECEIPTGROUP";
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), text, "RECEIPT").ToInt32(), 1);
  Exec(out, {"DROP TABLE donor_list_receiptgroup"});
  EXPECT_THROW(Value(*handler, ctx, SourceOn(3), text, "RECEIPT"), com::ComError);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(2), text, "RECEIPT").ToInt32(), 1);
}

TEST_F(CodeListHandlerTest, AResetAttributeHandlerKeepsItsListsAndTheDonorListCache) {
  auto handler = TransferringAttribHandler();
  const Variant ctx = Context(out);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(1), "custom::a::DONORS::x::RECEIPTGROUP", "RECEIPT").ToInt32(), 1);
  handler->Reset();
  // Neither donor_lists nor the list's table is read again: the known text answers from the list.
  Exec(out, {"DROP TABLE donor_lists"});
  EXPECT_EQ(handler->Count(), 1);
  EXPECT_EQ(Value(*handler, ctx, SourceOn(2), "custom::a::DONORS::x::RECEIPTGROUP", "RECEIPT").ToInt32(), 1);
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_receiptgroup"), std::vector<std::string>{"1"});
}

TEST_F(CodeListHandlerTest, TheDonorsReceiptGroupIsTheDefaultForIgnoredValues) {
  auto handler = TransferringAttribHandler();
  const Variant ctx = Context(out);
  auto table = com::MakeObject<tarvex::xTable>();
  auto field = com::MakeObject<tarvex::xField>();
  field->Name = "FKdefaultReceiptGroup";
  field->Value = Variant(std::int32_t{5});
  table->cFields.Add(field, field->Name);
  // A source on the row whose donor table the run has looked up.
  auto sourceOn = [&](std::int32_t row) {
    Variant src = SourceOn(row);
    source->DestTables.Add(table, "donor_donors_persist_FKdefaultReceiptGroup");
    return src;
  };
  const char* text = "custom::a::DONORS::x::DONORRECEIPTGROUP";
  // An ignored value and a Null cell (row 3's Grp) alike give the stored donor's group, else 1.
  for (const bool stored : {false, true}) {
    table->HasRecord = stored;
    const char* expected = stored ? "5" : "1";
    EXPECT_EQ(Value(*handler, ctx, sourceOn(1), text, "?IGNORE?").ToString(), expected);
    EXPECT_EQ(Value(*handler, ctx, sourceOn(3), text, "GRP").ToString(), expected);
  }
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_receiptgroup"), std::vector<std::string>{"0"});
}

// From a folder of contact cards the text is the current card's property that the parameter names.
TEST_F(CodeListHandlerTest, AContactSourceNamesTheItemByTheCardsProperty) {
  class Contact : public com::Object {
   public:
    std::string Categories() const { return " Annual "; }
    const com::DispatchTable& Table() const override {
      static const auto t = com::DispatchTable::Build<Contact>("Contact").Get("Categories", &Contact::Categories).Done();
      return t;
    }
  };
  auto handler = TransferringAttribHandler();
  const Variant ctx = Context(out, 4);
  auto contactSource = com::MakeObject<tarvex::xSource>();  // no record set: a read of one would fail
  auto contact = com::MakeObject<Contact>();
  contactSource->CurContact = Variant(static_cast<com::IDispatch*>(contact.get()));
  const Variant src(static_cast<com::IDispatch*>(contactSource.get()));
  const char* text = "custom::a::DONORS::x::RECEIPTGROUP";
  EXPECT_EQ(Value(*handler, ctx, src, text, "CATEGORIES").ToInt32(), 1);
  EXPECT_EQ(Value(*handler, ctx, src, text, "CATEGORIES").ToInt32(), 1);
  // A name that is no card property gives the empty text, which names no item.
  EXPECT_EQ(Value(*handler, ctx, src, text, "NOSUCHPROPERTY", "9").ToString(), "9");
  EXPECT_EQ(Rows(out, "SELECT [value] FROM donor_list_receiptgroup ORDER BY id"), (std::vector<std::string>{"Annual"}));
}

TEST_F(CodeListHandlerTest, TwoDestinationsOnOneThreadKeepTheirOwnIds) {
  testing_support::TempDir other;
  const std::string second = tarvex_test::NewOutput(other, "second.bds");
  Exec(second, {(std::string("CREATE TABLE donor_list_group ") + kListColumns + ")").c_str(),
                "INSERT INTO donor_list_group ([value], [default], visible, [order]) VALUES ('x', 0, 1, 1)",
                "INSERT INTO donor_list_group ([value], [default], visible, [order]) VALUES ('Board', 0, 1, 2)"});
  auto handler = TransferringGroupHandler();
  const char* text = "custom::groups::DONORS::x::TEXT";
  EXPECT_EQ(Value(*handler, Context(out), SourceOn(1), text, "GRP").ToInt32(), 1);
  EXPECT_EQ(Value(*handler, Context(second), SourceOn(1), text, "GRP").ToInt32(), 2);
  EXPECT_EQ(Value(*handler, Context(out), SourceOn(1), text, "GRP").ToInt32(), 1);
}

TEST_F(CodeListHandlerTest, AnImportWritesTheHandlersRowsInItsOwnTransaction) {
  const std::string map =
      std::string("<import><source type='") + tarvex_test::kOutputType + "' connstr='" + in +
      "'/><destination type='" + tarvex_test::kOutputType + "' connstr='" + out +
      "'/><sourcedata name='Donors' type='TABLE'>"
      "<custom name='groups' progid='BVHandler.cGroupHandler'/>"
      "<custom name='attribs' progid='BVHandler.cAttribHandler'/>"
      "<table name='donor_donors' key='donor'>"
      "<field name='lname' type='VARCHAR' size='50' handler='field::DONORS::Last'/>"
      "<field name='FKgroup' type='INTEGER' handler='custom::groups::DONORS::Grp::TEXT'/>"
      "<field name='FKvip' type='INTEGER' handler='custom::groups::DONORS::Vip::BOOLEAN'/>"
      "<field name='FKreceipt' type='INTEGER' handler='custom::attribs::DONORS::Receipt::RECEIPTGROUP'/>"
      "</table></sourcedata></import>";
  Transfer(map);
  // An Empty answer is written as 0 into an INTEGER field.
  EXPECT_EQ(Rows(out, "SELECT lname, FKgroup, FKvip, FKreceipt FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"Lee|1|2|1", "Ng|1|0|1", "Ott|0|0|2"}));
  EXPECT_EQ(Lower(Rows(out, "SELECT [value] FROM donor_list_group ORDER BY id")), (std::vector<std::string>{"board", "vip"}));
}

// A delimited text file's empty cells (an empty field, a quoted empty or blank text) name no
// list item: the import writes each donor without a receipt group, adds nothing to the list and
// warns of nothing.
TEST_F(CodeListHandlerTest, AnImportedRowWithAnEmptyAttributeCellGetsTheDefault) {
  std::filesystem::create_directory(dir / "text");
  std::ofstream(dir / "text" / "donors.csv", std::ios::binary)
      << "ID,Last,Receipt\r\n1,Lee,Annual\r\n2,Ng,\r\n3,Ott,\"  \"\r\n4,Poe,\"\"\r\n5,Roe,annual\r\n";
  const std::string map =
      "<import><source type='ACCESS' connstr='Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / "text").string() +
      ";Extended Properties=\"text;HDR=Yes\"'/><destination type='" + tarvex_test::kOutputType + "' connstr='" + out +
      "'/><sourcedata name='[donors#csv]' key='DONORS' type='TABLE'>"
      "<custom name='attribs' progid='BVHandler.cAttribHandler'/>"
      "<table name='donor_donors' key='donor'>"
      "<field name='lname' type='VARCHAR' size='50' handler='field::DONORS::Last'/>"
      "<field name='FKreceipt' type='INTEGER' handler='custom::attribs::DONORS::Receipt::RECEIPTGROUP'/>"
      "</table></sourcedata></import>";
  EXPECT_EQ(Transfer(map), "");
  EXPECT_EQ(context->Trace().Log().find("WARNING"), std::string::npos) << context->Trace().Log();
  EXPECT_EQ(Rows(out, "SELECT lname, FKreceipt FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"Lee|1", "Ng|0", "Ott|0", "Poe|0", "Roe|1"}));
  EXPECT_EQ(Rows(out, "SELECT [value] FROM donor_list_receiptgroup"), std::vector<std::string>{"Annual"});
}

}  // namespace
}  // namespace bvhandler
