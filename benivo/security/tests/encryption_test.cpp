// The reversible text encryption against fixed values of the stored layouts, and the Jet
// database password: sealed under the installation's pass phrase in the file's reserved value,
// found by scanning the file's bytes, and the older reserved form still read.
#include <fstream>
#include <sstream>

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

TEST(EncryptTextTest, AShiftedCodePastTheByteFails) {
  // Under the key "41" the shift is 4: the character at position p (from 1) of key + text + key
  // becomes its code + 4 + p, which must stay within 255.
  struct Case {
    std::string text;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"a", true},
      {std::string(120, 'x'), true},   // the last x at position 122: 246
      {std::string(130, 'x'), false},  // the last x at position 132: 256
      {"caf\u00e9", true},             // the e acute (233) at position 6: 243
      {"\u00ff", false},               // 255 at position 3
      {std::string(400, 'z'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    if (c.fits) {
      EXPECT_EQ(DecryptText(EncryptText(c.text, "41"), "41"), c.text);
      continue;
    }
    try {
      EncryptText(c.text, "41");
      ADD_FAILURE() << "encrypted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
  EXPECT_THROW(DecryptText("E1-14-43-51-62-16-AA-61", "8"), com::ComError);  // not made under this key
  EXPECT_THROW(DecryptText("e1-14", "7"), com::ComError);                     // lower-case digits
}

TEST(DatabasePasswordTest, SealedUnderThePassPhraseAndTheOlderFormStillRead) {
  const std::string sealed = EncryptDatabasePassword("Secret20");
  EXPECT_EQ(DecryptDatabasePassword(sealed), "Secret20");
  EXPECT_NE(EncryptDatabasePassword("Secret20"), sealed);  // salted: never the same twice
  EXPECT_EQ(sealed.find("Secret20"), std::string::npos);
  EXPECT_EQ(sealed.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << sealed;
  EXPECT_EQ(DecryptDatabasePassword("A1-23-1A-65-2B-68-90-D1"), "Secret20");  // written by an older version
  EXPECT_EQ(DecryptDatabasePassword("   "), "");
}

class DatabasePasswordFileTest : public SecurityTest {};

TEST_F(DatabasePasswordFileTest, ThePassPhraseIsTheInstallationsSetting) {
  const std::string shipped = EncryptDatabasePassword("Secret20");
  std::ofstream(std::filesystem::path(app->appDir) / "benivo.ini") << "[Security]\nDatabasePassPhrase = our own phrase\n";
  EXPECT_EQ(DatabasePassPhrase(), "our own phrase");
  EXPECT_EQ(DecryptDatabasePassword(EncryptDatabasePassword("Secret20")), "Secret20");
  EXPECT_THROW(DecryptDatabasePassword(shipped), com::ComError);  // kept under the shipped phrase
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
  EXPECT_EQ(SetDatabasePassword(*store, v("Abc123"), v("Abc123"), v("old pw")), 4);  // the original too
  EXPECT_EQ(SetDatabasePassword(*store, v("Abc123"), v("Abc124"), v("")), 1);
  EXPECT_EQ(SetDatabasePassword(*store, v(std::string(20, 'Z')), v(std::string(20, 'Z')), v("")), 0);
  // read from the file's bytes: the reserved value, sealed
  const std::string reserved = ReadDatabasePassword(path);
  EXPECT_EQ(DecryptDatabasePassword(reserved), std::string(20, 'Z'));
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find(std::string(20, 'Z')), std::string::npos);
  EXPECT_NE(bytes.find("-@@-" + reserved + "-@@-"), std::string::npos);
  EXPECT_EQ(SetDatabasePassword(*store, v(""), v(""), v(std::string(20, 'Z'))), 0);
  EXPECT_EQ(ReadDatabasePassword(path), "");
  // the document still works after both changes
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM INTERNAL_users").ToInt32(), 2);
}

// The scan of a file's bytes: the value in one-byte or two-byte form, a marker across the end
// of a window, a false pair of markers before the value, values near the end of the file.
struct ScanCase {
  const char* what;
  std::string bytes;
  std::string found;
};
std::vector<ScanCase> ScanCases() {
  const std::string value = "A1-23-1A-65";
  std::string wide;
  for (char c : "-@@-" + value + "-@@-") wide += {c, '\0'};
  const std::string filler(5000, 'x');
  return {
      {"one-byte form", filler + "-@@-" + value + "-@@-" + filler, value},
      {"two-byte form", filler + wide + filler, value},
      {"a marker across a window's end", std::string(2046, 'x') + "-@@-" + value + "-@@-" + filler, value},
      {"false markers first", filler + "-@@-not a value-@@-" + value + "-@@-" + filler, value},
      {"an opening marker alone first", "-@@-" + std::string(3000, 'y') + "-@@-" + value + "-@@-" + filler, value},
      {"in the last bytes", filler + "-@@-" + value + "-@@-", value},
      {"a short file", "-@@-" + value + "-@@-", value},
      {"the two-byte form first in the file", filler + wide + filler + "-@@-0F-0E-@@-" + filler, value},
      {"no markers", filler, ""},
      {"an empty value", filler + "-@@--@@-" + filler, ""},
      {"an empty file", "", ""},
  };
}

TEST(DatabasePasswordTest, TheReservedValueIsFoundInTheFilesBytes) {
  for (const ScanCase& c : ScanCases()) {
    std::istringstream in(c.bytes);
    EXPECT_EQ(JetPasswordStore::FindReservedValue(in), c.found) << c.what;
  }
}

// The file itself is read through the file-system library, with the same answers; a file that
// cannot be read is named with the reason.
TEST_F(DatabasePasswordFileTest, TheReservedValueIsReadFromTheFile) {
  const std::string file = (dir / "scan.bds").string();
  for (const ScanCase& c : ScanCases()) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    ClearDatabasePasswordCache();
    EXPECT_EQ(ReadDatabasePassword(file), c.found) << c.what;
  }
  ClearDatabasePasswordCache();
  const std::string missing = (dir / "missing.bds").string();
  try {
    ReadDatabasePassword(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Could not read '" + missing + "': File not found: " + missing + ".");
  }
}

}  // namespace
}  // namespace benivo::sectest
