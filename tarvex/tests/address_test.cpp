// The address parser: lines, the city line, and the parts it fills.
#include <gtest/gtest.h>

#include "com/late.h"
#include "tarvex/xAddress.h"

namespace tarvex {
namespace {

TEST(AddressParser, SplitsAddressesWrittenAsLines) {
  struct Case {
    std::string text;
    const char *address1, *address2, *city, *state, *zip, *country;
  } cases[] = {
      {"123 Main St\r\nSpringfield, IL 62701\r\nUSA", "123 Main St", "", "Springfield", "IL", "62701", "USA"},
      {"123 Main St\r\nApt 4\r\nSpringfield, IL 62701\r\nUSA", "123 Main St", "Apt 4", "Springfield", "IL", "62701", "USA"},
      {"123 Main St\r\nSpringfield, IL 62701", "123 Main St", "", "Springfield", "IL", "62701", ""},
      {"\r\n  \r\n123 Main St\r\nSpringfield, IL 62701", "123 Main St", "", "Springfield", "IL", "62701", ""},
      {"1 Bay St\r\nToronto, ON M5V 3L9", "1 Bay St", "", "Toronto", "ON", "M5V 3L9", ""},
      {"1 Elm\r\nSpringfield, Illinois", "1 Elm", "", "Springfield", "Illinois", "", ""},
      {"123 Main St\r\nSuite 5, Building B\r\nSpringfield, IL 62701", "123 Main St", "", "Suite 5", "Building", "B",
       "Springfield, IL 62701"},
      {"123 Main St\r\nSpringfield IL 62701\r\nUSA", "123 Main St", "", "", "", "", ""},
      {"123 Main St\nSpringfield, IL 62701", "123 Main St\nSpringfield, IL 62701", "", "", "", "", ""},
      {"1 Elm\r\nSpringfield, IL 62701\r\n  Canada", "1 Elm", "", "Springfield", "IL", "62701", "  Canada"},
  };
  for (auto c : cases) {
    auto address = com::MakeObject<xAddress>();
    EXPECT_FALSE(address->Parse(c.text));
    EXPECT_EQ(address->Address1, c.address1) << c.address1;
    EXPECT_EQ(address->Address2, c.address2) << c.address1;
    EXPECT_EQ(address->City, c.city) << c.address1;
    EXPECT_EQ(address->State, c.state) << c.address1;
    EXPECT_EQ(address->ZIP, c.zip) << c.address1;
    EXPECT_EQ(address->Country, c.country) << c.address1;
  }
}

TEST(AddressParser, GetLineEndsAtCrAndDropsTextUpToALaterLf) {
  std::string text = "a\rbc\nd";
  EXPECT_EQ(xAddress::GetLine(text), "a\rb");
  EXPECT_EQ(text, "d");
  EXPECT_EQ(xAddress::GetLine(text), "d");
  EXPECT_EQ(text, "");
  EXPECT_EQ(xAddress::GetLine(text), "");
  std::string lone = "x\ry";
  EXPECT_EQ(xAddress::GetLine(lone), "x");
  EXPECT_EQ(lone, "y");
}

// The character before a later LF goes whole, however many bytes it takes; the line left is
// whole text.
TEST(AddressParser, GetLineDropsTheWholeCharacterBeforeALaterLf) {
  struct Case {
    std::string text, line, rest;
  } cases[] = {
      {"a\rb\xC3\xA9\nd", "a\rb", "d"},               // é
      {"a\rb\xE2\x82\xAC\nd", "a\rb", "d"},           // €
      {"a\rb\xF0\x9F\x93\xAE\nd", "a\rb", "d"},       // a character outside the BMP
      {"Z\xC3\xBCrich\r\nCH", "Z\xC3\xBCrich", "CH"},  // CR LF: the text before the CR
  };
  for (auto c : cases) {
    EXPECT_EQ(xAddress::GetLine(c.text), c.line) << c.line;
    EXPECT_EQ(c.text, c.rest) << c.line;
  }
}

TEST(AddressParser, PartsByKeyInAnyLetterCase) {
  auto address = com::MakeObject<xAddress>();
  std::string text = "1 Elm\r\nSpringfield, IL 62701\r\nUSA";
  com::Variant v(text);
  com::Call(address, "Parse", com::Ref(v));
  EXPECT_EQ(com::Call(address, "GetValue", std::string("zip")).ToString(), "62701");
  EXPECT_EQ(com::Call(address, "GetValue", std::string("Country")).ToString(), "USA");
  EXPECT_EQ(com::Call(address, "GetValue", std::string("street")).ToString(), "");
  EXPECT_EQ(v.ToString(), "");  // the caller's text was consumed
}

}  // namespace
}  // namespace tarvex
