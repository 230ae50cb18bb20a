// Connection strings read the way OLE DB reads them; values quoted so that they read back as
// themselves; the Jet provider's buffer size asked for; and the Format of dates whose patterns
// hold digits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ado/constants.h"
#include "com/error.h"
#include "ado/connection_values.h"
#include "ado/format.h"
#include "com/convert.h"
#include "connection_string.h"

namespace ado::detail {
namespace {

// Runs tables of connection strings through the parser and the helpers that rewrite such strings,
// and compares the exact text or value that comes back. Each table row is streamed into its
// failure message, so a failing row names itself. Where a helper builds a new string, its output
// is also read back through ConnectionStringValue, because text that looks right may still parse
// differently. The password test redirects an environment variable for its duration and must put
// it back. The last test is apart from the rest and checks Format on a date and a number.
struct Case {
  const char* text;
  const char* key;
  const char* expected;  // null: absent
};

TEST(ConnectionStringTest, ReadsKeysAndValues) {
  // Blanks around keys and values are dropped, but blanks inside quotes stay. A doubled quote
  // inside quotes stands for one, and a doubled equals sign belongs to the key, so a==b=1 is the
  // key a=b with the value 1. The last of a repeated key wins, and a part without an equals sign
  // is skipped.
  const Case cases[] = {
      {"provider=microsoft.jet.oledb.4.0;data source=C:\\data\\org.bds;", "Data Source", "C:\\data\\org.bds"},
      {"Provider=X; Data Source = /tmp/a b.bds ;", "data source", "/tmp/a b.bds"},
      {"Jet OLEDB:Database Password=secret;Mode=12;", "JET OLEDB:DATABASE PASSWORD", "secret"},
      {"Jet OLEDB:Database Password=\"a;b\"\"c\";", "Jet OLEDB:Database Password", "a;b\"c"},
      {"Password='it''s';", "Password", "it's"},
      {"Password=  ' padded ' ;", "Password", " padded "},
      {"a==b=1;", "a=b", "1"},
      {"Mode=1;Mode=12", "Mode", "12"},
      {"Data Source=;", "Data Source", ""},
      {";;novalue;Provider=P", "Provider", "P"},
      {"Provider=P", "Data Source", nullptr},
  };
  for (const auto& c : cases) {
    auto cs = ConnectionString::Parse(c.text);
    auto v = cs.Get(c.key);
    // An empty value is not an absent one: "Data Source=;" must return an empty string, while a
    // string without the key returns no value.
    if (!c.expected) {
      EXPECT_FALSE(v.has_value()) << c.text;
    } else {
      // Stops the test here, because reading an empty optional on the next line would be
      // undefined.
      ASSERT_TRUE(v.has_value()) << c.text;
      EXPECT_EQ(*v, c.expected) << c.text;
    }
  }
}

TEST(ConnectionStringTest, UnclosedQuoteIsAnError) {
  // The semicolon lies inside the open quote, so it ends nothing and the text runs out before the
  // value does.
  EXPECT_THROW(ConnectionString::Parse("Password=\"open;"), com::ComError);
}

TEST(ConnectionStringTest, ModeByNumberOrName) {
  // Names joined by a bar are combined with OR, and an empty text gives 0.
  const std::pair<const char*, int> cases[] = {
      {"12", adModeShareExclusive}, {"Share Exclusive", adModeShareExclusive}, {"Read", adModeRead},
      {"Read|Share Deny None", adModeRead | adModeShareDenyNone}, {"", 0}};
  for (auto [text, mode] : cases) EXPECT_EQ(ParseMode(text), mode) << text;
}

}  // namespace
}  // namespace ado::detail

namespace ado::detail {
namespace {

TEST(ConnectionStringTest, WithoutSecretsDropsOnlyPasswords) {
  // The remaining text keeps its order and spelling. A password cut from the front takes its
  // semicolon along ("Server=h"), one cut from the end leaves the semicolon before it
  // ("Server=h;"). Persist Security Info=True keeps the password in the string.
  const std::pair<const char*, const char*> cases[] = {
      {"Provider=P;Data Source=/a.bds;Jet OLEDB:Database Password=s3cret;Mode=12",
       "Provider=P;Data Source=/a.bds;Mode=12"},
      {"Provider=S;User ID=sa;Password=\"a;b\"\"c\";Initial Catalog=org;", "Provider=S;User ID=sa;Initial Catalog=org;"},
      {"pwd=x;Server=h", "Server=h"},
      {"Server=h;PASSWORD=x", "Server=h;"},
      {"Server=h;Password=x;Persist Security Info=True", "Server=h;Password=x;Persist Security Info=True"},
      {"Server=h;Password=x;Persist Security Info=False", "Server=h;Persist Security Info=False"},
      {"Provider=P;Data Source=/a.bds", "Provider=P;Data Source=/a.bds"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(WithoutSecrets(text), expected) << text;
}

}  // namespace
}  // namespace ado::detail

namespace ado {
namespace {

TEST(ConnectionValuesTest, QuotedValuesReadBackAsThemselves) {
  // The second value would bring in an Extended Properties key of its own if its semicolons were
  // not quoted.
  const char* values[] = {"C:\\data\\org.xls", "a;Extended Properties=text;.xls", "say \"hi\".xls", "it's.mdb",
                          " padded ", "k=v", ""};
  for (const char* v : values) {
    // Mode comes after the value, so a quote closed too early or too late also spoils the key that
    // follows.
    const std::string text = "Provider=P;Data Source=" + QuoteConnectionValue(v) + ";Mode=1";
    EXPECT_EQ(ConnectionStringValue(text, "data source"), std::optional<std::string>(v)) << text;
    EXPECT_EQ(ConnectionStringValue(text, "Mode"), std::optional<std::string>("1")) << text;
    EXPECT_EQ(ConnectionStringValue(text, "Extended Properties"), std::nullopt) << text;
  }
  EXPECT_EQ(QuoteConnectionValue("plain.xls"), "plain.xls");
  // Quotes are added only when needed, and inner ones are doubled: a"b; becomes "a""b;".
  EXPECT_EQ(QuoteConnectionValue("a\"b;"), "\"a\"\"b;\"");
}

TEST(ConnectionValuesTest, ABufferSizeIsAskedOfTheJetProviderOnly) {
  struct BufferCase {
    const char* text;
    const char* expected;
  };
  // The key goes at the end, after a semicolon that is added only if the string lacks one. Both
  // the Jet and the ACE provider names count, in any case.
  const BufferCase cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.bds", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.bds;Jet OLEDB:Max Buffer Size=1024;"},
      {"provider=microsoft.ace.oledb.12.0;Data Source='/d/a;b.bds';", "provider=microsoft.ace.oledb.12.0;Data Source='/d/a;b.bds';Jet OLEDB:Max Buffer Size=1024;"},
      // A size of the caller's own stays, as does any other provider's string.
      {"Provider=Microsoft.Jet.OLEDB.4.0;jet oledb:max buffer size=4096;Data Source=/d/a.bds", "Provider=Microsoft.Jet.OLEDB.4.0;jet oledb:max buffer size=4096;Data Source=/d/a.bds"},
      {"Provider=sqloledb;Data Source=/run/pg,5432;Initial Catalog=org", "Provider=sqloledb;Data Source=/run/pg,5432;Initial Catalog=org"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithMaxBufferSize(c.text, 1024), c.expected) << c.text;
  EXPECT_EQ(ConnectionStringValue(WithMaxBufferSize(cases[1].text, 1024), "Data Source"), std::optional<std::string>("/d/a;b.bds"));
  // Text appended after an open quote would become part of the data source, so the call has to
  // throw.
  EXPECT_THROW(WithMaxBufferSize("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='/d/a.bds", 1024), com::ComError);
}

TEST(ConnectionValuesTest, AValueIsSetInThePlaceOfItsKeyOrAdded) {
  // In the second row the new value takes the place of the first Password and the later one is
  // removed; left in, it would win as the last of a repeated key. PWD counts as a different key
  // here and stays.
  const struct {
    const char *text, *value, *expected;
  } cases[] = {
      {"Provider=sqloledb;User Id=sa;Password=old;Application Name=b;", "n;e\"w",
       "Provider=sqloledb;User Id=sa;Password=\"n;e\"\"w\";Application Name=b;"},
      {"Provider=sqloledb;password='a;b';PWD=x;Password=c", "new", "Provider=sqloledb;Password=new;PWD=x;"},
      {"Provider=sqloledb;Data Source=h", "new", "Provider=sqloledb;Data Source=h;Password=new;"},
      {"", "new", "Password=new;"},
  };
  for (const auto& c : cases) {
    const std::string out = WithConnectionValue(c.text, "Password", c.value);
    EXPECT_EQ(out, c.expected) << c.text;
    EXPECT_EQ(ConnectionStringValue(out, "Password"), std::optional<std::string>(c.value)) << c.text;
  }
}

// A password the program writes into a file is kept protected, and read back in the clear to
// open; a string without one, or with one that is no protected secret, is left as it is.
TEST(ConnectionValuesTest, APasswordIsProtectedForAFileAndOpenedInTheClear) {
  // Points the configuration folder at a temporary one, so that the test does not depend on the
  // user's own.
  const std::string home = ::testing::TempDir() + "connection-values-keys";
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string restore = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const std::string login = "Provider=sqloledb;Data Source=h;Initial Catalog='Café';User Id=ann;Password='p;ä\"1';";
  const std::string kept = WithProtectedPassword(login);
  EXPECT_EQ(kept.find("p;ä"), std::string::npos) << kept;
  EXPECT_EQ(ConnectionStringValue(kept, "Initial Catalog"), std::optional<std::string>("Café"));
  EXPECT_EQ(WithProtectedPassword(kept), kept);  // protected once only
  EXPECT_EQ(ConnectionStringValue(WithOpenablePassword(kept), "Password"), std::optional<std::string>("p;ä\"1"));
  // Opening leaves a plain password as it is, while protecting must make it unreadable in the
  // result.
  for (const char* unchanged : {"Provider=sqloledb;Integrated Security=SSPI;", "Provider=sqloledb;Password=plain;", ""}) {
    EXPECT_EQ(WithOpenablePassword(unchanged), unchanged);
    EXPECT_EQ(WithProtectedPassword(unchanged).find("plain"), std::string::npos) << unchanged;
  }
  // A variable that was not set before is removed again, since an empty one is not the same as
  // none.
  if (saved) setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST(FormatTest, DatesFormatWithDigitsAsLiterals) {
  com::DateParts p;
  p.year = 2010; p.month = 3; p.day = 5; p.hour = 14; p.minute = 7; p.second = 9;
  double d = 0;
  ASSERT_TRUE(com::DateFromParts(p, d));
  // The same mm is the month after yyyy (03) and the minute after hh (07), while T, .000 and Z
  // come out as written.
  EXPECT_EQ(Format(com::Variant::FromDate(d), "yyyy-mm-ddThh:mm:ss.000Z"), "2010-03-05T14:07:09.000Z");
  EXPECT_EQ(Format(com::Variant(1234.5), "0.00"), "1234.50");  // numbers keep their number formats
}

}  // namespace
}  // namespace ado
