// The MySQL ODBC connection string: which strings pick the provider, the client settings read
// from them (braced values, the socket, the timeouts, the driver's edition), and the password
// left out of the string an opened connection shows.
#include <gtest/gtest.h>

#include "ado/constants.h"
#include "com/error.h"
#include "connection_string.h"
#include "mysql_connect.h"

namespace ado::detail {
namespace {

TEST(MySqlConnectTest, TheDriverNamePicksTheProvider) {
  const std::pair<const char*, bool> cases[] = {
      {"Driver={MySQL ODBC 3.51 Driver};Server=db;Database=qb;", true},
      {"DRIVER={mysql odbc 8.0 unicode driver};SERVER=db", true},
      {"Provider=MSDASQL;Driver={MySQL ODBC 5.1 Driver};Server=db", true},
      {"Provider=MSDASQL.1;Driver=MySQL ODBC 5.1 Driver;Server=db", true},
      {"Provider=sqloledb;Driver={MySQL ODBC 5.1 Driver};Data Source=db", false},
      {"Driver={SQL Server};Server=db", false},
      {"Driver={MariaDB ODBC 3.1 Driver};Server=db", false},
      {"Server=db;Database=qb", false},
  };
  for (const auto& [text, mysql] : cases) EXPECT_EQ(IsMySqlOdbc(ConnectionString::Parse(text)), mysql) << text;
}

TEST(MySqlConnectTest, ReadsTheClientSettings) {
  struct Case {
    const char* text;
    const char* host;
    unsigned port;
    const char* socket;
    const char* database;
    const char* user;
    const char* password;
    unsigned connectTimeout;
    bool unicode;
  };
  const Case cases[] = {
      {"Driver={MySQL ODBC 5.1 Driver};Server=db.example.org;Port=3307;Database=books;User=ann;Password=pw;Option=3;",
       "db.example.org", 3307, "", "books", "ann", "pw", 15, false},
      {"Driver={MySQL ODBC 8.0 Unicode Driver};Server=localhost;DB=qb;UID=bo;PWD={a;b}}c};Connect Timeout=4",
       "", 0, "", "qb", "bo", "a;b}c", 4, true},
      {"Driver={MySQL ODBC 8.0 ANSI Driver};Server=/run/mysqld/mysqld.sock;Database=qb;User=cy", "", 0,
       "/run/mysqld/mysqld.sock", "qb", "cy", "", 15, false},
      {"Driver={MySQL ODBC 3.51 Driver};Server=localhost;Socket=/tmp/s.sock;Database= spaced ;User=d e;Password= x ",
       "", 0, "/tmp/s.sock", "spaced", "d e", "x", 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MySqlConnectOptions o = MySqlConnectFrom(ConnectionString::Parse(c.text), "", "", 15);
    EXPECT_EQ(o.host, c.host);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.socket, c.socket);
    EXPECT_EQ(o.database, c.database);
    EXPECT_EQ(o.user, c.user);
    EXPECT_EQ(o.password, c.password);
    EXPECT_EQ(o.connectTimeout, c.connectTimeout);
    EXPECT_EQ(o.unicode, c.unicode);
    EXPECT_EQ(o.charset, "utf8mb4");
  }
  // Open's own user and password win over the string's.
  auto o = MySqlConnectFrom(ConnectionString::Parse("Driver={MySQL ODBC 5.1 Driver};User=a;Password=b"), "c", "d", 0);
  EXPECT_EQ(o.user, "c");
  EXPECT_EQ(o.password, "d");
  EXPECT_EQ(o.connectTimeout, 0u);
  try {
    MySqlConnectFrom(ConnectionString::Parse("Driver={MySQL ODBC 5.1 Driver};Port=33o6"), "", "", 0);
    ADD_FAILURE() << "a port that is no number was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), adErrInvalidArgument);
  }
}

TEST(MySqlConnectTest, BracedValuesAndTheShownString) {
  const std::pair<const char*, const char*> unbraced[] = {
      {"{MySQL ODBC 5.1 Driver}", "MySQL ODBC 5.1 Driver"}, {"{a}}b}", "a}b"}, {"{}", ""}, {"plain", "plain"},
      {"{open", "{open"}};
  for (const auto& [in, out] : unbraced) EXPECT_EQ(UnbraceOdbcValue(in), out) << in;
  // A braced password holding ";" and "=" is one value, and goes from the shown string whole.
  const std::string text = "Driver={MySQL ODBC 5.1 Driver};Server=db;PWD={x;Server=evil}}};User=ann;Password=p2";
  auto cs = ConnectionString::Parse(text);
  EXPECT_EQ(cs.GetOr("Server"), "db");
  EXPECT_EQ(UnbraceOdbcValue(cs.GetOr("PWD")), "x;Server=evil}");
  EXPECT_EQ(cs.GetOr("User"), "ann");
  EXPECT_EQ(WithoutSecrets(text), "Driver={MySQL ODBC 5.1 Driver};Server=db;User=ann;");
  // A brace that is never closed is an ordinary value, as before.
  EXPECT_EQ(ConnectionString::Parse("Data Source={x;Mode=1").GetOr("Mode"), "1");
}

}  // namespace
}  // namespace ado::detail
