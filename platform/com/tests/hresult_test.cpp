// Error numbers, HRESULTs, names, and GUID text.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/guid.h"
#include "com/hresult.h"

namespace com {
namespace {

TEST(HResult, ErrorNumbersMapBothWays) {
  struct Case {
    std::int32_t number;
    HRESULT hr;
  };
  // Numbers with a COM code of their own use it, such as 6 and DISP_E_OVERFLOW. Others go into the
  // low word of 0x800A0000: 424 is 0x1A8 and gives 0x800A01A8. Values that already are HRESULTs
  // stay as they are. The loop checks both directions, so no code may appear here for two numbers.
  const Case cases[] = {
      {5, MakeHResult(0x800A0005)},   {6, DISP_E_OVERFLOW},         {7, E_OUTOFMEMORY},
      {9, DISP_E_BADINDEX},           {11, DISP_E_DIVBYZERO},       {13, DISP_E_TYPEMISMATCH},
      {51, MakeHResult(0x800A0033)},  {94, MakeHResult(0x800A005E)}, {424, MakeHResult(0x800A01A8)},
      {429, REGDB_E_CLASSNOTREG},     {438, DISP_E_MEMBERNOTFOUND}, {449, DISP_E_PARAMNOTOPTIONAL},
      {450, DISP_E_BADPARAMCOUNT},    {457, MakeHResult(0x800A01C9)}, {1000, MakeHResult(0x800A03E8)},
      {1717, MakeHResult(0x800A06B5)}, {kObjectErrorBase + 1, kObjectErrorBase + 1},
      {E_FAIL, E_FAIL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HResultFromErrorNumber(c.number), c.hr) << c.number;
    EXPECT_EQ(ErrorNumberFromHResult(c.hr), c.number) << HResultName(c.hr);
  }
  EXPECT_EQ(ErrorNumberFromHResult(S_OK), 0);
}

TEST(HResult, NamesAndStandardDescriptions) {
  EXPECT_EQ(HResultName(DISP_E_UNKNOWNNAME), "DISP_E_UNKNOWNNAME");
  EXPECT_EQ(HResultName(S_FALSE), "S_FALSE");
  // A code without a known name is written as its eight hexadecimal digits.
  EXPECT_EQ(HResultName(MakeHResult(0x80041234)), "0x80041234");
  EXPECT_EQ(StandardErrorDescription(13), "Type mismatch");
  // Accepts an HRESULT as well as an error number; one without a standard text gives an empty
  // string.
  EXPECT_EQ(StandardErrorDescription(DISP_E_OVERFLOW), "Overflow");
  EXPECT_EQ(StandardErrorDescription(12345), "");
}

TEST(ComErrors, DescriptionFallsBackToTheStandardText) {
  ComError a = ComError::FromNumber(9);
  EXPECT_EQ(a.hr(), DISP_E_BADINDEX);
  EXPECT_EQ(a.description(), "Subscript out of range");
  // With neither a description nor a standard text, the description is made from the code, and
  // what() puts the source in front.
  ComError b(MakeHResult(0x80041234), "Src");
  EXPECT_EQ(b.description(), "Automation error 0x80041234");
  EXPECT_STREQ(b.what(), "Src: Automation error 0x80041234");
}

TEST(ComErrors, CheckUsesTheThreadsErrorInformation) {
  // S_FALSE is a success code, so Check must not throw on it.
  EXPECT_NO_THROW(Check(S_FALSE));
  SetErrorInfo({E_FAIL, "Quorvane.Application", "Could not get Class path."});
  try {
    Check(E_FAIL);
    ADD_FAILURE();
  } catch (const ComError& e) {
    EXPECT_EQ(e.source(), "Quorvane.Application");
    EXPECT_EQ(e.description(), "Could not get Class path.");
  }
  EXPECT_FALSE(TakeErrorInfo().has_value());  // taken by Check
}

TEST(Guids, ParseFormatAndReject) {
  auto g = ParseGuid("{00020400-0000-0000-c000-000000000046}");
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, MakeGuid("00020400-0000-0000-C000-000000000046"));
  EXPECT_EQ(FormatGuid(*g), "{00020400-0000-0000-C000-000000000046}");
  // In order: empty, no braces, one digit short, a G among the hexadecimal digits, and a plus
  // where a hyphen belongs.
  for (const char* bad : {"", "00020400-0000-0000-C000-000000000046", "{00020400-0000-0000-C000-00000000004}",
                          "{0002040G-0000-0000-C000-000000000046}", "{00020400+0000-0000-C000-000000000046}"})
    EXPECT_FALSE(ParseGuid(bad)) << bad;
  GUID a = NewGuid(), b = NewGuid();
  EXPECT_NE(a, b);
  // The top four bits of data3 hold the GUID's version, and 4 means randomly generated.
  EXPECT_EQ(a.data3 >> 12, 4);
  EXPECT_EQ(ParseGuid(FormatGuid(a)), a);
}

}  // namespace
}  // namespace com
