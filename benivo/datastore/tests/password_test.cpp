// The Jet database password through the document, as the host reaches it by name: the result
// codes and their order, a change or a clear refused while another user has the file, the
// document reopening a protected file with the password kept in it (sealed, never in the clear),
// another home opening it unasked, a wrong kept value refused, and SQL Server's "Not implemented", which asks for no store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ado/constants.h"
#include "com/error.h"
#include "com/late.h"
#include "crypto/secret_protector.h"
#include "datastore/ConnectionManagerJet.h"
#include "datastore/DataStoreJet.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetPasswordStore.h"
#include "not_implemented.h"
#include "store_fixture.h"

namespace benivo::testds {
namespace {

using com::Variant;

class PasswordTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);  // this test's own secret key
    app->security->currentUser->role = 4;
    app->security->allowed.insert("settings/database");
    doc = OpenDocument();
  }
  void TearDown() override {
    doc = nullptr;
    ::unsetenv("XDG_CONFIG_HOME");
    StoreTest::TearDown();
  }
  com::ComPtr<DocumentProvider> OpenDocument() {
    auto d = com::MakeObject<DocumentProvider>();
    d->SetDocumentType(0, true);
    d->Load(path, "Ada");
    d->OpenDataStore();
    return d;
  }
  std::int32_t Change(const std::string& original, const std::string& pw, const std::string& confirmed,
                      bool changeExisting = true) {
    return com::Call(doc, "ChangePassword", original, pw, confirmed, "a hint", changeExisting).ToInt32();
  }
  std::int32_t Clear(const std::string& original) { return com::Call(doc, "ClearPassword", original).ToInt32(); }
  std::string Masked() { return com::Get(doc, "ProtectedPassword").ToString(); }
  // The provider's answer to a plain open of the file with `password`: 0 when it opens.
  com::HRESULT OpenWith(const std::string& password, bool exclusive = false) {
    try {
      auto c = com::MakeObject<ado::Connection>();
      c->Open(Variant(ConnectionManagerJet::ConnectionString(path, exclusive, password)), Variant(""), Variant(""),
              com::Missing());
      return 0;
    } catch (const com::ComError& e) {
      return e.hr();
    }
  }
  std::string FileBytes() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string LastError() const { return app->shell->errors.empty() ? "" : app->shell->errors.back().message; }
  // The document still answers on its own connection.
  bool DocumentWorks() { return doc->Execute("SELECT COUNT(*) FROM probe")->Value(0).ToInt32() == 0; }
  com::ComPtr<DocumentProvider> doc;
};

TEST_F(PasswordTest, ResultCodesComeInTheirOrderAndChangeNothing) {
  ASSERT_EQ(Change("", "Start1", "Start1", false), 0);
  struct Case {
    const char* what;
    std::string original, pw, confirmed;
    bool changeExisting;
    std::int32_t code;
  };
  const Case cases[] = {
      {"blank first, even with a wrong original", "wrong", "", "", true, 5},
      {"blank is trimmed", "wrong", "   ", "   ", true, 5},
      {"wrong original", "wrong", "Next1", "Next1", true, 2},
      {"original compared exactly", "start1", "Next1", "Next1", true, 2},
      {"21 characters", "Start1", std::string(21, 'a'), std::string(21, 'a'), true, 3},
      {"too long before bad characters", "Start1", std::string(21, '!'), "x", true, 3},
      {"a space", "Start1", "ab cd", "ab cd", true, 4},
      {"no accents", "Start1", "caf\xc3\xa9", "caf\xc3\xa9", true, 4},
      {"bad characters before the confirmation", "Start1", "a-b", "x", true, 4},
      {"confirmation differs", "Start1", "Next1", "next1", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Change(c.original, c.pw, c.confirmed, c.changeExisting), c.code);
  }
  EXPECT_EQ(OpenWith("Start1"), 0);  // still the first password
  EXPECT_EQ(Clear("start1"), 2);
  EXPECT_EQ(Masked(), "********");
  EXPECT_TRUE(DocumentWorks());

  const std::string twenty = "A1b2C3d4E5f6G7h8I9j0";
  EXPECT_EQ(Change("Start1", twenty, twenty), 0);
  EXPECT_EQ(OpenWith(twenty), 0);
  EXPECT_EQ(OpenWith("Start1"), ado::DB_SEC_E_AUTH_FAILED);
}

TEST_F(PasswordTest, ChangedFileReopensWithThePasswordKeptInItAndClearingRemovesIt) {
  EXPECT_EQ(Masked(), "");
  EXPECT_FALSE(doc->Protected());
  EXPECT_EQ(Change("", "Secret20", "Secret20", false), 0);
  EXPECT_TRUE(doc->Protected());
  EXPECT_EQ(Masked(), "********");
  EXPECT_TRUE(DocumentWorks());
  EXPECT_EQ(OpenWith(""), ado::DB_SEC_E_AUTH_FAILED);

  // Kept in the file, sealed between the markers; never in the clear, nowhere else.
  const std::string id = doc->id();
  const std::string reserved = doc->Execute("SELECT settingValue FROM INTERNAL_settings WHERE settingName='db_reserved'")
                                   ->Value(0)
                                   .ToString();
  EXPECT_TRUE(reserved.starts_with("-@@-") && reserved.ends_with("-@@-")) << reserved;
  EXPECT_EQ(JetPasswordStore::DatabasePassword(path), "Secret20");
  EXPECT_EQ(FileBytes().find("Secret20"), std::string::npos);
  EXPECT_NE(FileBytes().find(reserved), std::string::npos);
  for (const auto& [key, value] : app->preferences->values) {
    EXPECT_NE(key.first, "jet-database-password");
    EXPECT_EQ(value.ToDisplayString().find("Secret20"), std::string::npos) << key.first << "/" << key.second;
  }

  // A new document opens the file with the password kept in it.
  doc->CloseDataStore();
  doc = OpenDocument();
  EXPECT_TRUE(DocumentWorks());
  EXPECT_EQ(doc->id(), id);

  EXPECT_EQ(Change("Secret20", "Other7", "Other7"), 0);
  EXPECT_EQ(FileBytes().find(reserved), std::string::npos) << "the earlier value stayed in the file";
  doc->CloseDataStore();
  doc = OpenDocument();
  EXPECT_TRUE(DocumentWorks());

  EXPECT_EQ(Clear("Secret20"), 2);
  EXPECT_EQ(Clear("Other7"), 0);
  EXPECT_FALSE(doc->Protected());
  EXPECT_EQ(Masked(), "");
  EXPECT_EQ(OpenWith(""), 0);
  EXPECT_EQ(FileBytes().find("-@@-"), std::string::npos);
  EXPECT_EQ(JetPasswordStore::ReadDatabasePassword(path), "");
  doc->CloseDataStore();
  doc = OpenDocument();
  EXPECT_TRUE(DocumentWorks());
}

// Another identity of another user (its own preferences and secret key) opens the protected
// file without being asked, as another computer with the same installation would.
TEST_F(PasswordTest, AnotherHomeOpensTheProtectedFileWithoutBeingAsked) {
  ASSERT_EQ(Change("", "Shared9", "Shared9", false), 0);
  doc->CloseDataStore();
  doc = nullptr;
  app->preferences->values.clear();
  ::setenv("XDG_CONFIG_HOME", (dir / "other-home").c_str(), 1);
  JetPasswordStore::ClearDatabasePasswordCache();
  app->shell->messageBoxes.clear();
  doc = OpenDocument();
  EXPECT_TRUE(DocumentWorks());
  EXPECT_TRUE(app->shell->messageBoxes.empty());
  EXPECT_TRUE(app->shell->errors.empty()) << LastError();
}

// A reserved value the installation cannot use is refused with a message that says why: one
// kept under another pass phrase, one that is damaged, one that is not the file's password.
TEST_F(PasswordTest, AWrongReservedValueIsRefusedWithAClearMessage) {
  ASSERT_EQ(Change("", "Secret20", "Secret20", false), 0);
  const std::string kept = doc->Execute("SELECT settingValue FROM INTERNAL_settings WHERE settingName='db_reserved'")
                               ->Value(0)
                               .ToString();
  doc->CloseDataStore();
  doc = nullptr;
  auto setReserved = [&](const std::string& value) {
    auto c = com::MakeObject<ado::Connection>();
    c->Open(Variant(ConnectionManagerJet::ConnectionString(path, false, "Secret20")), Variant(""), Variant(""),
            com::Missing());
    Variant n;
    c->Execute("UPDATE INTERNAL_settings SET settingValue='" + value + "' WHERE settingName='db_reserved'", n,
               com::Missing());
    c->Close();
  };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  };
  const std::string inner = kept.substr(4, kept.size() - 8);
  const Case cases[] = {
      {"another pass phrase",
       [&] {
         app->appDir = dir.string();
         std::ofstream(dir / "benivo.ini") << "[Security]\nDatabasePassPhrase=another phrase\n";
       },
       "cannot be read with this installation's pass phrase"},
      {"a damaged value",
       [&] {
         std::filesystem::remove(dir / "benivo.ini");
         std::string damaged = inner;
         damaged[40] = damaged[40] == 'A' ? 'B' : 'A';
         setReserved("-@@-" + damaged + "-@@-");
       },
       "cannot be read with this installation's pass phrase"},
      {"another password's value",
       [&] { setReserved("-@@-" + JetPasswordStore::EncryptDatabasePassword("Guess1") + "-@@-"); },
       "is not the file's password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    JetPasswordStore::ClearDatabasePasswordCache();
    const std::string before = FileBytes();
    try {
      com::MakeObject<ConnectionManagerJet>()->CreateOpenConnection(path, false);
      ADD_FAILURE() << "opened";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), ado::DB_SEC_E_AUTH_FAILED);
      EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
    }
    std::string told;
    auto store = com::MakeObject<DataStoreJet>();
    store->Attach(path);
    EXPECT_FALSE(store->IsValid(&told));
    EXPECT_NE(told.find(c.message), std::string::npos) << told;
    store = nullptr;
    EXPECT_TRUE(FileBytes() == before);
  }
}

// The file is the one place the password is kept: a protected file whose reserved row is gone
// is opened without a password and refused: nothing else supplies one.
TEST_F(PasswordTest, AProtectedFileThatKeepsNoPasswordIsRefused) {
  ASSERT_EQ(Change("", "Secret20", "Secret20", false), 0);
  doc->CloseDataStore();
  doc = nullptr;
  auto c = com::MakeObject<ado::Connection>();
  c->Open(Variant(ConnectionManagerJet::ConnectionString(path, false, "Secret20")), Variant(""), Variant(""),
          com::Missing());
  Variant n;
  c->Execute("DELETE FROM INTERNAL_settings WHERE settingName='db_reserved'", n, com::Missing());
  c->Close();
  JetPasswordStore::ClearDatabasePasswordCache();
  EXPECT_EQ(JetPasswordStore::ReadDatabasePassword(path), "");
  try {
    com::MakeObject<ConnectionManagerJet>()->CreateOpenConnection(path, false);
    ADD_FAILURE() << "opened";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), ado::DB_SEC_E_AUTH_FAILED) << e.description();
  }
  EXPECT_EQ(OpenWith("Secret20"), 0);  // the file's own password is unchanged
}

TEST_F(PasswordTest, AnotherUserConnectedRefusesTheChangeAndTheDocumentStaysConnected) {
  ASSERT_EQ(Change("", "Secret1", "Secret1", false), 0);
  auto other = com::MakeObject<ado::Connection>();
  other->Open(Variant(ConnectionManagerJet::ConnectionString(path, false, "Secret1")), Variant(""), Variant(""),
              com::Missing());
  EXPECT_EQ(Clear("Secret1"), 6);
  EXPECT_EQ(Change("Secret1", "Next2", "Next2"), 6);
  EXPECT_TRUE(DocumentWorks());
  EXPECT_TRUE(doc->Protected());
  EXPECT_EQ(Masked(), "********");
  other->Close();
  EXPECT_EQ(OpenWith("Secret1"), 0);  // nothing changed
}

TEST_F(PasswordTest, WrongOriginalWithoutTheCheckFailsWithTheDatabaseError) {
  ASSERT_EQ(Change("", "Secret1", "Secret1", false), 0);
  try {
    Change("guess", "Next2", "Next2", false);
    ADD_FAILURE() << "changed from a wrong password";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Not a valid password.");
  }
  // Reported as unexpected with 1717; the reserved value still holds the original password.
  ASSERT_FALSE(app->shell->errors.empty());
  EXPECT_EQ(app->shell->errors.back().kind, hostdouble::Shell::ErrorKind::Unexpected);
  EXPECT_EQ(app->shell->errors.back().message, "Not a valid password.");
  EXPECT_EQ(app->shell->errors.back().code, 1717);
  JetPasswordStore::ClearDatabasePasswordCache();
  EXPECT_EQ(JetPasswordStore::DatabasePassword(path), "Secret1");
  EXPECT_TRUE(DocumentWorks());
  EXPECT_EQ(OpenWith("Secret1"), 0);
}

TEST_F(PasswordTest, BackupAndCompactionOpenTheProtectedFileToo) {
  ASSERT_EQ(Change("", "Secret1", "Secret1", false), 0);
  std::string archive = (dir / "org.bbf").string();
  EXPECT_TRUE(com::Call(doc, "Backup", archive, true).ToBool()) << LastError();
  EXPECT_TRUE(std::filesystem::exists(archive));
  Variant in, out;
  EXPECT_TRUE(com::Call(doc, "Compact", false, false, true, com::Ref(in), com::Ref(out)).ToBool()) << LastError();
  EXPECT_TRUE(DocumentWorks());
  EXPECT_EQ(OpenWith(""), ado::DB_SEC_E_AUTH_FAILED);
  EXPECT_EQ(OpenWith("Secret1"), 0);
}

TEST_F(PasswordTest, OnlyTheAdministratorReachesThePassword) {
  app->security->currentUser->role = 2;
  const std::function<void()> members[] = {
      [&] { Masked(); },
      [&] { Clear(""); },
      [&] { Change("", "Secret1", "Secret1"); },
      [&] { Change("", "", ""); },  // before the blank check too
  };
  for (const auto& member : members) {
    app->shell->errors.clear();
    EXPECT_THROW(member(), com::ComError);
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message, "Access denied");
    EXPECT_EQ(app->shell->errors[0].code, 1717);
  }
  EXPECT_EQ(OpenWith(""), 0);
}

// A server document answers the file-only members with its message alone: no store is open
// and nobody is signed in, yet no guard speaks first.
TEST_F(PasswordTest, SqlServerTypeAnswersNotImplementedWithoutAGuard) {
  auto server = com::MakeObject<DocumentProvider>();
  server->SetDocumentType(1, true);
  app->security->hasSession = false;
  ExpectFileOnlyMembersAnswerNotImplemented(server, *app);
}

}  // namespace
}  // namespace benivo::testds
