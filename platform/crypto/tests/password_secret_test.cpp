// Password hashes (round trip, rejection, and never mistaking an older stored value for a
// hash) and protected secrets (round trip, tampering, the key file's permissions).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "com/error.h"
#include "crypto/passphrase_seal.h"
#include "crypto/password_hash.h"
#include "crypto/secret_protector.h"
#include "testing/temp_dir.h"

namespace crypto {
namespace {

TEST(PasswordHash, RoundTripAndRejection) {
  const std::string hash = HashPassword("Correct Horse 1");
  EXPECT_TRUE(hash.starts_with("bvhash1:$y$")) << hash;
  EXPECT_TRUE(IsPasswordHash(hash));
  EXPECT_TRUE(VerifyPassword("Correct Horse 1", hash));
  for (std::string_view wrong : {"correct horse 1", "Correct Horse 1 ", "Correct Horse", ""})
    EXPECT_FALSE(VerifyPassword(wrong, hash)) << wrong;
}

TEST(PasswordHash, SaltedSoSamePasswordHashesDifferently) {
  const std::string a = HashPassword("pw");
  const std::string b = HashPassword("pw");
  EXPECT_NE(a, b);
  EXPECT_TRUE(VerifyPassword("pw", a));
  EXPECT_TRUE(VerifyPassword("pw", b));
}

TEST(PasswordHash, EmptyPasswordHasAHashToo) {
  const std::string hash = HashPassword("");
  EXPECT_TRUE(VerifyPassword("", hash));
  EXPECT_FALSE(VerifyPassword("x", hash));
}

TEST(PasswordHash, OlderFormsAreNeverTakenForHashes) {
  const std::string real = HashPassword("pw");
  const std::string olderForms[] = {
      "",
      "secret",                      // a plain area password
      "7A-3F-00-C1-9E",              // the hexadecimal cipher text
      real.substr(8),                // a bare yescrypt string without the prefix
      "bvhash1:",
      "bvhash1:pw",
      real.substr(0, real.size() - 10) + "$",  // cut short
      real + " ",
  };
  for (const auto& stored : olderForms) {
    EXPECT_FALSE(IsPasswordHash(stored)) << stored;
    EXPECT_FALSE(VerifyPassword("pw", stored)) << stored;
  }
}

TEST(PasswordHash, NulCharacterRefused) {
  EXPECT_THROW(HashPassword(std::string("ab\0cd", 5)), com::ComError);
  EXPECT_FALSE(VerifyPassword(std::string("pw\0x", 4), HashPassword("pw")));
}

class Secrets : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::filesystem::path keyFile = dir / "config/benivo/secrets.key";
  SecretProtector protector{keyFile};

  static unsigned Mode(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
};

TEST_F(Secrets, RoundTripCreatesPrivateKeyFile) {
  EXPECT_FALSE(std::filesystem::exists(keyFile));
  const std::string values[] = {"s3cret-Pa55", "", std::string("\0\xff\x01", 3), std::string(5000, 'x')};
  for (const auto& v : values) {
    const std::string p = protector.Protect(v);
    EXPECT_TRUE(SecretProtector::IsProtected(p));
    EXPECT_EQ(p.find(v.empty() ? "\x01" : v), std::string::npos);
    EXPECT_EQ(protector.Unprotect(p), v);
  }
  EXPECT_EQ(Mode(keyFile), 0600u);
  EXPECT_EQ(Mode(keyFile.parent_path()), 0700u);
  EXPECT_NE(protector.Protect("same"), protector.Protect("same"));  // fresh nonce each time
  // A second protector on the same file shares the key.
  EXPECT_EQ(SecretProtector(keyFile).Unprotect(protector.Protect("shared")), "shared");
}

TEST_F(Secrets, TamperingIsDetected) {
  const std::string p = protector.Protect("the password");
  const std::size_t body = std::string_view("bvsec1:").size();
  // Positions in the base64 text: in the nonce, in the cipher text, the tag's last digit.
  // Moving a digit by 32 flips the top bit of its six, which always carries data.
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t at : {body + 2, body + 20, p.find_last_not_of('=')}) {
    std::string t = p;
    t[at] = kDigits[(kDigits.find(t[at]) + 32) % 64];
    EXPECT_EQ(protector.Unprotect(t), std::nullopt) << at;
  }
  EXPECT_EQ(protector.Unprotect("bvsec2:" + p.substr(body)), std::nullopt);  // other version
  EXPECT_EQ(protector.Unprotect(p.substr(0, p.size() - 4)), std::nullopt);   // cut short
  EXPECT_EQ(protector.Unprotect("the password"), std::nullopt);              // never protected
}

TEST_F(Secrets, OtherKeyOrNoKeyCannotRead) {
  const std::string p = protector.Protect("pw");
  EXPECT_EQ(SecretProtector(dir / "other/secrets.key").Unprotect(p), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(dir / "other/secrets.key"));  // reading makes no key
}

TEST_F(Secrets, KeyFileOthersCanReadIsRefused) {
  const std::string p = protector.Protect("pw");
  std::filesystem::permissions(keyFile, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  EXPECT_THROW(protector.Unprotect(p), com::ComError);
  EXPECT_THROW(protector.Protect("pw"), com::ComError);
}

TEST_F(Secrets, DamagedKeyFileIsRefused) {
  protector.Protect("pw");
  std::filesystem::resize_file(keyFile, 10);
  try {
    protector.Protect("pw");
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("damaged"), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace crypto

namespace crypto {
namespace {

// A value sealed under a pass phrase opens under that pass phrase only, and any change to it
// (version, salt, nonce, text, tag) is refused; the same secret seals differently each time.
TEST(PassphraseSeal, OpensUnderItsPassPhraseOnlyAndRefusesChanges) {
  const auto sealed = SealWithPassphrase("coffer-shieldwall", "Secret20");
  EXPECT_TRUE(IsPassphraseSealed(sealed));
  EXPECT_EQ(OpenWithPassphrase("coffer-shieldwall", sealed), std::optional<std::string>("Secret20"));
  EXPECT_EQ(OpenWithPassphrase("another phrase", sealed), std::nullopt);
  EXPECT_NE(SealWithPassphrase("coffer-shieldwall", "Secret20"), sealed);
  EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("Secret20"), std::string::npos);
  for (std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{22}, std::size_t{33}, sealed.size() - 1}) {
    auto changed = sealed;
    changed[at] ^= 0x01;
    EXPECT_EQ(OpenWithPassphrase("coffer-shieldwall", changed), std::nullopt) << at;
  }
  EXPECT_EQ(OpenWithPassphrase("coffer-shieldwall", std::span(sealed.data(), 30)), std::nullopt);
}

}  // namespace
}  // namespace crypto
