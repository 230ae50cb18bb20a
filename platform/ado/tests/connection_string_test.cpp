// Connection strings read the way OLE DB reads them.
#include <gtest/gtest.h>

#include "ado/constants.h"
#include "com/error.h"
#include "connection_string.h"

namespace ado::detail {
namespace {

struct Case {
  const char* text;
  const char* key;
  const char* expected;  // null: absent
};

TEST(ConnectionStringTest, ReadsKeysAndValues) {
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
    if (!c.expected) {
      EXPECT_FALSE(v.has_value()) << c.text;
    } else {
      ASSERT_TRUE(v.has_value()) << c.text;
      EXPECT_EQ(*v, c.expected) << c.text;
    }
  }
}

TEST(ConnectionStringTest, UnclosedQuoteIsAnError) {
  EXPECT_THROW(ConnectionString::Parse("Password=\"open;"), com::ComError);
}

TEST(ConnectionStringTest, ModeByNumberOrName) {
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
