// The document provider on a Jet file, reached by name as the host's document object reaches
// it: the guards, loading and opening, data sets, settings, new records, transactions, the
// administrator-only members and the lock messages.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DocumentProvider.h"
#include "datastore/SigninChecks.h"
#include "store_fixture.h"

namespace benivo::testds {
namespace {

using com::Variant;

class DocumentTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(0, true);
  }
  void Open() {
    doc->Load(path, "Ada");
    doc->OpenDataStore();
  }
  std::string LastError() const { return app->shell->errors.empty() ? "" : app->shell->errors.back().message; }
  com::ComPtr<DocumentProvider> doc;
};

// One sign-in connects to its file once: the store the load connected to read the name is the
// one every opening after it uses, handed on by each close and let go at the sign-in's end;
// an opening after the sign-in attaches and checks the file afresh.
TEST_F(DocumentTest, OneSigninConnectsOnceAndAnOpeningAfterItAfresh) {
  TakeStoreTraces();
  {
    const datastore::SigninChecks signin;
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    const com::ComPtr<com::IDispatch> first = doc->DataStore();
    doc->CloseDataStore();
    doc->OpenDataStore();
    EXPECT_EQ(doc->DataStore().get(), first.get());
    EXPECT_EQ(TakeStoreTraces(), (std::vector<std::string>{"Attaching to datastore: " + path,
                                                           "Validation successful: " + path,
                                                           "Connecting to datastore: " + path}));
    doc->CloseDataStore();
  }
  EXPECT_EQ(TakeStoreTraces(), std::vector<std::string>{"Disconnecting from datastore: " + path});
  doc->OpenDataStore();
  EXPECT_EQ(TakeStoreTraces(),
            (std::vector<std::string>{"Attaching to datastore: " + path, "Validation successful: " + path}));
}

TEST_F(DocumentTest, GuardsNameWhatIsMissing) {
  struct Case { bool session; bool open; const char* member; const char* message; };
  const Case cases[] = {
      {false, false, "Execute", "Access denied. Make sure you are signed in."},
      {true, false, "Execute", "Operation failed. A datastore is not open."},
      {false, false, "GetLock", "Operation failed. A datastore is not open."},  // checks the store first
      {false, true, "Execute", "Access denied. Make sure you are signed in."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    app->security->hasSession = true;
    doc->SetDocumentType(0, true);
    if (c.open) Open();
    app->security->hasSession = c.session;
    if (std::string(c.member) == "GetLock")
      EXPECT_THROW(com::Call(doc, "GetLock", "donor", 1), com::ComError);
    else
      EXPECT_THROW(com::Call(doc, "Execute", "DELETE FROM probe"), com::ComError);
    EXPECT_EQ(LastError(), c.message);
    EXPECT_EQ(app->shell->errors.back().code, 1717);
  }
}

TEST_F(DocumentTest, LoadRemembersWithoutOpening) {
  doc->Load(path, "Ada");
  EXPECT_EQ(app->preferences->GetValue("provider", "last-database-name", Variant()).ToString(), "Friends of the Park");
  EXPECT_EQ(app->preferences->GetValue("provider", "last-database-path", Variant()).ToString(), path);
  EXPECT_EQ(app->preferences->GetValue("provider", path, Variant()).ToString(), "Ada");
  EXPECT_EQ(app->preferences->identities->current->name, "Ada");
  EXPECT_FALSE(doc->DataStore());
  EXPECT_EQ(doc->GetPath(), path);
  doc->Load(path, "Ada");  // still closed, so a second load passes

  auto other = com::MakeObject<DocumentProvider>();
  other->SetDocumentType(0);
  EXPECT_THROW(other->Load((dir / "org.mdb").string(), "Bob"), com::ComError);
  EXPECT_EQ(app->preferences->identities->current->name, "Ada");
  EXPECT_EQ(app->preferences->GetValue("provider", "last-database-path", Variant()).ToString(), path);
}

// Choosing a file after a server database forgets the server, so the next start opens the file
// and no protected server password stays behind.
TEST_F(DocumentTest, LoadingAFileForgetsTheServerChosenBefore) {
  const char* server[] = {"last-database-host", "last-database-username", "last-database-password"};
  for (const char* name : server) app->preferences->PutValue("provider", name, Variant("from before"));
  doc->Load(path, "Ada");
  for (const char* name : server) {
    SCOPED_TRACE(name);
    EXPECT_EQ(app->preferences->GetValue("provider", name, Variant("absent")).ToString(), "");
  }
  EXPECT_EQ(app->preferences->GetValue("provider", "last-database-path", Variant()).ToString(), path);
}

// By name, as pages and the provider handler set it: the reset may be left out.
TEST_F(DocumentTest, DocumentTypeStaysUntilReset) {
  com::Call(doc, "SetDocumentType", 1);  // no reset: the Jet back end stays
  EXPECT_EQ(doc->DocumentType(), 0);
  com::Call(doc, "SetDocumentType", 2, true);
  EXPECT_EQ(doc->DocumentType(), 0);
  com::Call(doc, "SetDocumentType", 1, true);
  EXPECT_EQ(doc->DocumentType(), 1);
  auto fresh = com::MakeObject<DocumentProvider>();
  EXPECT_NO_THROW(com::Call(fresh, "Update"));
  EXPECT_THROW(fresh->GetName(), com::ComError);
  com::Call(fresh, "SetDocumentType", 1);  // the first type set needs no reset
  EXPECT_EQ(fresh->DocumentType(), 1);
}

// By name the document answers the host's contract, its dispatch interface and the core-only
// members, in that order, and nothing besides: what the core's classes ask of a file beyond
// them (the check-up's readings, the other connections, the move to a server) is C++ only.
TEST_F(DocumentTest, AnswersByNameItsMembersAndNoOthers) {
  const std::vector<std::string> expected = {
      "Update", "GetName", "GetPath", "SetDocumentType", "Host", "Username", "password", "Size", "Load", "LoadSample",
      "AssertPermissions", "GetDataSet", "GetDisconnectedDataSet", "id", "Execute", "GetNewRecord", "Setting",
      "Compact", "Preferences", "PreferencesBlobForUser", "PreferencesBlob", "ResetPreferences", "LoadPreferences",
      "PutBLOB", "GetBLOB", "ClearBLOB", "BeginTrans", "CommitTrans", "RollbackTrans", "Backup", "RemoveAllLocks",
      "GetLock", "GetDatabaseLock", "GetNewRecordLock", "Locked", "RenameTable", "Protected", "ProtectedPassword",
      "ClearPassword", "ChangePassword", "ChangeName", "Reload", "Connect", "Disconnect", "GetTablesWithNoPrimaryKeys",
      "DataStore", "OpenDataStore", "CloseDataStore", "IsOpenedAsNew", "OpenDataStoreAsNew"};
  std::vector<std::string> names;
  for (const auto& m : doc->Table().members()) names.push_back(m.name);
  EXPECT_EQ(names, expected);
  for (const char* cppOnly : {"UpsizeDatabase", "UpsizeSummary", "CheckIntegrity", "FreeSpace", "OtherConnections"}) {
    com::DISPID id = 0;
    EXPECT_EQ(doc->GetIDsOfNames(cppOnly, id), com::DISP_E_UNKNOWNNAME) << cppOnly;
  }
}

// What differs by type before any store is open: the path nothing remembered, the sample a
// server document does not offer, and a file document's load that ignores the server's three.
TEST_F(DocumentTest, ClosedDocumentAnswersByType) {
  EXPECT_EQ(com::Call(doc, "GetPath").ToString(), "");

  doc->SetDocumentType(1, true);
  com::Call(doc, "LoadSample");
  ASSERT_EQ(app->shell->messageBoxes.size(), 1u);
  EXPECT_EQ(app->shell->messageBoxes.back().message, "Not Implemented");
  EXPECT_EQ(app->shell->messageBoxes.back().title, "Sample");
  EXPECT_EQ(doc->DocumentType(), 1);
  EXPECT_FALSE(doc->DataStore());

  doc->SetDocumentType(0, true);
  com::Call(doc, "Load", path, "Ada", "server-a", "sa", "secret");
  EXPECT_EQ(app->preferences->GetValue("provider", "last-database-path", Variant()).ToString(), path);
  EXPECT_EQ(app->preferences->GetValue("provider", "last-database-host", Variant()).ToString(), "");
  EXPECT_EQ(com::Call(doc, "GetPath").ToString(), path);
}

TEST_F(DocumentTest, DataSetsAndNewRecordsThroughDispatch) {
  Open();
  Variant location;
  Variant ct = Variant::Missing(), lt = Variant::Missing();
  auto rs = doc->GetDataSet("SELECT * FROM INTERNAL_settings", ct, lt, location);
  EXPECT_EQ(location.ToInt32(), 2);  // the default is written back
  rs->Close();

  struct Case { const char* table; const char* statement; };
  const Case sources[] = {
      {"probe", "SELECT * FROM probe WHERE 0=1"},
      {"SeLeCt id, note FROM probe", "SELECT * FROM (SeLeCt id, note FROM probe) T1  WHERE 0=1"},
  };
  for (const auto& [source, statement] : sources) {
    SCOPED_TRACE(source);
    auto row = doc->GetNewRecord(source);
    EXPECT_EQ(row->Source(), statement);
    row->SetValue(*row->FieldIndex("id"), Variant(std::string(source).size() > 5 ? 2 : 1));
    row->SetValue(*row->FieldIndex("note"), Variant("n"));
    row->Update(com::Missing(), com::Missing());
    row->Close();
  }
  auto count = doc->Execute("SELECT COUNT(*) FROM probe");
  EXPECT_EQ(count->Value(0).ToInt32(), 2);
  // A column named twice in a join: its plain name reads the first of them, as a record set
  // names its fields; the second is read by its position.
  doc->Execute("UPDATE probe SET note = 'second' WHERE id = 2");
  auto joined = doc->GetDataSet("SELECT probe.id, other.id, probe.note FROM probe INNER JOIN probe AS other "
                                "ON other.id = probe.id + 1",
                                ct, lt, location);
  ASSERT_FALSE(joined->EOF_());
  EXPECT_EQ(joined->Value(*joined->FieldIndex("id")).ToInt32(), 1);
  EXPECT_EQ(joined->Value(1).ToInt32(), 2);
  EXPECT_EQ(joined->Value(*joined->FieldIndex("note")).ToString(), "n");
  joined->Close();
}

TEST_F(DocumentTest, SettingsRoundTrip) {
  Open();
  EXPECT_TRUE(doc->Setting("no-such-setting").IsEmpty());
  struct Case { const char* key; Variant value; };
  const Case cases[] = {{"last-backup", Variant("45000.5")}, {"o'brien", Variant("quoted")}, {"blank", Variant("")}};
  for (const auto& c : cases) {
    doc->SetSetting(c.key, Variant("first"));
    doc->SetSetting(c.key, c.value);
    EXPECT_EQ(doc->Setting(c.key).ToString(), c.value.ToString()) << c.key;
    auto rs = doc->Execute(std::string("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName='") +
                           (std::string(c.key) == "o'brien" ? "o''brien" : c.key) + "'");
    EXPECT_EQ(rs->Value(0).ToInt32(), 1);
  }
}

TEST_F(DocumentTest, TransactionsNestByLevel) {
  Open();
  EXPECT_EQ(com::Call(doc, "BeginTrans").ToInt32(), 1);
  EXPECT_EQ(com::Call(doc, "BeginTrans").ToInt32(), 2);
  doc->Execute("INSERT INTO probe (id, note) VALUES (1, 'inner')");
  doc->RollbackTrans();
  doc->Execute("INSERT INTO probe (id, note) VALUES (2, 'outer')");
  doc->CommitTrans();
  auto rs = doc->Execute("SELECT id FROM probe");
  EXPECT_EQ(rs->Value(0).ToInt32(), 2);
  EXPECT_THROW(doc->CommitTrans(), com::ComError);  // none open
}

// Removing every lock asks only a signed-in user; the core's own settings stay the administrator's.
TEST_F(DocumentTest, AnyUserRemovesAllLocksOnlyTheAdministratorWritesGuardedSettings) {
  Open();
  doc->Execute("INSERT INTO INTERNAL_locks ([key],[record],[user],computername) VALUES ('donor',1,8,'PC-OTHER')");
  app->security->currentUser->role = 1;
  EXPECT_NO_THROW(doc->RemoveAllLocks());
  EXPECT_EQ(doc->Execute("SELECT COUNT(*) FROM INTERNAL_locks")->Value(0).ToInt32(), 0) << "other users' locks too";
  struct Case { std::int32_t role; bool allowed; };
  for (const Case c : {Case{1, false}, Case{4, true}}) {
    app->security->currentUser->role = c.role;
    if (c.allowed) {
      EXPECT_NO_THROW(doc->SetSetting("security", Variant("users")));
    } else {
      EXPECT_THROW(doc->SetSetting("DB_Schema", Variant("99")), com::ComError);
      EXPECT_EQ(LastError(), "Access denied");
    }
  }
  EXPECT_EQ(doc->Setting("security").ToString(), "users");
  EXPECT_TRUE(doc->Setting("db_schema").IsEmpty());
}

TEST_F(DocumentTest, NameAndTableMaintenance) {
  Open();
  EXPECT_THROW(doc->ChangeName("New Name"), com::ComError);
  EXPECT_EQ(LastError(), "Access denied");
  app->security->allowed.insert("settings/database");
  doc->ChangeName("New Name");
  EXPECT_EQ(doc->GetName(), "New Name");
  EXPECT_EQ(app->preferences->GetValue("provider", "last-database-name", Variant()).ToString(), "New Name");

  doc->RenameTable("probe", "probe_old");
  EXPECT_EQ(doc->Execute("SELECT COUNT(*) FROM probe_old")->Value(0).ToInt32(), 0);

  EXPECT_THROW(doc->Protected(), com::ComError);  // not an administrator
  app->security->currentUser->role = 4;
  EXPECT_FALSE(doc->Protected());
  doc->SetSetting("db_reserved", Variant("1"));
  EXPECT_TRUE(doc->Protected());
}

TEST_F(DocumentTest, ARenameIsShownBeforeItIsRememberedAndAFailedOneChangesNeither) {
  Open();
  app->security->allowed.insert("settings/database");
  auto remembered = [&] { return app->preferences->GetValue("provider", "last-database-name", Variant()).ToDisplayString(); };
  const std::string before = remembered();
  std::vector<std::string> shown;  // the name and the remembered one, when the caption is told
  SetDatabaseRenamedListener([&] { shown.push_back(doc->GetName() + "|" + remembered()); });
  doc->ChangeName("New Name");
  EXPECT_EQ(shown, std::vector<std::string>{"New Name|" + before});
  EXPECT_EQ(remembered(), "New Name");

  doc->Execute("DELETE FROM INTERNAL_settings WHERE settingName='dbname'");
  EXPECT_THROW(doc->ChangeName("Other Name"), com::ComError);
  EXPECT_EQ(LastError(), "The database name could not be set. No records were found.");
  EXPECT_EQ(shown.size(), 1u) << "a name that was not stored is not shown";
  EXPECT_EQ(remembered(), "New Name");
  SetDatabaseRenamedListener(nullptr);
}

TEST_F(DocumentTest, LockMessagesNameTheHolder) {
  Open();
  auto bea = com::MakeObject<hostdouble::User>();
  bea->userId = 8;
  bea->name = "Bea";
  app->security->users->users.push_back(bea);
  app->security->currentUser->userId = 8;
  Variant none = Variant::Missing();
  auto held = doc->GetLock("donor", 4, none, Variant(true));
  ASSERT_TRUE(com::Get(held, "Locked").ToBool());
  app->security->currentUser->userId = 7;

  Variant message = Variant::Missing();
  auto lock = doc->GetLock("donor", 4, message, Variant(false));
  EXPECT_FALSE(com::Get(lock, "Locked").ToBool());
  EXPECT_EQ(message.ToString().rfind("This record is currently locked by user 'Bea'.<br>It was locked ", 0), 0u);
  EXPECT_NE(message.ToString().find("Please choose the Continue button"), std::string::npos);

  Variant own = Variant("<<LOCKUSER>> on <<LOCKCOMPUTER>>");
  EXPECT_THROW(doc->GetLock("donor", 4, own, Variant::Missing()), com::ComError);
  EXPECT_EQ(own.ToString(), "Bea on " + RecordLockJet::OwnComputerName());
  EXPECT_EQ(app->shell->errors.back().code, 1000);

  // A record nobody holds: locked, the caller's text untouched.
  Variant untouched = Variant("<<LOCKUSER>>");
  auto free = doc->GetLock("donor", 5, untouched, Variant(true));
  EXPECT_TRUE(com::Get(free, "Locked").ToBool());
  EXPECT_EQ(untouched.ToString(), "<<LOCKUSER>>");

  // A holder without a user id is named UNKNOWN.
  app->security->currentUser->userId = 0;
  auto anonymous = doc->GetLock("donor", 6, none, Variant(true));
  ASSERT_TRUE(com::Get(anonymous, "Locked").ToBool());
  app->security->currentUser->userId = 7;
  Variant unknown = Variant("held by <<LOCKUSER>>");
  auto refused = doc->GetLock("donor", 6, unknown, Variant(false));
  EXPECT_FALSE(com::Get(refused, "Locked").ToBool());
  EXPECT_EQ(unknown.ToString(), "held by UNKNOWN");
}

TEST_F(DocumentTest, PreferenceBlobsRoundTrip) {
  Open();
  struct Case { const char* category; const char* name; Variant value; };
  const Case cases[] = {
      {"benivo-settings", "Donor Grid", Variant("<settings a='1'/>")},
      {"O'Brien", "it's", Variant("quoted")},
      {"mailing", "empty", Variant("")},  // the empty text is kept
  };
  for (const auto& c : cases) {
    doc->SetPreferencesBlob(c.category, c.name, Variant("first"));
    doc->SetPreferencesBlob(com::ToUpper(c.category), c.name, c.value);  // one row whatever the capitals
    EXPECT_EQ(doc->PreferencesBlob(c.category, com::ToUpper(c.name)).ToString(), c.value.ToString()) << c.name;
    EXPECT_EQ(doc->PreferencesBlobForUser(c.category, c.name, 7).ToString(), c.value.ToString());
    EXPECT_TRUE(doc->PreferencesBlobForUser(c.category, c.name, 8).IsEmpty());
  }
  EXPECT_EQ(doc->Execute("SELECT COUNT(*) FROM INTERNAL_users_data")->Value(0).ToInt32(), 3);
  doc->SetPreferencesBlob("mailing", "empty", Variant());  // nothing deletes
  EXPECT_TRUE(doc->PreferencesBlob("mailing", "empty").IsEmpty());
  EXPECT_EQ(doc->Execute("SELECT COUNT(*) FROM INTERNAL_users_data")->Value(0).ToInt32(), 2);
}

TEST_F(DocumentTest, FileBytesRoundTripThroughAField) {
  Open();
  std::string bytes("\x00\x01\xff\xfe binary \r\n", 14);
  std::string in = (dir / "in.bin").string(), out = (dir / "out.bin").string();
  std::ofstream(in, std::ios::binary) << bytes;
  std::ofstream(out) << "to be overwritten, and longer than the bytes";
  auto row = doc->GetNewRecord("probe");
  row->SetValue(*row->FieldIndex("id"), Variant(1));
  doc->PutBLOB(Variant(row), "picture", in);
  row->Update(com::Missing(), com::Missing());
  row->Close();

  Variant ct = Variant::Missing(), lt = Variant::Missing(), loc;
  auto rs = doc->GetDataSet("SELECT * FROM probe", ct, lt, loc);
  doc->GetBLOB(Variant(rs), "picture", out);
  std::ifstream back(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), bytes);
  rs->Close();
  EXPECT_THROW(doc->PutBLOB(Variant(row), "picture", (dir / "missing.bin").string()), com::ComError);
}

TEST_F(DocumentTest, PreferencesAreStoredAsTheyChange) {
  Open();
  Variant none = Variant::Missing();
  EXPECT_TRUE(doc->Preferences("mailing", "server", none).IsEmpty());
  EXPECT_EQ(doc->Preferences("mailing", "server", Variant("default")).ToString(), "default");
  struct Case { const char* category; const char* name; Variant value; const char* readBack; };
  const Case cases[] = {
      {"Mailing", "Server", Variant("smtp.example.org"), "smtp.example.org"},
      {"mailing", "SERVER", Variant("smtp2"), "smtp2"},  // the same entry, changed in place
      {"it's", "a <b> & c", Variant(42), "42"},
      {"mailing", "blank", Variant(""), ""},
  };
  for (const auto& c : cases) {
    doc->SetPreferences(c.category, c.name, c.value, Variant::Missing());
    EXPECT_EQ(doc->Preferences(com::ToUpper(c.category), c.name, Variant("default")).ToString(), c.readBack);
  }
  com::Put(doc, "Preferences", "mailing", "port", "25");             // as a page writes it
  com::Put(doc, "Preferences", "mailing", "port2", Variant(), "26");  // with the ignored default
  EXPECT_EQ(com::Get(doc, "Preferences", "mailing", "port").ToString(), "25");
  EXPECT_EQ(com::Get(doc, "Preferences", "mailing", "port2").ToString(), "26");
  doc->SetPreferences("mailing", "blank", Variant(), Variant::Missing());  // nothing removes
  EXPECT_EQ(doc->Preferences("mailing", "blank", Variant("gone")).ToString(), "gone");

  // The changes wait in the loaded document: a second program reads none of them until this
  // one closes the document, which writes them.
  auto other = com::MakeObject<DocumentProvider>();
  other->SetDocumentType(0, true);
  other->OpenDataStore();
  EXPECT_TRUE(other->Preferences("mailing", "server", none).IsEmpty());
  other->CloseDataStore();
  doc->CloseDataStore();
  other->OpenDataStore();
  EXPECT_EQ(other->Preferences("mailing", "server", none).ToString(), "smtp2");
  EXPECT_EQ(other->Preferences("it's", "A <B> & C", none).ToString(), "42");
  other->CloseDataStore();
  doc->OpenDataStore();

  doc->Execute("UPDATE INTERNAL_users_data SET [value]='<prefs><broken' WHERE [key]='preferences'");
  doc->LoadPreferences();
  EXPECT_TRUE(doc->Preferences("mailing", "server", none).IsEmpty());
  doc->ResetPreferences(Variant(false));
  EXPECT_EQ(doc->Execute("SELECT [value] FROM INTERNAL_users_data WHERE [key]='preferences'")->Value(0).ToString(),
            "<prefs/>");
}

// The stored document: a new entry holds its value in a CDATA section, a changed one as plain
// text in its old place; removing a missing entry changes nothing; a damaged document is
// replaced by the next write.
TEST_F(DocumentTest, TheStoredDocumentKeepsEntriesInPlace) {
  Open();
  auto stored = [&] {
    return doc->Execute("SELECT [value] FROM INTERNAL_users_data WHERE [key]='preferences'")->Value(0).ToString();
  };
  doc->SetPreferences("Grid", "Width", Variant(10), Variant::Missing());
  doc->SetPreferences("grid", "height", Variant("20"), Variant::Missing());
  doc->SetPreferences("GRID", "WIDTH", Variant("wide"), Variant::Missing());
  doc->SetPreferences("grid", "absent", Variant(), Variant::Missing());
  doc->CloseDataStore();
  doc->OpenDataStore();
  EXPECT_EQ(stored(),
            "<prefs><pref cat=\"grid\" name=\"width\">wide</pref>"
            "<pref cat=\"grid\" name=\"height\"><![CDATA[20]]></pref></prefs>");

  doc->Execute("UPDATE INTERNAL_users_data SET [value]='<prefs><broken' WHERE [key]='preferences'");
  doc->LoadPreferences();
  doc->SetPreferences("mailing", "port", Variant("25"), Variant::Missing());
  doc->CloseDataStore();
  doc->OpenDataStore();
  EXPECT_EQ(stored(), "<prefs><pref cat=\"mailing\" name=\"port\"><![CDATA[25]]></pref></prefs>");
}

TEST_F(DocumentTest, OpenedAsNewPassesWithoutSignIn) {
  EXPECT_THROW(doc->OpenDataStoreAsNew(path, "Ada"), com::ComError);
  EXPECT_EQ(LastError(), "This database is not new.");
  {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    store->MarkAsNew();
  }
  app->security->hasSession = false;
  doc->OpenDataStoreAsNew(path, "Ada");
  EXPECT_TRUE(doc->IsOpenedAsNew());
  EXPECT_NO_THROW(doc->Execute("DELETE FROM probe"));
  doc->CloseDataStore();  // connected, so the new mark goes
  EXPECT_FALSE(doc->IsOpenedAsNew());
  auto store = com::MakeObject<DataStoreJet>();
  store->Attach(path);
  EXPECT_FALSE(store->IsNew());
}

// A store opened and never used: opening again replaces it without a word, and closing it
// clears the opened-as-new flag but leaves the new mark for the first real use.
TEST_F(DocumentTest, AStoreThatNeverConnectedClosesWithoutMarkingTheFileUsed) {
  {
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    store->MarkAsNew();
  }
  doc->OpenDataStoreAsNew(path, "Ada");
  auto first = doc->DataStore();
  doc->OpenDataStore();
  EXPECT_NE(doc->DataStore().get(), first.get()) << "a second open replaces the store";
  EXPECT_TRUE(app->shell->errors.empty());
  EXPECT_TRUE(app->shell->messageBoxes.empty());
  EXPECT_EQ(doc->GetPath(), path);
  doc->CloseDataStore();
  EXPECT_FALSE(doc->IsOpenedAsNew());
  EXPECT_FALSE(doc->DataStore());
  auto store = com::MakeObject<DataStoreJet>();
  store->Attach(path);
  EXPECT_TRUE(store->IsNew()) << "never connected, so the file keeps its new mark";
  doc->CloseDataStore();  // nothing open: nothing to do
}

}  // namespace
}  // namespace benivo::testds
