// Commands with parameters, streams, the catalog and the class registry.
#include "fixture.h"

#include "ado/command.h"
#include "ado/register.h"
#include "ado/stream.h"
#include "com/enum.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"

namespace ado::testing {
namespace {

using com::Variant;

// Each test starts with an empty donors table. Two column types matter to the expectations: Name
// compares without case, and Gift is a currency, which keeps four decimals.
class CommandTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    Native("CREATE TABLE donors (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE NOCASE, Gift CURRENCY)");
  }
};

TEST_F(CommandTest, ParametersAreBoundNotPasted) {
  auto cmd = com::MakeObject<Command>();
  Variant c(cmd);
  com::PutRef(c, "ActiveConnection", Variant(conn_));
  com::Put(c, "CommandText", "INSERT INTO donors (Name, Gift) VALUES (?, ?)");
  com::Put(c, "CommandTimeout", 60);
  auto params = com::Get(c, "Parameters");
  // Pasted into the statement, this value would close its literal at the quote and go on to drop
  // the table. Reading it back whole, from a table that still exists, shows it went in as a value.
  com::Call(params, "Append", com::Call(c, "CreateParameter", "name", adVarWChar, adParamInput, 50, "O'Brien'); DROP TABLE donors; --"));
  // Currency holds four decimals, so 12.345678 is rounded on the way in and reads back as 12.3457.
  com::Call(params, "Append", com::Call(c, "CreateParameter", "gift", adCurrency, adParamInput, 8, 12.345678));
  Variant affected;
  com::Call(c, "Execute", com::Ref(affected));
  EXPECT_EQ(affected.ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT Name FROM donors").ToString(), "O'Brien'); DROP TABLE donors; --");
  EXPECT_EQ(Scalar("SELECT Gift FROM donors").ToDouble(), 12.3457);
  com::Put(com::Get(params, "Item", "name"), "Value", "Second");
  com::Call(c, "Execute");
  // A new command text leaves the parameters in place, so the second one is deleted to leave one
  // value for the one marker.
  cmd->SetCommandText("SELECT Name FROM donors WHERE Name = ?");
  com::Call(params, "Delete", 1);
  // The lower-case value finds the row "Second" through the column's NOCASE collation.
  com::Put(com::Get(params, "Item", 0), "Value", "second");
  auto rs = com::MakeObject<Recordset>();
  rs->Open(c, com::Missing(), adOpenStatic, adLockReadOnly, std::nullopt);
  EXPECT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Value(0).ToString(), "Second");
}

// A command run again and again is translated once; its table made anew in between (other
// types, another column order) takes the next rows as the new table declares them.
TEST_F(CommandTest, ACommandRunAgainAfterItsTableIsMadeAnewWritesTheNewTable) {
  auto cmd = com::MakeObject<Command>();
  Variant c(cmd);
  com::PutRef(c, "ActiveConnection", Variant(conn_));
  com::Put(c, "CommandText", "INSERT INTO donors (Name, Gift) VALUES (?, ?)");
  auto params = com::Get(c, "Parameters");
  com::Call(params, "Append", com::Call(c, "CreateParameter", "name", adVarWChar, adParamInput, 50, "Ada"));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "gift", adVarWChar, adParamInput, 50, "12.5"));
  for (int i = 0; i < 3; ++i) com::Call(c, "Execute");
  EXPECT_EQ(Scalar("SELECT SUM(Gift) FROM donors").ToDouble(), 37.5);
  // Neither the command's text nor its connection is set again after this, so the next run has to
  // notice the changed table by itself.
  Native("DROP TABLE donors");
  // Gift moves to the front and becomes text. "twelve" is no currency amount, so it is stored as
  // written only if the new declaration is used, not the one the first three runs met.
  Native("CREATE TABLE donors (Gift TEXT(20), Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50))");
  com::Put(com::Get(params, "Item", "gift"), "Value", "twelve");
  com::Call(c, "Execute");
  EXPECT_EQ(Scalar("SELECT Gift FROM donors WHERE Name = 'Ada'").ToString(), "twelve");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donors").ToInt32(), 1);
}

// A text is used whole or refused: a NUL would cut it, bytes that are no UTF-8 would match
// nothing; as a parameter and in the statement text alike.
TEST_F(CommandTest, TextThatCannotBeStoredWholeIsRefused) {
  Native("INSERT INTO donors (Name) VALUES ('a'), ('ab'), ('abc')");
  // In turn: an embedded NUL (the explicit length 3 keeps the string from ending there), a byte
  // that never occurs in UTF-8, a two-byte lead followed by "(" instead of a continuation byte,
  // and an encoded surrogate, U+D800.
  const std::string texts[] = {std::string("a\0b", 3), "a\xff", "\xc3\x28", "a\xed\xa0\x80"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    auto cmd = com::MakeObject<Command>();
    Variant c(cmd);
    com::PutRef(c, "ActiveConnection", Variant(conn_));
    // The wildcard is joined to the value inside the statement. Were "a\0b" cut at its NUL, the
    // pattern would become 'a%' and count all three rows, a wrong answer with no error.
    com::Put(c, "CommandText", "SELECT COUNT(*) FROM donors WHERE Name LIKE ? & '%'");
    com::Call(com::Get(c, "Parameters"), "Append", com::Call(c, "CreateParameter", "n", adVarWChar, adParamInput, 50, text));
    std::string why;
    EXPECT_EQ(HResultOf([&] { com::Call(c, "Execute"); }, &why), DB_E_CANTCONVERTVALUE);
    // Only the first text holds a NUL; the other three must be reported as invalid UTF-8.
    EXPECT_NE(why.find(text.find('\0') != std::string::npos ? "NUL character" : "not valid UTF-8"), std::string::npos) << why;
    EXPECT_EQ(HResultOf([&] { Scalar("SELECT COUNT(*) FROM donors WHERE Name LIKE '" + text + "%'"); }, &why),
              DB_E_ERRORSINCOMMAND);
  }
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM donors WHERE Name LIKE 'a\xc3\xa9%'").ToInt32(), 0);  // sound text still runs
}

// The statement is kept between runs: a run given fewer values than its markers, or none, or one
// whose values failed to bind, leaves no earlier run's value in a marker.
TEST_F(CommandTest, AMarkerWithoutAValueReadsNullWhateverRanBefore) {
  // Kept in one string so that the command and the connection run exactly the same statement text.
  const std::string insert = "INSERT INTO donors (Name, Gift) VALUES (?, ?)";
  auto cmd = com::MakeObject<Command>();
  Variant c(cmd);
  com::PutRef(c, "ActiveConnection", Variant(conn_));
  com::Put(c, "CommandText", insert);
  auto params = com::Get(c, "Parameters");
  com::Call(params, "Append", com::Call(c, "CreateParameter", "name", adVarWChar, adParamInput, 50, "Ann"));
  com::Call(params, "Append", com::Call(c, "CreateParameter", "gift", adCurrency, adParamInput, 8, 5));
  Variant affected;
  com::Call(c, "Execute");
  // The array takes the place of the parameter collection for this run. It holds one value for two
  // markers, so Gift must be Null although the collection still holds 5.
  com::Call(c, "Execute", com::Ref(affected), Variant(com::SafeArray::FromVector({Variant("Bob")})));
  conn_->Execute(insert, affected, com::Missing());
  // This run must add no row, and the next one, given only "Cy", must not pick up the gift of 5
  // from it or from the first run.
  com::Put(com::Get(params, "Item", "name"), "Value", std::string("a\0b", 3));  // refused while binding
  EXPECT_EQ(HResultOf([&] { com::Call(c, "Execute"); }), DB_E_CANTCONVERTVALUE);
  com::Call(c, "Execute", com::Ref(affected), Variant(com::SafeArray::FromVector({Variant("Cy")})));
  // Ids grow with each insert, so ordering by them lists the rows in the order of the runs that
  // wrote them.
  auto rs = conn_->Execute("SELECT Name, Gift FROM donors ORDER BY Id", affected, com::Missing());
  std::vector<std::string> rows;
  for (; !rs->EOF_(); rs->MoveNext())
    rows.push_back((rs->Value(0).IsNull() ? "Null" : rs->Value(0).ToString()) + "/" +
                   (rs->Value(1).IsNull() ? "Null" : rs->Value(1).ToString()));
  EXPECT_EQ(rows, (std::vector<std::string>{"Ann/5", "Bob/Null", "Null/Null", "Cy/Null"}));
}

// The statement itself is sound, which leaves the absent connection as the only cause of the
// error.
TEST_F(CommandTest, ExecuteWithoutConnectionFails) {
  auto cmd = com::MakeObject<Command>();
  cmd->SetCommandText("SELECT 1");
  Variant affected;
  EXPECT_EQ(HResultOf([&] { cmd->Execute(affected, com::Missing(), com::Missing()); }), adErrInvalidConnection);
}

class StreamTest : public DatabaseTest {};

TEST_F(StreamTest, BinaryRoundTripThroughFilesAndAField) {
  std::string file = (dir_ / "blob.bin").string();
  // The zeros and the 255 would be lost or changed if the bytes were handled as text anywhere on
  // the way.
  std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0, 42};
  auto s = com::MakeObject<Stream>();
  s->SetType(adTypeBinary);
  s->Open(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  s->Write(Variant(com::SafeArray::FromBytes(bytes)));
  EXPECT_EQ(s->Size(), 6);
  s->SaveToFile(file, adSaveCreateOverWrite);
  // The save just before made the file, so a save that may only create a new one has to fail.
  EXPECT_EQ(HResultOf([&] { s->SaveToFile(file, adSaveCreateNotExist); }), adErrWriteFile);
  s->Close();
  // A second stream makes sure the bytes come from the file and not from what the first one still
  // held. It reads without setting a position, so loading must leave it at the start.
  auto t = com::MakeObject<Stream>();
  t->SetType(adTypeBinary);
  t->Open(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  t->LoadFromFile(file);
  Variant all = t->Read(std::nullopt);
  EXPECT_EQ(all.RawArray()->bytes(), bytes);
  EXPECT_TRUE(t->EOS());
  Native("CREATE TABLE blobs (Id INTEGER PRIMARY KEY, Data LONGBINARY)");
  Native("INSERT INTO blobs (Id) VALUES (1)");
  auto rs = Open("SELECT Id, Data FROM blobs");
  rs->SetValue(1, all);
  rs->Update(com::Missing(), com::Missing());
  // Read through a new record set, so the value comes from the database and not from the row just
  // edited.
  auto back = Open("SELECT Data FROM blobs");
  EXPECT_EQ(back->Value(0).RawArray()->bytes(), bytes);
  EXPECT_EQ(back->GetFields()->Item(Variant(0))->ActualSize(), 6);
  EXPECT_EQ(HResultOf([&] { t->LoadFromFile((dir_ / "missing").string()); }), adErrFileNotFound);
}

TEST_F(StreamTest, TextInEachCharset) {
  struct Case {
    const char* charset;
    std::size_t size;  // bytes for "h\u00e9" plus a CRLF
  };
  // The first line's size by charset: Unicode has a 2-byte mark, two characters of 2 bytes and a
  // 4-byte CRLF, 10 in all; UTF-8 has 1 + 2 bytes and a 2-byte CRLF with no mark, 5; windows-1252
  // has 1 + 1 + 2, 4.
  const Case cases[] = {{"Unicode", 2 + 4 + 4}, {"utf-8", 3 + 2}, {"windows-1252", 2 + 2}};
  for (const auto& c : cases) {
    auto s = com::MakeObject<Stream>();
    s->SetCharset(c.charset);
    s->Open(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
    s->WriteText("h\xC3\xA9", adWriteLine);
    s->WriteText("second", std::nullopt);
    // "second" adds 12 bytes at two per character, else 6, giving totals of 22, 11 and 10. A first
    // line of 10 bytes stands for the two-byte charset here, so another case of that size would
    // need a different test.
    EXPECT_EQ(s->Size(), static_cast<std::int32_t>(c.size + (c.size == 10 ? 12 : 6))) << c.charset;
    // Position 0 lies before the Unicode mark, yet the line read next must contain neither the
    // mark nor the CRLF.
    s->SetPosition(0);
    EXPECT_EQ(s->ReadText(adReadLine), "h\xC3\xA9") << c.charset;
    EXPECT_EQ(s->ReadText(std::nullopt), "second") << c.charset;
    EXPECT_EQ(HResultOf([&] { s->Read(std::nullopt); }), adErrIllegalOperation);
  }
  // This stream is never opened: the charset is refused for its name, the read because the stream
  // is closed.
  auto s = com::MakeObject<Stream>();
  EXPECT_EQ(HResultOf([&] { s->SetCharset("klingon"); }), adErrInvalidArgument);
  EXPECT_EQ(HResultOf([&] { s->ReadText(std::nullopt); }), adErrObjectClosed);
}

class CatalogTest : public DatabaseTest {};

TEST_F(CatalogTest, TablesTypesAndPrimaryKeys) {
  Native("CREATE TABLE donor_keyed (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50))");
  Native("CREATE TABLE donor_pair (a INTEGER, b TEXT, PRIMARY KEY (a, b))");
  Native("CREATE TABLE donor_loose (x INTEGER, y TEXT)");
  // SQLite index names are shared by the whole schema, so the table's name is part of this one;
  // the catalog must give it back as plain "idx_x".
  Native("CREATE INDEX \"donor_loose.idx_x\" ON donor_loose (x)");
  Native("CREATE VIEW donor_view AS SELECT * FROM donor_keyed");
  auto catalog = com::MakeObject<Catalog>();
  Variant cat(catalog);
  com::PutRef(cat, "ActiveConnection", Variant(conn_));
  std::string seen;
  com::ForEach(com::Get(cat, "Tables"), [&](const Variant& table) {
    std::string name = com::Get(table, "Name").ToString();
    bool pk = false;
    // SQLite makes no index for an INTEGER PRIMARY KEY, so for donor_keyed the catalog has to
    // present one itself. donor_loose has an index that is not a primary key and must stay
    // unmarked.
    com::ForEach(com::Get(table, "Indexes"), [&](const Variant& index) {
      pk = pk || com::Get(index, "PrimaryKey").ToBool();
    });
    seen += name + ":" + com::Get(table, "Type").ToString() + (pk ? "+pk" : "") + " ";
  });
  // The tables come by name, not in order of creation (donor_pair was made before donor_loose),
  // and the view is listed among them.
  EXPECT_EQ(seen, "donor_keyed:TABLE+pk donor_loose:TABLE donor_pair:TABLE+pk donor_view:VIEW ");
  auto indexes = com::Get(com::Get(com::Get(cat, "Tables"), "Item", "donor_pair"), "Indexes");
  auto pkCols = com::Get(com::Get(indexes, "Item", "PrimaryKey"), "Columns");
  EXPECT_EQ(com::Get(pkCols, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Get(pkCols, "Item", 1), "Name").ToString(), "b");
  auto loose = com::Get(com::Get(com::Get(cat, "Tables"), "Item", "donor_loose"), "Indexes");
  EXPECT_EQ(com::Get(com::Get(loose, "Item", 0), "Name").ToString(), "idx_x");
  auto cols = com::Get(com::Get(com::Get(cat, "Tables"), "Item", "donor_keyed"), "Columns");
  EXPECT_EQ(com::Get(com::Get(cols, "Item", "Name"), "DefinedSize").ToInt32(), 50);
}

TEST_F(CatalogTest, CreateRefusesAnExistingFileAndCanSetAPassword) {
  auto catalog = com::MakeObject<Catalog>();
  // path_ is the database the fixture already made, so creating over it must fail.
  EXPECT_EQ(HResultOf([&] { catalog->Create(JetConnectionString(path_)); }), com::E_FAIL);
  std::string other = (dir_ / "locked.bds").string();
  catalog->Create(JetConnectionString(other, "Jet OLEDB:Database Password=pw;"));
  auto c = com::MakeObject<Connection>();
  // The connection string leaves out the password the file was created with.
  EXPECT_EQ(HResultOf([&] { c->Open(Variant(JetConnectionString(other)), com::Missing(), com::Missing(), com::Missing()); }),
            DB_SEC_E_AUTH_FAILED);
}

TEST(RegistryTest, EveryClassIsCreatedByItsProgId) {
  com::ClassRegistry registry;
  RegisterAdoClasses(registry);
  // The names also cover lookup rules: a versioned name is accepted, and letter case does not
  // matter, as ComputerInfo is asked for under two spellings here and below.
  const char* progIds[] = {"ADODB.Connection", "ADODB.Recordset", "ADODB.Command", "ADODB.Stream", "adox.catalog",
                           "ADODB.Connection.6.0", "QUORVANE_1_12.AccessDatabase", "Quorvane_1_12.ComputerInfo", "JRO.JetEngine"};
  for (const char* id : progIds) EXPECT_TRUE(registry.CreateObject(id)) << id;
  auto info = registry.CreateObject("QUORVANE_1_12.ComputerInfo");
  EXPECT_FALSE(com::Get(info, "Name").ToString().empty());
}

}  // namespace
}  // namespace ado::testing
