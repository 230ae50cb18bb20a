// The reversible text encryption against fixed values of the stored layouts, and the Jet
// database password: the older reserved form under the installation's pass phrase, and the
// password the program remembers, which is never read from the file's bytes.
#include <fstream>

#include "com/error.h"
#include "crypto/password_hash.h"
#include "crypto/secret_protector.h"
#include "datastore/ConnectionManagerJet.h"
#include "datastore/DataStoreJet.h"
#include "datastore/JetDatabaseHelper.h"
#include "datastore/JetPasswordStore.h"
#include "security/modSecurityHelper.h"
#include "security_host.h"

namespace benivo::sectest {
namespace {

using namespace modSecurityHelper;

TEST(EncryptTextTest, FixedValuesOfTheStoredLayout) {
  // key + text + key, shifted by (first key byte mod 16) plus the position, RC4 under the key
  // (MD5, the first five bytes and eleven zero bytes), upper-case hexadecimal with "-"
  EXPECT_EQ(EncryptText("secret", "7"), "E1-14-43-51-62-16-AA-61");
  EXPECT_EQ(EncryptText("pw1", "12"), "6B-D5-8F-5D-0A-B0-37");
  EXPECT_EQ(DecryptText("E1-14-43-51-62-16-AA-61", "7"), "secret");
  EXPECT_TRUE(MatchesEncryptedText("6B-D5-8F-5D-0A-B0-37", "pw1", "12"));
  EXPECT_FALSE(MatchesEncryptedText("6B-D5-8F-5D-0A-B0-37", "PW1", "12"));
  EXPECT_NE(EncryptText("secret", "7"), EncryptText("secret", "8"));
}

TEST(EncryptTextTest, LongAndHighTextsRoundTrip) {
  // shifted codes well past 255: the shift wraps within the byte
  const std::vector<std::string> texts = {std::string(400, 'z'), "Grüße, Ærøskøbing ÿÿÿ", "a", std::string(150, 'x') + "ÿ"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const std::string hex = EncryptText(text, "41");
    EXPECT_EQ(DecryptText(hex, "41"), text);
  }
  EXPECT_THROW(DecryptText("E1-14-43-51-62-16-AA-61", "8"), com::ComError);  // not made under this key
  EXPECT_THROW(DecryptText("e1-14", "7"), com::ComError);                     // lower-case digits
}

TEST(DatabasePasswordTest, OlderReservedFormUnderThePassPhrase) {
  EXPECT_EQ(EncryptDatabasePassword("Secret20"), "A1-23-1A-65-2B-68-90-D1");  // the shipped pass phrase
  EXPECT_EQ(DecryptDatabasePassword("A1-23-1A-65-2B-68-90-D1"), "Secret20");
  EXPECT_EQ(DecryptDatabasePassword("   "), "");
}

class DatabasePasswordFileTest : public SecurityTest {};

TEST_F(DatabasePasswordFileTest, ThePassPhraseIsTheInstallationsSetting) {
  std::ofstream(std::filesystem::path(app->appDir) / "benivo.ini") << "[Security]\nDatabasePassPhrase = our own phrase\n";
  EXPECT_EQ(DatabasePassPhrase(), "our own phrase");
  EXPECT_NE(EncryptDatabasePassword("Secret20"), "A1-23-1A-65-2B-68-90-D1");
  EXPECT_EQ(DecryptDatabasePassword(EncryptDatabasePassword("Secret20")), "Secret20");
}

TEST_F(DatabasePasswordFileTest, SetReadAndClear) {
  SetModel("usersandroles");
  AddUserRow({"Bea", 4, true, crypto::HashPassword("pw")});
  ASSERT_TRUE(SignInAs("Bea", com::Variant(std::string("pw"))));
  EXPECT_EQ(ReadDatabasePassword(path), "");
  auto* store = dynamic_cast<DataStoreJet*>(document->DataStore().get());
  ASSERT_NE(store, nullptr);
  auto v = [](const std::string& s) { return com::Variant(s); };
  EXPECT_EQ(SetDatabasePassword(*store, v(std::string(21, 'a')), v(std::string(21, 'a')), v("")), 3);
  EXPECT_EQ(SetDatabasePassword(*store, v("with space"), v("with space"), v("")), 4);
  EXPECT_EQ(SetDatabasePassword(*store, v("Abc123"), v("Abc124"), v("")), 1);
  EXPECT_EQ(SetDatabasePassword(*store, v(std::string(20, 'Z')), v(std::string(20, 'Z')), v("")), 0);
  const std::string remembered = ReadDatabasePassword(path);
  EXPECT_EQ(remembered.rfind("bvsec1:", 0), 0u);
  EXPECT_EQ(DecryptDatabasePassword(remembered), std::string(20, 'Z'));
  // the file holds no form of the password that can be read back
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find(std::string(20, 'Z')), std::string::npos);
  EXPECT_EQ(bytes.find(EncryptDatabasePassword(std::string(20, 'Z'))), std::string::npos);
  EXPECT_EQ(SetDatabasePassword(*store, v(""), v(""), v(std::string(20, 'Z'))), 0);
  EXPECT_EQ(ReadDatabasePassword(path), "");
  // the document still works after both changes
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_users").ToInt32(), 2);
}

TEST_F(DatabasePasswordFileTest, AStopBetweenChangingTheFileAndRememberingItLeavesItOpenable) {
  SetModel("usersandroles");
  AddUserRow({"Bea", 4, true, crypto::HashPassword("pw")});
  ASSERT_TRUE(SignInAs("Bea", com::Variant(std::string("pw"))));
  auto* store = dynamic_cast<DataStoreJet*>(document->DataStore().get());
  ASSERT_NE(store, nullptr);
  // what SetDatabasePassword has done when the program stops right after the file's change
  crypto::SecretProtector protector(crypto::SecretProtector::DefaultKeyFile());
  JetPasswordStore::RememberPending(store->id(), store->Path(), protector.Protect("Pending7"));
  store->Disconnect();
  store->Connect(true);
  JetDatabaseHelper().ChangeDatabasePassword(store->Manager()->GetConnection(), "Pending7", "");
  store->Disconnect();
  EXPECT_EQ(ReadDatabasePassword(path), "");  // the change was never remembered
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_users").ToInt32(), 2);  // a new connection opens it
  // without it, it would not: the file has the new password
  auto open = [&](const std::string& password) {
    try {
      com::MakeObject<ado::Connection>()->Open(
          com::Variant(ConnectionManagerJet::ConnectionString(path, false, password)), com::Variant(""),
          com::Variant(""), com::Missing());
      return true;
    } catch (const com::ComError&) {
      return false;
    }
  };
  EXPECT_FALSE(open(""));
  EXPECT_TRUE(open("Pending7"));
}

}  // namespace
}  // namespace benivo::sectest
