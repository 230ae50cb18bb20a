// The SQL Server provider's connection strings as libpq keyword/value pairs: each value passes as
// it was written (never joined into one text), integrated security sends no login, and the
// session's program and host travel in application_name.
#include <gtest/gtest.h>

#include <map>

#include "connection_string.h"
#include "pg_connect.h"

namespace ado::detail {
namespace {

using Keywords = std::map<std::string, std::string>;

// Runs parsing and keyword building together and returns the pairs as a map, so the tests compare
// names and values but not the order in which libpq would receive them. A keyword listed twice
// would collapse into one entry here.
Keywords KeywordsOf(const std::string& text, const std::string& user = {}, const std::string& password = {}) {
  // 15 and THIS-PC are the fallback timeout and host: they show up in a result only when the text
  // has no Connect Timeout or Workstation ID, as the rows with 3 and PC2 show.
  auto o = PgConnectFrom(ConnectionString::Parse(text), user, password, 15, "THIS-PC");
  return Keywords(o.keywords.begin(), o.keywords.end());
}

TEST(PgConnectTest, ConnectionStringsBecomeKeywords) {
  struct Case {
    const char* text;
    Keywords expected;
  };
  // The data source carries several forms: "dbhost,6543" splits into host and port,
  // "SERVER\SQLEXPRESS" keeps only SERVER, "(local)" yields no host at all, and a path passes
  // through as the host. The first row's mixed-case catalog name comes out in lower case.
  const Case cases[] = {
      {"Provider=sqloledb;Data Source=dbhost;Initial Catalog=Benivo_Data;Language=us_english;User Id=sa;"
       "Password=\"p w=d\";Workstation ID=OFFICE-PC;",
       {{"host", "dbhost"}, {"dbname", "benivo_data"}, {"user", "sa"}, {"password", "p w=d"},
        {"application_name", "benivo@OFFICE-PC"}, {"connect_timeout", "15"}, {"client_encoding", "UTF8"}}},
      {"Provider=SQLOLEDB.1;Data Source=dbhost,6543;Initial Catalog=org;User Id=u;Password=\"a;b'c\";",
       {{"host", "dbhost"}, {"port", "6543"}, {"dbname", "org"}, {"user", "u"}, {"password", "a;b'c"},
        {"application_name", "benivo@THIS-PC"}, {"connect_timeout", "15"}, {"client_encoding", "UTF8"}}},
      {"Provider=sqloledb;Data Source=SERVER\\SQLEXPRESS;Initial Catalog=org;Integrated Security=SSPI;"
       "User Id=ignored;Workstation ID=PC2;Connect Timeout=3",
       {{"host", "SERVER"}, {"dbname", "org"}, {"application_name", "benivo@PC2"}, {"connect_timeout", "3"},
        {"client_encoding", "UTF8"}}},
      {"Provider=sqloledb;Data Source=(local);Initial Catalog=org;Integrated Security=SSPI;Application Name=Tool",
       {{"dbname", "org"}, {"application_name", "Tool@THIS-PC"}, {"connect_timeout", "15"},
        {"client_encoding", "UTF8"}}},
      // SQL Server's administrative database is the server's maintenance database.
      {"Provider=sqloledb;Data Source=h;Initial Catalog=Master;Integrated Security=SSPI",
       {{"host", "h"}, {"dbname", "postgres"}, {"application_name", "benivo@THIS-PC"}, {"connect_timeout", "15"},
        {"client_encoding", "UTF8"}}},
      {"Provider=sqloledb;Data Source=h;Initial Catalog=master_copy;Integrated Security=SSPI",
       {{"host", "h"}, {"dbname", "master_copy"}, {"application_name", "benivo@THIS-PC"}, {"connect_timeout", "15"},
        {"client_encoding", "UTF8"}}},
      {"Provider=sqloledb;Data Source=/run/pg;Initial Catalog=o r g",
       {{"host", "/run/pg"}, {"dbname", "o r g"}, {"application_name", "benivo@THIS-PC"}, {"connect_timeout", "15"},
        {"client_encoding", "UTF8"}}},
  };
  // Whole maps are compared, so a keyword that should be absent is checked too: a stray port, or
  // the user "ignored" beside SSPI, fails the row.
  for (const auto& c : cases) EXPECT_EQ(KeywordsOf(c.text), c.expected) << c.text;
  // A login given to Open wins over the string's.
  auto k = KeywordsOf("Provider=sqloledb;Data Source=h;User Id=a;Password=b", "other", "secret");
  // Indexing a map adds an empty string for a missing key, so a login that was dropped fails as a
  // mismatch instead of throwing.
  EXPECT_EQ(k["user"], "other");
  EXPECT_EQ(k["password"], "secret");
}

// The provider name matches in either case and with the ".1" suffix, but not as a bare prefix:
// "sqloledb2" is refused.
TEST(PgConnectTest, ProvidersAndSessionNames) {
  for (const char* p : {"sqloledb", "SQLOLEDB.1", "SQLOLEDB"}) EXPECT_TRUE(IsSqlServerProvider(p)) << p;
  for (const char* p : {"Microsoft.Jet.OLEDB.4.0", "", "sqloledb2"}) EXPECT_FALSE(IsSqlServerProvider(p)) << p;
  // The split falls at the last @, so a program name may contain one itself: "my@tool@PC" gives
  // "my@tool" and "PC". Without an @, or with nothing after it, the host is empty.
  const std::pair<const char*, std::pair<std::string, std::string>> names[] = {
      {"benivo@OFFICE-PC", {"benivo", "OFFICE-PC"}},
      {"my@tool@PC", {"my@tool", "PC"}},
      {"psql", {"psql", ""}},
      {"benivo@", {"benivo", ""}},
  };
  for (const auto& [name, parts] : names) EXPECT_EQ(SplitSessionName(name), parts) << name;
}

}  // namespace
}  // namespace ado::detail
