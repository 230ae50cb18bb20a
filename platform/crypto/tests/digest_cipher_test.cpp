// Digests and the pass-phrase cipher: published MD5, SHA-1 and SHA-256 vectors (of texts and files), the provider's known
// answer for RC4 under the derived 40-bit key, and the cryptography object reached by name.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "crypto/Cryptography.h"
#include "crypto/hash.h"
#include "crypto/hex_text.h"
#include "crypto/rc4.h"
#include "testing/temp_dir.h"

namespace crypto {
namespace {

using modHexFunctions::HexToText;
using modHexFunctions::TextToHex;

// Checks the digests, the RC4 key derivation and cipher, the hexadecimal texts and the late-bound
// object against fixed answers and round trips. The free functions are tested directly; the object
// is called by member name through the fixture, and its results are compared with those of the
// free functions. FromHex turns pairs of digits into bytes for the tests and leaves out an odd
// last digit.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Each input goes through the in-memory digests and, by way of a file, through Sha256OfFile. The
// empty input covers a file whose first read delivers nothing.
TEST(Digest, PublishedVectors) {
  struct Case { std::string_view input, md5, sha1, sha256; };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3",
       "f7846f55cf23e14eebeab5b4e1550cad5b509e3348fbc4efa3a1413d393cb650"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
       "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
  };
  testing_support::TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(LowerHex(Md5(c.input)), c.md5) << c.input;
    EXPECT_EQ(LowerHex(Sha1(c.input)), c.sha1) << c.input;
    EXPECT_EQ(LowerHex(Sha256(c.input)), c.sha256) << c.input;
    const std::string path = (dir.path() / "f").string();
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is hashed. Opening it again in the next round truncates the earlier content.
    std::ofstream(path, std::ios::binary) << c.input;
    EXPECT_EQ(LowerHex(Sha256OfFile(path)), c.sha256) << c.input;
  }
  // A file longer than one read piece.
  const std::string big(200000, 'q');
  std::ofstream(dir.path() / "big", std::ios::binary) << big;
  // The in-memory digest is the reference here, so an error in joining the pieces would show as a
  // difference.
  EXPECT_EQ(Sha256OfFile((dir.path() / "big").string()), Sha256(big));
  EXPECT_THROW(Sha256OfFile((dir.path() / "missing").string()), com::ComError);
}

TEST(Rc4, ProviderKnownAnswerForDerivedKey) {
  Md5Digest digest;
  const auto d = FromHex("7340e6e274b8ea399395aa29d638b52a");
  std::copy(d.begin(), d.end(), digest.begin());
  const Rc4Key key = DeriveRc4Key(digest);
  // Five digest bytes are kept and eleven zeros follow. The zeros are part of the 16-byte key that
  // RC4 cycles through, so a bare 5-byte key would give another key stream.
  EXPECT_EQ(LowerHex(key), "7340e6e2740000000000000000000000");

  std::vector<std::uint8_t> data(32);
  std::iota(data.begin(), data.end(), std::uint8_t{0});
  Rc4Apply(key, data);
  EXPECT_EQ(LowerHex(data), "2659de2444fa369c110cbb9db6a2bd24042ee3ba7276f3278dd5b42f56cff8c9");
  // Each call sets up the cipher state afresh, so the second call repeats the same key stream and
  // the XOR cancels out.
  Rc4Apply(key, data);  // the same operation decrypts
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[31], 31);
}

// Covers how the pair count follows from the text length. For "41--42" with a separator length of
// 2 the step is 4 and the count (6 + 2) / 4 = 2, so pairs are read at 0 and 4. An empty text gives
// (0 + 1) / 3 = 0 pairs and therefore an empty result.
TEST(HexText, ConversionsAsStored) {
  struct Case { std::string_view hex; std::size_t sepLen; std::string_view text; };
  const Case cases[] = {
      {"61 62 63", 1, "abc"},
      {"41", 1, "A"},          // two characters: one byte whatever the separator
      {"41-42", 1, "AB"},      // the separator character itself is not read
      {"41--42", 2, "AB"},
      {"4142", 0, "AB"},
      {"E9 80", 1, "\xC3\xA9\xE2\x82\xAC"},  // code-page bytes: é and €
      {"", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToText(c.hex, c.sepLen), c.text) << c.hex;
  EXPECT_EQ(TextToHex("abc", " "), "61 62 63");
  EXPECT_EQ(TextToHex("AB", "--"), "41--42");
  // "41--42--43" has 10 characters: (10 + 2) / 4 = 3 pairs, where adding only 1 would give 2 and
  // lose the C.
  EXPECT_EQ(HexToText(TextToHex("ABC", "--"), 2), "ABC");  // longer separators keep the last pair
  EXPECT_EQ(TextToHex("A", "-"), "41");
  EXPECT_EQ(TextToHex("\xC3\xA9", ""), "E9");
}

TEST(HexText, Errors) {
  // Returns the error's number, or 0 when nothing was raised, so a missing error fails the
  // comparison.
  auto number = [](auto&& f) {
    try { f(); } catch (const com::ComError& e) { return e.number(); }
    return 0;
  };
  EXPECT_EQ(number([] { HexToText("6a", 1); }), 9);     // lower case is not read
  EXPECT_EQ(number([] { HexToText("G1 41", 1); }), 9);
  // The count is (3 + 1) / 2 = 2, and the second pair would need a character at index 3, past the
  // end.
  EXPECT_EQ(number([] { HexToText("414", 0); }), 9);    // a last pair cut short
  EXPECT_EQ(number([] { TextToHex("", " "); }), 5);
}

// The framework builds a new fixture for each test, so a pass phrase remembered in one test does
// not reach another.
class CryptographyObject : public ::testing::Test {
 protected:
  com::ComPtr<Cryptography> obj = com::MakeObject<Cryptography>();
};

TEST_F(CryptographyObject, StringRoundTripUnderPassphrase) {
  // The texts cover plain letters, characters that take several UTF-8 bytes but one code-page
  // byte, an embedded NUL whose explicit length keeps it from ending the string, and the control
  // character U+0081.
  const std::string texts[] = {"secret", "Caf\xC3\xA9 \xE2\x82\xAC 100", std::string("a\0b", 3), "\xC2\x81"};
  for (const auto& t : texts) {
    const std::string enc = com::Call(obj, "EncryptString", t, "42").ToString();
    EXPECT_NE(enc, t);
    // Lengths are compared in UTF-16 units, since cipher bytes above 127 take more than one byte
    // in UTF-8.
    EXPECT_EQ(com::Utf16Length(enc), com::Utf16Length(t));  // RC4 keeps the length
    EXPECT_EQ(com::Call(obj, "DecryptString", enc, "42").ToString(), t);
  }
}

// RC4 carries no check value, so a wrong pass phrase cannot be detected by the object; the caller
// simply receives different text.
TEST_F(CryptographyObject, OtherPassphraseGivesOtherTextWithoutError) {
  const std::string enc = com::Call(obj, "EncryptString", "secret", "alpha").ToString();
  const std::string wrong = com::Call(obj, "DecryptString", enc, "beta").ToString();
  EXPECT_NE(wrong, "secret");
}

TEST_F(CryptographyObject, PassphraseIsKeptForLaterCalls) {
  const std::string first = com::Call(obj, "EncryptString", "payload", "alpha").ToString();
  // Equal cipher text shows that the remembered pass phrase was used, because the same key and
  // text give the same result on each call.
  EXPECT_EQ(com::Call(obj, "EncryptString", "payload").ToString(), first);
  EXPECT_EQ(com::Call(obj, "EncryptString", "payload", "").ToString(), first);  // empty keeps it

  auto other = com::MakeObject<Cryptography>();
  // Setting the property on a second object must have the same effect as passing the pass phrase
  // with a call.
  com::Put(other, "Key", "alpha");
  EXPECT_EQ(com::Call(other, "EncryptString", "payload").ToString(), first);
  // The cipher text is what the pass phrase's derived key gives over code-page bytes.
  EXPECT_EQ(first, com::Cp1252ToUtf8(CipherWithPassphrase("alpha", "payload")));
}

TEST_F(CryptographyObject, ByteArrayReplacedInPlace) {
  const std::uint8_t raw[] = {0, 1, 2, 200, 255};
  com::Variant arr(com::SafeArray::FromBytes(raw));
  // The array is passed by reference, so the object changes the caller's bytes instead of
  // returning new ones.
  com::Call(obj, "EncryptByte", com::Ref(arr), "k");
  ASSERT_TRUE(arr.IsArray());
  const auto& enc = arr.RawArray()->bytes();
  EXPECT_EQ(std::string(enc.begin(), enc.end()), CipherWithPassphrase("k", std::string(std::begin(raw), std::end(raw))));
  // No pass phrase is given, so this works only because EncryptByte kept "k".
  com::Call(obj, "DecryptByte", com::Ref(arr));
  EXPECT_EQ(arr.RawArray()->bytes(), std::vector<std::uint8_t>(std::begin(raw), std::end(raw)));

  com::Variant notBytes("text");
  // A string variant is no byte array and has to be refused before any cipher work.
  EXPECT_THROW(com::Call(obj, "EncryptByte", com::Ref(notBytes), "k"), com::ComError);
}

TEST_F(CryptographyObject, HexMembers) {
  EXPECT_EQ(com::Call(obj, "StringToHex", "abc").ToString(), "61 62 63");
  EXPECT_EQ(com::Call(obj, "HexToString", "61 62 63").ToString(), "abc");
  // A lone pair has no separator and still reads as one byte.
  EXPECT_EQ(com::Call(obj, "HexToString", "41").ToString(), "A");
  try {
    com::Call(obj, "HexToString", "zz");
    // Reached only when the call raises nothing; without it the test would pass silently in that
    // case.
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
}

}  // namespace
}  // namespace crypto
