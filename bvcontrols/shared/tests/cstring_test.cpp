// The string buffer: growth, length changes, parts read and overwritten in place, the two
// searches, case and order, the raw buffer and the file record.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "bvcontrols/CString.h"
#include "com/error.h"

namespace bvcontrols {
namespace {

CString Of(const std::string& text) {
  CString s;
  s.SetValue(text);
  return s;
}

void ExpectError(const std::function<void()>& f, std::int32_t number, const std::string& description = {}) {
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), number);
    if (!description.empty()) {
      EXPECT_EQ(e.description(), description);
    }
  }
}

TEST(CStringTest, ANewBufferAndItsGrowth) {
  CString s;
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.value(), "");
  EXPECT_EQ(s.BufferSize(), 255);
  EXPECT_EQ(s.Asc(), -1);
  s.SetValue(std::string(300, 'x'));
  EXPECT_EQ(s.BufferSize(), 300);  // exactly what was needed
  s.SetValue("abc");
  EXPECT_EQ(s.BufferSize(), 300);  // never shrinks by itself
  s.SetLength(8);
  EXPECT_EQ(s.value(), "abc     ");
  s.SetLength(1);
  EXPECT_EQ(s.value(), "a");
  ExpectError([&] { s.SetLength(-1); }, 5, "Invalid length");
  // A smaller buffer than the content cuts the content.
  s.SetValue("abcdef");
  s.SetBufferSize(3, false);
  EXPECT_EQ(s.value(), "abc");
}

TEST(CStringTest, PartsReadAndOverwritten) {
  const CString hello = Of("HELLO");
  EXPECT_EQ(hello.Mid(2).value(), "ELLO");
  EXPECT_EQ(hello.Mid(2, 10).value(), "ELLO");
  EXPECT_EQ(hello.Mid(2, 2).value(), "EL");
  EXPECT_EQ(hello.Mid(6).value(), "");
  EXPECT_EQ(hello.Left(2).value(), "HE");
  EXPECT_EQ(hello.Right(3).value(), "LLO");
  EXPECT_EQ(hello.Left(9).value(), "HELLO");
  ExpectError([&] { hello.Mid(0); }, 5, "Invalid starting position ");
  ExpectError([&] { hello.Left(-1); }, 5, "Invalid length");

  struct Case {
    const char* op;
    std::function<void(CString&)> apply;
    const char* result;
  } cases[] = {
      {"Right let", [](CString& s) { s.LetRight(3, "ab"); }, "HELab"},
      {"Left let", [](CString& s) { s.LetLeft(3, "ab"); }, "abLLO"},
      {"Mid let", [](CString& s) { s.LetMid(2, 3, "abcd"); }, "HabcO"},
      {"Mid let past the end", [](CString& s) { s.LetMid(9, std::nullopt, "ab"); }, "HELLO"},
      {"Left set", [](CString& s) { s.SetLeft(2, Of("xyz")); }, "xyLLO"},
      {"Right set from itself", [](CString& s) { s.SetRight(2, s); }, "HELHE"},
      {"Char let", [](CString& s) { s.SetChar(1, 'J'); }, "JELLO"},
      {"Char let outside", [](CString& s) { s.SetChar(6, 'J'); }, "HELLO"},
  };
  for (const auto& c : cases) {
    CString s = hello.Copy();
    c.apply(s);
    EXPECT_EQ(s.value(), c.result) << c.op;
    EXPECT_EQ(s.Length(), 5) << c.op;
  }
  EXPECT_EQ(hello.Char(2), 'E');
  ExpectError([&] { hello.Char(6); }, 6);
}

TEST(CStringTest, SearchesFromAStart) {
  CString hello = Of("HELLO");
  struct Case {
    std::string pattern;
    std::int32_t start, found;
  } cases[] = {{"LL", 1, 3}, {"LO", 4, 4}, {"x", 1, 0}, {"HELLO", 1, 1}, {"L", 4, 4}, {"", 1, 0}};
  for (auto c : cases) {
    std::int32_t start = c.start;
    EXPECT_EQ(hello.Find(c.pattern, start), c.found) << c.pattern;
    std::int32_t start2 = c.start;
    if (!c.pattern.empty()) {
      EXPECT_EQ(hello.Instr(c.pattern, start2), c.found) << c.pattern;
    }
  }
  std::string ll = "LL";
  std::int32_t one = 1;
  hello.Find(ll, one);
  EXPECT_TRUE(hello.CachedPattern("LL"));
  std::int32_t start = 4;
  EXPECT_EQ(hello.Instr(std::string(), start), 4);  // an empty pattern answers its start
  EXPECT_EQ(hello.Instr(Of("LO"), one), 4);
  std::int32_t zero = 0;
  ExpectError([&] { hello.Instr(std::string("L"), zero); }, 9);
}

TEST(CStringTest, CaseOrderAndAppending) {
  CString s = Of("Ab\xC3\xA9z");  // é is one byte above 127 in the code page
  s.UCase();
  EXPECT_EQ(s.value(), "AB\xC3\xA9Z");
  s.LCase();
  EXPECT_EQ(s.value(), "ab\xC3\xA9z");
  CString odd = Of("abc");
  EXPECT_EQ(odd.ReverseStr().value(), "cba");
  odd.Append("de").Append(Of("f"));
  EXPECT_EQ(odd.value(), "cbadef");
  odd.Append(odd);  // itself: the bytes are taken after the buffer grew
  EXPECT_EQ(odd.value(), "cbadefcbadef");
}

TEST(CStringTest, TheRawBufferAndTheFileRecord) {
  CString s;
  std::memcpy(s.StrPtr(), "ABC\0", 4);  // as a system call fills the buffer
  EXPECT_EQ(s.TrimToNull(), 3);
  EXPECT_EQ(s.value(), "ABC");
  CString full;
  full.SetBufferSize(4, false);
  std::memcpy(full.StrPtr(), "WXYZ", 4);
  EXPECT_EQ(full.TrimToNull(), 4);  // no zero byte: the whole buffer

  CString abc = Of("abc");
  std::stringstream file;
  bool withLength = true;
  abc.WriteToFile(file, withLength);
  const std::string bytes = file.str();
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(bytes, std::string("\x03\x00\x00\x00" "abc\x00", 8));
  CString back;
  back.ReadFromFile(file, withLength);
  EXPECT_EQ(back.value(), "abc");

  // Cut to "abc", the record still carries the byte at index 3 ('d'); what stood after it is
  // zero once written, so the buffer now ends at "abcd".
  CString cut = Of("abcdef");
  cut.SetLength(3);
  std::stringstream plain;
  bool noLength = false;
  cut.WriteToFile(plain, noLength);
  EXPECT_EQ(plain.str(), "abcd");
  EXPECT_EQ(cut.BufferSize(), 255);
  EXPECT_EQ(cut.TrimToNull(), 4);
  EXPECT_EQ(cut.value(), "abcd");

  std::stringstream negative(std::string("\xFF\xFF\xFF\xFF", 4));
  ExpectError([&] { back.ReadFromFile(negative, withLength); }, 5);
  std::stringstream shortFile(std::string("\x05\x00\x00\x00" "ab", 6));
  EXPECT_THROW(back.ReadFromFile(shortFile, withLength), com::ComError);
}

}  // namespace
}  // namespace bvcontrols
